#include "platform/posix/posix_desktop.h"

#include <spawn.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "base/utf8.h"
#include "platform/posix/posix_path.h"

extern char** environ;

namespace rq {
namespace {

// Runs `command` through /bin/sh in `directory` without waiting for it; the
// intermediate shell is reaped at once, the program itself runs on.
bool SpawnDetached(const std::string& command, const std::string& directory) {
  std::string script = directory.empty() ? command : "cd '" + directory + "' && " + command;
  std::string detached = "(" + script + ") >/dev/null 2>&1 &";
  const char* argv[] = {"/bin/sh", "-c", detached.c_str(), nullptr};
  pid_t pid;
  if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

MessageAnswer PosixDesktop::ShowMessage(const Text* caption, const Text& text, MessageButtons buttons) {
  std::string title = caption != nullptr ? TextToUtf8(*caption) : "Installer";
  fprintf(stderr, "[%s] %s\n", title.c_str(), TextToUtf8(text).c_str());
  if (buttons == MessageButtons::kOk) return MessageAnswer::kOk;
  fprintf(stderr, "(y/n) ");
  int c = getchar();
  return (c == 'y' || c == 'Y') ? MessageAnswer::kYes : MessageAnswer::kNo;
}

bool PosixDesktop::StartProcess(const Text& command_line, const Text& working_directory) {
  return SpawnDetached(ToPosixPath(command_line), ToPosixPath(working_directory));
}

bool PosixDesktop::OpenWithShell(const Text& file, const Text& parameters, const Text& working_directory) {
  std::string command = "xdg-open '" + ToPosixPath(file) + "'";
  if (!parameters.empty()) command += " " + TextToUtf8(parameters);
  return SpawnDetached(command, ToPosixPath(working_directory));
}

}  // namespace rq
