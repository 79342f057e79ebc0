#include "driver/program_start.h"

#include "base/path.h"
#include "config/settings_keys.h"

namespace rq {
Text BuildCommandLine(const Text& file, const Text& parameters) {
  const bool quoted = !file.empty() && file[0] == u'"';
  Text command;
  if (!quoted) command += u'"';
  command += file;
  if (!quoted) command += u'"';
  if (!parameters.empty()) {
    command += u' ';
    command += parameters;
  }
  return command;
}

bool StartProgram(Desktop& desktop, const Text& file, const Text& parameters, const Text& working_directory) {
  if (desktop.StartProcess(BuildCommandLine(file, parameters), working_directory)) return true;
  // Not an executable (or not startable): let the shell open it with its default action.
  Text shell_directory = working_directory;
  if (shell_directory.empty()) {
    std::size_t backslash = file.find_last_of(u'\\');
    if (backslash != Text::npos) shell_directory = file.substr(0, backslash + 1);
  }
  return desktop.OpenWithShell(file, parameters, shell_directory);
}

void LaunchInstalledProgram(Session& session) {
  const Text file =
      JoinPath(session.ChosenInstallDirectory(), session.settings.Get(kExecutableFileNameKey));
  Text directory = DirectoryPart(file);
  if (!directory.empty() && directory[0] == u'"') directory.erase(0, 1);
  // Held since the files step wrote it (see Session::program_hold).
  StartProgram(session.platform.desktop, file, Text(), directory);
  session.program_hold.Close();
}

}  // namespace rq
