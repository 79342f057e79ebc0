// The project check: mistakes that build an installer which misbehaves at the
// user's desk each draw a warning naming the file and line, and a clean project
// draws none.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/unit/mkinstaller/project_fixture.h"
#include "tools/mkinstaller/common/build_error.h"
#include "tools/mkinstaller/checks/language_set_check.h"
#include "tools/mkinstaller/project/project.h"

namespace rq::test {
namespace {

// Complete language files: the texts a case changes come first, so that their
// lines stay where the cases name them.
const std::vector<std::string> kGivenInstallTexts = {"InstallTitle", "Label_Option_CurrentUser", "Label_Option_AllUsers"};
const std::string kEnglish =
    "[header]\r\nLanguage = English\r\n\r\n[install]\r\nInstallTitle = {{ApplicationTitle}} Setup\r\n"
    "Label_Option_CurrentUser = For me only\r\nLabel_Option_AllUsers = For everyone\r\n" +
    OtherLanguageTexts("install", kGivenInstallTexts) +
    "\r\n[uninstall]\r\nUninstallTitle = {{ApplicationTitle}} Removal\r\n" + OtherLanguageTexts("uninstall", {"UninstallTitle"});
// Gives the same keys as the English file, on the same lines, so the pair draws no warning until a
// case changes one of them. A text taken out of one file only is then reported as lacking there,
// with the other named as having it.
const std::string kGerman =
    "[header]\r\nLanguage = Deutsch\r\n\r\n[install]\r\nInstallTitle = Einrichtung\r\n"
    "Label_Option_CurrentUser = Nur für mich\r\nLabel_Option_AllUsers = Für alle\r\n" +
    OtherLanguageTexts("install", kGivenInstallTexts) +
    "\r\n[uninstall]\r\nUninstallTitle = {{ApplicationTitle}} entfernen\r\n" + OtherLanguageTexts("uninstall", {"UninstallTitle"});

// One project to load and all that the check should say of it. Both language files are given
// whole, while the settings are either added to the fixture's or put in their place.
struct ProjectCase {
  const char* name;
  std::string settings;  // appended to the fixture's settings, or replacing them
  // When set, `settings` is the whole file, for cases that alter a line the fixture already has;
  // otherwise it follows the fixture's last line.
  bool replace_settings;
  std::string english;
  std::string german;
  // One entry per warning, in any order: a part of its text, where "*" stands
  // for anything (the temporary folder's name, say).
  std::vector<std::string> expected;
  // The same for the notes: what the build says without warning of it.
  std::vector<std::string> notes = {};
};

// Tells whether the pieces of `pattern` between the stars occur in `warning` in that order.
// Neither end is anchored, so a pattern without a star is a plain search for a part. For example,
// "en.lng:*: unknown key" fits "lang/en.lng:30: unknown key": "en.lng:" is found first, then ":
// unknown key" somewhere after it.
bool Matches(const std::string& warning, const std::string& pattern) {
  std::size_t at = 0;
  std::size_t start = 0;
  while (true) {
    std::size_t star = pattern.find('*', start);
    std::string piece = pattern.substr(start, star == std::string::npos ? std::string::npos : star - start);
    // Taking the earliest place for each piece is enough, as it leaves the most text for the
    // pieces still to come. An empty piece, from a star at either end of the pattern, is found at
    // once.
    at = warning.find(piece, at);
    if (at == std::string::npos) return false;
    // The next search starts behind this piece, so two pieces cannot share the same characters.
    at += piece.size();
    // No star was left, so this was the last piece; whatever follows it in the warning does not
    // matter.
    if (star == std::string::npos) return true;
    start = star + 1;
  }
}

// Works on a copy, so the shared texts stay as they are for the other cases, and changes only the
// first place where `from` stands.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  // `from` has to occur: otherwise find gives npos and replace throws std::out_of_range, so a case
  // whose text has gone from the shared files cannot pass on an unchanged file.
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

  // No folder of ready translations is passed, so a text that a language lacks is not filled in
  // from one, and its warning can be seen.
  const Project loaded = LoadProject(project.dir());
  // Every project whose texts name the product draws a note of the name
  // filled in; the cases here are about other notes.
  std::vector<std::string> other_notes;
  // Both language files use {{ApplicationTitle}}, so that note is expected even in the Clean case
  // and would upset the count of notes below.
  for (const std::string& note : loaded.notes) {
    if (note.find("the product's name filled in") == std::string::npos) other_notes.push_back(note);
  }
  // The const reference gives `&notes` the same pointer type as the other addresses; with a plain
  // `&other_notes` the two pairs in the loop's list would differ in type and the list would not
  // compile.
  const std::vector<std::string>& notes = other_notes;
  // Warnings and notes go through the same two checks, so a message that moves from one kind to
  // the other fails the case.
  for (const auto& [said, expected] : {std::make_pair(&loaded.warnings, &c.expected), std::make_pair(&notes, &c.notes)}) {
    std::string all;
    for (const std::string& line : *said) all += "  " + line + "\n";
    // The count catches messages that no case entry asks for, which the search below would pass
    // over. It does not stop the test, so the missing parts are still named.
    EXPECT_EQ(said->size(), expected->size()) << all;
    for (const std::string& part : *expected) {
      bool found = false;
      // Every message is tried for each expected part, because the order in which the check
      // reports is not part of the test.
      for (const std::string& line : *said) found = found || Matches(line, part);
      EXPECT_TRUE(found) << "none with: " << part << "\n" << all;
    }
  }
}

const std::string kFixture = ProjectFixture::kSettings;  // 7 lines

// Some changes have two effects. A wrongly spelt ExecutableFileName is an unknown key and also
// leaves the real one missing. TextNoLanguageGives takes StartMenuTitle_Uninstall from both files
// but Text_Button_Ok from the German one only, so one warning speaks of no language and the other
// names de.lng. MisspeltLanguageKey puts "*" for the line, which depends on how many texts
// OtherLanguageTexts adds. SpacesInsteadOfTabs has no tab at all, so the whole value counts as one
// field.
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
        // The guide invites notes of one's own as keys: far from every known
        // key, one is said, not warned of (so --strict lets it pass).
        ProjectCase{"UnknownKeyFarFromAnyKnownOne", "Colour = blue\n", false, kEnglish, kGerman, {},
                    {"settings.txt:8: \"Colour\" is no key the installer reads; it is carried as a note of yours"}},
        ProjectCase{"TabAtTheEndOfAKey", "CreateStartMenuEntry\t = 0\n", false, kEnglish, kGerman,
                    {"settings.txt:8: unknown key \"CreateStartMenuEntry\" with a tab at its end, which is not "
                     "trimmed, so the installer never reads it: remove it"}},
        ProjectCase{"NoBreakSpaceBeforeAKey", "\u00a0CreateDesktopIten = 0\n", false, kEnglish, kGerman,
                    {"settings.txt:8: unknown key \"CreateDesktopIten\" with a no-break space (U+00A0) at its "
                     "start, * write \"CreateDesktopItem\"?"}},
        ProjectCase{"FlagWrittenAsAWord", "CreateDesktopItem = yes\n", false, kEnglish, kGerman,
                    {"settings.txt:8: \"CreateDesktopItem = yes\": the installer reads a flag as a number, so it "
                     "sees 0 (off): write 1"}},
        ProjectCase{"FlagOffAsAWord", "InstallForAllUsers = No\n", false, kEnglish, kGerman,
                    {"settings.txt:8: \"InstallForAllUsers = No\": * sees 0 (off), as meant, but only by chance: "
                     "write 0"}},
        ProjectCase{"MisspeltLanguageKey", "", false,
                    Replaced(kEnglish, "[uninstall]", "Text_Button_OK = OK\r\n[uninstall]"), kGerman,
                    {"en.lng:*: unknown key \"Text_Button_OK\"; the installer never reads it; write "
                     "\"Text_Button_Ok\"? (in \"[install]\")"}},
        ProjectCase{"TextNoLanguageGives", "", false, Replaced(kEnglish, "StartMenuTitle_Uninstall = t\r\n", ""),
                    Replaced(Replaced(kGerman, "StartMenuTitle_Uninstall = t\r\n", ""), "Text_Button_Ok = t\r\n", ""),
                    {"de.lng: \"[install]\" lacks \"Text_Button_Ok\", which *en.lng", "no language gives "
                     "\"StartMenuTitle_Uninstall\" in \"[install]\"; the installer would show an empty text for each; "
                     "the uninstaller's Start-menu shortcut would be named \".lnk\": add them"}},
        ProjectCase{"UninstallTextNoLanguageGives", "", false, Replaced(kEnglish, "Message_UninstallDone = t\r\n", ""),
                    Replaced(kGerman, "Message_UninstallDone = t\r\n", ""),
                    {"no language gives \"Message_UninstallDone\" in \"[uninstall]\"; the built-in uninstaller "
                     "would show its English text instead"}},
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
        ProjectCase{"TextMissingFromOneLanguage", "", false, kEnglish,
                    Replaced(kGerman, "Message_Result_OK = t\r\n", ""),
                    {"de.lng: \"[install]\" lacks \"Message_Result_OK\", which *en.lng:* has"}},
        ProjectCase{"UninstallTextMissingFromOneLanguage", "", false,
                    Replaced(kEnglish, "Message_UninstallDone = t\r\n", ""), kGerman,
                    {"en.lng: \"[uninstall]\" lacks \"Message_UninstallDone\", which *de.lng:* has"}},
        // The progress lines have English texts of their own in both programs:
        // a language may give them or not, and no project is asked to.
        ProjectCase{"ProgressLinesInOneLanguageOnly", "", false,
                    Replaced(Replaced(kEnglish, "[uninstall]",
                                      "Label_Progress_Installing = Installing: {{File}} ({{Percent}} %)\r\n"
                                      "[uninstall]"),
                             "Message_UninstallDone = t\r\n",
                             "Message_UninstallDone = t\r\nLabel_Progress_Removing = Removing: {{File}}\r\n"),
                    kGerman, {}},
        ProjectCase{"LabelTooLongForItsRadioButton", "", false,
                    Replaced(kEnglish, "For everyone", "For everyone who uses this computer"), kGerman,
                    {"en.lng:7: \"For everyone who uses this computer\" (Label_Option_AllUsers) needs about"}},
        ProjectCase{"LabelTooLongInTheOtherLanguage", "", false, kEnglish,
                    Replaced(kGerman, "Für alle", "Für alle Benutzer dieses Computers"),
                    {"de.lng:7: \"Für alle Benutzer dieses Computers\" (Label_Option_AllUsers)"}}),
    [](const testing::TestParamInfo<ProjectCase>& info) { return info.param.name; });

// The widths are estimates, so the test sets bounds and an order between texts and compares no
// exact figure.
TEST(EstimatedTextWidthTest, CatchesTheCutLabelsAndPassesTheShortOnes) {
  // Under Wine the radio button shows "For everyone wh" and cuts the rest: the
  // estimate of what showed must reach the room the check assumes.
  EXPECT_GE(EstimatedTextWidth(u"For everyone wh"), 90);
  // The short label must stay well clear of the 90 asked for above, so that a label which fits
  // draws no warning.
  EXPECT_LE(EstimatedTextWidth(u"For me only"), 80);
  // Both texts have four letters, so an estimate that only counted characters would give them the
  // same width and fail here.
  EXPECT_GT(EstimatedTextWidth(u"MMMM"), EstimatedTextWidth(u"iiii"));
}

// A plain test under the bare suite name; the parameterised cases are listed as
// "Projects/ProjectCheckTest", so the two do not clash.
TEST(ProjectCheckTest, StrictBuildWritesNothing) {
  ProjectFixture project;
  // The misspelt key is the one thing wrong with the project, and under `strict` a single warning
  // has to be enough to refuse it.
  project.Write("settings.txt", kFixture + "CreateDesktopIten = 1\n");
  // A file already stands where the output would go, so the test can tell an untouched file from
  // one that was emptied or written over.
  WriteBytes(project.Out("kept.exe").string(), "an earlier installer");
  BuildOptions options;
  options.project_dir = project.dir();
  options.output = project.Out("kept.exe");
  options.stub = project.stub();
  options.strict = true;
  std::ostringstream out, err;
  // BuildInstaller reports the refusal by throwing, so the checks after this line see what it left
  // behind on the way out.
  EXPECT_THROW(BuildInstaller(options, out, err), BuildError);
  // The warning must have reached `err` before the throw, or the user would learn that the build
  // was refused but not why.
  EXPECT_NE(err.str().find("CreateDesktopIten"), std::string::npos) << err.str();
  // The content is compared and not just the file's existence: opening the output for writing
  // before the check would have emptied it.
  EXPECT_EQ(ReadBytes(project.Out("kept.exe").string()), "an earlier installer");
}

}  // namespace
}  // namespace rq::test
