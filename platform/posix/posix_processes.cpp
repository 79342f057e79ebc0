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

bool PosixProcesses::Run(const Text& program, const std::vector<Text>& arguments, int* exit_code,
                         const std::vector<Handle>& given) {
  if (!given.empty()) return false;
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

uint64_t PosixProcesses::RandomNumber() {
  uint64_t number = 0;
  const int source = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (source >= 0) {
    if (::read(source, &number, sizeof number) != static_cast<ssize_t>(sizeof number)) number = 0;
    ::close(source);
  }
  if (number == 0) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    number = (static_cast<uint64_t>(now.tv_sec) * 1000000000ull + now.tv_nsec) * 0x9E3779B97F4A7C15ull ^ ::getpid();
  }
  return number;
}

void PosixProcesses::Pause(uint32_t milliseconds) {
  struct timespec pause = {static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
  // nanosleep stores the time left in `pause`, so a sleep cut short by a signal continues with the
  // rest.
  while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

}  // namespace rq
