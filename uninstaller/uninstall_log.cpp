#include "uninstaller/uninstall_log.h"

#include "base/utf8.h"
#include "config/install_log_lines.h"
#include "config/syntax.h"
#include "config/text_file.h"
#include "uninstaller/path_rules.h"

namespace rq {
namespace {

// One recorded line: the kind, a tab, the path. False for anything else.
bool ParseRecordedLine(const Text& line, LogEntry* entry) {
  CreatedKind kind;
  if (!ParseCreatedLine(line, &kind, &entry->path)) return false;
  entry->is_directory = kind == CreatedKind::kPath;
  return true;
}

// Whether the file's bytes from here to its end are UTF-8 text: well formed,
// and without the zero bytes that UTF-16 gives every ASCII character.
bool HoldsUtf8Text(TextFile& file) {
  std::vector<char> bytes;
  char chunk[TextFile::kBufferSize];
  for (uint32_t got; (got = file.ReadBytes(chunk, sizeof chunk)) > 0;) {
    for (uint32_t i = 0; i < got; ++i) {
      if (chunk[i] == 0) return false;
      bytes.push_back(chunk[i]);
    }
  }
  return IsValidUtf8(bytes.data(), bytes.size());
}

// The log in `file`, opened for it; false as ReadUninstallLog says.
bool ReadLogFrom(TextFile& file, UninstallLog* log) {
  if (!file.IsOpen()) return false;
  // The log is UTF-8. One saved again as UTF-16 (an editor's "Unicode", with
  // or without its mark) or in a code page would read as other lines than the
  // installation wrote: taken for a log of nothing, its removal would report
  // success and delete the log. It is read through this one handle, which
  // keeps others from writing it meanwhile.
  if (!HoldsUtf8Text(file)) return false;
  file.SeekFile(0);
  const ByteOrderMark mark = file.SkipByteOrderMark();
  if (mark != ByteOrderMark::kNone && mark != ByteOrderMark::kUtf8) return false;

  // The head's section is looked for from here, just after the mark.
  Text line;
  bool have_line = false;  // a line read ahead that belongs to the records
  if (FindSection(file, kLogSectionName, false)) {
    // The texts run up to the empty line that ends the head; a dated line
    // right after them (a head written without its empty line) ends them too.
    while (!file.AtEndOfFile()) {
      line = file.ReadTextLine();
      Text key, value;
      if (!ParseKeyValueLine(line, &key, &value)) {
        have_line = true;
        break;
      }
      log->text_lines.push_back(line);
      log->texts.Set(key, value);
    }
  } else {
    // No head: the records are read from the first line on.
    file.SeekFile(0);
    file.SkipByteOrderMark();
  }

  bool in_record = false;
  while (have_line || !file.AtEndOfFile()) {
    if (!have_line) line = file.ReadTextLine();
    have_line = false;
    Text trimmed = TrimSpaces(line);
    if (trimmed.empty()) {
      in_record = false;  // the empty line that ends a record
      continue;
    }
    // Made in its place in the list, and taken out again when it is skipped.
    log->entries.emplace_back();
    LogEntry& entry = log->entries.back();
    if (IsLogDateLine(trimmed)) {
      entry.path = std::move(trimmed);
      entry.is_date = true;
      log->has_records = in_record = true;
    } else if (!in_record || !ParseRecordedLine(line, &entry) || !IsActionablePath(entry.path)) {
      log->entries.pop_back();
      ++log->skipped_lines;
    }
  }
  return true;
}

}  // namespace

// A log that is a link names another file than the one the installation
// wrote, and its rewrite would write there.
bool ReadUninstallLog(FileSystem& files, const Text& path, UninstallLog* log) {
  if (files.IsReparsePoint(path)) return false;
  TextFile file = TextFile::OpenFileForReading(files, path);
  return ReadLogFrom(file, log);
}

bool ReadUninstallLog(FileSystem& files, const Text& path, UninstallLog* log, FileSystem::Handle held) {
  if (files.IsReparsePoint(path)) return false;
  TextFile file = TextFile::ReadingHeldFile(files, held);
  return ReadLogFrom(file, log);
}

std::vector<LogRecord> RecordsOf(const UninstallLog& log) {
  std::vector<LogRecord> records;
  for (const LogEntry& entry : log.entries) {
    if (entry.is_date) {
      records.push_back(LogRecord{entry.path, {}});
    } else {
      records.back().entries.push_back(entry);
    }
  }
  return records;
}

bool RewriteUninstallLog(FileSystem& files, const Text& path, const UninstallLog& log, EntryFilter& keep) {
  // The log's folder as it is now.
  const RootFolder now(files, ParentDirectory(path));
  return RewriteUninstallLog(files, path, log, keep, now);
}

bool RewriteUninstallLog(FileSystem& files, const Text& path, const UninstallLog& log, EntryFilter& keep,
                         const RootFolder& root) {
  // Written anew, never through a link on the way or in the log's place.
  TextFile file = TextFile::Owning(files, root.Open(path, kAccessReadWrite, kShareRead, Disposition::kCreateAlways));
  if (!file.IsOpen()) return false;
  file.WriteByteOrderMark();
  file.WriteTextLine(FormatLogSectionLine());
  for (const Text& line : log.text_lines) file.WriteTextLine(line);
  const Text empty_line;  // after the head and after each record
  file.WriteTextLine(empty_line);
  // A record's date line comes before its first entry kept, and an empty
  // line after its last; a record that keeps none is left out whole.
  const LogEntry* date = nullptr;
  bool kept = false;
  for (const LogEntry& entry : log.entries) {
    if (entry.is_date) {
      if (kept) file.WriteTextLine(empty_line);
      date = &entry;
      kept = false;
    } else if (keep.Keep(entry)) {
      if (!kept) file.WriteTextLine(date->path);
      kept = true;
      file.WriteTextLine(FormatCreatedLine(entry.is_directory ? CreatedKind::kPath : CreatedKind::kFile, entry.path));
    }
  }
  if (kept) file.WriteTextLine(empty_line);
  file.CloseFile();
  return true;
}

}  // namespace rq
