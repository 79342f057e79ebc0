// The installation log as the uninstaller reads it: the "[uninstall]" texts of
// its head, then one record per installation run (a dated line, the created
// directories and files, an empty line). After a partial removal the log is
// written anew with only what is left, so that a later run can finish the job.
#pragma once

#include <vector>

#include "base/text.h"
#include "platform/file_system.h"
#include "platform/root_folder.h"
#include "uninstaller/uninstall_texts.h"

namespace rq {

struct LogEntry {
  bool is_directory = false;  // "CreatedPath"; otherwise "CreatedFile"
  Text path;  // the date line itself for the line that begins a record
  bool is_date = false;  // the dated line that begins a record
};

struct UninstallLog {
  UninstallTexts texts;
  std::vector<Text> text_lines;  // the head's text lines as they stand, for a rewrite
  // The records one after the other, oldest first: each its dated line as
  // it was written ("[2024-03-07_09:05:41]"), then its created items in the
  // order of creation. One list, not a list per record: the uninstaller's
  // program carries the code of one kind of list the less.
  std::vector<LogEntry> entries;
  bool has_records = false;  // whether any dated line began a record
  // Lines of a record that name no created item, or whose path is not one the
  // uninstaller acts on (relative, or with a "." or ".." part).
  int skipped_lines = 0;
};

// The entries grouped by record, as the tests and checks read them.
struct LogRecord {
  Text date_line;
  std::vector<LogEntry> entries;
};
std::vector<LogRecord> RecordsOf(const UninstallLog& log);

// False when the file can't be opened, is a link, or is not UTF-8 text (a
// malformed sequence, a zero byte, another byte-order mark); a log that holds
// no dated record is read all the same (`has_records` stays false).
bool ReadUninstallLog(FileSystem& files, const Text& path, UninstallLog* log);
// The same for the log at `path` that `held` has open: read from its start
// through that handle, which stays open; not opened by name.
bool ReadUninstallLog(FileSystem& files, const Text& path, UninstallLog* log, FileSystem::Handle held);

// Writes the log again, keeping the head and, of every record, only the
// entries `keep` accepts; a record left without entries is dropped whole.
class EntryFilter {
 public:
  virtual bool Keep(const LogEntry& entry) = 0;

 protected:
  ~EntryFilter() = default;
};
// Written only where `path` is named below `folder` (its installation folder,
// held since the removal was planned; when none is given, the log's folder as
// it is now), through no link.
bool RewriteUninstallLog(FileSystem& files, const Text& path, const UninstallLog& log, EntryFilter& keep);
bool RewriteUninstallLog(FileSystem& files, const Text& path, const UninstallLog& log, EntryFilter& keep,
                         const RootFolder& folder);

}  // namespace rq
