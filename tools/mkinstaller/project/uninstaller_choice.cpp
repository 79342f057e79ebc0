/*
 * Settles which uninstaller file goes into an installer and refuses one that can't be used.
 * ChooseUninstaller tries its sources in a fixed order and passes the file it settles on through
 * Checked, which fills in the path, size and reason. A file named by the user is also read whole
 * and judged by UninstallerProgramProblem from its PE headers and the stub marker.
 */
#include "tools/mkinstaller/project/uninstaller_choice.h"

#include <algorithm>

#include "payload/pack_format.h"
#include "tools/mkinstaller/common/build_error.h"
#include "tools/mkinstaller/common/byte_io.h"
#include "tools/mkinstaller/pe/pe_image.h"
#include "tools/mkinstaller/pe/stub_resources.h"
#include "uninstaller/uninstaller_arguments.h"

namespace rq {

namespace fs = std::filesystem;

namespace {

UninstallerChoice Checked(const fs::path& path, const std::string& why) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) throw BuildError(Shown(path) + ": missing");
  CheckReadable(path);
  UninstallerChoice choice{path, fs::file_size(path, ec), why};
  if (choice.size > pack::kMaxEntrySize) throw BuildError(Shown(path) + ": files must stay below 2 GiB");
  return choice;
}

// Compares raw bytes, two for each unit with the low one first, so a match may begin at any
// offset. The terminating zero is left out: a longer string that contains `text` matches too.
bool HoldsUtf16(const std::vector<uint8_t>& bytes, const char16_t* text) {
  std::vector<uint8_t> wanted;
  for (; *text != 0; ++text) AppendLittle16(wanted, static_cast<uint16_t>(*text));
  return std::search(bytes.begin(), bytes.end(), wanted.begin(), wanted.end()) != bytes.end();
}

}  // namespace

std::string UninstallerProgramProblem(const Bytes& program) {
  PeLayout layout;
  try {
    layout = ReadPeLayout(program);
  } catch (const BuildError& error) {
    // Bytes that don't parse as a PE image are one more reason to say no, so the parser's message
    // is returned, not thrown on.
    return error.what();
  }
  if (layout.characteristics & kCharacteristicDll) return "a DLL, not a program";
  if (layout.machine != kMachineX8664 || layout.magic != kMagicPe32Plus) return "not a 64-bit (x86-64) Windows program";
  if (layout.subsystem != kSubsystemWindowsGui) {
    return layout.subsystem == kSubsystemConsole ? "a console program, not one for the Windows GUI (it would open a console window)"
                                 : "not a program for the Windows GUI (subsystem " + std::to_string(layout.subsystem) + ")";
  }
  if (HasStubMarker(program)) {
    return "an installer stub, or an installer made from one (it carries the stub's marker)";
  }
  return std::string();
}

UninstallerChoice ChooseUninstaller(const fs::path& named, const fs::path& project_own, const fs::path& stub) {
  // A named file wins outright: when it is missing or unsuitable the build stops, with no fall
  // back to the other two.
  if (!named.empty()) {
    UninstallerChoice choice = Checked(named, "--uninstaller");
    const std::string problem = UninstallerProgramProblem(ReadFileBytes(named));
    if (!problem.empty()) {
      throw BuildError(Shown(named) + ": " + problem + "; the uninstaller (--uninstaller) must be a 64-bit "
                       "Windows GUI program: pass the uninstaller.exe beside the stub, or one of your own");
    }
    return choice;
  }
  std::error_code ec;
  // Tests for existence, not for a regular file: a folder of that name ends in the error from
  // Checked and doesn't quietly give way to the built-in program.
  if (fs::exists(project_own, ec)) return Checked(project_own, "the project's own");
  const fs::path built_in = stub.parent_path() / "uninstaller.exe";
  if (!fs::is_regular_file(built_in, ec)) {
    throw BuildError(Shown(project_own) + ": missing, and no built-in uninstaller beside the stub (" +
                     Shown(built_in) + "); it comes beside stub.exe in the release zip (make build puts it "
                     "there in the source tree), or pass --uninstaller PATH");
  }
  UninstallerChoice choice = Checked(built_in, "built-in");
  choice.built_in = true;
  return choice;
}

// Both switches must be found; a program that holds just one of them doesn't count as built-in.
bool IsBuiltInUninstaller(const std::vector<uint8_t>& program) {
  return HoldsUtf16(program, kRemoveForSwitch) && HoldsUtf16(program, kFinishForSwitch);
}

}  // namespace rq
