// Arbitrary bytes as an installation log through the uninstaller's reader and
// removal plan: only absolute paths without "." or ".." parts may come out,
// the plan names no path twice and goes deepest first, and a rewrite that
// keeps everything reads back as the same texts and entries; a log that is
// not UTF-8 text (malformed, a zero byte, another byte-order mark) is refused,
// and only that.
#include <stdlib.h>
#include <string.h>

#include <cstdint>
#include <vector>

#include "base/utf8.h"
#include "platform/posix/posix_file_system.h"
#include "tests/fuzz/fuzz_input_file.h"
#include "uninstaller/path_rules.h"
#include "uninstaller/removal_plan.h"
#include "uninstaller/uninstall_log.h"

namespace {

struct KeepAll : rq::EntryFilter {
  bool Keep(const rq::LogEntry&) override { return true; }
};

std::vector<rq::LogRecord> NonEmpty(const std::vector<rq::LogRecord>& records) {
  std::vector<rq::LogRecord> kept;
  for (const rq::LogRecord& record : records) {
    if (!record.entries.empty()) kept.push_back(record);
  }
  return kept;
}

bool SameEntries(const std::vector<rq::LogRecord>& a, const std::vector<rq::LogRecord>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].date_line != b[i].date_line || a[i].entries.size() != b[i].entries.size()) return false;
    for (std::size_t j = 0; j < a[i].entries.size(); ++j) {
      if (a[i].entries[j].is_directory != b[i].entries[j].is_directory ||
          a[i].entries[j].path != b[i].entries[j].path) {
        return false;
      }
    }
  }
  return true;
}

// The scope rule by hand: whether `path` starts with `folder` (given in lower
// case, with its "\") with ASCII letters in either case, and goes on after it.
bool Below(const rq::Text& path, const rq::Text& folder, bool or_itself = false) {
  if (path.size() < folder.size() || (path.size() == folder.size() && !or_itself)) return false;
  for (std::size_t i = 0; i < folder.size(); ++i) {
    char16_t c = path[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != folder[i]) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static rq::fuzz::InputFile input("log.txt");
  static rq::fuzz::InputFile rewritten("rewritten.txt");
  input.Write(data, size);

  rq::PosixFileSystem fs;
  rq::UninstallLog log;
  // Only a log that is not UTF-8 text is refused (every other byte-order mark
  // is malformed UTF-8 or holds a zero byte).
  const bool text = rq::IsValidUtf8(reinterpret_cast<const char*>(data), size) && memchr(data, 0, size) == nullptr;
  if (!rq::ReadUninstallLog(fs, input.TextPath(), &log)) {
    if (text) abort();
    return 0;
  }
  if (!text) abort();
  for (const rq::LogRecord& record : rq::RecordsOf(log)) {
    for (const rq::LogEntry& entry : record.entries) {
      if (!rq::IsActionablePath(entry.path)) abort();
    }
  }

  const rq::RemovalPlan plan = rq::PlanRemoval(log, u"C:\\App\\App_uninstall.exe",
                                               rq::RemovalScope(u"C:\\App", {u"C:\\Menu"}), rq::KnownRoots());
  for (const std::vector<rq::Text>* list : {&plan.files, &plan.directories}) {
    for (std::size_t i = 0; i < list->size(); ++i) {
      for (std::size_t j = i + 1; j < list->size(); ++j) {
        if (rq::SamePath((*list)[i], (*list)[j])) abort();
      }
    }
  }
  // Nothing outside the scope is planned: files below the installation folder
  // or the menu folder, directories too or the installation folder itself.
  for (const rq::Text& file : plan.files) {
    if (!Below(file, u"c:\\app\\") && !Below(file, u"c:\\menu\\")) abort();
  }
  for (const rq::Text& directory : plan.directories) {
    if (!Below(directory, u"c:\\app\\", true) && !Below(directory, u"c:\\menu\\")) abort();
  }
  for (std::size_t i = 1; i < plan.directories.size(); ++i) {
    if (rq::PathDepth(plan.directories[i]) > rq::PathDepth(plan.directories[i - 1])) abort();
  }

  KeepAll keep_all;
  if (!rq::RewriteUninstallLog(fs, rewritten.TextPath(), log, keep_all)) abort();
  rq::UninstallLog again;
  if (!rq::ReadUninstallLog(fs, rewritten.TextPath(), &again)) abort();
  if (again.text_lines != log.text_lines || again.skipped_lines != 0) abort();
  if (!SameEntries(NonEmpty(rq::RecordsOf(log)), rq::RecordsOf(again))) abort();
  return 0;
}
