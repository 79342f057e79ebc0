// Hello Sample: the program the sample installer installs. It shows the greeting
// from data\greetings.txt beside it and the folder it runs from.
#include <windows.h>

#include <string>

namespace {

std::wstring OwnFolder() {
  wchar_t path[MAX_PATH] = L"";
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, length);
  std::size_t slash = folder.find_last_of(L"\\/");
  // The separator stays, so that a relative name can be appended directly: C:\App\hello.exe gives
  // C:\App\.
  return slash == std::wstring::npos ? L"" : folder.substr(0, slash + 1);
}

// Takes at most 512 bytes and returns what comes before the first CR or LF. A file that can't be
// opened gives empty text, for which the caller has a default.
std::wstring ReadUtf8Line(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return L"";
  char bytes[512];
  DWORD read = 0;
  ReadFile(file, bytes, sizeof bytes, &read, nullptr);
  CloseHandle(file);
  DWORD end = 0;
  while (end < read && bytes[end] != '\r' && bytes[end] != '\n') ++end;
  wchar_t text[512];
  // Given an explicit input length, the conversion writes no terminator, so the string is built
  // from the count. An empty line yields 0, as a failure does, and both give empty text.
  int length = MultiByteToWideChar(CP_UTF8, 0, bytes, static_cast<int>(end), text, 511);
  return std::wstring(text, length > 0 ? length : 0);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  std::wstring folder = OwnFolder();
  std::wstring greeting = ReadUtf8Line(folder + L"data\\greetings.txt");
  if (greeting.empty()) greeting = L"Hello!";
  std::wstring text = greeting + L"\r\n\r\nRunning from " + folder;
  MessageBoxW(nullptr, text.c_str(), L"Hello Sample", MB_OK | MB_ICONINFORMATION);
  return 0;
}
