// Processes on a POSIX host: programs start with fork and exec (no shell);
// no handles are passed between them.
#pragma once

#include "platform/processes.h"

namespace rq {

class PosixProcesses : public Processes {
 public:
  // Passes no handles: with any `given`, it starts nothing.
  bool Run(const Text& program, const std::vector<Text>& arguments, int* exit_code,
           const std::vector<Handle>& given = {}) override;
  uint64_t RandomNumber() override;
  void Pause(uint32_t milliseconds) override;
};

}  // namespace rq
