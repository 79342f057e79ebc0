#include "install/install_log.h"

#include <utility>
#include <vector>

#include "base/utf8.h"
#include "config/install_log_lines.h"
#include "config/installer_files.h"
#include "config/settings_keys.h"
#include "install/install_directory.h"

namespace rq {

bool OpenInstallLog(Session& session) {
  const Text path = InInstallDirectory(session, InstallLogName(session.settings.Get(kExecutableFileNameKey)));
  if (!IsFreeOfLinks(session, path)) return false;
  TextFile log = TextFile::Owning(session.files(), InstallRoot(session).Open(path, kAccessReadWrite, kShareRead,
                                                                             Disposition::kOpenAlways));
  if (!log.IsOpen()) return false;

  if (log.FileLength() == 0) {
    log.WriteByteOrderMark();
    log.WriteTextLine(FormatLogSectionLine());
    // The text carries its own CR LF line ends; an empty line follows it.
    std::vector<char> strings = Utf8Bytes(session.uninstall_strings);
    strings.push_back('\r');
    strings.push_back('\n');
    log.WriteBytes(strings.data(), static_cast<uint32_t>(strings.size()));
  }
  // Earlier runs' records stay; this run's record goes behind them.
  const int64_t length = log.FileLength();
  if (length > 0) log.SeekFile(length);
  log.WriteTextLine(FormatLogDateLine(CurrentDateValue(session.env())));
  session.install_log = std::move(log);
  return true;
}

void CloseInstallLog(Session& session) {
  if (!session.install_log.IsOpen()) return;
  session.install_log.WriteBytes("\r\n", 2);  // the record ends with an empty line
  session.install_log.CloseFile();
}

DateValue CurrentDateValue(Environment& env) {
  const DateFields now = env.LocalTime();
  return DateFromFields(now.year, now.month, now.day, now.hour, now.minute, now.second);
}

}  // namespace rq
