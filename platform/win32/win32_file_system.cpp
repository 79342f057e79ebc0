#include "platform/win32/win32_file_system.h"

#include "platform/win32/file_handles.h"
#include "platform/win32/wide.h"

#include <sddl.h>

namespace rq {
namespace {

bool RunsElevated() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  TOKEN_ELEVATION elevation = {};
  DWORD size = 0;
  const bool elevated = GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size) &&
                        elevation.TokenIsElevated != 0;
  CloseHandle(token);
  return elevated;
}

// Where the system takes `path` to, links followed (as FinalPathOf gives
// it); empty when it can't be opened.
Text FinalPath(const Text& path) {
  HANDLE file = CreateFileW(Wide(path), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Text();
  Text out = FinalPathOf(file);
  CloseHandle(file);
  return out;
}

// Wine shows a Linux symbolic link to a file as the file itself (no reparse
// attribute), and deleting it deletes what it points at: only where the path
// leads tells such a link. True when the file `path` names leads elsewhere
// than its folder's own entry of that name.
bool FileLeadsElsewhere(const Text& path) {
  const std::size_t separator = path.find_last_of(u"\\/");
  if (separator == Text::npos || separator + 1 >= path.size()) return false;
  Text folder = path.substr(0, separator);
  if (folder.size() == 2 && folder[1] == u':') folder += u"\\";  // the drive's root, not its current folder
  const Text self = FinalPath(path);
  const Text parent = FinalPath(folder);
  if (self.empty() || parent.empty()) return false;  // can't tell: held open by another program, say
  const Text expected = parent + u"\\" + path.substr(separator + 1);
  return CompareStringOrdinal(Wide(self), static_cast<int>(self.size()), Wide(expected),
                              static_cast<int>(expected.size()), TRUE) != CSTR_EQUAL;
}

DWORD CreationFlags(Disposition disposition) {
  switch (disposition) {
    case Disposition::kCreateAlways: return CREATE_ALWAYS;
    case Disposition::kOpenAlways: return OPEN_ALWAYS;
    case Disposition::kTruncateExisting: return TRUNCATE_EXISTING;
    case Disposition::kOpenExisting: break;
  }
  return OPEN_EXISTING;
}

FileTime ToFileTime(const FILETIME& ft) {
  return (static_cast<FileTime>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

// Filled in place: the listing's entries are made where they stay.
void FillEntry(const WIN32_FIND_DATAW& data, FoundEntry* e) {
  e->name.assign(reinterpret_cast<const char16_t*>(data.cFileName));
  e->is_directory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  e->size = static_cast<int64_t>((static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
  e->last_write = ToFileTime(data.ftLastWriteTime);
}

}  // namespace

FileSystem::Handle Win32RemovalFileSystem::Open(const Text& path, unsigned access, unsigned share,
                                         Disposition disposition, unsigned flags) {
  DWORD attributes = FILE_ATTRIBUTE_NORMAL;
  if (flags & kFlagSequentialScan) attributes |= FILE_FLAG_SEQUENTIAL_SCAN;
  HANDLE h = CreateFileW(Wide(path), AccessFlags(access), ShareFlags(share), nullptr,
                         CreationFlags(disposition), attributes, nullptr);
  return h == INVALID_HANDLE_VALUE ? nullptr : h;
}

bool Win32RemovalFileSystem::Read(Handle file, void* data, uint32_t size, uint32_t* done) {
  DWORD got = 0;
  BOOL ok = ReadFile(file, data, size, &got, nullptr);
  *done = got;
  return ok != FALSE;
}

bool Win32RemovalFileSystem::Write(Handle file, const void* data, uint32_t size, uint32_t* done) {
  DWORD put = 0;
  BOOL ok = WriteFile(file, data, size, &put, nullptr);
  *done = put;
  return ok != FALSE;
}

int64_t Win32RemovalFileSystem::Seek(Handle file, int64_t offset, SeekFrom from) {
  DWORD method = from == SeekFrom::kBegin ? FILE_BEGIN : from == SeekFrom::kCurrent ? FILE_CURRENT : FILE_END;
  LARGE_INTEGER distance;
  LARGE_INTEGER at;
  distance.QuadPart = offset;
  if (!SetFilePointerEx(file, distance, &at, method)) return -1;
  return at.QuadPart;
}

int64_t Win32RemovalFileSystem::Size(Handle file) {
  LARGE_INTEGER size;
  return GetFileSizeEx(file, &size) ? size.QuadPart : -1;
}

bool Win32FileSystem::SetLastWriteTime(Handle file, FileTime time) {
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(time);
  ft.dwHighDateTime = static_cast<DWORD>(time >> 32);
  return SetFileTime(file, nullptr, nullptr, &ft) != FALSE;
}

void Win32RemovalFileSystem::Close(Handle file) { CloseHandle(file); }

bool Win32FileSystem::MakeDirectory(const Text& path) {
  return CreateDirectoryW(Wide(path), nullptr) != FALSE;
}

// A new directory with the descriptor `sddl` when this program runs elevated;
// unelevated, the default descriptor is the right one.
bool MakeDirectoryWhenElevated(const Text& path, const wchar_t* sddl) {
  if (!RunsElevated()) return CreateDirectoryW(Wide(path), nullptr) != FALSE;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor, nullptr)) {
    return false;
  }
  SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor, FALSE};
  const bool made = CreateDirectoryW(Wide(path), &attributes) != FALSE;
  LocalFree(descriptor);
  return made;
}

// Elevated, a folder in the user's temporary folder could otherwise be entered
// by the same user's ordinary programs, which run unelevated: its descriptor
// grants full access to the system and the administrators alone, and inherits
// to what is made inside. Unelevated, the default descriptor already keeps
// other users out.
bool Win32RemovalFileSystem::MakePrivateDirectory(const Text& path) {
  return MakeDirectoryWhenElevated(path, L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)");
}

// Elevated, a new folder outside Program Files would inherit its parent's
// descriptor, which below a drive's root lets every signed-in user change what
// is inside: the installed programs, and what the uninstaller later removes.
// Protected from inheriting, it gives the system and the administrators full
// control and the users read and execute (0x1200a9), down to every file.
bool Win32FileSystem::MakeProtectedDirectory(const Text& path) {
  return MakeDirectoryWhenElevated(path, L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)");
}

// Without FILE_SHARE_DELETE nobody can open the directory for deleting, which
// renaming and removing it need. The handle is of the entry itself, so a link
// in the directory's place is seen as such and not held.
FileSystem::Handle Win32RemovalFileSystem::HoldDirectory(const Text& path) {
  HANDLE h = CreateFileW(Wide(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(h, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    CloseHandle(h);
    return nullptr;
  }
  return h;
}

bool Win32FileSystem::FindFirst(const Text& path, FoundEntry* found) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(Wide(path), &data);
  if (find == INVALID_HANDLE_VALUE) return false;
  FillEntry(data, found);
  FindClose(find);
  return true;
}

bool Win32RemovalFileSystem::List(const Text& pattern, std::vector<FoundEntry>* entries) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(Wide(pattern), &data);
  if (find == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  do {
    FillEntry(data, &entries->emplace_back());
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return true;
}

uint32_t Win32RemovalFileSystem::Attributes(const Text& path) { return GetFileAttributesW(Wide(path)); }

unsigned Win32FileSystem::DriveType(const Text& root) { return GetDriveTypeW(Wide(root)); }

// The attributes of a link are its own: GetFileAttributesW does not follow the
// last part of the path. A file without the attribute may still be a link
// under Wine (FileLeadsElsewhere).
bool Win32RemovalFileSystem::IsReparsePoint(const Text& path) {
  const DWORD attributes = GetFileAttributesW(Wide(path));
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return true;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && FileLeadsElsewhere(path);
}

}  // namespace rq
