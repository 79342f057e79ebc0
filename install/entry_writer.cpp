#include "install/entry_writer.h"

#include <cstring>
#include <vector>

#include "config/installer_files.h"
#include "install/install_directory.h"
#include "install/stale_leftovers.h"
#include "install/work_directory.h"

namespace rq {
namespace {

// How long to look for a free name for an entry's new file.
constexpr uint32_t kPartialNameLimitMs = 1000;

// The new file of a large entry: what the pack reader hands out, appended, and
// read back where a copy reaches behind the decoder's window.
class PartialFileSink : public PackStreamSink {
 public:
  PartialFileSink(FileSystem& files, FileSystem::Handle file, Progress* progress)
      : files_(files), file_(file), progress_(progress) {}
  bool Put(const uint8_t* data, uint32_t size) override {
    if (moved_ && files_.Seek(file_, 0, SeekFrom::kEnd) < 0) return false;
    moved_ = false;
    if (!WriteWhole(files_, file_, data, size)) return false;
    if (progress_ != nullptr) progress_->Advance(size);
    return true;
  }
  bool Get(uint32_t position, uint8_t* data, uint32_t size) override {
    moved_ = true;
    uint32_t got = 0;
    return files_.Seek(file_, position, SeekFrom::kBegin) == static_cast<int64_t>(position) &&
           files_.Read(file_, data, size, &got) && got == size;
  }

 private:
  FileSystem& files_;
  FileSystem::Handle file_;
  Progress* progress_;
  bool moved_ = false;  // a read back moved the position away from the end
};

// A large entry is decoded into a new file beside the target, which replaces
// the target only when the whole entry came out right. A broken entry (a bad
// checksum, a cut or malformed stream) shows only at its end, by when a target
// written in place would be lost; so the new file is deleted instead, and the
// target stays as it was. Nothing is recorded for the new file: it is either
// renamed to the target, which is recorded as before, or gone.
// The new file is written, dated and renamed through the one handle that was
// checked where it lies, below the installation directory: a folder swapped
// meanwhile takes neither the data nor the name.
bool WriteLargeEntry(Session& session, const Text& target_path, DateValue date, LogCreation logging,
                     FileHandle* hold) {
  FileSystem& files = session.files();
  const RootFolder& root = InstallRoot(session);
  const Text partial = UniqueFileName(files, session.env(), target_path, kPartialFileSuffix, kPartialFileMiddle,
                                      kPartialNameLimitMs);
  FileHandle file(files, partial.empty() ? nullptr
                                         : root.Open(partial, kAccessReadWrite, kShareRead, Disposition::kCreateAlways));
  if (!file.IsOpen()) {
    session.pack.SkipPackEntry();
    return false;
  }
  PartialFileSink sink(files, file.Get(), session.progress);
  const bool whole = session.pack.StreamPackEntry(sink);
  if (whole && date != 0) SetFileModifiedDate(files, session.env(), file.Get(), date);
  if (!whole || !root.Rename(file.Get(), partial, target_path)) {
    file.Close();
    root.Remove(partial);
    return false;
  }
  if (logging == LogCreation::kAsCreated) LogCreated(session.install_log, CreatedKind::kFile, target_path);
  if (hold == nullptr) return true;
  // Not compared: the entry was never in memory whole.
  file.Close();
  *hold = FileHandle(files, OpenBelowForHolding(root, target_path));
  return hold->IsOpen();
}

// `path` opened below the installation directory for reading, shared only for
// reading, when it holds exactly the `size` bytes at `bytes`; otherwise none.
FileHandle HoldIfSame(Session& session, const Text& path, const uint8_t* bytes, uint32_t size) {
  FileSystem& files = session.files();
  FileHandle held(files, OpenBelowForHolding(InstallRoot(session), path));
  if (!held.IsOpen() || files.Size(held.Get()) != static_cast<int64_t>(size)) return FileHandle();
  std::vector<uint8_t> again(size);
  uint32_t got = 0;
  if (size > 0 && (!files.Read(held.Get(), again.data(), size, &got) || got != size ||
                   std::memcmp(again.data(), bytes, size) != 0)) {
    return FileHandle();
  }
  return held;
}

}  // namespace

void LogCreated(TextFile& log, CreatedKind kind, const Text& path) {
  if (!log.IsOpen()) return;
  log.WriteTextLine(FormatCreatedLine(kind, WithBackslashes(path)));
}

bool CreateRecordedPath(Session& session, const RootFolder& root, const Text& directory) {
  Text created;
  if (CreatePathBelow(root, session.files(), directory, &created)) {
    LogCreated(session.install_log, CreatedKind::kPath, directory);
    return true;
  }
  // The levels made before the failure stay on disk; unrecorded, no uninstaller
  // would remove them.
  if (!created.empty()) LogCreated(session.install_log, CreatedKind::kPath, created);
  return false;
}

bool WritePackEntry(Session& session, const Text& target_path, DateValue date, WriteWhen when,
                    LogCreation logging, FileHandle* hold) {
  FileSystem& files = session.files();
  // A large entry is only looked at here; it is read when it is written.
  uint32_t size = 0;
  const bool large = session.pack.NextEntryIsLarge(&size);
  const uint8_t* entry = nullptr;
  if (!large) {
    entry = session.pack.NextPackEntry();
    if (entry == nullptr) return false;
    size = static_cast<uint32_t>(session.pack.PackEntrySize());
  }

  // Create the missing directories above the target; one line names the deepest.
  // A bare file name has no directory part, and nothing to create or record.
  std::size_t separator = target_path.find_last_of(u"/\\");
  if (separator != Text::npos) {
    Text directory = target_path.substr(0, separator + 1);
    if (QueryPathSize(files, target_path.substr(0, separator)) != kPathIsDirectory) {
      if (!CreateRecordedPath(session, InstallRoot(session), directory)) return false;
    }
  }

  if (when == WriteWhen::kUnlessSameBytes && !large &&
      QueryPathSize(files, target_path) == static_cast<int64_t>(size)) {
    FileHandle same = HoldIfSame(session, target_path, entry, size);
    if (same.IsOpen()) {
      if (hold != nullptr) *hold = std::move(same);
      if (session.progress != nullptr) session.progress->Advance(size);
      return true;
    }
  }
  // What an earlier run that was ended while it wrote this target left beside it.
  RemoveStalePartialFiles(InstallRoot(session), files, target_path);
  if (large) return WriteLargeEntry(session, target_path, date, logging, hold);

  // Opened and checked below the installation directory before a byte goes in.
  const RootFolder& root = InstallRoot(session);
  FileSystem::Handle file = CreateBelowForWriting(root, target_path);
  if (file == nullptr) return false;
  // Recorded before the data, so that a file cut short by a full disk is still
  // removed by the uninstaller.
  if (logging == LogCreation::kAsCreated) LogCreated(session.install_log, CreatedKind::kFile, target_path);

  const bool whole = WriteWhole(files, file, entry, size);
  if (date != 0) SetFileModifiedDate(files, session.env(), file, date);
  files.Close(file);
  if (session.progress != nullptr) session.progress->Advance(size);
  if (hold == nullptr || !whole) return whole;
  *hold = HoldIfSame(session, target_path, entry, size);
  return hold->IsOpen();
}

}  // namespace rq
