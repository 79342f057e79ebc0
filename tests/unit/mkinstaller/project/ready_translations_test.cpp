// The ready translations of languages/: a project may name them without files
// of its own; the builder fills in the product's name, and inspect tells them.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tests/unit/mkinstaller/project_fixture.h"
#include "tools/mkinstaller/common/build_error.h"
#include "tools/mkinstaller/common/byte_io.h"
#include "tools/mkinstaller/project/project.h"
#include "tools/mkinstaller/project/ready_translations.h"
#include "tools/mkinstaller/readback/inspect_report.h"
#include "tools/mkinstaller/readback/installer_check.h"
#include "tools/mkinstaller/readback/installer_extractor.h"

namespace rq::test {
namespace {

namespace fs = std::filesystem;

const fs::path kLanguages = fs::path(RQ_SOURCE_DIR) / "languages";
const std::vector<std::string> kPromised = {"en", "de", "fr", "es", "it", "pt-BR",
                                            "nl", "pl", "ru", "ja", "zh-CN", "ko"};

std::string Joined(const std::vector<std::string>& ids) {
  std::string text;
  for (const std::string& id : ids) text += (text.empty() ? "" : " ") + id;
  return text;
}

std::string AsText(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The fixture's project naming `languages` with only `own` of them in lang/,
// the ready translations beside the stub.
Project LoadWithReady(ProjectFixture& project, const std::string& languages, const std::string& title) {
  project.Remove("lang");
  std::string settings = ProjectFixture::kSettings;
  settings.replace(settings.find("Sample Tool"), 11, title);
  settings.replace(settings.find("en  de "), 7, languages);
  project.Write("settings.txt", settings);
  return LoadProject(project.dir(), kLanguages);
}

TEST(ReadyTranslations, TheTwelvePromisedAreThereEnglishFirst) {
  std::vector<std::string> found = ListReadyTranslations(kLanguages);
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(found.front(), "en");
  for (const std::string& id : kPromised) {
    EXPECT_NE(std::find(found.begin(), found.end(), id), found.end()) << id;
  }
  EXPECT_TRUE(ListReadyTranslations(kLanguages / "none").empty());
}

// Every text the installer and the built-in uninstaller show is there: the
// sample's English file defines all of them.
TEST(ReadyTranslations, EachHoldsEveryTextOfTheSample) {
  ProjectFixture project;
  project.Write("lang/sample.lng", ReadBytes(std::string(RQ_SOURCE_DIR) + "/examples/hello/lang/en.lng"));
  for (const std::string& id : kPromised) {
    SCOPED_TRACE(id);
    std::string settings = ProjectFixture::kSettings;
    settings.replace(settings.find("en  de "), 7, "sample " + id);
    project.Write("settings.txt", settings);
    project.Remove("lang/en.lng");
    project.Remove("lang/de.lng");
    Project loaded = LoadProject(project.dir(), kLanguages);
    for (const std::string& warning : loaded.warnings) {
      EXPECT_EQ(warning.find("lacks"), std::string::npos) << warning;
    }
  }
}

// All twelve together, under a product name of ordinary length: no warning at
// all, the width estimate of the fixed controls included.
TEST(ReadyTranslations, AllTwelveTogetherDrawNoWarning) {
  ProjectFixture project;
  Project loaded = LoadWithReady(project, Joined(kPromised), "Acme Photo Organizer");
  EXPECT_EQ(loaded.warnings, std::vector<std::string>{});
  ASSERT_EQ(loaded.languages.size(), kPromised.size());
  for (const ProjectLanguage& language : loaded.languages) {
    SCOPED_TRACE(language.identifier);
    EXPECT_TRUE(language.ready);
    EXPECT_FALSE(language.file.display_name.empty());
  }
}

TEST(ReadyTranslations, TheProductsNameIsFilledInEverywhere) {
  ProjectFixture project;
  Project loaded = LoadWithReady(project, "de", "Kaffee & Co");
  ASSERT_EQ(loaded.languages.size(), 1u);
  const std::string packed = AsText(loaded.languages[0].file.bytes);
  EXPECT_EQ(packed.find("{{ApplicationTitle}}"), std::string::npos);
  EXPECT_NE(packed.find("StartMenuTitle_Uninstall = Kaffee & Co deinstallieren\r\n"), std::string::npos);
  EXPECT_NE(packed.find("Message_UninstallDone = Kaffee & Co wurde entfernt.\r\n"), std::string::npos);
  // As the installer expects its language files: a mark, then CR LF lines only.
  EXPECT_EQ(packed.compare(0, 3, "\xEF\xBB\xBF"), 0);
  for (std::size_t at = packed.find('\n'); at != std::string::npos; at = packed.find('\n', at + 1)) {
    ASSERT_EQ(packed[at - 1], '\r') << "a bare LF at " << at;
  }
  EXPECT_EQ(ReadyTranslationOf(loaded.languages[0].file.bytes), "de");
  // Line for line the ready file, so that a warning's line number is its own.
  const std::string source = ReadBytes((kLanguages / "de.lng").string());
  EXPECT_EQ(std::count(packed.begin(), packed.end(), '\n'), std::count(source.begin(), source.end(), '\n'));
}

// The installer fills the name into three texts itself; the builder fills it
// into every text of the project's own files as into the ready ones, and says so.
TEST(ReadyTranslations, TheProductsNameIsFilledIntoTheProjectsOwnTextsToo) {
  ProjectFixture project;
  std::string english = AsText(FileBytes(project.dir() / "lang/en.lng"));
  english.replace(english.find("Message_Result_OK = t"), 21, "Message_Result_OK = Start {{ApplicationTitle}} now?");
  project.Write("lang/en.lng", english);
  Project loaded = LoadProject(project.dir(), kLanguages);
  ASSERT_EQ(loaded.languages.size(), 2u);
  const std::string packed = AsText(loaded.languages[0].file.bytes);
  EXPECT_EQ(packed.find("{{ApplicationTitle}}"), std::string::npos) << packed;
  EXPECT_NE(packed.find("InstallTitle = Sample Tool Setup\r\n"), std::string::npos) << packed;
  EXPECT_NE(packed.find("Message_Result_OK = Start Sample Tool now?\r\n"), std::string::npos) << packed;
  EXPECT_NE(packed.find("UninstallTitle = Sample Tool Removal\r\n"), std::string::npos) << packed;
  std::vector<std::string> named;
  for (const std::string& note : loaded.notes) {
    if (note.find("the product's name filled in") != std::string::npos) named.push_back(note);
  }
  ASSERT_EQ(named.size(), 2u);
  EXPECT_EQ(named[0], (project.dir() / "lang/en.lng").string() +
                          ": the product's name filled in for \"{{ApplicationTitle}}\" (3 places)");
  EXPECT_NE(named[1].find("de.lng: the product's name filled in for \"{{ApplicationTitle}}\" (1 place)"),
            std::string::npos);
}

TEST(ReadyTranslations, TheProjectsOwnFileWins) {
  ProjectFixture project;
  Project loaded = LoadWithReady(project, "en de", "Sample Tool");
  project.Write("lang/de.lng", "[header]\r\nLanguage = Eigenes\r\n\r\n[install]\r\nInstallTitle = Eigen\r\n");
  loaded = LoadProject(project.dir(), kLanguages);
  ASSERT_EQ(loaded.languages.size(), 2u);
  EXPECT_TRUE(loaded.languages[0].ready);
  EXPECT_FALSE(loaded.languages[1].ready);
  EXPECT_EQ(loaded.languages[1].file.display_name, "Eigenes");
  EXPECT_EQ(ReadyTranslationOf(loaded.languages[1].file.bytes), "");
}

TEST(ReadyTranslations, ALanguageThatNoneServesNamesTheReadyOnes) {
  ProjectFixture project;
  try {
    LoadWithReady(project, "en tlh", "Sample Tool");
    FAIL() << "a language without a file was accepted";
  } catch (const BuildError& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find("tlh.lng: missing"), std::string::npos) << message;
    EXPECT_NE(message.find(" zh-CN"), std::string::npos) << message;
  }
  // Without the folder of ready translations, a project's own files only.
  project.Write("lang/en.lng", "[header]\r\nLanguage = English\r\n\r\n[install]\r\nInstallTitle = X\r\n");
  EXPECT_THROW(LoadProject(project.dir()), BuildError);
}

// The builder's copy beside the stub serves a build; inspect names the
// languages that came from it, and extract writes them back as packed, so a
// build of the extracted project gives the same installer.
TEST(ReadyTranslations, InspectNamesThemAndARebuildOfTheExtractedProjectIsTheSame) {
  ProjectFixture project;
  LoadWithReady(project, "en ja", "Sample Tool");
  project.Write("lang/en.lng", ReadBytes(std::string(RQ_SOURCE_DIR) + "/examples/hello/lang/en.lng"));
  fs::copy(kLanguages, project.stub().parent_path() / "languages");
  const std::vector<uint8_t> first = project.Build(project.Out("ready.exe"));
  std::ostringstream report;
  PrintInspectReport("ready.exe", CheckInstaller(ReadInstallerImage(project.Out("ready.exe"))), report);
  EXPECT_NE(report.str().find("languages from the builder's ready translations: ja\n"), std::string::npos)
      << report.str();
  ExtractInstaller(project.Out("ready.exe"), project.Out("extracted"), report);
  EXPECT_EQ(project.Build(project.Out("again.exe"), 2, project.Out("extracted")), first);
}

}  // namespace
}  // namespace rq::test
