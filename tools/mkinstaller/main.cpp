// mkinstaller: builds installers from project folders and reads finished ones.
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <iostream>
#include <string>
#include <vector>

#include "tools/mkinstaller/commands.h"

int main(int argc, char** argv) {
#if defined(__GLIBC__)
  // Buffers of 128 KiB and more come straight from the system and go back to
  // it when freed. Otherwise the allocator raises that limit as large blocks
  // are freed, and what the compressor's threads free then stays in their
  // arenas, on top of the entry's decoded copy that the check allocates next.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
  std::vector<std::string> args(argv + 1, argv + argc);
  char own[4096];
  ssize_t length = readlink("/proc/self/exe", own, sizeof own - 1);
  rq::CommandContext context{std::cout, std::cerr, isatty(STDERR_FILENO) == 1,
                             length > 0 ? std::string(own, static_cast<std::size_t>(length))
                                        : std::string(argc > 0 ? argv[0] : "")};
  return rq::RunMkinstaller(args, context);
}
