#include "install/install_log.h"

#include <utility>
#include <vector>

#include "base/path.h"
#include "base/utf8.h"
#include "config/installer_files.h"

namespace rq {
namespace {

// True when `letters` (lower case) follow at `at`, in either case.
bool LettersAt(const Text& text, std::size_t at, const char16_t* letters) {
  for (; *letters != 0; ++letters, ++at) {
    if (at >= text.size() || FoldAsciiLetter(text[at]) != *letters) return false;
  }
  return true;
}

// The decimal digits of a non-negative value, at least `width` of them.
Text Digits(int value, std::size_t width) {
  Text out;
  unsigned rest = value < 0 ? 0u : static_cast<unsigned>(value);
  do {
    out.insert(out.begin(), static_cast<char16_t>(u'0' + rest % 10));
    rest /= 10;
  } while (rest != 0);
  while (out.size() < width) out.insert(out.begin(), u'0');
  return out;
}

}  // namespace

bool OpenInstallLog(Session& session) {
  const Text path = JoinPath(session.settings.Get(u"InstallDirectoryName"),
                             InstallLogName(session.settings.Get(u"ExecutableFileName")));
  TextFile log = TextFile::Open(session.files(), path, kAccessReadWrite, kShareRead, Disposition::kOpenAlways);
  if (!log.IsOpen()) return false;

  if (log.FileLength() == 0) {
    log.WriteByteOrderMark();
    log.WriteTextLine(u"[uninstall]");
    // The text carries its own CR LF line ends.
    const std::vector<char> strings = Utf8Bytes(session.uninstall_strings);
    if (!strings.empty()) log.WriteBytes(strings.data(), static_cast<uint32_t>(strings.size()));
    log.WriteTextLine(Text());
  }
  // Earlier runs' records stay; this run's record goes behind them.
  const int64_t length = log.FileLength();
  if (length > 0) log.SeekFile(length);
  log.WriteTextLine(u"[" + FormatDateValue(u"%yyyy-%mm-%dd_%hh:%ii:%ss", CurrentDateValue(session.env())) +
                    u"]");
  session.install_log = std::move(log);
  return true;
}

void CloseInstallLog(Session& session) {
  if (!session.install_log.IsOpen()) return;
  session.install_log.WriteTextLine(Text());
  session.install_log.CloseFile();
}

DateValue CurrentDateValue(Environment& env) {
  const DateFields now = env.LocalTime();
  return DateFromFields(now.year, now.month, now.day, now.hour, now.minute, now.second);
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
    if (LettersAt(pattern, after, u"yyyy")) {
      out += Digits(fields.year, 4);
      at = after + 4;
    } else if (LettersAt(pattern, after, u"yy")) {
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
      out.push_back(u'%');
      at = after;
    }
  }
  return out;
}

}  // namespace rq
