/*
 * Answers the builder's questions about files, its process and the console through the
 * wide-character Windows calls, turning names and messages to and from UTF-8 at the border.
 * Existing files are opened through OpenExisting, and errors become text in Failed, which reads
 * the thread's last error and so has to run before another call can change it. New output is built
 * under a temporary name and then moved into place, while pipes and devices are written directly.
 * Text for a console passes through ConsoleBuffer, which replaces the buffer of std::cout or
 * std::cerr.
 */
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <cwctype>
#include <iostream>
#include <streambuf>

#include "tools/mkinstaller/common/host_files.h"

namespace rq::host {

namespace fs = std::filesystem;

namespace {

// Seconds from 1601-01-01 (file times) to 1970-01-01 (time_t).
constexpr int64_t kEpochDifference = 11644473600LL;
// File times count in ticks of 100 nanoseconds.
constexpr int64_t kTicksPerSecond = 10000000LL;

// Call it straight after the call that failed. It returns false so that a caller can pass the
// failure on in one statement.
bool Failed(std::string* error) {
  DWORD code = GetLastError();
  wchar_t* text = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and stores its address in `text`, hence the
  // cast and the LocalFree below. IGNORE_INSERTS leaves placeholders such as %1 alone, as no
  // arguments are given for them.
  DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                    FORMAT_MESSAGE_IGNORE_INSERTS,
                                nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring reason = length > 0 ? std::wstring(text, length) : L"";
  if (text != nullptr) LocalFree(text);
  // System messages end in a full stop and a line break; without them the reason fits inside a
  // one-line message.
  while (!reason.empty() && (reason.back() == L'\n' || reason.back() == L'\r' || reason.back() == L'.')) {
    reason.pop_back();
  }
  *error = reason.empty() ? "system error " + std::to_string(code) : Utf8Of(fs::path(reason));
  return false;
}

// The division drops the part of a second. For example, 116444736000000000 ticks are 11644473600
// seconds, which gives time 0, the start of 1970.
std::time_t TimeOf(const FILETIME& time) {
  int64_t ticks = (static_cast<int64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  return static_cast<std::time_t>(ticks / kTicksPerSecond - kEpochDifference);
}

// Sharing reading, writing and deleting keeps this handle from blocking other programs while it is
// open. OPEN_EXISTING means that a missing file is an error and is not created.
HANDLE OpenExisting(const fs::path& path, DWORD access, DWORD flags = 0) {
  return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     OPEN_EXISTING, flags, nullptr);
}

bool WriteAll(HANDLE handle, const std::vector<uint8_t>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // WriteFile takes a 32-bit count, so a large buffer goes out in pieces of at most 1 GiB; 2.5
    // GiB needs at least three calls.
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    DWORD written = 0;
    if (!WriteFile(handle, bytes.data() + done, chunk, &written, nullptr)) return false;
    // Success with nothing written would repeat forever; the error set here gives the caller a
    // reason to show.
    if (written == 0) {
      SetLastError(ERROR_WRITE_FAULT);
      return false;
    }
    done += written;
  }
  return true;
}

// Closes `handle`, removes `temporary` and keeps what failed first, and why.
bool Abandon(HANDLE handle, const fs::path& temporary, const char* stage, std::string* error) {
  // The reason is taken first because CloseHandle and DeleteFileW may change the last error. The
  // handle is closed before the delete, since WriteByReplacing opens its temporary file without
  // sharing.
  Failed(error);
  *error = std::string(stage) + ": " + *error;
  if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  if (!temporary.empty()) DeleteFileW(temporary.c_str());
  return false;
}

// A console shows bytes in its code page; this buffer hands it the text as
// UTF-16 instead, whole UTF-8 sequences at a time (a cut one waits for its rest).
class ConsoleBuffer : public std::streambuf {
 public:
  explicit ConsoleBuffer(HANDLE console) : console_(console) {}

 protected:
  // No put area is ever set, so each single character arrives here. A newline sends the line out;
  // not_eof keeps the result from reading as a failure when `c` is eof.
  int_type overflow(int_type c) override {
    if (c != traits_type::eof()) pending_.push_back(static_cast<char>(c));
    if (c == '\n' || pending_.size() >= 4096) Flush();
    return traits_type::not_eof(c);
  }
  // A newline inside `text` does not send it out: it waits for 4096 bytes, a newline put as a
  // single character, or a sync.
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    pending_.append(text, static_cast<std::size_t>(count));
    if (pending_.size() >= 4096) Flush();
    return count;
  }
  int sync() override {
    Flush();
    return 0;
  }

 private:
  // Steps back over continuation bytes (10xxxxxx) to the last lead byte and checks whether its
  // sequence is complete. With 'a' and 0xC3 pending, the lead needs 2 bytes but has 1, so `whole`
  // drops from 2 to 1: 'a' goes out and 0xC3 waits.
  void Flush() {
    std::size_t whole = pending_.size();
    std::size_t lead = whole;
    while (lead > 0 && (static_cast<unsigned char>(pending_[lead - 1]) & 0xC0) == 0x80) --lead;
    if (lead > 0) {
      const unsigned char first = static_cast<unsigned char>(pending_[lead - 1]);
      const std::size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
      if (whole - (lead - 1) < length) whole = lead - 1;
    }
    if (whole == 0) return;
    const int count = static_cast<int>(whole);
    // The first call only measures the UTF-16 length, the second converts into a string of that
    // size.
    const int wide_length = MultiByteToWideChar(CP_UTF8, 0, pending_.data(), count, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(std::max(wide_length, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, pending_.data(), count, wide.data(), wide_length);
    DWORD written = 0;
    WriteConsoleW(console_, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    // A cut sequence stays at the front, where the next bytes complete it.
    pending_.erase(0, whole);
  }

  HANDLE console_;
  std::string pending_;
};

void ConnectToConsole(DWORD which, std::ostream& stream) {
  HANDLE handle = GetStdHandle(which);
  DWORD mode = 0;
  // GetConsoleMode succeeds only for a console handle, which makes it the test for one.
  if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) return;  // a file or a pipe: bytes
  // Text already in the old buffer has to leave before the swap to keep its place in the order.
  stream.flush();
  stream.rdbuf(new ConsoleBuffer(handle));  // kept for the whole run
}

}  // namespace

// Links are followed, so a link and its target give the same identity.
std::optional<FileIdentity> IdentityOf(const fs::path& path) {
  // No access asked for, and folders too: only the identity is read.
  HANDLE handle = OpenExisting(path, 0, FILE_FLAG_BACKUP_SEMANTICS);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  bool known = GetFileInformationByHandle(handle, &info) != 0;
  CloseHandle(handle);
  if (!known) return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber,
                      (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

bool ReadFileFacts(const fs::path& path, FileFacts* facts, std::string* error) {
  HANDLE handle = OpenExisting(path, 0, FILE_FLAG_BACKUP_SEMANTICS);
  if (handle == INVALID_HANDLE_VALUE) return Failed(error);
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) {
    // Before CloseHandle, which could change the last error.
    Failed(error);
    CloseHandle(handle);
    return false;
  }
  CloseHandle(handle);
  facts->size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  facts->modified = TimeOf(info.ftLastWriteTime);
  // Raw ticks since 1601, unlike the nanoseconds since 1970 on Linux: stamps compare only with
  // stamps from the same system.
  facts->stamp = static_cast<int64_t>((static_cast<uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                                      info.ftLastWriteTime.dwLowDateTime);
  return true;
}

bool CanOpenForReading(const fs::path& path, std::string* error) {
  HANDLE handle = OpenExisting(path, GENERIC_READ);
  if (handle == INVALID_HANDLE_VALUE) return Failed(error);
  CloseHandle(handle);
  return true;
}

bool LocalTimeFields(std::time_t moment, std::tm* fields) {
  // This call takes its arguments in the opposite order to localtime_r and returns 0 for success.
  __time64_t wide = moment;
  return _localtime64_s(fields, &wide) == 0;
}

void SetModificationTime(const fs::path& path, std::time_t moment) {
  HANDLE handle = OpenExisting(path, FILE_WRITE_ATTRIBUTES);
  if (handle == INVALID_HANDLE_VALUE) return;
  // The reverse of TimeOf: time 0 becomes 116444736000000000 ticks, split into two 32-bit halves
  // below.
  int64_t ticks = (static_cast<int64_t>(moment) + kEpochDifference) * kTicksPerSecond;
  FILETIME time;
  time.dwLowDateTime = static_cast<DWORD>(ticks);
  time.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  // The two null pointers leave the creation and last access times as they are.
  SetFileTime(handle, nullptr, nullptr, &time);
  CloseHandle(handle);
}

OutputKind KindOfOutput(const fs::path& path, std::string* what) {
  // Folders are sorted out first: OpenExisting without FILE_FLAG_BACKUP_SEMANTICS can't open one,
  // and the failure below would count it as kFile.
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    *what = "a folder";
    return OutputKind::kRefused;
  }
  // A named pipe is told by its name: opening it to ask would take up the one
  // connection the writer needs.
  std::wstring name = path.wstring();
  // Slashes and case are evened out for the comparison, so "//./PIPE/x" is matched as
  // "\\.\pipe\x".
  for (wchar_t& c : name) c = c == L'/' ? L'\\' : static_cast<wchar_t>(towlower(c));
  if (name.rfind(L"\\\\.\\pipe\\", 0) == 0 || name.rfind(L"\\\\?\\pipe\\", 0) == 0) return OutputKind::kStream;
  // A device (NUL, CON, COM1) answers to its own type; asking takes no access.
  HANDLE handle = OpenExisting(path, FILE_READ_ATTRIBUTES);
  // Usually nothing is there yet; any other trouble shows up when the file is written.
  if (handle == INVALID_HANDLE_VALUE) return OutputKind::kFile;
  DWORD type = GetFileType(handle);
  CloseHandle(handle);
  if (type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE) return OutputKind::kStream;
  return OutputKind::kFile;
}

namespace {

// What a replace that Windows refuses most often means: the program is running.
const char kStillRunning[] = "; is it still running? Close it (a setup being tried out, say), then build again";

// Access can be denied for other reasons than a running program, and kStillRunning accordingly
// asks instead of stating it.
bool HeldError(DWORD code) {
  return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION || code == ERROR_ACCESS_DENIED ||
         code == ERROR_USER_MAPPED_FILE;
}

}  // namespace

bool OutputIsHeld(const fs::path& file, std::string* error) {
  // Opening it for writing is refused while a program runs from it; the open
  // changes nothing in the file.
  HANDLE handle = OpenExisting(file, GENERIC_WRITE);
  if (handle != INVALID_HANDLE_VALUE) {
    CloseHandle(handle);
    return false;
  }
  const DWORD code = GetLastError();
  if (!HeldError(code)) return false;  // nothing there yet, or a problem the write will name
  // Reads the same error again; HeldError makes no system call that could change it.
  Failed(error);
  *error = "can't be replaced: " + *error + kStillRunning;
  return true;
}

fs::path BuildTreeStub(const fs::path&) { return {}; }

// The temporary file lies in the target's folder, so the final move stays on one volume and is a
// rename, not a copy.
bool WriteByReplacing(const fs::path& file, const std::vector<uint8_t>& bytes, std::string* error) {
  fs::path temporary;
  HANDLE handle = INVALID_HANDLE_VALUE;
  for (int attempt = 0; handle == INVALID_HANDLE_VALUE; ++attempt) {
    temporary = file;
    temporary += ".part" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(attempt);
    // CREATE_NEW fails on a name already taken, and the loop then tries the next number, up to 100
    // names such as setup.exe.part1234-0. Share mode 0 keeps others from opening the unfinished
    // file.
    handle = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE && (GetLastError() != ERROR_FILE_EXISTS || attempt == 99)) {
      return Abandon(INVALID_HANDLE_VALUE, {}, "can't be created", error);
    }
  }
  // The bytes are flushed to disk before the move puts them under the final name.
  if (!WriteAll(handle, bytes) || !FlushFileBuffers(handle)) return Abandon(handle, temporary, "can't be written", error);
  // The handle must be closed before the move, as it was opened without sharing.
  if (!CloseHandle(handle)) return Abandon(INVALID_HANDLE_VALUE, temporary, "can't be written", error);
  if (!MoveFileExW(temporary.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    // Decided before Abandon, whose delete may change the last error.
    const bool held = HeldError(GetLastError());
    Abandon(INVALID_HANDLE_VALUE, temporary, held ? "can't be replaced" : "can't be written", error);
    if (held) *error += kStillRunning;
    return false;
  }
  return true;
}

bool WriteIntoStream(const fs::path& path, const std::vector<uint8_t>& bytes, std::string* error) {
  HANDLE handle = OpenExisting(path, GENERIC_WRITE);
  // The empty path tells Abandon that there is no temporary file to remove.
  if (handle == INVALID_HANDLE_VALUE) return Abandon(INVALID_HANDLE_VALUE, {}, "can't be opened", error);
  if (!WriteAll(handle, bytes)) return Abandon(handle, {}, "can't be written", error);
  CloseHandle(handle);
  return true;
}

std::string OwnProgramPath(const std::string& argv0) {
  // Room for the longest Windows path, 32767 characters, and its terminator. A name that doesn't
  // fit is cut and returns the full buffer size, hence the `>=` below.
  std::wstring own(32768, L'\0');
  DWORD length = GetModuleFileNameW(nullptr, own.data(), static_cast<DWORD>(own.size()));
  if (length == 0 || length >= own.size()) return argv0;
  own.resize(length);
  return Utf8Of(fs::path(own));
}

std::string EnvironmentValue(const char* name) {
  const std::wstring wide_name = PathFromUtf8(name).wstring();
  // The wide variant avoids the code page, which can't hold every character.
  const wchar_t* value = _wgetenv(wide_name.c_str());
  return value == nullptr ? "" : Utf8Of(fs::path(value));
}

// Each stream is judged by itself: with output sent to a file and errors on the console, only
// std::cerr gets a ConsoleBuffer.
void ConnectConsoleStreams() {
  ConnectToConsole(STD_OUTPUT_HANDLE, std::cout);
  ConnectToConsole(STD_ERROR_HANDLE, std::cerr);
}

bool StandardErrorIsTerminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

uint64_t PhysicalMemoryBytes() {
  MEMORYSTATUSEX status = {};
  // The call fails unless dwLength holds the size of the structure.
  status.dwLength = sizeof status;
  return GlobalMemoryStatusEx(&status) ? status.ullTotalPhys : 0;
}

}  // namespace rq::host
