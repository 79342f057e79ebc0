#include "platform/posix/posix_desktop.h"

#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/utf8.h"
#include "platform/posix/posix_path.h"

namespace rq {
namespace {

// Splits a command line as the installer writes one: the program, in double
// quotes when it begins with one, then parameters separated by spaces.
std::vector<std::string> SplitCommandLine(const std::string& command_line) {
  std::vector<std::string> words;
  std::size_t at = 0;
  if (!command_line.empty() && command_line[0] == '"') {
    std::size_t close = command_line.find('"', 1);
    words.push_back(command_line.substr(1, close == std::string::npos ? std::string::npos : close - 1));
    at = close == std::string::npos ? command_line.size() : close + 1;
  }
  while (at < command_line.size()) {
    std::size_t space = command_line.find(' ', at);
    if (space == std::string::npos) space = command_line.size();
    if (space > at) words.push_back(command_line.substr(at, space - at));
    at = space + 1;
  }
  return words;
}

// Starts the program without a shell (no text of a path can become a command)
// and without waiting: a child forks the program and ends at once, so the
// installer reaps it and the program runs on by itself.
bool SpawnDetached(std::vector<std::string> words, const std::string& directory) {
  if (words.empty()) return false;
  std::string program = words[0];
  if (program[0] != '/' && !directory.empty()) program = directory + "/" + program;
  // Checked here, since the detached program's own failure can't be seen.
  if (access(program.c_str(), X_OK) != 0) return false;
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(&word[0]);
  argv.push_back(nullptr);

  pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    pid_t grandchild = fork();
    if (grandchild != 0) _exit(grandchild < 0 ? 1 : 0);
    if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(127);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

MessageAnswer PosixDesktop::ShowMessage(const Text* caption, const Text& text, MessageButtons buttons) {
  std::string title = caption != nullptr ? TextToUtf8(*caption) : "Installer";
  fprintf(messages_, "[%s] %s\n", title.c_str(), TextToUtf8(text).c_str());
  if (buttons == MessageButtons::kOk) return MessageAnswer::kOk;
  fprintf(messages_, "(y/n) ");
  fflush(messages_);
  // The whole line is the answer, so that its line end is not taken for the
  // answer to the next question. Yes when it begins with "y" after any spaces.
  int first = EOF;
  for (int c = getc(answers_); c != EOF && c != '\n'; c = getc(answers_)) {
    if (first == EOF && c != ' ' && c != '\t') first = c;
  }
  return (first == 'y' || first == 'Y') ? MessageAnswer::kYes : MessageAnswer::kNo;
}

bool PosixDesktop::StartProcess(const Text& command_line, const Text& working_directory) {
  return SpawnDetached(SplitCommandLine(ToPosixPath(command_line)), ToPosixPath(working_directory));
}

bool PosixDesktop::OpenWithShell(const Text& file, const Text& parameters, const Text& working_directory) {
  // The desktop's opener takes the file as one argument; parameters have no
  // meaning for it.
  (void)parameters;
  return SpawnDetached({"/usr/bin/xdg-open", ToPosixPath(file)}, ToPosixPath(working_directory));
}

}  // namespace rq
