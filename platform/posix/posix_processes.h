// Processes on a POSIX host: programs start with fork and exec (no shell), a
// process that is not our child is watched with a zero signal.
#pragma once

#include "platform/processes.h"

namespace rq {

class PosixProcesses : public Processes {
 public:
  uint32_t CurrentProcessId() override;
  bool Run(const Text& program, const std::vector<Text>& arguments, int* exit_code) override;
  bool WaitForExit(uint32_t process_id, uint32_t timeout_ms) override;
  Text ProgramOfProcess(uint32_t process_id) override;
  uint64_t RandomNumber() override;
  void Pause(uint32_t milliseconds) override;
};

}  // namespace rq
