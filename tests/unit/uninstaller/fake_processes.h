// Processes that a test scripts: every program start is recorded and answered
// with a set exit code; copies of program files are recorded, not made.
#pragma once

#include <vector>

#include "platform/processes.h"

namespace rq::test {

class FakeProcesses : public Processes {
 public:
  struct Started {
    Text program;
    std::vector<Text> arguments;
    bool waited;
  };
  struct Copied {
    Text from;
    Text to;
  };

  uint32_t process_id = 4242;
  bool starts = true;
  bool copies = true;
  int exit_code = 0;  // of a program that is waited for
  std::vector<Started> started;
  std::vector<Copied> copied;
  std::vector<uint32_t> waited_for;
  uint32_t paused_ms = 0;

  uint32_t CurrentProcessId() override { return process_id; }
  bool Run(const Text& program, const std::vector<Text>& arguments, int* code) override {
    if (!starts) return false;
    started.push_back(Started{program, arguments, code != nullptr});
    if (code != nullptr) *code = exit_code;
    return true;
  }
  bool WaitForExit(uint32_t id, uint32_t) override {
    waited_for.push_back(id);
    return true;
  }
  bool CopyProgramFile(const Text& from, const Text& to) override {
    if (!copies) return false;
    copied.push_back(Copied{from, to});
    return true;
  }
  void Pause(uint32_t milliseconds) override { paused_ms += milliseconds; }
};

}  // namespace rq::test
