// Checks of the file-system operations and the work directory against the real
// Windows calls. Prints "PASS name" or "FAIL name: detail" per check and exits 1
// when any check fails.
//
// Run without arguments. With "--hold-open FILE READY STOP" it is the helper
// process of the sharing check: it holds FILE open for writing with no sharing,
// creates READY, and waits until STOP appears. "--hold-read" holds it as a
// reader does that shares it only for reading: it can be read and run, not
// written, renamed or deleted.
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "install/file_ops.h"
#include "install/work_directory.h"
#include "payload/pack_reader.h"
#include "platform/win32/win32_environment.h"
#include "platform/root_folder.h"
#include "platform/win32/win32_file_system.h"

namespace {

using rq::Text;

// Waits for other processes: generous, since a loaded machine under Wine is slow.
constexpr DWORD kWaitMilliseconds = 60000;

// Report alone adds to this, and wmain turns any non-zero value into exit code 1. The helper
// process never calls Report, so its troubles show only in its own exit code.
int failures = 0;

std::string Utf8(const Text& text) { return rq::TextToUtf8(text); }
// wchar_t and char16_t are both 16 bits wide on Windows, which is what lets W and T reinterpret
// the characters. W's pointer belongs to the text it was given: with a temporary, as in W(dir +
// u"\\sub"), it is good only until the end of the full expression, so don't store it.
const wchar_t* W(const Text& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }
Text T(const wchar_t* wide) { return Text(reinterpret_cast<const char16_t*>(wide)); }

// The detail is printed for a failure only, but callers build it every time; several checks
// collect their mismatches in it and pass detail.empty() as the verdict.
void Report(const char* name, bool passed, const std::string& detail) {
  if (passed) {
    std::printf("PASS %s\n", name);
  } else {
    std::printf("FAIL %s: %s\n", name, detail.c_str());
    ++failures;
  }
  // Output that goes to a pipe or file is buffered, so without the flush the lines of finished
  // checks would be lost if a later check crashed the process.
  std::fflush(stdout);
}

// True for folders as well as files. Any failure to read the attributes, a refused access
// included, counts as not existing.
bool Exists(const Text& path) { return GetFileAttributesW(W(path)) != INVALID_FILE_ATTRIBUTES; }

// Makes the file or empties one that is there. The length comes from strlen, so "12345" writes 5
// bytes, "" leaves an empty file, and bytes after a null could not be written this way.
bool PutFile(const Text& path, const char* bytes) {
  HANDLE h = CreateFileW(W(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  BOOL ok = ::WriteFile(h, bytes, static_cast<DWORD>(std::strlen(bytes)), &written, nullptr);
  CloseHandle(h);
  return ok != FALSE;
}

// Waits until `path` exists, or the process ends, or the deadline passes.
bool WaitForFile(const Text& path, HANDLE process) {
  // The elapsed time is an unsigned difference, so it stays right when the tick counter wraps:
  // from 0xFFFFFFF0 to 0x10 is 0x20, or 32 ms.
  const DWORD start = GetTickCount();
  while (!Exists(path)) {
    if (GetTickCount() - start > kWaitMilliseconds) return false;
    // A timeout of 0 only asks whether the process has ended. Without this test a helper that
    // fails at once would cost the full deadline.
    if (process != nullptr && WaitForSingleObject(process, 0) == WAIT_OBJECT_0) return false;
    Sleep(10);
  }
  return true;
}

// Removes a test directory with its files, read-only ones included.
void RemoveTree(const Text& dir) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(W(dir + u"\\*"), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const Text name = T(data.cFileName);
      // Every folder lists itself and its parent; following those two entries would recurse
      // without end and reach files outside the test directory.
      if (name == u"." || name == u"..") continue;
      const Text path = dir + u"\\" + name;
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(path);
      } else {
        // DeleteFileW refuses a read-only file, and some checks leave such files behind, so the
        // attribute is cleared first.
        SetFileAttributesW(W(path), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(W(path));
      }
    } while (FindNextFileW(find, &data));
    // The search handle keeps the directory open, so it has to be closed before the directory
    // itself can be removed.
    FindClose(find);
  }
  // RemoveDirectoryW takes only an empty directory, which is why the contents go first. A failure
  // anywhere in the tree is not reported; the directory then stays.
  RemoveDirectoryW(W(dir));
}

// The helper's side of the sharing check. It returns 2 when the file can't be opened, 3 when READY
// can't be written and 0 otherwise; CheckPackHeldOpen passes only with 0. OPEN_EXISTING means that
// the file must have been made beforehand.
int HoldOpen(const wchar_t* file, const wchar_t* ready, const wchar_t* stop, bool reading) {
  HANDLE h = CreateFileW(file, reading ? GENERIC_READ : GENERIC_WRITE, reading ? FILE_SHARE_READ : 0, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 2;
  // READY is written only once the file is open, so whoever sees it knows that the hold is in
  // force.
  if (!PutFile(T(ready), "ready")) return 3;
  // Never outlives the checks for long, even when they die before saying stop.
  WaitForFile(T(stop), nullptr);
  CloseHandle(h);
  return 0;
}

void CheckDrives(rq::FileSystem& files) {
  // To Windows "C:" without a backslash means the current folder of that drive, not its root, so
  // the two spellings are asked for separately; both have to come out as a directory.
  const int64_t colon = rq::QueryPathSize(files, u"C:");
  const int64_t root = rq::QueryPathSize(files, u"C:\\");
  Report("drive_c", colon == rq::kPathIsDirectory && root == rq::kPathIsDirectory,
         "C: gives " + std::to_string(colon) + ", C:\\ gives " + std::to_string(root));

  const DWORD drives = GetLogicalDrives();
  char16_t letter = 0;
  // Bit 0 of the drive mask stands for A:, so Q: is bit 16, mask 0x10000. The loop stops at the
  // first letter whose bit is clear; letter stays 0 when all ten from Q: to Z: are taken.
  for (char16_t c = u'Q'; c <= u'Z' && letter == 0; ++c) {
    if ((drives & (1u << (c - u'A'))) == 0) letter = c;
  }
  if (letter == 0) {
    // Without an unused letter the case can't be tried at all, and that counts as a failure rather
    // than being passed over.
    Report("drive_missing", false, "no unused drive letter from Q: to Z:");
    return;
  }
  const Text bare = Text(1, letter) + u":";
  const int64_t missing_colon = rq::QueryPathSize(files, bare);
  const int64_t missing_root = rq::QueryPathSize(files, bare + u"\\");
  Report("drive_missing", missing_colon == rq::kPathMissing && missing_root == rq::kPathMissing,
         Utf8(bare) + " gives " + std::to_string(missing_colon) + ", with \\ " + std::to_string(missing_root));
}

void CheckSizesAndPaths(rq::FileSystem& files, const Text& dir) {
  PutFile(dir + u"\\empty.txt", "");
  PutFile(dir + u"\\five.txt", "12345");
  CreateDirectoryW(W(dir + u"\\sub"), nullptr);
  // Each path is paired with the size it must give. The pattern *.txt matches two files made
  // above, yet must read as missing: a lookup that expanded wildcards would return the size of one
  // of them. A trailing backslash must not hide a folder, and an empty path is missing.
  struct Case {
    Text path;
    int64_t size;
  } cases[] = {{dir + u"\\empty.txt", 0},
               {dir + u"\\five.txt", 5},
               {dir + u"\\sub", rq::kPathIsDirectory},
               {dir + u"\\sub\\", rq::kPathIsDirectory},
               {dir + u"\\missing", rq::kPathMissing},
               {dir + u"\\*.txt", rq::kPathMissing},
               {u"", rq::kPathMissing}};
  std::string detail;
  for (const Case& c : cases) {
    const int64_t got = rq::QueryPathSize(files, c.path);
    if (got != c.size) detail += Utf8(c.path) + " gives " + std::to_string(got) + "; ";
  }
  Report("path_sizes", detail.empty(), detail);

  const bool made = rq::CreatePath(files, dir + u"\\a\\b\\c\\");
  const bool only_b = rq::CreatePath(files, dir + u"\\x\\y\\z");
  Report("create_path",
         made && only_b && Exists(dir + u"\\a\\b\\c") && Exists(dir + u"\\x\\y") && !Exists(dir + u"\\x\\y\\z"),
         "a\\b\\c\\ made: " + std::to_string(made) + ", x\\y\\z made: " + std::to_string(only_b));
}

std::string FieldsText(const rq::DateFields& f) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", f.year, f.month, f.day, f.hour, f.minute,
                f.second);
  return buffer;
}

void CheckDates(rq::FileSystem& files, rq::Environment& env, const Text& dir) {
  const Text file = dir + u"\\dated.txt";
  PutFile(file, "dated");
  // Besides the hour that was skipped, the list has a leap day in a year divisible by 400 and
  // 03:14:07 on 19 January 2038, the time of day at which a signed 32-bit count of seconds since
  // 1970 ends.
  const rq::DateValue dates[] = {
      rq::DateFromFields(2021, 1, 15, 8, 30, 0),    // winter
      rq::DateFromFields(2021, 7, 15, 14, 45, 30),  // summer
      rq::DateFromFields(2021, 3, 28, 2, 30, 0),    // inside the hour skipped in spring in much of Europe
      rq::DateFromFields(1980, 1, 1, 0, 0, 0),
      rq::DateFromFields(2000, 2, 29, 23, 59, 59),
      rq::DateFromFields(2038, 1, 19, 3, 14, 7),
  };
  std::string detail;
  for (rq::DateValue date : dates) {
    const bool set = rq::SetFileModifiedDate(files, env, file, date);
    const rq::DateValue got = rq::GetFileModifiedDate(files, env, file);
    // The same date as Windows itself shows it, without our conversions.
    WIN32_FIND_DATAW data;
    // Zeroed so that a file that isn't found compares as wrong: year 0 matches none of the dates.
    SYSTEMTIME shown = {};
    HANDLE find = FindFirstFileW(W(file), &data);
    if (find != INVALID_HANDLE_VALUE) {
      // FileTimeToLocalFileTime applies the offset from UTC in force now, even to a date in the
      // other half of the year. The comparison below therefore holds only if SetFileModifiedDate
      // converts with that same offset. With one fixed offset, 02:30 on 28 March is a time like
      // any other and can be read back unchanged.
      FILETIME local;
      FileTimeToLocalFileTime(&data.ftLastWriteTime, &local);
      FileTimeToSystemTime(&local, &shown);
      FindClose(find);
    }
    const rq::DateFields want = rq::FieldsFromDate(date);
    const bool shown_right = shown.wYear == want.year && shown.wMonth == want.month && shown.wDay == want.day &&
                             shown.wHour == want.hour && shown.wMinute == want.minute &&
                             shown.wSecond == want.second;
    // Reading back alone would not be enough: two conversions that are wrong by the same amount
    // cancel out, and only the date shown by Windows reveals them.
    if (!set || got != date || !shown_right) {
      detail += FieldsText(want) + (set ? "" : " not set") + " reads back as " + FieldsText(rq::FieldsFromDate(got)) +
                (shown_right ? "" : ", shown differently") + "; ";
    }
  }
  Report("modified_date_round_trip", detail.empty(), detail);
  // A date of 0 stands for "no date". The last condition makes sure that the refused attempt to
  // set a date did not create the file on the way.
  Report("modified_date_of_nothing", rq::GetFileModifiedDate(files, env, dir + u"\\missing.txt") == 0 &&
                                         !rq::SetFileModifiedDate(files, env, dir + u"\\missing.txt", 86400) &&
                                         !Exists(dir + u"\\missing.txt"),
         "a missing file has a date or was created");
}

// The pack is opened three times: before, during and after another process holds it. The first and
// last openings must succeed, which shows that the refusal in between comes from the hold and not
// from the file, which is empty.
void CheckPackHeldOpen(rq::FileSystem& files, const Text& dir) {
  const Text pack = dir + u"\\held.pack";
  const Text ready = dir + u"\\held.ready";
  const Text stop = dir + u"\\held.stop";
  PutFile(pack, "");
  rq::PackReader reader(files);
  const bool opens_free = reader.OpenPack(pack);
  reader.ClosePack();

  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  // The paths are quoted because the temporary folder's path may contain spaces. Together with the
  // program's name and the switch they make the five arguments that wmain expects of a helper.
  std::wstring command = L"\"" + std::wstring(self) + L"\" --hold-open \"" + W(pack) + L"\" \"" + W(ready) +
                         L"\" \"" + W(stop) + L"\"";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  // CreateProcessW may write into its command line, so it gets the string's own buffer and not a
  // constant.
  if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    Report("pack_refused_while_held", false, "the helper process did not start");
    return;
  }
  const bool holding = WaitForFile(ready, process.hProcess);
  // When the helper never reported READY, the pack isn't tried and opens_held stays false; the
  // check still fails, through `holding`.
  const bool opens_held = holding && reader.OpenPack(pack);
  reader.ClosePack();
  // STOP is written whether or not the helper got as far as READY, and before the wait below,
  // which would otherwise run to its deadline.
  PutFile(stop, "stop");
  // Starts as a failure, so that an exit code that can't be read doesn't pass for the helper's 0.
  // A helper that has to be terminated ends with 9 and fails the check too.
  DWORD exit_code = 1;
  if (WaitForSingleObject(process.hProcess, kWaitMilliseconds) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 9);
  GetExitCodeProcess(process.hProcess, &exit_code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  // By now the helper has ended and its handles are closed, so the pack must open again.
  const bool opens_after = reader.OpenPack(pack);
  reader.ClosePack();

  Report("pack_refused_while_held", opens_free && holding && !opens_held && opens_after && exit_code == 0,
         std::string("opens when free: ") + (opens_free ? "yes" : "no") + ", helper holding: " +
             (holding ? "yes" : "no") + ", opens while held: " + (opens_held ? "yes" : "no") +
             ", opens after: " + (opens_after ? "yes" : "no") + ", helper exit " + std::to_string(exit_code));
}

void CheckDeleteWorkDirectory(rq::FileSystem& files, const Text& dir) {
  const rq::RootFolder root(files, dir);
  const Text plain = dir + u"\\plain";
  CreateDirectoryW(W(plain), nullptr);
  for (const char16_t* name : {u"settings.txt", u"en.lng", u"de.lng", u"temp.pack"}) PutFile(plain + u"\\" + name, "x");
  // All four files in the folder are named here, so nothing is left in it and the folder itself
  // can go.
  const bool removed =
      rq::DeleteWorkDirectory(root, plain, {u"settings.txt", u"en.lng", u"de.lng", u"temp.pack"});
  Report("delete_work_directory", removed && !Exists(plain), "result " + std::to_string(removed));

  const Text locked = dir + u"\\locked";
  CreateDirectoryW(W(locked), nullptr);
  PutFile(locked + u"\\settings.txt", "x");
  PutFile(locked + u"\\read_only.txt", "x");
  SetFileAttributesW(W(locked + u"\\read_only.txt"), FILE_ATTRIBUTE_READONLY);
  // Both files are named, but the read-only one must survive and make the result false, while the
  // other is deleted all the same: one file that can't go must not stop the rest.
  const bool result = rq::DeleteWorkDirectory(root, locked, {u"settings.txt", u"read_only.txt"});
  Report("delete_work_directory_read_only",
         !result && Exists(locked + u"\\read_only.txt") && !Exists(locked + u"\\settings.txt"),
         "result " + std::to_string(result) + ", read-only file there: " +
             std::to_string(Exists(locked + u"\\read_only.txt")) +
             ", other file there: " + std::to_string(Exists(locked + u"\\settings.txt")));
}

// A held directory can be neither renamed nor removed, while files come and go
// inside it; let go, it can.
void CheckHeldDirectory(rq::FileSystem& files, const Text& dir) {
  const Text held = dir + u"\\held";
  const Text moved = dir + u"\\moved";
  CreateDirectoryW(W(held), nullptr);
  rq::FileSystem::Handle hold = files.HoldDirectory(held);
  // Both attempts must fail. Were the rename to succeed, the removal after it would find no folder
  // under the old name and fail for the wrong reason, so the report asks for both.
  const bool renamed = MoveFileW(W(held), W(moved)) != FALSE;
  const bool removed = RemoveDirectoryW(W(held)) != FALSE;
  const bool file_inside = PutFile(held + u"\\inside.txt", "x") && DeleteFileW(W(held + u"\\inside.txt"));
  if (hold != nullptr) files.Close(hold);
  // The same call that was refused above now has to work, which ties the refusal to the hold and
  // not to the folder's rights.
  const bool renamed_after = MoveFileW(W(held), W(moved)) != FALSE;
  Report("held_directory", hold != nullptr && !renamed && !removed && file_inside && renamed_after,
         std::string("held: ") + (hold != nullptr ? "yes" : "no") + ", renamed while held: " + (renamed ? "yes" : "no") +
             ", removed while held: " + (removed ? "yes" : "no") + ", a file inside: " +
             (file_inside ? "yes" : "no") + ", renamed after: " + (renamed_after ? "yes" : "no"));
  // The folder has one of these two names, depending on whether a rename went through; the call
  // for the other name just fails.
  RemoveDirectoryW(W(moved));
  RemoveDirectoryW(W(held));
}

std::string Yes(bool value) { return value ? "yes" : "no"; }

// The checked acts below a held root against the real calls: a file and an
// empty folder go, a full folder and a read-only file (unless asked) stay;
// a write is cut only once checked; a .part file whose folder was renamed
// away (and a new folder of that name, with a file of the .part's name, put
// in its place) takes no name there.
void CheckCheckedActs(rq::FileSystem& files, const Text& dir) {
  const Text top = dir + u"\\checked";
  CreateDirectoryW(W(top), nullptr);
  CreateDirectoryW(W(top + u"\\empty"), nullptr);
  CreateDirectoryW(W(top + u"\\full"), nullptr);
  PutFile(top + u"\\full\\x.txt", "x");
  PutFile(top + u"\\plain.txt", "x");
  PutFile(top + u"\\locked.txt", "x");
  SetFileAttributesW(W(top + u"\\locked.txt"), FILE_ATTRIBUTE_READONLY);
  // The folder tree is laid out before the root is taken, and with plain Windows calls, so the
  // acts under test start from a state that they did not make themselves.
  const rq::RootFolder root(files, top);
  const bool file_gone = root.Remove(top + u"\\plain.txt") && !Exists(top + u"\\plain.txt");
  const bool folder_gone = root.Remove(top + u"\\empty", rq::kRemoveFolder) && !Exists(top + u"\\empty");
  const bool full_stays = !root.Remove(top + u"\\full", rq::kRemoveFolder) && Exists(top + u"\\full\\x.txt");
  // The caller has to say which kind it means: a folder is refused without kRemoveFolder, and a
  // file is refused with it. The line above has already shown that full and x.txt are still there.
  const bool kind_kept = !root.Remove(top + u"\\full") && !root.Remove(top + u"\\full\\x.txt", rq::kRemoveFolder);
  const bool locked_stays = !root.Remove(top + u"\\locked.txt") && Exists(top + u"\\locked.txt");
  // The same file as in the line before, so the flag is the only difference between staying and
  // going. The order matters, since afterwards the file no longer exists.
  const bool locked_goes = root.Remove(top + u"\\locked.txt", rq::kRemoveReadOnly) && !Exists(top + u"\\locked.txt");
  // The first path begins with the same characters as the root, "checked", but names a sibling;
  // the second leaves through the parent folder. Neither lies below the root.
  const bool outside_stays = !root.Remove(dir + u"\\checked_not") && !root.Remove(dir + u"\\..\\x");
  Report("checked_removal", root.IsHeld() && file_gone && folder_gone && full_stays && kind_kept && locked_stays &&
                                locked_goes && outside_stays,
         "held: " + Yes(root.IsHeld()) + ", file gone: " + Yes(file_gone) + ", empty folder gone: " + Yes(folder_gone) +
             ", full folder stays: " + Yes(full_stays) + ", kinds kept apart: " + Yes(kind_kept) +
             ", read-only stays: " + Yes(locked_stays) + ", read-only goes when asked: " + Yes(locked_goes) +
             ", outside stays: " + Yes(outside_stays));

  rq::FileHandle written(files, root.Open(top + u"\\full\\x.txt", rq::kAccessWrite, rq::kShareRead,
                                      rq::Disposition::kCreateAlways));
  // x.txt held one byte, so a size of 0 through the new handle shows that the old content was cut.
  const bool cut = written.IsOpen() && files.Size(written.Get()) == 0;
  written.Close();
  // Windows drops the dots and spaces at a name's end: the file lands where
  // it is named all the same.
  rq::FileHandle dotted(files, root.Open(top + u"\\dotted.txt. ", rq::kAccessWrite, rq::kShareRead,
                                         rq::Disposition::kCreateAlways));
  const bool dotted_written = dotted.IsOpen() && Exists(top + u"\\dotted.txt");
  dotted.Close();

  const Text sub = top + u"\\sub";
  CreateDirectoryW(W(sub), nullptr);
  rq::FileHandle part(files, root.Open(sub + u"\\a.part", rq::kAccessReadWrite, rq::kShareRead,
                                   rq::Disposition::kCreateAlways));
  // Windows may refuse to rename a folder while a file inside it is open. `moved` is then false
  // and the report drops the rename part, since the situation to be tested never came about.
  const bool moved = part.IsOpen() && MoveFileW(W(sub), W(top + u"\\moved")) != FALSE;
  CreateDirectoryW(W(sub), nullptr);
  PutFile(sub + u"\\a.part", "theirs");
  // The handle still refers to the file that is now in moved, while the path leads to the other
  // a.part in the new sub. Going by the path alone would give a name in a folder that the open
  // file isn't in.
  const bool refused = part.IsOpen() && !root.Rename(part.Get(), sub + u"\\a.part", sub + u"\\a.txt");
  // Closed before the tree is removed, as an open file would keep its folder from being deleted.
  part.Close();
  Report("checked_write_and_rename", cut && dotted_written && (!moved || (refused && !Exists(sub + u"\\a.txt"))),
         "cut after the check: " + Yes(cut) + ", a name ending in a dot and a space: " + Yes(dotted_written) + ", folder renamed while the file was open: " + Yes(moved) +
             ", rename refused: " + Yes(refused) + ", a.txt in the new folder: " + Yes(Exists(sub + u"\\a.txt")));
  if (!moved) std::printf("note checked_write_and_rename: the folder could not be renamed; only the write is checked\n");
  RemoveTree(top);
}

// The access list of `path` in SDDL, "none" when it can't be read.
std::string AccessList(const Text& path) {
  std::string acl = "none";
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  PACL dacl = nullptr;
  // The list returned in dacl points into the descriptor, so only the descriptor is freed; the
  // SDDL string is a separate block with a LocalFree of its own.
  if (GetNamedSecurityInfoW(W(path), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                            &descriptor) == ERROR_SUCCESS) {
    LPWSTR sddl = nullptr;
    if (ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
                                                             &sddl, nullptr)) {
      acl = Utf8(T(sddl));
      LocalFree(sddl);
    }
    LocalFree(descriptor);
  }
  return acl;
}

// Whether this file system keeps the access lists it is given: Wine here
// reports a default list for every file, whatever was set.
bool KeepsAccessLists(const Text& dir) {
  const Text probe = dir + u"\\acl_probe";
  CreateDirectoryW(W(probe), nullptr);
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  bool kept = false;
  // Read as SDDL: a protected list (P, nothing inherited) with one entry that allows (A) full
  // access (FA) to SYSTEM (SY). No folder would have that by default, so reading back exactly this
  // text shows that the list was stored.
  if (ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;FA;;;SY)", SDDL_REVISION_1, &descriptor, nullptr)) {
    kept = SetFileSecurityW(W(probe), DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, descriptor) &&
           AccessList(probe) == "D:P(A;;FA;;;SY)";
    LocalFree(descriptor);
  }
  RemoveDirectoryW(W(probe));
  return kept;
}

// Elevated, the work directory's access list names SYSTEM and the
// Administrators only, and inherits nothing (where access lists are kept).
void CheckPrivateDirectory(rq::FileSystem& files, const Text& dir) {
  const Text made = dir + u"\\private";
  const bool created = files.MakePrivateDirectory(made);
  const bool kept = KeepsAccessLists(dir);
  HANDLE token = nullptr;
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  // A failure at any step reads as not elevated, and the check then asks only that the folder was
  // made. The token stays null when it could not be opened, hence the test before closing it.
  const bool elevated = OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) &&
                        GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size) &&
                        elevation.TokenIsElevated != 0;
  if (token != nullptr) CloseHandle(token);
  const std::string acl = AccessList(made);
  // "D:P" at the very start marks a protected list; "D:PAI(" passes as well. SYSTEM (SY) and the
  // Administrators (BA) must be there; Everyone (WD), the Users (BU) and Authenticated Users (AU)
  // must not.
  const bool private_acl = acl.find("D:P") == 0 && acl.find(";;;SY)") != std::string::npos &&
                           acl.find(";;;BA)") != std::string::npos && acl.find(";;;WD)") == std::string::npos &&
                           acl.find(";;;BU)") == std::string::npos && acl.find(";;;AU)") == std::string::npos;
  // The list is judged only when the process is elevated and the probe was kept; otherwise
  // `created` alone decides.
  Report("private_directory", created && (!elevated || !kept || private_acl),
         std::string("created: ") + (created ? "yes" : "no") + ", elevated: " + (elevated ? "yes" : "no") +
             ", access lists kept: " + (kept ? "yes" : "no") + ", access list " + acl);
  if (!kept) std::printf("note private_directory: access lists are not kept here; only the creation is checked\n");
  RemoveDirectoryW(W(made));
}

// The descriptor of `path` as GetFileSecurityW returns it (owner left out), in
// SDDL; "none" when it can't be read.
std::string FileSecurity(const Text& path) {
  DWORD size = 0;
  // The first call has no buffer and is expected to fail; it is made for the size that it leaves
  // in `size`. If that stays 0, the test below returns "none" before the one-byte buffer is used.
  GetFileSecurityW(W(path), DACL_SECURITY_INFORMATION, nullptr, 0, &size);
  std::vector<BYTE> bytes(size > 0 ? size : 1);
  LPWSTR sddl = nullptr;
  if (size == 0 || !GetFileSecurityW(W(path), DACL_SECURITY_INFORMATION, bytes.data(), size, &size) ||
      !ConvertSecurityDescriptorToStringSecurityDescriptorW(bytes.data(), SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
                                                            &sddl, nullptr)) {
    return "none";
  }
  std::string out = Utf8(T(sddl));
  LocalFree(sddl);
  return out;
}

// Elevated, a new installation folder's descriptor is protected: SYSTEM and
// the Administrators have full control, the Users read and execute, and what
// is made inside inherits it. GetFileSecurityW shows whether this system keeps
// the descriptor at all (Wine here does not: it reports the same default list
// for every file, so the check then only sees that the folder was made).
void CheckProtectedDirectory(rq::FileSystem& files, const Text& dir) {
  const Text made = dir + u"\\protected";
  const bool created = files.MakeProtectedDirectory(made);
  const Text inner = made + u"\\inner";
  // Made with no descriptor of its own, so that its access list comes from what the folder above
  // hands down.
  CreateDirectoryW(W(inner), nullptr);
  HANDLE token = nullptr;
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  const bool elevated = OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) &&
                        GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size) &&
                        elevation.TokenIsElevated != 0;
  if (token != nullptr) CloseHandle(token);
  // OICI passes an entry on to files and folders made inside. 0x1200a9 is read and execute: the
  // generic file rights 0x120089 for reading and 0x1200a0 for executing, combined.
  const std::string wanted = "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)";
  const std::string got = FileSecurity(made);
  const std::string below = FileSecurity(inner);
  // The whole text is compared, so a change in the order of the entries or in a single flag of the
  // folder's descriptor fails this check until `wanted` is changed with it.
  const bool kept = got == wanted;
  // ID in the flags marks an entry as inherited, so these entries can't be mistaken for ones set
  // on the inner folder directly.
  const bool inherited = below.find("(A;OICIID;FA;;;SY)") != std::string::npos &&
                         below.find("(A;OICIID;0x1200a9;;;BU)") != std::string::npos;
  Report("protected_directory", created && (!elevated || !KeepsAccessLists(dir) || (kept && inherited)),
         std::string("created: ") + (created ? "yes" : "no") + ", elevated: " + (elevated ? "yes" : "no") +
             ", descriptor " + got + ", below it " + below);
  std::printf("note protected_directory: elevated: %s; GetFileSecurityW returns %s (set when elevated: %s)%s\n",
              elevated ? "yes" : "no", got.c_str(), wanted.c_str(), kept ? "" : "; not what was set");
  // The inner folder goes first, because RemoveDirectoryW refuses a folder that isn't empty.
  RemoveDirectoryW(W(inner));
  RemoveDirectoryW(W(made));
}

// A pattern that matches nothing is an empty listing; a directory that isn't
// there is a listing that can't be started.
void CheckListing(rq::FileSystem& files, const Text& dir) {
  std::vector<rq::FoundEntry> nothing;
  // Both listings leave their vector without entries to work on, so the return value is what tells
  // "nothing matched" from "no such directory".
  const bool matched_nothing = files.List(dir + u"\\*.no-such-extension", &nothing);
  std::vector<rq::FoundEntry> missing;
  const bool missing_directory = files.List(dir + u"\\no-such-dir\\*.*", &missing);
  Report("listing", matched_nothing && nothing.empty() && !missing_directory,
         "matched nothing: " + std::to_string(matched_nothing) + " with " + std::to_string(nothing.size()) +
             " entries, missing directory: " + std::to_string(missing_directory));
}

void CheckTempAndWorkDirectory(rq::FileSystem& files, rq::Environment& env) {
  const Text base = rq::TempBaseDirectory(env);
  const DWORD attributes = GetFileAttributesW(W(base));
  // The test for empty comes first because back() must not be called on an empty text. The base
  // has to come without a trailing backslash and be a folder that exists.
  Report("temp_base_directory",
         !base.empty() && base.back() != u'\\' && attributes != INVALID_FILE_ATTRIBUTES &&
             (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
         "\"" + Utf8(base) + "\"");

  // The work directory is made in the real temporary base and not in the scratch directory, so
  // wmain's clean-up doesn't reach it: if DeleteWorkDirectory fails, it stays behind.
  const Text work = rq::UniqueDirectoryName(files, env, base, u"rq_installer_temp_", 1000);
  const bool created = rq::CreateOneDirectory(files, work);
  PutFile(work + u"\\settings.txt", "x");
  // The root is a temporary that lives until this statement ends, so it is there for the whole
  // deletion and gone before the report looks for the folder.
  const bool removed = rq::DeleteWorkDirectory(rq::RootFolder(files, base), work, {u"settings.txt"});
  Report("work_directory", !work.empty() && created && removed && !Exists(work),
         "\"" + Utf8(work) + "\" created " + std::to_string(created) + ", removed " + std::to_string(removed));
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // The helper modes return before a scratch directory is made or a check is run. The count of 5
  // includes the program's name; any other count falls through to the checks.
  if (argc == 5 && std::wstring(argv[1]) == L"--hold-open") return HoldOpen(argv[2], argv[3], argv[4], false);
  if (argc == 5 && std::wstring(argv[1]) == L"--hold-read") return HoldOpen(argv[2], argv[3], argv[4], true);

  rq::Win32FileSystem files;
  rq::Win32Environment env;
  // A scratch directory of this run, away from the work directories it checks.
  wchar_t temp[MAX_PATH + 1];
  // GetTempPathW ends its path with a backslash, so the name below is appended without one.
  GetTempPathW(MAX_PATH, temp);
  // The tick count and the process number together keep two runs, even simultaneous ones, out of
  // each other's directory.
  const Text scratch = T(temp) + u"rq_platform_checks_" + rq::TickText(GetTickCount()) + u"_" +
                       rq::TickText(GetCurrentProcessId());
  // CreateDirectoryW also fails when the directory exists, so the checks never start among the
  // leftovers of another run.
  if (!CreateDirectoryW(W(scratch), nullptr)) {
    Report("scratch_directory", false, Utf8(scratch) + " could not be made");
    return 1;
  }

  // The checks share the scratch directory but use names of their own in it, so one that fails and
  // leaves files behind doesn't upset the next. None of them ends the run; each failure is only
  // counted.
  CheckDrives(files);
  CheckSizesAndPaths(files, scratch);
  CheckDates(files, env, scratch);
  CheckPackHeldOpen(files, scratch);
  CheckDeleteWorkDirectory(files, scratch);
  CheckHeldDirectory(files, scratch);
  CheckCheckedActs(files, scratch);
  CheckPrivateDirectory(files, scratch);
  CheckProtectedDirectory(files, scratch);
  CheckListing(files, scratch);
  CheckTempAndWorkDirectory(files, env);

  // Takes along what the checks left on purpose, such as the read-only file in locked.
  RemoveTree(scratch);
  std::printf("%s: %d check(s) failed\n", failures == 0 ? "ok" : "FAILED", failures);
  return failures == 0 ? 0 : 1;
}
