// mkinstaller: builds installers from project folders and reads finished ones.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "tools/mkinstaller/commands.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  char own[4096];
  ssize_t length = readlink("/proc/self/exe", own, sizeof own - 1);
  rq::CommandContext context{std::cout, std::cerr, isatty(STDERR_FILENO) == 1,
                             length > 0 ? std::string(own, static_cast<std::size_t>(length))
                                        : std::string(argc > 0 ? argv[0] : "")};
  return rq::RunMkinstaller(args, context);
}
