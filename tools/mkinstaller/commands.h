// The mkinstaller commands. Exit codes: 0 success, 1 bad input (one message on
// `err` naming the file and what is wrong), 2 bad usage.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace rq {

constexpr int kExitOk = 0;
constexpr int kExitBadInput = 1;
constexpr int kExitUsage = 2;

struct CommandContext {
  std::ostream& out;
  std::ostream& err;
  bool err_is_terminal = false;  // draw progress bars
  std::string own_path;          // this program's file, to find the default stub
};

// `args` without the program name: the command and its arguments.
int RunMkinstaller(const std::vector<std::string>& args, CommandContext& context);

}  // namespace rq
