// Processes that a test scripts: every program start is recorded and answered
// with a set exit code, after an optional stand-in for what the started
// program does; the programs of other processes are what the test names.
#pragma once

#include <functional>
#include <map>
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

  uint32_t process_id = 4242;
  bool starts = true;
  int exit_code = 0;  // of a program that is waited for
  // Runs in the started program's stead, before Run returns.
  std::function<void(const Started&)> on_start;
  std::vector<Started> started;
  std::vector<uint32_t> waited_for;
  std::map<uint32_t, Text> programs;  // of other processes, by id
  uint64_t next_random = 0x1234;
  uint32_t paused_ms = 0;

  uint32_t CurrentProcessId() override { return process_id; }
  bool Run(const Text& program, const std::vector<Text>& arguments, int* code) override {
    if (!starts) return false;
    started.push_back(Started{program, arguments, code != nullptr});
    if (on_start) on_start(started.back());
    if (code != nullptr) *code = exit_code;
    return true;
  }
  bool WaitForExit(uint32_t id, uint32_t) override {
    waited_for.push_back(id);
    return true;
  }
  Text ProgramOfProcess(uint32_t id) override {
    auto it = programs.find(id);
    return it == programs.end() ? Text() : it->second;
  }
  uint64_t RandomNumber() override { return next_random++; }
  void Pause(uint32_t milliseconds) override { paused_ms += milliseconds; }
};

}  // namespace rq::test
