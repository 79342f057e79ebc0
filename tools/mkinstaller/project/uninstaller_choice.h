// Which uninstaller an installer carries: one named with --uninstaller, the
// project's own uninstaller.exe, or else the built-in one beside the stub.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace rq {

struct UninstallerChoice {
  std::filesystem::path path;
  uint64_t size = 0;
  std::string why;  // "--uninstaller", "the project's own", "built-in"
  bool built_in = false;  // the one beside the stub, taken by default
};

// Throws BuildError when the chosen file is missing or too large, and when
// one named with --uninstaller is no 64-bit Windows GUI program or carries the
// stub's marker (the stub, or a finished installer).
UninstallerChoice ChooseUninstaller(const std::filesystem::path& named, const std::filesystem::path& project_own,
                                    const std::filesystem::path& stub);

// What keeps `program` from serving as the uninstaller, or "" when nothing
// does. The installer starts it by its path on 64-bit Windows, with no window
// of its own: it must be a 64-bit program for the Windows GUI, and no installer.
std::string UninstallerProgramProblem(const std::vector<uint8_t>& program);

// True for the built-in uninstaller's bytes: it carries the switches that it
// starts its own copy with.
bool IsBuiltInUninstaller(const std::vector<uint8_t>& program);

}  // namespace rq
