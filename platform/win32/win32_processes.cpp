#include "platform/win32/win32_processes.h"

#include "platform/win32/wide.h"

#include <ntsecapi.h>  // RtlGenRandom

namespace rq {

void AppendArgument(Text* line, const Text& argument) {
  Text& out = *line;
  if (!out.empty()) out.push_back(u' ');
  out.push_back(u'"');
  std::size_t backslashes = 0;
  for (char16_t c : argument) {
    if (c == u'\\') {
      ++backslashes;
      out.push_back(c);
      continue;
    }
    if (c == u'"') out.append(backslashes + 1, u'\\');
    backslashes = 0;
    out.push_back(c);
  }
  out.append(backslashes, u'\\');  // so that the closing quote stays a quote
  out.push_back(u'"');
}

bool Win32Processes::Run(const Text& program, const std::vector<Text>& arguments, int* exit_code,
                         const std::vector<Handle>& given) {
  Text command_line;
  AppendArgument(&command_line, program);
  for (const Text& argument : arguments) AppendArgument(&command_line, argument);
  // Inheritable only for this start: every other handle of ours is not, and
  // those a program was given itself lost the flag when it took them. Their
  // numbers follow the switch, separated by commas.
  if (!given.empty()) (command_line += u' ') += kHandlesSwitch;
  char16_t separator = u' ';
  for (Handle handle : given) {
    SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    char16_t digits[20];
    std::size_t first = sizeof digits / sizeof digits[0];
    uintptr_t n = reinterpret_cast<uintptr_t>(handle);
    do {
      digits[--first] = static_cast<char16_t>(u'0' + n % 10);
      n /= 10;
    } while (n > 0);
    command_line += separator;
    command_line.append(digits + first, sizeof digits / sizeof digits[0] - first);
    separator = u',';
  }
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  // In its own folder, not in ours: a folder that is a running program's
  // current directory can't be removed (the uninstaller, started from its
  // shortcut, runs in the installation folder that its copy removes).
  const std::size_t last = program.find_last_of(u"\\/");
  const Text folder = last == Text::npos ? Text() : program.substr(0, last + 1);
  const bool started = CreateProcessW(Wide(program), reinterpret_cast<wchar_t*>(&command_line[0]), nullptr, nullptr,
                                      given.empty() ? FALSE : TRUE, NORMAL_PRIORITY_CLASS, nullptr,
                                      folder.empty() ? nullptr : Wide(folder), &startup, &process) != FALSE;
  for (Handle handle : given) CloseHandle(handle);
  if (!started) return false;
  CloseHandle(process.hThread);
  bool finished = true;
  if (exit_code != nullptr) {
    DWORD code = 0;
    finished = WaitForSingleObject(process.hProcess, INFINITE) == WAIT_OBJECT_0 &&
               GetExitCodeProcess(process.hProcess, &code);
    *exit_code = static_cast<int>(code);
  }
  CloseHandle(process.hProcess);
  return finished;
}

bool Win32Processes::MakePipe(Handle* read_end, Handle* write_end) {
  HANDLE read = nullptr, write = nullptr;
  if (!CreatePipe(&read, &write, nullptr, 0)) return false;
  *read_end = read;
  *write_end = write;
  return true;
}

Processes::Handle Win32Processes::ThisProcess() {
  HANDLE self = nullptr;
  return DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &self,
                         SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, 0)
             ? self
             : nullptr;
}

bool Win32Processes::ReadPipe(Handle pipe, void* data, uint32_t size, uint32_t* got) {
  *got = 0;
  DWORD read = 0;
  while (*got < size && ReadFile(pipe, static_cast<char*>(data) + *got, size - *got, &read, nullptr) && read > 0) {
    *got += read;
  }
  return true;
}

bool Win32Processes::WritePipe(Handle pipe, const void* data, uint32_t size) {
  DWORD done = 0;
  return WriteFile(pipe, data, size, &done, nullptr) && done == size;
}

bool Win32Processes::WaitForProcess(Handle process, uint32_t timeout_ms) {
  return WaitForSingleObject(process, timeout_ms) == WAIT_OBJECT_0;
}

void Win32Processes::Release(Handle handle) {
  if (handle != nullptr) CloseHandle(handle);
}

// Each name a number; each handle of its kind, and inherited (a handle of
// ours that was never made inheritable is not one a starter gave).
std::vector<Processes::Handle> Win32Processes::HandlesGiven(const Text& value, const char* kinds) {
  std::vector<Handle> handles;
  std::size_t at = 0;
  bool valid = true;
  for (const char* kind = kinds; valid && *kind != 0; ++kind) {
    std::size_t end = value.find(u',', at);
    if (end == Text::npos) end = value.size();
    uint64_t number = 0;
    valid = end > at;
    for (std::size_t i = at; valid && i < end; ++i) {
      valid = value[i] >= u'0' && value[i] <= u'9' && number <= 0xFFFFFFFFu;
      number = number * 10 + (value[i] - u'0');
    }
    HANDLE handle = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(number));
    DWORD flags = 0;
    valid = valid &&
            (*kind == 'P' ? GetProcessId(handle) != 0
                          : GetFileType(handle) == (*kind == 'f' ? FILE_TYPE_DISK : FILE_TYPE_PIPE)) &&
            GetHandleInformation(handle, &flags) && (flags & HANDLE_FLAG_INHERIT) != 0;
    handles.push_back(handle);
    at = end + 1;
  }
  if (!valid || at != value.size() + 1) {
    handles.clear();
  }
  for (Handle handle : handles) SetHandleInformation(handle, HANDLE_FLAG_INHERIT, 0);
  return handles;
}

uint64_t Win32Processes::RandomNumber() {
  uint64_t number = 0;
  if (!RtlGenRandom(&number, sizeof number)) {
    // Not to be foreseen from outside all the same: the clock's finest count.
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    number = static_cast<uint64_t>(now.QuadPart) * 0x9E3779B97F4A7C15ull ^ GetCurrentProcessId();
  }
  return number;
}

void Win32Processes::Pause(uint32_t milliseconds) { Sleep(milliseconds); }

}  // namespace rq
