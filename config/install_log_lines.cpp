/*
 * Formats and parses the lines of the installation log, and fills in date patterns.
 * FormatCreatedLine and ParseCreatedLine share the two words below, so what one writes the other
 * reads back. Both date formatters split the date with FieldsFromDate and pad its numbers through
 * AppendDigits; the log's own date form is fixed, while FormatDateValue walks a pattern from left
 * to right. Nothing is kept between calls.
 */
#include "config/install_log_lines.h"

#include "config/syntax.h"

namespace rq {
namespace {

// Aligned as their characters need (see config/installer_files.h).
alignas(2) constexpr char16_t kCreatedPathWord[] = u"CreatedPath";
alignas(2) constexpr char16_t kCreatedFileWord[] = u"CreatedFile";

// True when `letters` (lower case) follow at `at`, in either case.
bool LettersAt(const Text& text, std::size_t at, const char16_t* letters) {
  // The length is checked before each character is read, so a pattern cut short, such as "%y" at
  // its end, is simply no match.
  for (; *letters != 0; ++letters, ++at) {
    if (at >= text.size() || FoldAsciiLetter(text[at]) != *letters) return false;
  }
  return true;
}

// Appends the decimal digits of a non-negative value (a negative one counts
// as 0), at least `width` of them (at most 10).
void AppendDigits(Text& out, int value, std::size_t width) {
  // Filled from the back, since division yields the last digit first; ten places hold the largest
  // 32-bit int, 2147483647.
  char16_t digits[10];
  std::size_t at = sizeof digits / sizeof digits[0];
  unsigned rest = value < 0 ? 0u : static_cast<unsigned>(value);
  do {
    digits[--at] = static_cast<char16_t>(u'0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  while (sizeof digits / sizeof digits[0] - at < width) digits[--at] = u'0';
  out.append(digits + at, sizeof digits / sizeof digits[0] - at);
}

Text Digits(int value, std::size_t width) {
  Text out;
  AppendDigits(out, value, width);
  return out;
}

}  // namespace

Text FormatLogSectionLine() { return SectionHeader(kLogSectionName); }

// The date as FormatDateValue writes the pattern "%yyyy-%mm-%dd_%hh:%ii:%ss",
// written out here: the installer needs no other pattern.
Text FormatLogDateLine(DateValue start) {
  const DateFields fields = FieldsFromDate(start);
  const int values[] = {fields.year, fields.month, fields.day, fields.hour, fields.minute, fields.second};
  Text line = u"[";
  for (int i = 0; i < 6; ++i) {
    AppendDigits(line, values[i], i == 0 ? 4 : 2);
    // The character that closes field i: "-" after year and month, "_" after the day, ":" after
    // hour and minute, "]" after the second.
    line += u"--_::]"[i];
  }
  return line;
}

bool IsLogDateLine(const Text& line) {
  const Text trimmed = TrimSpaces(line);
  return !trimmed.empty() && trimmed[0] == u'[';
}

Text FormatCreatedLine(CreatedKind kind, const Text& path) {
  Text line = kind == CreatedKind::kPath ? kCreatedPathWord : kCreatedFileWord;
  line.push_back(u'\t');
  line += path;
  return line;
}

bool ParseCreatedLine(const Text& line, CreatedKind* kind, Text* path) {
  // The first tab ends the word; later ones stay in the path. The word must match in its exact
  // case, and on false neither output is written.
  const std::size_t tab = line.find(u'\t');
  if (tab == Text::npos) return false;
  const Text word = line.substr(0, tab);
  if (word == kCreatedFileWord) {
    *kind = CreatedKind::kFile;
  } else if (word == kCreatedPathWord) {
    *kind = CreatedKind::kPath;
  } else {
    return false;
  }
  *path = line.substr(tab + 1);
  return true;
}

Text FormatDateValue(const Text& pattern, DateValue date) {
  const DateFields fields = FieldsFromDate(date);
  const Text year = Digits(fields.year, 1);
  Text out;
  std::size_t at = 0;
  while (at < pattern.size()) {
    if (pattern[at] != u'%') {
      out.push_back(pattern[at++]);
      continue;
    }
    const std::size_t after = at + 1;
    // Tested before "yy", which would otherwise take the first half of "%yyyy" and leave "yy" as
    // text: "24yy" for 2024.
    if (LettersAt(pattern, after, u"yyyy")) {
      out += Digits(fields.year, 4);
      at = after + 4;
    } else if (LettersAt(pattern, after, u"yy")) {
      // Drops the first two digits of the unpadded year: 2024 gives "24", and a year of one or two
      // digits adds nothing.
      if (year.size() > 2) out += year.substr(2, 2);
      at = after + 2;
    } else if (LettersAt(pattern, after, u"mm")) {
      out += Digits(fields.month, 2);
      at = after + 2;
    } else if (LettersAt(pattern, after, u"dd")) {
      out += Digits(fields.day, 2);
      at = after + 2;
    } else if (LettersAt(pattern, after, u"hh")) {
      out += Digits(fields.hour, 2);
      at = after + 2;
    } else if (LettersAt(pattern, after, u"ii")) {
      out += Digits(fields.minute, 2);
      at = after + 2;
    } else if (LettersAt(pattern, after, u"ss")) {
      out += Digits(fields.second, 2);
      at = after + 2;
    } else {
      // Only the "%" is consumed, so what follows is looked at afresh: "%%dd" on the 7th gives
      // "%07".
      out.push_back(u'%');
      at = after;
    }
  }
  return out;
}

}  // namespace rq
