#include "install/entry_writer.h"

namespace rq {

void LogCreated(TextFile& log, CreatedKind kind, const Text& path) {
  if (!log.IsOpen()) return;
  Text line = kind == CreatedKind::kPath ? u"CreatedPath" : u"CreatedFile";
  line.push_back(u'\t');
  line += ReplaceAll(path, u"/", u"\\");
  log.WriteTextLine(line);
}

bool CreateRecordedPath(Session& session, const Text& directory) {
  Text created;
  if (CreatePath(session.files(), directory, &created)) {
    LogCreated(session.install_log, CreatedKind::kPath, directory);
    return true;
  }
  // The levels made before the failure stay on disk; unrecorded, no uninstaller
  // would remove them.
  if (!created.empty()) LogCreated(session.install_log, CreatedKind::kPath, created);
  return false;
}

bool WritePackEntry(Session& session, const Text& target_path, DateValue date, bool write_always,
                    bool log_as_created, bool* cut_short) {
  if (cut_short != nullptr) *cut_short = false;
  FileSystem& files = session.files();
  const uint8_t* entry = session.pack.NextPackEntry();
  if (entry == nullptr) return false;
  const uint32_t size = static_cast<uint32_t>(session.pack.PackEntrySize());

  // Create the missing directories above the target; one line names the deepest.
  // A bare file name has no directory part, and nothing to create or record.
  std::size_t separator = target_path.find_last_of(u"/\\");
  if (separator != Text::npos) {
    Text directory = target_path.substr(0, separator + 1);
    if (QueryPathSize(files, target_path.substr(0, separator)) != kPathIsDirectory) {
      if (!CreateRecordedPath(session, directory)) return false;
    }
  }

  if (!write_always && QueryPathSize(files, target_path) == static_cast<int64_t>(size)) return true;

  FileSystem::Handle file =
      files.Open(target_path, kAccessReadWrite, kShareRead, Disposition::kCreateAlways, kFlagNone);
  if (file == nullptr) {
    file = files.Open(target_path, kAccessWrite, kShareRead, Disposition::kTruncateExisting, kFlagNone);
  }
  if (file == nullptr) return false;
  // Recorded before the data, so that a file cut short by a full disk is still
  // removed by the uninstaller.
  if (log_as_created) LogCreated(session.install_log, CreatedKind::kFile, target_path);

  uint32_t written = 0;
  bool whole = files.Write(file, entry, size, &written) && written == size;
  files.Close(file);
  if (cut_short != nullptr) *cut_short = !whole;
  if (date != 0) SetFileModifiedDate(files, session.env(), target_path, date);
  return whole;
}

}  // namespace rq
