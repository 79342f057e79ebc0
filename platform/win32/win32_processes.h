// Processes on Windows: programs start with CreateProcess on a command line
// quoted as the C runtime splits it, a process that is not ours is watched
// through a handle that can only wait on it.
#pragma once

#include "platform/processes.h"

namespace rq {

class Win32Processes : public Processes {
 public:
  uint32_t CurrentProcessId() override;
  bool Run(const Text& program, const std::vector<Text>& arguments, int* exit_code) override;
  bool WaitForExit(uint32_t process_id, uint32_t timeout_ms) override;
  Text ProgramOfProcess(uint32_t process_id) override;
  uint64_t RandomNumber() override;
  void Pause(uint32_t milliseconds) override;
};

// One argument as the C runtime's command-line splitter reads it back: in
// double quotes, with the backslashes before a quote doubled.
Text QuoteArgument(const Text& argument);

}  // namespace rq
