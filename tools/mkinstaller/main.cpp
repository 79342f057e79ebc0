// mkinstaller: builds installers from project folders and reads finished ones.
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "tools/mkinstaller/commands.h"
#include "tools/mkinstaller/common/host_files.h"

namespace {

int Run(const std::vector<std::string>& args, const std::string& argv0, bool windows_command_line) {
  rq::CommandContext context{std::cout, std::cerr, rq::host::StandardErrorIsTerminal(),
                             rq::host::OwnProgramPath(argv0), windows_command_line};
  return rq::RunMkinstaller(args, context);
}

}  // namespace

#if defined(_WIN32)
// Windows hands over the arguments in UTF-16; the builder works in UTF-8,
// which its console streams turn back into characters.
int wmain(int argc, wchar_t** argv) {
  rq::host::ConnectConsoleStreams();
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(rq::host::Utf8Of(std::filesystem::path(argv[i])));
  return Run(args, argc > 0 ? rq::host::Utf8Of(std::filesystem::path(argv[0])) : "", true);
}
#else
int main(int argc, char** argv) {
#if defined(__GLIBC__)
  // Buffers of 128 KiB and more come straight from the system and go back to
  // it when freed. Otherwise the allocator raises that limit as large blocks
  // are freed, and what the compressor's threads free then stays in their
  // arenas, on top of the entry's decoded copy that the check allocates next.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
  return Run(std::vector<std::string>(argv + 1, argv + argc), argc > 0 ? argv[0] : "", false);
}
#endif
