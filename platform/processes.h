// Other programs and this one: start a program with arguments (waiting for its
// exit code or not), wait for a process to end, copy a program file so that the
// copy can be started, and pause. The uninstaller runs its removal from a copy
// of itself through these calls.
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
  // Copies a program file to a new file (never over an existing one) that can
  // be started.
  virtual bool CopyProgramFile(const Text& from, const Text& to) = 0;
  virtual void Pause(uint32_t milliseconds) = 0;
};

}  // namespace rq
