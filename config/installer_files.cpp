#include "config/installer_files.h"

namespace rq {

Text ExecutableBaseName(const Text& file_name) {
  const Text trimmed = TrimSpaces(file_name);
  if (trimmed.empty()) return Text();
  const std::size_t separator = trimmed.find_last_of(u"/\\");
  const Text name = separator == Text::npos ? trimmed : trimmed.substr(separator + 1);
  return name.substr(0, name.find(u'.'));
}

Text InstallLogName(const Text& executable_file_name) {
  return ExecutableBaseName(executable_file_name) + kInstallLogEnding;
}

Text UninstallerName(const Text& executable_file_name) {
  return ExecutableBaseName(executable_file_name) + kUninstallerEnding;
}

}  // namespace rq
