// The project check: mistakes that build an installer which misbehaves at the
// user's desk each draw a warning naming the file and line, and a clean project
// draws none.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/unit/mkinstaller/project_fixture.h"
#include "tools/mkinstaller/common/build_error.h"
#include "tools/mkinstaller/project/language_set_check.h"
#include "tools/mkinstaller/project/project.h"

namespace rq::test {
namespace {

const char kEnglish[] =
    "[header]\r\nLanguage = English\r\n\r\n[install]\r\nInstallTitle = {{ApplicationTitle}} Setup\r\n"
    "Label_Option_CurrentUser = For me only\r\nLabel_Option_AllUsers = For everyone\r\n"
    "\r\n[uninstall]\r\nUninstallTitle = {{ApplicationTitle}} Removal\r\n";
const char kGerman[] =
    "[header]\r\nLanguage = Deutsch\r\n\r\n[install]\r\nInstallTitle = Einrichtung\r\n"
    "Label_Option_CurrentUser = Nur für mich\r\nLabel_Option_AllUsers = Für alle\r\n"
    "\r\n[uninstall]\r\nUninstallTitle = {{ApplicationTitle}} entfernen\r\n";

struct ProjectCase {
  const char* name;
  std::string settings;  // appended to the fixture's settings, or replacing them
  bool replace_settings;
  std::string english;
  std::string german;
  // One entry per warning, in any order: a part of its text, where "*" stands
  // for anything (the temporary folder's name, say).
  std::vector<std::string> expected;
};

bool Matches(const std::string& warning, const std::string& pattern) {
  std::size_t at = 0;
  std::size_t start = 0;
  while (true) {
    std::size_t star = pattern.find('*', start);
    std::string piece = pattern.substr(start, star == std::string::npos ? std::string::npos : star - start);
    at = warning.find(piece, at);
    if (at == std::string::npos) return false;
    at += piece.size();
    if (star == std::string::npos) return true;
    start = star + 1;
  }
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

class ProjectCheckTest : public testing::TestWithParam<ProjectCase> {};

TEST_P(ProjectCheckTest, WarnsNamingTheFileAndLine) {
  const ProjectCase& c = GetParam();
  ProjectFixture project;
  project.Write("settings.txt", c.replace_settings ? c.settings : ProjectFixture::kSettings + c.settings);
  project.Write("lang/en.lng", c.english);
  project.Write("lang/de.lng", c.german);

  std::vector<std::string> warnings = LoadProject(project.dir()).warnings;
  std::string all;
  for (const std::string& warning : warnings) all += "  " + warning + "\n";
  EXPECT_EQ(warnings.size(), c.expected.size()) << all;
  for (const std::string& part : c.expected) {
    bool found = false;
    for (const std::string& warning : warnings) found = found || Matches(warning, part);
    EXPECT_TRUE(found) << "no warning with: " << part << "\n" << all;
  }
}

const std::string kFixture = ProjectFixture::kSettings;  // 7 lines

INSTANTIATE_TEST_SUITE_P(
    Projects, ProjectCheckTest,
    testing::Values(
        ProjectCase{"Clean", "", false, kEnglish, kGerman, {}},
        ProjectCase{"MisspeltKey", "CreateDesktopIten = 1\n", false, kEnglish, kGerman,
                    {"settings.txt:8: unknown key \"CreateDesktopIten\"; the installer never reads it; "
                     "write \"CreateDesktopItem\"?"}},
        ProjectCase{"KeyInOtherLetterCase",
                    Replaced(kFixture, "ExecutableFileName", "ExecutableFilename"), true, kEnglish, kGerman,
                    {"settings.txt:3: unknown key \"ExecutableFilename\"; the installer never reads it; "
                     "write \"ExecutableFileName\"?",
                     "settings.txt: \"ExecutableFileName\" is missing or empty"}},
        ProjectCase{"UnknownKeyFarFromAnyKnownOne", "Colour = blue\n", false, kEnglish, kGerman,
                    {"settings.txt:8: unknown key \"Colour\"; the installer never reads it"}},
        ProjectCase{"CarriedKeyNeedsNoWarning", "InstallerFileName = setup.exe\n", false, kEnglish, kGerman, {}},
        ProjectCase{"EmptyExecutableFileName", Replaced(kFixture, "bin\\tool.exe\n", "\n"), true, kEnglish,
                    kGerman, {"\"ExecutableFileName\" is missing or empty"}},
        ProjectCase{"KeysAfterABlankLine", "\nCreateDesktopItem = 1\nDesktopItem = Tool\tbin\\tool.exe\t\t0\n",
                    false, kEnglish, kGerman,
                    {"settings.txt:9: \"CreateDesktopItem\" is never read: the blank line 8 ends",
                     "settings.txt:10: \"DesktopItem\" is never read"}},
        ProjectCase{"SpacesInsteadOfTabs", "StartMenuItem_1 = Manual doc\\manual.txt bin\\tool.exe 0\n", false,
                    kEnglish, kGerman,
                    {"settings.txt:8: \"StartMenuItem_1\" has 1 tab-separated field instead of 4"}},
        ProjectCase{"DesktopRecordWithThreeFields", "DesktopItem = Tool\tbin\\tool.exe\tbin\\tool.exe\n", false,
                    kEnglish, kGerman, {"settings.txt:8: \"DesktopItem\" has 3 tab-separated fields instead of 4"}},
        ProjectCase{"SeparatorInAShortcutName", "StartMenuItem_1 = Docs\\Manual\tdoc\\manual.txt\t\t0\n", false,
                    kEnglish, kGerman, {"settings.txt:8: the shortcut name \"Docs\\Manual\" of \"StartMenuItem_1\""}},
        ProjectCase{"GapInTheStartMenuNumbers",
                    "StartMenuItem_2 = Manual\tdoc\\manual.txt\t\t0\nStartMenuItem_3 = Read me\treadme.txt\t\t0\n",
                    false, kEnglish, kGerman,
                    {"settings.txt:8: \"StartMenuItem_2\" is never read: the installer stops at "
                     "\"StartMenuItem_1\"",
                     "settings.txt:9: \"StartMenuItem_3\" is never read"}},
        ProjectCase{"LeadingZeroInAStartMenuNumber", "StartMenuItem_01 = Manual\tdoc\\manual.txt\t\t0\n", false,
                    kEnglish, kGerman,
                    {"settings.txt:8: unknown key \"StartMenuItem_01\"; the installer never reads it; "
                     "write \"StartMenuItem_1\"?"}},
        ProjectCase{"LeadingZerosBeforeZero", "StartMenuItem_00 = Manual\tdoc\\manual.txt\t\t0\n", false,
                    kEnglish, kGerman,
                    {"settings.txt:8: unknown key \"StartMenuItem_00\"; * write \"StartMenuItem_0\"?"}},
        ProjectCase{"ProgramOutsideItsFolder", Replaced(kFixture, "= bin\\tool.exe", "= tool.exe"), true,
                    kEnglish, kGerman,
                    {"settings.txt:3: ExecutableFileName names \"tool.exe\", which is not among the files; "
                     "the installer could not start it after installing: write \"bin\\tool.exe\"?"}},
        ProjectCase{"ShortcutToNoFile", "DesktopItem = Tool\tnone.exe\t\t0\n", false, kEnglish, kGerman,
                    {"settings.txt:8: DesktopItem names \"none.exe\", which is not among the files; its "
                     "shortcut would point nowhere: add it under files/"}},
        ProjectCase{"DesktopShortcutWithoutItsRecord", "CreateDesktopItem = 1\n", false, kEnglish, kGerman,
                    {"settings.txt:8: CreateDesktopItem is on but DesktopItem is empty"}},
        ProjectCase{"TextMissingFromOneLanguage", "", false,
                    Replaced(kEnglish, "[uninstall]", "Message_Result_OK = Done. Start it?\r\n\r\n[uninstall]"),
                    kGerman, {"de.lng: \"[install]\" lacks \"Message_Result_OK\", which *en.lng:9 has"}},
        ProjectCase{"UninstallTextMissingFromOneLanguage", "", false, kEnglish,
                    Replaced(kGerman, "UninstallTitle", "Message_UninstallDone = Entfernt.\r\nUninstallTitle"),
                    {"en.lng: \"[uninstall]\" lacks \"Message_UninstallDone\", which *de.lng:10 has"}},
        ProjectCase{"LabelTooLongForItsRadioButton", "", false,
                    Replaced(kEnglish, "For everyone", "For everyone who uses this computer"), kGerman,
                    {"en.lng:7: \"For everyone who uses this computer\" (Label_Option_AllUsers) needs about"}},
        ProjectCase{"LabelTooLongInTheOtherLanguage", "", false, kEnglish,
                    Replaced(kGerman, "Für alle", "Für alle Benutzer dieses Computers"),
                    {"de.lng:7: \"Für alle Benutzer dieses Computers\" (Label_Option_AllUsers)"}}),
    [](const testing::TestParamInfo<ProjectCase>& info) { return info.param.name; });

TEST(EstimatedTextWidthTest, CatchesTheCutLabelsAndPassesTheShortOnes) {
  // Under Wine the radio button shows "For everyone wh" and cuts the rest: the
  // estimate of what showed must reach the room the check assumes.
  EXPECT_GE(EstimatedTextWidth(u"For everyone wh"), 90);
  EXPECT_LE(EstimatedTextWidth(u"For me only"), 80);
  EXPECT_GT(EstimatedTextWidth(u"MMMM"), EstimatedTextWidth(u"iiii"));
}

TEST(ProjectCheckTest, StrictBuildWritesNothing) {
  ProjectFixture project;
  project.Write("settings.txt", kFixture + "CreateDesktopIten = 1\n");
  WriteBytes(project.Out("kept.exe").string(), "an earlier installer");
  BuildOptions options;
  options.project_dir = project.dir();
  options.output = project.Out("kept.exe");
  options.stub = project.stub();
  options.strict = true;
  std::ostringstream out, err;
  EXPECT_THROW(BuildInstaller(options, out, err), BuildError);
  EXPECT_NE(err.str().find("CreateDesktopIten"), std::string::npos) << err.str();
  EXPECT_EQ(ReadBytes(project.Out("kept.exe").string()), "an earlier installer");
}

}  // namespace
}  // namespace rq::test
