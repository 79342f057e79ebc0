/*
 * Derives the names of the installation log and the uninstaller from one base name, so the two
 * agree for the same executable name.
 */
#include "config/installer_files.h"

namespace rq {

Text ExecutableBaseName(const Text& file_name) {
  const Text trimmed = TrimSpaces(file_name);
  if (trimmed.empty()) return Text();
  // The name after the last separator, up to its first ".".
  const std::size_t separator = trimmed.find_last_of(u"/\\");
  const std::size_t start = separator == Text::npos ? 0 : separator + 1;
  // Searched from the name's start, so a dot in a folder does not count: "bin.d\app.v2.exe" gives
  // "app".
  const std::size_t dot = trimmed.find(u'.', start);
  return trimmed.substr(start, dot == Text::npos ? Text::npos : dot - start);
}

Text InstallLogName(const Text& executable_file_name) {
  return ExecutableBaseName(executable_file_name) + kInstallLogEnding;
}

Text UninstallerName(const Text& executable_file_name) {
  return ExecutableBaseName(executable_file_name) + kUninstallerEnding;
}

}  // namespace rq
