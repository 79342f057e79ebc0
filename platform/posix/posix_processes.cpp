#include "platform/posix/posix_processes.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "base/utf8.h"
#include "platform/posix/posix_path.h"

namespace rq {
namespace {

bool CopyAll(int from, int to) {
  char buffer[65536];
  for (;;) {
    ssize_t got = ::read(from, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    for (ssize_t put = 0; put < got;) {
      ssize_t wrote = ::write(to, buffer + put, static_cast<size_t>(got - put));
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) return false;
      put += wrote;
    }
  }
}

}  // namespace

uint32_t PosixProcesses::CurrentProcessId() { return static_cast<uint32_t>(::getpid()); }

bool PosixProcesses::Run(const Text& program, const std::vector<Text>& arguments, int* exit_code) {
  std::vector<std::string> words{ToPosixPath(program)};
  // Arguments are passed as they are: only the program is a path to map.
  for (const Text& argument : arguments) words.push_back(TextToUtf8(argument));
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(&word[0]);
  argv.push_back(nullptr);
  if (::access(argv[0], X_OK) != 0) return false;
  // The program runs in its own folder (made before the fork, which should not allocate).
  const std::string folder = words[0].substr(0, words[0].find_last_of('/') + 1);

  pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    if (exit_code == nullptr) {
      // Not waited for: a grandchild runs on by itself, and this child is reaped below.
      pid_t grandchild = ::fork();
      if (grandchild != 0) _exit(grandchild < 0 ? 1 : 0);
    }
    if (!folder.empty() && ::chdir(folder.c_str()) != 0) _exit(127);
    ::execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (exit_code == nullptr) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  *exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return true;
}

bool PosixProcesses::WaitForExit(uint32_t process_id, uint32_t timeout_ms) {
  for (uint32_t waited = 0;; waited += 20) {
    if (process_id == 0 || (::kill(static_cast<pid_t>(process_id), 0) != 0 && errno == ESRCH)) return true;
    if (waited >= timeout_ms) return false;
    Pause(20);
  }
}

bool PosixProcesses::CopyProgramFile(const Text& from, const Text& to) {
  int source = ::open(ToPosixPath(from).c_str(), O_RDONLY | O_CLOEXEC);
  if (source < 0) return false;
  const std::string target_path = ToPosixPath(to);
  int target = ::open(target_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0755);
  if (target < 0) {
    ::close(source);
    return false;
  }
  const bool copied = CopyAll(source, target);
  ::close(source);
  if (::close(target) != 0 || !copied) {
    ::unlink(target_path.c_str());
    return false;
  }
  return true;
}

void PosixProcesses::Pause(uint32_t milliseconds) {
  struct timespec pause = {static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
  while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

}  // namespace rq
