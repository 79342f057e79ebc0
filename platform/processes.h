// Other programs and this one: start a program with arguments (waiting for its
// exit code or not), wait for a process to end, tell which program a process
// runs, draw an unpredictable number, and pause. The uninstaller runs its
// removal from a copy of itself through these calls.
#pragma once

#include <cstdint>
#include <vector>

#include "base/text.h"

namespace rq {

class Processes {
 public:
  virtual ~Processes() = default;

  virtual uint32_t CurrentProcessId() = 0;
  // Starts `program` with `arguments`, each passed as one argument, with the
  // program's own folder as its current directory. With `exit_code` given,
  // waits for the program to end and stores its exit code; without, returns
  // at once. False when the program could not be started.
  virtual bool Run(const Text& program, const std::vector<Text>& arguments, int* exit_code) = 0;
  // Returns once the process with this id has ended (at once when there is
  // none), or after `timeout_ms`; false on the time-out.
  virtual bool WaitForExit(uint32_t process_id, uint32_t timeout_ms) = 0;
  // The full path of the program the process with this id runs; empty when
  // there is no such process or it can't be looked at.
  virtual Text ProgramOfProcess(uint32_t process_id) = 0;
  // A number nobody else can foresee, for names others must not guess.
  virtual uint64_t RandomNumber() = 0;
  virtual void Pause(uint32_t milliseconds) = 0;
};

}  // namespace rq
