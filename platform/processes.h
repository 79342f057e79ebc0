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
  // A pipe's end, a process to wait on, or an open file of the FileSystem:
  // what one program of ours gives another that it starts (see Run).
  using Handle = void*;

  // Starts `program` with `arguments`, each passed as one argument, with the
  // program's own folder as its current directory. With `exit_code` given,
  // waits for the program to end and stores its exit code; without, returns
  // at once. False when the program could not be started. The `given`
  // handles are inherited by the program alone, which finds them named by
  // the value of kHandlesSwitch appended to its arguments (see HandlesGiven);
  // here they are closed once it started, or failed to.
  virtual bool Run(const Text& program, const std::vector<Text>& arguments, int* exit_code,
                   const std::vector<Handle>& given = {}) = 0;
  // A pipe: what goes into `write_end` comes out of `read_end`, whose reads
  // end once every write end is closed. False where the backend has none.
  virtual bool MakePipe(Handle* /*read_end*/, Handle* /*write_end*/) { return false; }
  // A handle on this process that can only wait for its end.
  virtual Handle ThisProcess() { return nullptr; }
  // Reads up to `size` bytes into `data`, until every write end is closed;
  // `got` tells how many came.
  virtual bool ReadPipe(Handle /*pipe*/, void* /*data*/, uint32_t /*size*/, uint32_t* /*got*/) { return false; }
  virtual bool WritePipe(Handle /*pipe*/, const void* /*data*/, uint32_t /*size*/) { return false; }
  // Returns once that process has ended, or after `timeout_ms` (false).
  virtual bool WaitForProcess(Handle /*process*/, uint32_t /*timeout_ms*/) { return false; }
  virtual void Release(Handle /*handle*/) {}
  // In a program started with handles: those that `value` names, when each
  // is of its kind in `kinds` ('f' an open file, 'p' a pipe, 'P' a process)
  // and was inherited; empty otherwise. None of them is passed on to a
  // program started later unless given again.
  virtual std::vector<Handle> HandlesGiven(const Text& /*value*/, const char* /*kinds*/) { return {}; }
  // A number nobody else can foresee, for names others must not guess.
  virtual uint64_t RandomNumber() = 0;
  virtual void Pause(uint32_t milliseconds) = 0;

 protected:
  // Never deleted through the interface (each backend lives where its program
  // or test made it), so that no table of virtual functions holds a destructor.
  ~Processes() = default;
};

// The argument before the handles' names.
inline constexpr char16_t kHandlesSwitch[] = u"--handles";

}  // namespace rq
