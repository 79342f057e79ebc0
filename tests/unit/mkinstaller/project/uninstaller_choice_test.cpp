// Which uninstaller the builder packs (named, the project's own, or the
// built-in one beside the stub), what the build says about it, and what
// inspect tells from the installer alone.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/unit/mkinstaller/project_fixture.h"
#include "tools/mkinstaller/common/build_error.h"
#include "tools/mkinstaller/packing/installer_builder.h"
#include "tools/mkinstaller/packing/installer_image.h"
#include "tools/mkinstaller/readback/inspect_report.h"
#include "tools/mkinstaller/readback/installer_check.h"

namespace rq::test {
namespace {

// Bytes that carry the built-in uninstaller's two switches in UTF-16, as its program does.
std::string BuiltInLookalike() {
  std::string bytes = "MZ built-in";
  for (const char* word : {"--remove-for", "--finish-for"}) {
    for (const char* c = word; *c != 0; ++c) bytes += std::string{*c, '\0'};
    bytes += std::string(2, '\0');
  }
  return bytes;
}

struct Built {
  std::string out;
  std::vector<uint8_t> uninstaller;
  std::string inspect;
};

Built BuildWith(const ProjectFixture& project, const std::filesystem::path& named = {}) {
  BuildOptions options;
  options.project_dir = project.dir();
  options.output = project.Out("out.exe");
  options.stub = project.stub();
  options.uninstaller = named;
  std::ostringstream out, err;
  BuildInstaller(options, out, err);
  InstallerCheck check = CheckInstaller(ReadInstallerImage(options.output));
  std::ostringstream report;
  PrintInspectReport("out.exe", check, report);
  return Built{out.str(), check.blocks.at(3).at(0).content, report.str()};
}

std::vector<uint8_t> AsBytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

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

TEST(UninstallerChoiceTest, ANamedUninstallerWinsOverTheProjectsOwn) {
  ProjectFixture project;
  project.Write("../custom.exe", "MZ custom");
  Built named = BuildWith(project, project.Out("custom.exe"));
  EXPECT_EQ(named.uninstaller, AsBytes("MZ custom"));
  EXPECT_NE(named.out.find("(--uninstaller)"), std::string::npos) << named.out;
}

TEST(UninstallerChoiceTest, NoUninstallerAnywhereIsRefusedWithTheWayOut) {
  ProjectFixture project;
  project.Remove("uninstaller.exe");
  const std::string message = project.BuildMessage();
  EXPECT_NE(message.find("uninstaller.exe: missing"), std::string::npos) << message;
  EXPECT_NE(message.find("--uninstaller"), std::string::npos) << message;

  try {
    BuildWith(project, project.Out("none.exe"));
    ADD_FAILURE() << "built with a missing --uninstaller";
  } catch (const BuildError& error) {
    EXPECT_NE(std::string(error.what()).find("none.exe: missing"), std::string::npos) << error.what();
  }
}

}  // namespace
}  // namespace rq::test
