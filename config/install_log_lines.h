// The installation log's lines, spelt in one place: the installer writes them,
// the uninstaller reads them and, after a partial removal, writes them anew.
// A log is a head ("[uninstall]", its texts, an empty line), then one record
// per installation run: a date line, one line per created item, an empty line.
#pragma once

#include "base/date.h"
#include "base/text.h"

namespace rq {

// The head's section, "[uninstall]", as FindSection takes its name (aligned
// as its characters need, see config/installer_files.h).
alignas(2) inline constexpr char16_t kLogSectionName[] = u"uninstall";

enum class CreatedKind { kPath, kFile };

Text FormatLogSectionLine();

// "[2024-03-07_09:05:41]": the start of a run's record.
Text FormatLogDateLine(DateValue start);
// A line that starts a record: with its spaces trimmed, it begins with "[".
bool IsLogDateLine(const Text& line);

// The kind's word ("CreatedPath" or "CreatedFile"), a tab and the path as it
// is given (a rewrite keeps a read path's spelling; the installer turns "/"
// into "\" before it records).
Text FormatCreatedLine(CreatedKind kind, const Text& path);
// The kind and path of such a line, the path as it stands; false for any other line.
bool ParseCreatedLine(const Text& line, CreatedKind* kind, Text* path);

// Replaces %yyyy, %yy, %mm, %dd, %hh, %ii and %ss (letters in either case);
// any other "%" is copied as it is.
Text FormatDateValue(const Text& pattern, DateValue date);

}  // namespace rq
