// Plays the same user's ordinary program beside an elevated installer: finds
// the installer's work directory in the temporary folder given and tries to
// rename it, and to write to, rename and delete each file in it. Prints one
// line per attempt ("refused" or "DONE") and exits 0 only when it found the
// directory with settings.txt and a language file and every attempt was
// refused; 1 otherwise. Run while a dialog of the installer is shown.
//
//   rq_work_racer TEMP_FOLDER
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

int done = 0;

void Attempt(const std::wstring& what, const std::wstring& path, bool succeeded) {
  std::printf("%s %ls %ls (error %lu)\n", succeeded ? "DONE" : "refused", what.c_str(), path.c_str(),
              succeeded ? 0ul : GetLastError());
  if (succeeded) ++done;
}

// The names in `directory` that are files.
std::vector<std::wstring> FilesIn(const std::wstring& directory) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((directory + L"\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) names.push_back(data.cFileName);
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return names;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::printf("usage: rq_work_racer TEMP_FOLDER\n");
    return 2;
  }
  const std::wstring temp = argv[1];
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((temp + L"\\rq_installer_temp_*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) {
    std::printf("no work directory in %ls\n", temp.c_str());
    return 1;
  }
  FindClose(find);
  const std::wstring work = temp + L"\\" + data.cFileName;

  Attempt(L"rename the directory", work, MoveFileW(work.c_str(), (work + L"_moved").c_str()) != FALSE);
  bool settings = false;
  bool language = false;
  for (const std::wstring& name : FilesIn(work)) {
    const std::wstring path = work + L"\\" + name;
    settings = settings || name == L"settings.txt";
    language = language || (name.size() > 4 && name.compare(name.size() - 4, 4, L".lng") == 0);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      DWORD written = 0;
      WriteFile(file, "[files]\r\n", 9, &written, nullptr);
      CloseHandle(file);
    }
    Attempt(L"write", path, file != INVALID_HANDLE_VALUE);
    Attempt(L"rename", path, MoveFileW(path.c_str(), (path + L".moved").c_str()) != FALSE);
    Attempt(L"delete", path, DeleteFileW(path.c_str()) != FALSE);
  }
  if (!settings || !language) {
    std::printf("the work directory %ls holds no settings.txt or no language file\n", work.c_str());
    return 1;
  }
  return done == 0 ? 0 : 1;
}
