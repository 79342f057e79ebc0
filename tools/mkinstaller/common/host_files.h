// The builder's own platform seam: the few things it asks of the file system
// and of its process, on Linux (posix_host.cpp) and on Windows
// (windows_host.cpp). Everything else of the builder is the same code on both.
// Failures come back as false with the system's reason in `error`; the
// callers name the file and what they were doing.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace rq::host {

// Paths to and from UTF-8, which is what the builder's texts hold. Windows'
// narrow paths would use its code page instead.
inline std::filesystem::path PathFromUtf8(const std::string& text) { return std::filesystem::u8path(text); }
inline std::string Utf8Of(const std::filesystem::path& path) { return path.u8string(); }

// Tells two paths to one file apart from two files: device and inode, or
// volume serial number and file index.
struct FileIdentity {
  uint64_t volume = 0;
  uint64_t index = 0;
  bool operator==(const FileIdentity& other) const { return volume == other.volume && index == other.index; }
};
// Nothing when the path names nothing (or can't be looked at).
std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path);

struct FileFacts {
  uint64_t size = 0;
  std::time_t modified = 0;
  // The modification time as finely as the system keeps it (nanoseconds, or
  // Windows' 100-nanosecond ticks): a file rewritten within the same second
  // still tells.
  int64_t stamp = 0;
};
// The size and modification time of the file a path names (links followed).
bool ReadFileFacts(const std::filesystem::path& path, FileFacts* facts, std::string* error);

// True when the file can be opened for reading; a pipe put in its place does
// not stall the check.
bool CanOpenForReading(const std::filesystem::path& path, std::string* error);

// `moment` in the calendar fields of this machine's local time.
bool LocalTimeFields(std::time_t moment, std::tm* fields);

// Sets the modification time; a file that refuses keeps its time.
void SetModificationTime(const std::filesystem::path& path, std::time_t moment);

// What an output path names, and so how it is written.
enum class OutputKind {
  kFile,     // nothing yet, or a regular file: replaced whole once written
  kStream,   // a pipe or a character device: written into as it is
  kRefused,  // anything else (a folder, a block device, a socket): never replaced
};
// `what` says what was found, for a refusal.
OutputKind KindOfOutput(const std::filesystem::path& path, std::string* what);

// Whether an existing `file` can't be replaced now because a program holds it
// (a setup still running, on Windows); `error` then says why. Linux replaces a
// running program's file as any other.
bool OutputIsHeld(const std::filesystem::path& file, std::string* error);

// Writes `bytes` into a new file beside `file` and moves it over `file` only
// when it is whole, so that a failed or stopped write leaves the earlier file
// as it was and no half-written one under its name.
bool WriteByReplacing(const std::filesystem::path& file, const std::vector<uint8_t>& bytes, std::string* error);

// Writes `bytes` into the pipe or device `path` names.
bool WriteIntoStream(const std::filesystem::path& path, const std::vector<uint8_t>& bytes, std::string* error);

// Where a builder built in the source tree finds the stub of the same build
// (build/windows/stub.exe for build/native/mkinstaller), given the builder's
// folder; empty where the builder looks beside itself only (on Windows, where
// it ships in the release archive and is run from there or copied).
std::filesystem::path BuildTreeStub(const std::filesystem::path& own_folder);

// This program's own file; `argv0` when the system can't say.
std::string OwnProgramPath(const std::string& argv0);

// An environment variable's value in UTF-8; empty when it is not set.
std::string EnvironmentValue(const char* name);

// The machine's physical memory in bytes; 0 when it can't be told.
uint64_t PhysicalMemoryBytes();

// Whether standard error shows on a terminal or console (for the progress bar).
bool StandardErrorIsTerminal();

// Standard output and error that show on a Windows console take the builder's
// UTF-8 text to the console as characters, whatever its code page; elsewhere
// the bytes go out as they are.
void ConnectConsoleStreams();

}  // namespace rq::host
