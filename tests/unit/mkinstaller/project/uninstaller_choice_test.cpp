// Which uninstaller the builder packs (named, the project's own, or the
// built-in one beside the stub), what the build says about it, and what
// inspect tells from the installer alone.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "tests/unit/mkinstaller/project_fixture.h"
#include "tests/unit/mkinstaller/tiny_stub.h"
#include "tools/mkinstaller/common/build_error.h"
#include "tools/mkinstaller/compressor/compressor.h"
#include "tools/mkinstaller/packing/installer_builder.h"
#include "tools/mkinstaller/packing/installer_image.h"
#include "tools/mkinstaller/packing/pack_writer.h"
#include "tools/mkinstaller/project/project.h"
#include "tools/mkinstaller/readback/inspect_report.h"
#include "tools/mkinstaller/readback/installer_check.h"

namespace rq::test {
namespace {

// Bytes that carry the built-in uninstaller's two switches in UTF-16, as its program does.
std::string BuiltInLookalike() {
  std::string bytes = "MZ built-in";
  for (const char* word : {"--remove-for", "--finish-for"}) {
    // An ASCII character followed by a zero byte is its UTF-16 little-endian form: `-` becomes 2D
    // 00.
    for (const char* c = word; *c != 0; ++c) bytes += std::string{*c, '\0'};
    // A zero unit ends each word, as it ends a wide string literal in a program.
    bytes += std::string(2, '\0');
  }
  return bytes;
}

// What one build gave: the builder's own output beside what was read back from the finished
// installer, so that tests can hold one against the other.
struct Built {
  std::string out;
  std::vector<uint8_t> uninstaller;
  std::string inspect;
  std::vector<uint8_t> packed_uninstaller;  // its P bytes
  uint64_t size = 0;                        // the installer's
  uint64_t packed_files = 0;                // block 3's P bytes
};

// Builds to out.exe, replacing that of an earlier call, and copies what the tests need into the
// result. An empty `named` leaves the choice to the builder; a BuildError passes through to the
// caller, as the refusal tests expect.
Built BuildWith(const ProjectFixture& project, const std::filesystem::path& named = {}, int level = 6) {
  BuildOptions options;
  options.project_dir = project.dir();
  options.output = project.Out("out.exe");
  options.stub = project.stub();
  options.uninstaller = named;
  options.level = level;
  std::ostringstream out, err;
  BuildInstaller(options, out, err);
  InstallerCheck check = CheckInstaller(ReadInstallerImage(options.output));
  std::ostringstream report;
  PrintInspectReport("out.exe", check, report);
  // The blocks count from 0 here: index 3 holds the uninstaller, and index 2 the project's files,
  // which the struct calls block 3.
  const ImageEntry& uninstaller = check.blocks.at(3).at(0).where;
  uint64_t files = 0;
  // Packed sizes are summed, not unpacked ones, because the summary's cost is counted in bytes of
  // the installer.
  for (const CheckedEntry& entry : check.blocks.at(2)) files += entry.where.packed;
  // The packed bytes are copied while `check` still exists, since the entry gives only a pointer
  // and a length.
  return Built{out.str(),
               check.blocks.at(3).at(0).content,
               report.str(),
               std::vector<uint8_t>(uninstaller.data, uninstaller.data + uninstaller.packed),
               check.image.bytes.size(),
               files};
}

std::vector<uint8_t> AsBytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Both candidates are present for the first build; removing the project's own then leaves only the
// one beside the stub.
TEST(UninstallerChoiceTest, TheProjectsOwnComesFirstThenTheBuiltInBesideTheStub) {
  ProjectFixture project;
  project.Write("../uninstaller.exe", BuiltInLookalike());  // beside the stub

  Built own = BuildWith(project);
  EXPECT_EQ(own.uninstaller, FileBytes(project.dir() / "uninstaller.exe"));
  EXPECT_NE(own.out.find("(the project's own)"), std::string::npos) << own.out;
  EXPECT_NE(own.inspect.find("uninstaller: the project's own\n"), std::string::npos) << own.inspect;

  project.Remove("uninstaller.exe");
  Built built_in = BuildWith(project);
  EXPECT_EQ(built_in.uninstaller, AsBytes(BuiltInLookalike()));
  EXPECT_NE(built_in.out.find("(built-in)"), std::string::npos) << built_in.out;
  EXPECT_NE(built_in.inspect.find("uninstaller: the built-in one\n"), std::string::npos) << built_in.inspect;
}

// The built-in uninstaller, in every setup, is packed at the best level
// whatever the build's; one of the project's own at the build's. The summary
// tells what the setup costs besides the project's files.
TEST(UninstallerChoiceTest, TheBuiltInIsPackedAtTheBestLevelAndTheSummaryShowsTheFixedCost) {
  ProjectFixture project;
  std::string manual;
  // 7919 shares no factor with 1000, so the numbers run through all 1000 values (0, 919, 838 and
  // so on) before the text repeats, about 24 KB later. The assertion below checks that the levels
  // pack it differently.
  for (int i = 0; i < 3000; ++i) manual += "entry " + std::to_string(i * 7919 % 1000) + " of the table; ";
  const std::string program = BuiltInLookalike() + manual;
  project.Write("../uninstaller.exe", program);
  project.Write("uninstaller.exe", "MZ own " + manual);
  // Packs with the builder's own PackEntry, so that equal bytes show which level a build used.
  const auto packed_at = [](const std::string& bytes, int level) {
    return PackEntry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), level).data;
  };
  ASSERT_NE(packed_at(program, kMinLevel), packed_at(program, kMaxLevel)) << "the levels must differ on it";

  Built own = BuildWith(project, {}, kMinLevel);
  EXPECT_EQ(own.packed_uninstaller, packed_at("MZ own " + manual, kMinLevel));

  project.Remove("uninstaller.exe");
  Built built_in = BuildWith(project, {}, kMinLevel);
  EXPECT_EQ(built_in.uninstaller, AsBytes(program));
  EXPECT_EQ(built_in.packed_uninstaller, packed_at(program, kMaxLevel));
  // Everything in the installer but the packed files counts as fixed: 50000 bytes with 12000 of
  // packed files would be reported as 38000.
  const std::string fixed = "fixed cost besides the project's files: " +
                            std::to_string(built_in.size - built_in.packed_files) + " bytes (stub ";
  EXPECT_NE(built_in.out.find(fixed), std::string::npos) << built_in.out;
  // The comma after the number keeps a longer number from matching: `812,` is not found in
  // `8120,`.
  EXPECT_NE(built_in.out.find(", uninstaller " + std::to_string(built_in.packed_uninstaller.size()) + ","),
            std::string::npos)
      << built_in.out;
  EXPECT_NE(built_in.out.find("); the project's files " + std::to_string(built_in.packed_files) + " bytes\n"),
            std::string::npos)
      << built_in.out;
}

// A 64-bit Windows GUI program without the stub's marker, changed by `change`.
std::string Program(const std::function<void(std::vector<uint8_t>&)>& change = {}) {
  TinyStubOptions options;
  options.marker = false;
  std::vector<uint8_t> program = TinyStub(options);
  // An empty std::function converts to false, so `Program()` returns the program unchanged.
  if (change) change(program);
  return std::string(program.begin(), program.end());
}

// The fixture's own uninstaller.exe stays in place, so the named one has to win. `Out` gives a
// path in the folder above the project, where `../custom.exe` is written.
TEST(UninstallerChoiceTest, ANamedUninstallerWinsOverTheProjectsOwn) {
  ProjectFixture project;
  project.Write("../custom.exe", Program());
  Built named = BuildWith(project, project.Out("custom.exe"));
  EXPECT_EQ(named.uninstaller, AsBytes(Program()));
  EXPECT_NE(named.out.find("(--uninstaller)"), std::string::npos) << named.out;
}

// The installed uninstaller could not run, or would be another installer: the
// build is refused, with the reason.
TEST(UninstallerChoiceTest, ANamedUninstallerThatCantServeIsRefused) {
  // Offsets in the PE headers: the COFF header starts at 0x84 with the machine type, its flags lie
  // 18 bytes in, and the subsystem lies 68 bytes into the optional header that follows its 20
  // bytes, at 0xDC. They hold only while TinyStub puts the PE signature at 0x80.
  constexpr std::size_t kMachine = 0x84, kCharacteristics = 0x84 + 18, kSubsystem = 0x84 + 20 + 68;
  ProjectFixture project;
  project.Build(project.Out("finished.exe"));
  const std::vector<uint8_t> stub = TinyStub();
  // Each patch changes one header field: subsystem 3 is a console program, machine 0x014C (low
  // byte first) is 32-bit x86, and 0x20 in the high byte of the flags is 0x2000, a DLL.
  const struct {
    const char* name;
    std::string bytes;  // empty: the finished installer
    const char* reason;
  } cases[] = {
      {"a text file", "root:x:0:0:root:/root:/bin/bash\n", "not a Windows program"},
      {"the stub", std::string(stub.begin(), stub.end()), "carries the stub's marker"},
      {"a finished installer", "", "carries the stub's marker"},
      {"a console program", Program([](std::vector<uint8_t>& p) { p[kSubsystem] = 3; }), "a console program"},
      {"a 32-bit program", Program([](std::vector<uint8_t>& p) { p[kMachine] = 0x4C, p[kMachine + 1] = 0x01; }),
       "not a 64-bit (x86-64) Windows program"},
      {"a DLL", Program([](std::vector<uint8_t>& p) { p[kCharacteristics + 1] |= 0x20; }), "a DLL"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path named = c.bytes.empty() ? project.Out("finished.exe") : project.Out("named.exe");
    if (!c.bytes.empty()) project.Write("../named.exe", c.bytes);
    try {
      BuildWith(project, named);
      // Unlike FAIL, this does not leave the test, so the remaining cases still run.
      ADD_FAILURE() << "built with " << c.name << " as the uninstaller";
    } catch (const BuildError& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find(c.reason), std::string::npos) << message;
      EXPECT_NE(message.find("must be a 64-bit Windows GUI program"), std::string::npos) << message;
    }
  }
}

// The project's own uninstaller.exe that could not run draws a warning (so
// --strict refuses it); a program that can passes.
TEST(UninstallerChoiceTest, AProjectsOwnUninstallerThatCantServeIsWarnedOf) {
  ProjectFixture project;
  // The fixture as it stands draws no warning, so the one counted below comes from the replaced
  // file.
  EXPECT_TRUE(LoadProject(project.dir()).warnings.empty());
  project.Write("uninstaller.exe", "uninstaller stand-in\n");
  const std::vector<std::string> warnings = LoadProject(project.dir()).warnings;
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("uninstaller.exe: not a Windows program"), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[0].find("the installed uninstaller could not run"), std::string::npos) << warnings[0];
}

TEST(UninstallerChoiceTest, NoUninstallerAnywhereIsRefusedWithTheWayOut) {
  ProjectFixture project;
  // The fixture puts no built-in uninstaller beside the stub, so without this file the builder has
  // none left to choose.
  project.Remove("uninstaller.exe");
  const std::string message = project.BuildMessage();
  EXPECT_NE(message.find("uninstaller.exe: missing"), std::string::npos) << message;
  EXPECT_NE(message.find("--uninstaller"), std::string::npos) << message;

  // A path that is named but absent is reported by its own name.
  try {
    BuildWith(project, project.Out("none.exe"));
    ADD_FAILURE() << "built with a missing --uninstaller";
  } catch (const BuildError& error) {
    EXPECT_NE(std::string(error.what()).find("none.exe: missing"), std::string::npos) << error.what();
  }
}

}  // namespace
}  // namespace rq::test
