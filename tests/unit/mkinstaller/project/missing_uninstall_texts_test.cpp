// A project from before the installer's and the uninstaller's newer texts: its
// language files lack them. For a language the builder has a ready translation of, they come
// from there, with a note and no warning; a warning only where neither has one.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "config/language.h"
#include "config/string_map.h"
#include "tests/unit/mkinstaller/project_fixture.h"
#include "tools/mkinstaller/memory_files/memory_file_system.h"
#include "tools/mkinstaller/project/missing_uninstall_texts.h"
#include "tools/mkinstaller/project/project.h"
#include "tools/mkinstaller/readback/installer_extractor.h"

namespace rq::test {
namespace {

namespace fs = std::filesystem;

const fs::path kLanguages = fs::path(RQ_SOURCE_DIR) / "languages";

// The six texts the last release did not have.
const std::vector<std::string> kNewer = {"Message_UninstallDone",        "Message_UninstallPartial",
                                         "Message_UninstallNoLog",       "Message_UninstallOtherFolder",
                                         "Message_UninstallSkipped",     "Message_UninstallNoResult"};

// What the builder takes from a ready translation for such a file: those six
// and the removal's progress line, newer still (its English is built in, so a
// language that lacks it draws no warning, but the user would see English).
const std::vector<std::string> kTaken = {"Message_UninstallDone",    "Message_UninstallPartial",
                                         "Message_UninstallNoLog",   "Message_UninstallOtherFolder",
                                         "Message_UninstallSkipped", "Message_UninstallNoResult",
                                         "Label_Progress_Removing"};

// The installer's two newer texts, which have a built-in English one.
const std::vector<std::string> kTakenForTheInstaller = {"Label_Progress_Installing", "Message_Error_PathTooLong"};

std::string OldLanguage(const std::string& name, const std::string& after_uninstall = "") {
  return "[header]\r\nLanguage = " + name + "\r\n\r\n[install]\r\n" + OtherLanguageTexts("install", {}) +
         "\r\n[uninstall]\r\nUninstallTitle = {{ApplicationTitle}} entfernen\r\nMessage_UninstallConfirm = Weg?\r\n" +
         after_uninstall;
}

std::string AsText(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string All(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += "  " + line + "\n";
  return all;
}

// What the installer reads from a packed language file, and hands the
// uninstaller.
struct Loaded {
  LanguageStrings strings;
  Text uninstall;
};
Loaded LoadPacked(const std::vector<uint8_t>& packed) {
  MemoryFileSystem files;
  files.AddFile(u"work\\de.lng", packed);
  SettingsStore settings;
  Loaded loaded;
  LoadLanguageFile(files, u"work\\de.lng", settings, loaded.strings, loaded.uninstall);
  return loaded;
}

TEST(MissingUninstallTexts, ComeFromTheReadyTranslationWithANoteAndNoWarning) {
  ProjectFixture project;
  project.Write("lang/en.lng", OldLanguage("English"));
  project.Write("lang/de.lng", OldLanguage("Deutsch"));
  const Project loaded = LoadProject(project.dir(), kLanguages);
  EXPECT_TRUE(loaded.warnings.empty()) << All(loaded.warnings);
  ASSERT_EQ(loaded.languages.size(), 2u);

  const std::string german = AsText(loaded.languages[1].file.bytes);
  // The file's own texts stay; the ready ones follow them in each section.
  std::string own = OldLanguage("Deutsch");
  own.replace(own.find("{{ApplicationTitle}}"), 20, "Sample Tool");
  const std::size_t uninstall = own.find("\r\n[uninstall]");
  EXPECT_EQ(german.find(own.substr(0, uninstall)), 0u) << german;
  EXPECT_NE(german.find(own.substr(uninstall)), std::string::npos) << german;
  EXPECT_NE(german.find("StartMenuTitle_Uninstall = t\r\nLabel_Progress_Installing = Wird installiert: "),
            std::string::npos)
      << german;
  EXPECT_NE(german.find("Message_UninstallConfirm = Weg?\r\nMessage_UninstallDone = Sample Tool wurde entfernt.\r\n"),
            std::string::npos)
      << german;
  const Loaded read = LoadPacked(loaded.languages[1].file.bytes);
  EXPECT_EQ(read.strings.Get(u"Label_Progress_Installing"), u"Wird installiert: {{File}} \u2014 {{Percent}} %");
  EXPECT_EQ(read.strings.Get(u"Message_Error_PathTooLong").find(u"Der Pfad des Ordners ist zu lang"), 0u);
  for (const std::string& key : kTaken) {
    EXPECT_NE(read.uninstall.find(Utf8ToText(key + " = ")), Text::npos) << key;
  }
  EXPECT_EQ(read.uninstall.find(u"{{ApplicationTitle}}"), Text::npos);

  for (const auto& [section, taken] : {std::make_pair(std::string("install"), kTakenForTheInstaller),
                                       std::make_pair(std::string("uninstall"), kTaken)}) {
    std::string keys;
    for (const std::string& key : taken) keys += (keys.empty() ? "\"" : ", \"") + key + "\"";
    const std::string note = (project.dir() / "lang/de.lng").string() + ": \"[" + section + "]\" lacks " + keys +
                             "; taken from the ready translation " + (kLanguages / "de.lng").string();
    bool noted = false;
    for (const std::string& said : loaded.notes) noted = noted || said == note;
    EXPECT_TRUE(noted) << note << "\n" << All(loaded.notes);
  }
}

// The packed file holds the texts taken, so the extracted project builds the
// same installer without drawing on the ready translation again.
TEST(MissingUninstallTexts, AnExtractedProjectBuildsTheSameInstaller) {
  ProjectFixture project;
  project.Write("lang/de.lng", OldLanguage("Deutsch"));
  fs::copy(kLanguages, project.stub().parent_path() / "languages");
  const std::vector<uint8_t> first = project.Build(project.Out("first.exe"));
  std::ostringstream said;
  ExtractInstaller(project.Out("first.exe"), project.Out("extracted"), said);
  EXPECT_NE(AsText(FileBytes(project.Out("extracted/lang/de.lng"))).find("Message_UninstallDone = Sample Tool wurde"),
            std::string::npos);
  EXPECT_EQ(project.Build(project.Out("again.exe"), 2, project.Out("extracted")), first);
}

// A language the builder has no translation of still lacks them: only it is
// warned of, and the text it lacks is said to come from the ready translation.
TEST(MissingUninstallTexts, AreWarnedOfOnlyWhereNeitherGivesThem) {
  ProjectFixture project;
  std::string settings = ProjectFixture::kSettings;
  settings.replace(settings.find("en  de "), 7, "en tlh");
  project.Write("settings.txt", settings);
  project.Remove("lang/de.lng");
  project.Write("lang/en.lng", OldLanguage("English"));
  project.Write("lang/tlh.lng", OldLanguage("tlhIngan Hol"));
  const Project loaded = LoadProject(project.dir(), kLanguages);
  ASSERT_EQ(loaded.warnings.size(), kNewer.size()) << All(loaded.warnings);
  for (const std::string& warning : loaded.warnings) {
    EXPECT_NE(warning.find("tlh.lng: \"[uninstall]\" lacks \"Message_Uninstall"), std::string::npos) << warning;
    EXPECT_NE(warning.find("en.lng (from " + (kLanguages / "en.lng").string() + ") has"), std::string::npos)
        << warning;
  }

  // A line of the file's own, after the lines added to "[install]", is named
  // by its number in the file as written.
  project.Write("lang/en.lng", OldLanguage("English", "Only_In_English = x\r\n"));
  const Project with_own_line = LoadProject(project.dir(), kLanguages);
  EXPECT_NE(All(with_own_line.warnings).find("lacks \"Only_In_English\", which " +
                                             (project.dir() / "lang/en.lng").string() + ":29 has"),
            std::string::npos)
      << All(with_own_line.warnings);

  // Without ready translations, the project is as it was: refused under --strict.
  const Project alone = LoadProject(project.dir());
  EXPECT_NE(All(alone.warnings).find("no language gives \"Message_UninstallDone\""), std::string::npos)
      << All(alone.warnings);
}

// Where the lines go: at the end of the section, before a blank line and a
// section after it, or in a new section; a file the installer would misread
// is left for the project check to warn of.
TEST(MissingUninstallTexts, StandAtTheEndOfTheSection) {
  const std::string ready = "; ready\r\n[header]\r\nLanguage = R\r\n[install]\r\nInstallTitle = R\r\n"
                            "Label_Progress_Installing = P\r\nNotOfTheInstaller = x\r\n[uninstall]\r\n"
                            "UninstallTitle = R\r\nMessage_UninstallDone = Done.\r\nNotOfTheUninstaller = x\r\n";
  const struct {
    const char* name;
    std::string own;
    std::string expected;  // "" when the file stays as it is
    int first_line;
    std::string section = "uninstall";
  } cases[] = {
      {"section last, no line end", "[install]\nA = a\n[uninstall]\nUninstallTitle = O",
       "[install]\nA = a\n[uninstall]\nUninstallTitle = O\r\nMessage_UninstallDone = Done.\r\n", 5},
      {"another section after it", "[install]\n[uninstall]\nUninstallTitle = O\n\n[mine]\nk = v\n",
       "[install]\n[uninstall]\nUninstallTitle = O\nMessage_UninstallDone = Done.\r\n\n[mine]\nk = v\n", 4},
      {"no section", "\xEF\xBB\xBF[install]\r\nA = a",
       "\xEF\xBB\xBF[install]\r\nA = a\r\n\r\n[uninstall]\r\nUninstallTitle = R\r\nMessage_UninstallDone = Done.\r\n", 5},
      {"all there", "[install]\n[uninstall]\nUninstallTitle = O\nMessage_UninstallDone = D\n", "", 0},
      {"no [install]", "[uninstall]\nUninstallTitle = O\n", "", 0},
      {"[uninstall] first", "[uninstall]\nUninstallTitle = O\n[install]\n", "", 0},
      {"spaces after the bracket", "[install]\n[uninstall]  \nUninstallTitle = O\n", "", 0},
      // The installer's texts, at the end of "[install]".
      {"install: before the next section", "[install]\nA = a\n\n[uninstall]\nUninstallTitle = O\n",
       "[install]\nA = a\nInstallTitle = R\r\nLabel_Progress_Installing = P\r\n\n[uninstall]\nUninstallTitle = O\n", 3,
       "install"},
      {"install: empty, last", "[header]\n[install]",
       "[header]\n[install]\r\nInstallTitle = R\r\nLabel_Progress_Installing = P\r\n", 3, "install"},
      {"install: all there", "[install]\nLabel_Progress_Installing = o\nInstallTitle = O\n[uninstall]\n", "", 0,
       "install"},
      {"install: [uninstall] first", "[uninstall]\nUninstallTitle = O\n[install]\n", "", 0, "install"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const AddedSectionTexts added = AddMissingSectionTexts(c.own, ready, c.section);
    EXPECT_EQ(added.text, c.expected.empty() ? c.own : c.expected);
    EXPECT_EQ(added.lines.first_line, c.first_line);
    EXPECT_EQ(added.lines.line_count, c.expected.empty() ? 0 : static_cast<int>(added.keys.size()));
  }
}

}  // namespace
}  // namespace rq::test
