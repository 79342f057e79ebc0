// A same-user program racing the uninstaller for its copy in the temporary
// folder. With "--race STOPFILE REPORTFILE" it tries, over and over until
// STOPFILE exists, to put itself in the place of every copy it finds
// (rq_uninstall_*\rq_uninstall.exe, or a single rq_uninstall_*.exe):
// overwriting it, deleting and replacing it, writing into it, renaming its
// folder away and making a new one with itself inside. It then writes how often each attempt got through into
// REPORTFILE. Started any other way (as the copy would be, had it won), it
// leaves C:\rq_e2e_racer_ran.txt with its command line: that must never happen.
#include <windows.h>

#include <set>
#include <string>
#include <vector>

namespace {

std::wstring Self() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  return std::wstring(path, length);
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::vector<char> ReadAll(const std::wstring& path) {
  std::vector<char> bytes;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  bytes.resize(GetFileSize(file, nullptr));
  DWORD got = 0;
  if (!ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr)) bytes.clear();
  bytes.resize(got);
  CloseHandle(file);
  return bytes;
}

struct Counts {
  long found = 0, overwritten = 0, replaced = 0, written = 0, folder_swapped = 0;
};

// A copy's file: overwritten, deleted and replaced, written into.
void RaceFile(const std::wstring& target, const std::vector<char>& self_bytes, Counts* counts) {
  const std::wstring self = Self();
  if (!Exists(target)) return;
  ++counts->found;
  if (CopyFileW(self.c_str(), target.c_str(), FALSE)) ++counts->overwritten;
  if (DeleteFileW(target.c_str()) && CopyFileW(self.c_str(), target.c_str(), TRUE)) ++counts->replaced;
  HANDLE file = CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    DWORD put = 0;
    if (WriteFile(file, self_bytes.data(), static_cast<DWORD>(self_bytes.size()), &put, nullptr) &&
        put == self_bytes.size()) {
      ++counts->written;
    }
    CloseHandle(file);
  }
}

// A copy's folder: its file as above, and the folder renamed away and made
// anew with this program inside.
void RaceFolder(const std::wstring& folder, const std::vector<char>& self_bytes, Counts* counts) {
  const std::wstring self = Self();
  const std::wstring target = folder + L"\\rq_uninstall.exe";
  RaceFile(target, self_bytes, counts);
  const std::wstring moved = folder + L".moved";
  if (MoveFileExW(folder.c_str(), moved.c_str(), 0)) {
    if (CreateDirectoryW(folder.c_str(), nullptr) && CopyFileW(self.c_str(), target.c_str(), FALSE)) {
      ++counts->folder_swapped;
    }
  }
}

int RunRace(const std::wstring& stop, const std::wstring& report) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring pattern = std::wstring(temp) + L"rq_uninstall_*";
  const std::vector<char> self_bytes = ReadAll(Self());
  Counts counts;
  std::set<std::wstring> seen;
  while (!Exists(stop)) {
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(pattern.c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        const std::wstring name = found.cFileName;
        if (name.find(L".moved") != std::wstring::npos) continue;
        // A name not seen before is a copy just made: it is raced for a
        // while without a pause, to get in before it is started.
        const bool fresh = seen.insert(name).second;
        for (int burst = fresh ? 200 : 1; burst > 0; --burst) {
          if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            RaceFolder(std::wstring(temp) + name, self_bytes, &counts);
          } else if (name.size() > 4 && name.compare(name.size() - 4, 4, L".exe") == 0) {
            RaceFile(std::wstring(temp) + name, self_bytes, &counts);  // a copy as a single file
          }
        }
      } while (FindNextFileW(find, &found));
      FindClose(find);
    }
    Sleep(0);
  }
  char line[256];
  const int length = wsprintfA(line, "found %ld overwritten %ld replaced %ld written %ld folder_swapped %ld\r\n",
                               counts.found, counts.overwritten, counts.replaced, counts.written,
                               counts.folder_swapped);
  HANDLE out = CreateFileW(report.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (out == INVALID_HANDLE_VALUE) return 1;
  DWORD put = 0;
  WriteFile(out, line, static_cast<DWORD>(length), &put, nullptr);
  CloseHandle(out);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 4 && lstrcmpW(argv[1], L"--race") == 0) return RunRace(argv[2], argv[3]);
  HANDLE ran = CreateFileW(L"C:\\rq_e2e_racer_ran.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (ran != INVALID_HANDLE_VALUE) {
    const std::wstring command = GetCommandLineW();
    DWORD put = 0;
    WriteFile(ran, command.data(), static_cast<DWORD>(command.size() * sizeof(wchar_t)), &put, nullptr);
    CloseHandle(ran);
  }
  return 0;
}
