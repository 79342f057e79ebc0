// Processes on Windows: programs start with CreateProcess on a command line
// quoted as the C runtime splits it, with only the handles given made
// inheritable for the start.
#pragma once

#include "platform/processes.h"

namespace rq {

class Win32Processes : public Processes {
 public:
  bool Run(const Text& program, const std::vector<Text>& arguments, int* exit_code,
           const std::vector<Handle>& given) override;
  bool MakePipe(Handle* read_end, Handle* write_end) override;
  Handle ThisProcess() override;
  bool ReadPipe(Handle pipe, void* data, uint32_t size, uint32_t* got) override;
  bool WritePipe(Handle pipe, const void* data, uint32_t size) override;
  bool WaitForProcess(Handle process, uint32_t timeout_ms) override;
  void Release(Handle handle) override;
  std::vector<Handle> HandlesGiven(const Text& value, const char* kinds) override;
  uint64_t RandomNumber() override;
  void Pause(uint32_t milliseconds) override;
};

// Appends one argument to `line` as the C runtime's command-line splitter reads
// it back: in double quotes, with the backslashes before a quote doubled, after
// a space unless it is the first.
void AppendArgument(Text* line, const Text& argument);

}  // namespace rq
