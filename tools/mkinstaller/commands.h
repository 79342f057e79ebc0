// The mkinstaller commands. Exit codes: 0 success, 1 bad input (one message on
// `err` naming the file and what is wrong), 2 bad usage, 3 a fault of the
// builder itself.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace rq {

constexpr int kExitOk = 0;
constexpr int kExitBadInput = 1;
constexpr int kExitUsage = 2;
constexpr int kExitFault = 3;

struct CommandContext {
  std::ostream& out;
  std::ostream& err;
  bool err_is_terminal = false;  // draw progress bars
  std::string own_path;          // this program's file, to find the default stub
  // The arguments come from a Windows command line, split by Windows' rule
  // (under which "C:\dir\" keeps the quote): a quote in one is that mistake.
  bool windows_command_line = false;
};

// `args` without the program name: the command and its arguments.
int RunMkinstaller(const std::vector<std::string>& args, CommandContext& context);

// Runs `command`, the work of `args`, and turns what it throws into one line on
// `context.err` and the exit code: bad usage, bad input, or a fault of the
// builder (a check of the compressor's own work that failed).
int RunReportingErrors(const std::vector<std::string>& args, CommandContext& context,
                       const std::function<int()>& command);

}  // namespace rq
