// Removing, writing, renaming and making folders below a held root through
// handles that were checked where they really lie. A path can change between
// a check and an act by name (a folder renamed away, a junction put in its
// place); a handle can't: each object is opened itself
// (FILE_FLAG_OPEN_REPARSE_POINT), its final path is compared with the
// root's, and the act goes through it. Under Wine a Linux symbolic link shows
// as what it leads to, not as a reparse point, and the final path is what
// tells it: it names the link's target.
#include "platform/win32/win32_file_system.h"

#include <winternl.h>

#include <vector>

#include "platform/win32/file_handles.h"
#include "platform/win32/wide.h"

namespace rq {
namespace {

// The part as Windows takes its names: without the dots and spaces it drops
// from the end of each.
Text AsWindowsNamesIt(const Text& part) {
  Text out;
  for (char16_t c : part) {
    if (c == u'\\') {
      while (!out.empty() && (out.back() == u'.' || out.back() == u' ')) out.pop_back();
    }
    out.push_back(c);
  }
  while (!out.empty() && (out.back() == u'.' || out.back() == u' ')) out.pop_back();
  return out;
}

// Whether `object` is no reparse point and lies where `path` names it: its
// final path is the root's followed by the part of `path` below `root_path`.
bool LiesAt(HANDLE root, const Text& root_path, HANDLE object, const Text& path) {
  Text part;
  BY_HANDLE_FILE_INFORMATION info;
  if (!PartBelow(root_path, path, &part) || !GetFileInformationByHandle(object, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return false;
  }
  part = AsWindowsNamesIt(part);
  const Text expected = FinalPathOf(root) + part;
  const Text real = FinalPathOf(object);
  return !real.empty() && expected.size() > part.size() &&
         CompareStringOrdinal(Wide(real), static_cast<int>(real.size()), Wide(expected),
                              static_cast<int>(expected.size()), TRUE) == CSTR_EQUAL;
}

bool IsDirectoryHandle(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info;
  return GetFileInformationByHandle(handle, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A file of more than one name: its data is as much another name's, perhaps
// outside the root, as this one's.
bool HasOtherNames(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info;
  return !GetFileInformationByHandle(handle, &info) || info.nNumberOfLinks > 1;
}

bool DeleteThrough(HANDLE handle) {
  FILE_DISPOSITION_INFO disposition = {TRUE};
  return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition) != FALSE;
}

// Not for a file with another name (a hard link): its attributes are the
// other name's too, which may lie anywhere; it stays.
bool ClearReadOnly(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) return false;
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) == 0) return true;
  if (info.nNumberOfLinks > 1) return false;
  FILE_BASIC_INFO basic = {};  // zero times stay as they are
  basic.FileAttributes = info.dwFileAttributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
  if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  return SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic) != FALSE;
}

// Whether `path`, opened now, is the open file `file` and lies where named.
// Wine names a handle by the path it was opened with even after its folder
// was renamed on the Linux side; a handle opened now sees where it leads.
bool StillLiesAt(HANDLE root, const Text& root_path, HANDLE file, const Text& path) {
  HANDLE now = CreateFileW(Wide(path), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (now == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION a, b;
  const bool same = GetFileInformationByHandle(now, &a) && GetFileInformationByHandle(file, &b) &&
                    a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
                    a.nFileIndexLow == b.nFileIndexLow && LiesAt(root, root_path, now, path);
  CloseHandle(now);
  return same;
}

}  // namespace

// Links on the root's own path are followed: the root is the caller's choice.
// Shared for deleting, so that the root itself can go through RemoveBelow.
FileSystem::Handle Win32RemovalFileSystem::HoldRoot(const Text& root) {
  Text path = root;
  while (path.size() > 1 && (path.back() == u'\\' || path.back() == u'/')) path.pop_back();
  if (path.size() == 2 && path[1] == u':') path += u'\\';  // the drive's root, not its current folder
  HANDLE h = CreateFileW(Wide(path), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  if (!IsDirectoryHandle(h)) {
    CloseHandle(h);
    return nullptr;
  }
  return h;
}

// Not shared for deleting: between the check and the delete nobody can
// rename the object away or put another one in its place.
bool Win32RemovalFileSystem::RemoveBelow(Handle root, const Text& root_path, const Text& path, unsigned flags) {
  const DWORD access = DELETE | FILE_READ_ATTRIBUTES | ((flags & kRemoveReadOnly) ? FILE_WRITE_ATTRIBUTES : 0);
  HANDLE h = CreateFileW(Wide(path), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const bool folder = (flags & kRemoveFolder) != 0;
  bool removed = IsDirectoryHandle(h) == folder && LiesAt(root, root_path, h, path);
  if (removed && !folder && (flags & kRemoveReadOnly)) removed = ClearReadOnly(h);
  removed = removed && DeleteThrough(h);
  CloseHandle(h);
  return removed;
}

// Never created or cut through a link: the file is opened without being
// truncated, checked, and only then cut to nothing. An existing file with a
// hard link elsewhere is not written: writing would change the other name's
// file as well, which may lie anywhere.
FileSystem::Handle Win32RemovalFileSystem::OpenBelow(Handle root, const Text& root_path, const Text& path,
                                                     unsigned access, unsigned share, Disposition disposition) {
  const DWORD wanted = DELETE | FILE_READ_ATTRIBUTES | AccessFlags(access);
  const bool may_create = disposition == Disposition::kCreateAlways || disposition == Disposition::kOpenAlways;
  const bool truncate = disposition == Disposition::kCreateAlways || disposition == Disposition::kTruncateExisting;
  HANDLE h = CreateFileW(Wide(path), wanted, ShareFlags(share), nullptr, may_create ? OPEN_ALWAYS : OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  const bool created = may_create && GetLastError() != ERROR_ALREADY_EXISTS;
  bool usable = !IsDirectoryHandle(h) && LiesAt(root, root_path, h, path) &&
                ((access & kAccessWrite) == 0 || created || !HasOtherNames(h));
  if (!usable && created) DeleteThrough(h);  // made where it does not belong: gone again
  if (usable && truncate) {
    LARGE_INTEGER start = {};
    usable = SetFilePointerEx(h, start, nullptr, FILE_BEGIN) && SetEndOfFile(h);
  }
  if (!usable) {
    CloseHandle(h);
    return nullptr;
  }
  return h;
}

// Made relative to the held root in one call that creates and opens it
// (NtCreateFile), so that the handle is the new folder itself, and then
// checked: under Wine a relative name is followed as a full one would be, so
// a folder swapped for a link on the way would take it elsewhere. There the
// new, empty folder is deleted again through its handle.
bool Win32FileSystem::MakeDirectoryBelow(Handle root, const Text& root_path, const Text& path) {
  Text part;
  if (!PartBelow(root_path, path, &part) || part.empty()) return false;
  // A "." or ".." on the way does not show in the final path: what it made
  // is refused and deleted below.
  part = AsWindowsNamesIt(part.substr(1));
  using Create = decltype(&NtCreateFile);
  const auto create = reinterpret_cast<Create>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtCreateFile")));
  if (create == nullptr) return false;
  UNICODE_STRING name;
  name.Buffer = const_cast<wchar_t*>(Wide(part));
  name.Length = name.MaximumLength = static_cast<USHORT>(part.size() * sizeof(wchar_t));
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &name, OBJ_CASE_INSENSITIVE, root, nullptr);
  IO_STATUS_BLOCK status;
  HANDLE made = nullptr;
  if (create(&made, DELETE | FILE_READ_ATTRIBUTES | SYNCHRONIZE, &attributes, &status, nullptr,
             FILE_ATTRIBUTE_NORMAL, FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_CREATE,
             FILE_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0) < 0) {
    return false;
  }
  const bool placed = LiesAt(root, root_path, made, path);
  if (!placed) DeleteThrough(made);
  CloseHandle(made);
  return placed;
}

// The new name is given in full, as the system takes it. Should the folder
// have been swapped between the check and the rename after all, the file is
// not left where it went: it is deleted there through its handle.
bool Win32FileSystem::RenameBelow(Handle root, const Text& root_path, Handle file, const Text& from,
                                  const Text& to) {
  if (FoldAsciiCase(DirectoryPart(from)) != FoldAsciiCase(DirectoryPart(to)) ||
      !StillLiesAt(root, root_path, file, from)) {
    return false;
  }
  const std::size_t name_bytes = to.size() * sizeof(wchar_t);
  std::vector<uint64_t> buffer((sizeof(FILE_RENAME_INFO) + name_bytes) / sizeof(uint64_t) + 1, 0);
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = TRUE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(name_bytes);
  CopyMemory(rename->FileName, to.c_str(), name_bytes);
  if (!SetFileInformationByHandle(file, FileRenameInfo, rename, static_cast<DWORD>(buffer.size() * sizeof(uint64_t)))) {
    return false;
  }
  if (LiesAt(root, root_path, file, to)) return true;
  DeleteThrough(file);
  return false;
}

}  // namespace rq
