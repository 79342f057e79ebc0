// A small uninstaller for the sample: it reads the installation log beside it
// (NAME_install_log.txt for NAME_uninstall.exe), asks in the language of the
// installation, and removes every file and folder that the log records as
// created, newest first. It can't delete its own program while running, so that
// file and the folder holding it stay behind.
#include <windows.h>

#include <string>
#include <vector>

namespace {

std::wstring FromUtf8(const std::string& bytes) {
  if (bytes.empty()) return L"";
  int length = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring text(length > 0 ? length : 0, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), &text[0], length);
  return text;
}

bool ReadWholeFile(const std::wstring& path, std::string* bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  char buffer[4096];
  DWORD read = 0;
  while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) bytes->append(buffer, read);
  CloseHandle(file);
  return true;
}

std::vector<std::wstring> Lines(const std::wstring& text) {
  std::vector<std::wstring> lines;
  std::wstring line;
  for (wchar_t c : text) {
    if (c == L'\n') {
      lines.push_back(line);
      line.clear();
    } else if (c != L'\r') {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::wstring Replace(std::wstring text, const std::wstring& from, const std::wstring& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::wstring::npos; at += to.size()) {
    text.replace(at, from.size(), to);
  }
  return text;
}

struct Log {
  // The "[uninstall]" texts; a later line of the same key wins (the language
  // chosen last comes last).
  std::vector<std::pair<std::wstring, std::wstring>> texts;
  std::vector<std::wstring> files, folders;

  std::wstring Text(const std::wstring& key, const std::wstring& fallback) const {
    std::wstring value = fallback;
    for (const auto& [k, v] : texts) {
      if (k == key) value = v;
    }
    return Replace(value, L"\\n", L"\r\n");
  }
};

Log ParseLog(const std::wstring& text) {
  Log log;
  bool in_texts = false;
  for (std::wstring line : Lines(text)) {
    if (!line.empty() && line[0] == 0xFEFF) line.erase(0, 1);
    if (line == L"[uninstall]") {
      in_texts = true;
    } else if (line.empty()) {
      in_texts = false;
    } else if (in_texts) {
      std::size_t equals = line.find(L" = ");
      if (equals != std::wstring::npos) log.texts.emplace_back(line.substr(0, equals), line.substr(equals + 3));
    } else if (line.rfind(L"CreatedFile\t", 0) == 0) {
      log.files.push_back(line.substr(12));
    } else if (line.rfind(L"CreatedPath\t", 0) == 0) {
      log.folders.push_back(line.substr(12));
    }
  }
  return log;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  wchar_t own[MAX_PATH] = L"";
  std::wstring self(own, GetModuleFileNameW(nullptr, own, MAX_PATH));
  std::wstring log_path = self;
  const std::wstring ending = L"_uninstall.exe";
  if (log_path.size() >= ending.size() &&
      lstrcmpiW(log_path.c_str() + log_path.size() - ending.size(), ending.c_str()) == 0) {
    log_path.replace(log_path.size() - ending.size(), ending.size(), L"_install_log.txt");
  } else {
    log_path += L"_install_log.txt";
  }

  std::string bytes;
  if (!ReadWholeFile(log_path, &bytes)) {
    MessageBoxW(nullptr, (L"No installation log was found:\r\n" + log_path).c_str(), L"Uninstall",
                MB_OK | MB_ICONERROR);
    return 1;
  }
  Log log = ParseLog(FromUtf8(bytes));
  std::wstring title = log.Text(L"UninstallTitle", L"Uninstall");
  if (MessageBoxW(nullptr, log.Text(L"Message_UninstallConfirm", L"Remove the program?").c_str(),
                  title.c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES) {
    return 0;
  }
  for (auto it = log.files.rbegin(); it != log.files.rend(); ++it) {
    if (lstrcmpiW(it->c_str(), self.c_str()) != 0) DeleteFileW(it->c_str());
  }
  DeleteFileW(log_path.c_str());
  for (auto it = log.folders.rbegin(); it != log.folders.rend(); ++it) {
    // Deepest first: "a\b\" goes before "a\". A folder that still holds
    // something (this program, files of the user's own) stays.
    std::wstring folder = *it;
    while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
    RemoveDirectoryW(folder.c_str());
  }
  MessageBoxW(nullptr, log.Text(L"Message_UninstallDone", L"The program has been removed.").c_str(),
              title.c_str(), MB_OK | MB_ICONINFORMATION);
  return 0;
}
