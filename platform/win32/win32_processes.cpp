#include "platform/win32/win32_processes.h"

#include "platform/win32/wide.h"

#include <ntsecapi.h>  // RtlGenRandom

namespace rq {

Text QuoteArgument(const Text& argument) {
  Text out = u"\"";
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
  return out;
}

uint32_t Win32Processes::CurrentProcessId() { return GetCurrentProcessId(); }

bool Win32Processes::Run(const Text& program, const std::vector<Text>& arguments, int* exit_code) {
  Text command_line = QuoteArgument(program);
  for (const Text& argument : arguments) command_line += u" " + QuoteArgument(argument);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  // In its own folder, not in ours: a folder that is a running program's
  // current directory can't be removed (the uninstaller, started from its
  // shortcut, runs in the installation folder that its copy removes).
  const std::size_t separator = program.find_last_of(u"\\/");
  const Text folder = separator == Text::npos ? Text() : program.substr(0, separator + 1);
  if (!CreateProcessW(Wide(program), reinterpret_cast<wchar_t*>(&command_line[0]), nullptr, nullptr, FALSE,
                      NORMAL_PRIORITY_CLASS, nullptr, folder.empty() ? nullptr : Wide(folder), &startup,
                      &process)) {
    return false;
  }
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

bool Win32Processes::WaitForExit(uint32_t process_id, uint32_t timeout_ms) {
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, process_id);
  if (process == nullptr) return true;  // no such process (any more)
  const bool ended = WaitForSingleObject(process, timeout_ms) == WAIT_OBJECT_0;
  CloseHandle(process);
  return ended;
}

Text Win32Processes::ProgramOfProcess(uint32_t process_id) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id);
  if (process == nullptr) return Text();
  wchar_t path[32768];
  DWORD size = sizeof path / sizeof path[0];
  const bool named = QueryFullProcessImageNameW(process, 0, path, &size) != FALSE;
  CloseHandle(process);
  return named ? FromWide(path) : Text();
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
