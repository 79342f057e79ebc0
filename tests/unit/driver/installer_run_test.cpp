// Whole runs of the installer on real files: start-up, the first steps, the
// clean-up of the work directory and the one report.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "driver/installer_main.h"
#include "install/session.h"
#include "platform/posix/posix_file_system.h"
#include "tests/unit/support/fake_desktop.h"
#include "tests/unit/support/fake_environment.h"
#include "tests/unit/support/fake_shell.h"
#include "tests/unit/support/payload_fixture.h"
#include "tests/unit/support/session_fixture.h"
#include "tests/unit/support/temp_dir.h"

namespace rq {
namespace {

using test::CrLfLines;
using test::InstallerFile;
using test::StoredArchive;

// The bytes in front of the payload. BareStub uses them alone, so there its last four letters are
// where the trailer would be.
const std::string kStub(512, 'M');

// The list of languages goes in unchanged, so a test can pass extra spaces, an empty list or
// refused names. The 5 in the file line is the size of "hello" in Blocks.
std::string SettingsText(const std::string& languages) {
  return CrLfLines({"[settings]", "ApplicationTitle = Sample Viewer", "ExecutableFileName = viewer.exe",
                    "InstallDirectoryName = Sample Viewer", "Languages = " + languages, "", "[files]",
                    "viewer.exe\t5\t0"});
}

std::string LanguageText(const std::string& name) {
  return CrLfLines({"[header]", "Language = " + name, "", "[install]",
                    "InstallTitle = {{ApplicationTitle}} Setup", "Message_Result_Error = Failed.", "",
                    "[uninstall]", "UninstallTitle = {{ApplicationTitle}} Removal"});
}

// The four blocks of a sound installer, with the settings and languages given.
std::vector<std::string> Blocks(const std::string& settings, const std::vector<std::string>& languages) {
  // Blocks are told apart by their order alone: settings, languages, program files, uninstaller.
  return {StoredArchive({settings}), StoredArchive(languages), StoredArchive({"hello"}),
          StoredArchive({"uninstaller"})};
}

class InstallerRun : public ::testing::Test, protected test::SessionFixture<> {
 protected:
  // Makes the temporary directory but not setup.exe, which Run writes, so a test can still change
  // env_ before it starts.
  InstallerRun() {
    std::filesystem::create_directory(temp_.PosixJoin("temp"));
    env_.module_path = Utf8ToText(temp_.PosixJoin("setup.exe"));
    env_.temp_path = Utf8ToText(temp_.PosixJoin("temp") + "/");
  }

  // Calls the run and the report one after the other, which lets a test check the outcome as well
  // as the boxes. The session is the fixture's, so its settings and languages can be examined
  // afterwards, and a second call in one test uses the same session again.
  RunOutcome Run(const std::string& installer) {
    test::WriteBytes(temp_.PosixJoin("setup.exe"), installer);
    RunOutcome outcome = RunUpToReport(session_);
    ReportOutcome(session_, outcome);
    return outcome;
  }

  // Gives the names rather than a yes or no, so a test can see what is left; an empty list means
  // the work directory is gone.
  std::vector<std::string> LeftInTemp() const {
    std::vector<std::string> names;
    for (auto& entry : std::filesystem::directory_iterator(temp_.PosixJoin("temp"))) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  void ExpectOneEmptyBox() const {
    // Must be an ASSERT, because the lines below index the first message. It leaves this helper
    // only, not the test that called it.
    ASSERT_EQ(desktop_.messages.size(), 1u);
    // No caption at all, which is different from an empty one.
    EXPECT_FALSE(desktop_.messages[0].caption.has_value());
    EXPECT_TRUE(desktop_.messages[0].text.empty());
    EXPECT_EQ(desktop_.messages[0].buttons, MessageButtons::kOk);
    EXPECT_TRUE(desktop_.starts.empty());
  }

};

struct FailingInstaller {
  // Becomes the end of the test's name, so it must be unique and may not contain spaces or
  // punctuation.
  const char* name;
  std::string bytes;
};

// Takes the parameter through WithParamInterface because InstallerRun is already a Test;
// TestWithParam would bring in a second Test base.
class FailingRun : public InstallerRun, public ::testing::WithParamInterface<FailingInstaller> {};

// LanguageText defines an error message, yet the box is empty: these failures come before any
// language's texts are in use.
TEST_P(FailingRun, EndsWithOneEmptyBoxAndNoWorkDirectory) {
  EXPECT_EQ(Run(GetParam().bytes), RunOutcome::kFailed);
  ExpectOneEmptyBox();
  EXPECT_TRUE(LeftInTemp().empty());
}

// The trailer is the last four bytes of the file, low byte first, and tells how many payload bytes
// lie in front of it.
std::string WithTrailer(const std::string& body, uint32_t trailer) { return body + test::Le32(trailer); }

// The cases roughly follow the start-up: finding the payload, unpacking the settings, reading
// them, unpacking the languages. The trailer of 100000 points far before the start of a 512-byte
// stub. In SettingsBlockPastTheEnd the trailer of 7 is right, 4 bytes of length and 3 of data, but
// the block claims 1000 bytes.
INSTANTIATE_TEST_SUITE_P(
    , FailingRun,
    ::testing::Values(
        FailingInstaller{"BareStub", kStub},
        FailingInstaller{"TrailerBeforeFileStart", WithTrailer(kStub, 100000)},
        FailingInstaller{"TrailerOfTwoGigabytes", WithTrailer(kStub, 0x80000000u)},
        FailingInstaller{"EmptyFile", ""},
        FailingInstaller{"SettingsBlockOfLengthZero",
                         InstallerFile(kStub, {"", StoredArchive({LanguageText("English")})})},
        FailingInstaller{"SettingsBlockPastTheEnd",
                         WithTrailer(kStub + test::Le32(1000) + "abc", 7)},
        FailingInstaller{"SettingsArchiveWithoutEntry",
                         InstallerFile(kStub, {std::string("\x01\x00\x00", 3), StoredArchive({"x"})})},
        FailingInstaller{"NoSettingsSection",
                         InstallerFile(kStub, Blocks(CrLfLines({"ApplicationTitle = X", "Languages = en"}),
                                                     {LanguageText("English")}))},
        FailingInstaller{"EmptyLanguages",
                         InstallerFile(kStub, Blocks(SettingsText(""), {LanguageText("English")}))},
        FailingInstaller{"LanguageBlockMissing", InstallerFile(kStub, {StoredArchive({SettingsText("en")})})},
        FailingInstaller{"LanguageBlockWithoutEntries",
                         InstallerFile(kStub, Blocks(SettingsText("en"), {}))}),
    [](const auto& info) { return std::string(info.param.name); });

// Identifiers are split at spaces, and runs of spaces make no empty ones. The first identifier
// gets the first archive entry, the second the next, and the display name comes from that entry's
// header. A cancelled run shows no box but still removes its work directory.
TEST_F(InstallerRun, SoundPayloadGetsThroughTheFirstStepsAndEndsSilently) {
  EXPECT_EQ(Run(InstallerFile(kStub, Blocks(SettingsText(" en  fr "), {LanguageText("English"), LanguageText("Francais")}))),
            RunOutcome::kCancelled);
  EXPECT_TRUE(desktop_.messages.empty());
  EXPECT_TRUE(LeftInTemp().empty());
  EXPECT_EQ(session_.settings.Get(u"ApplicationTitle"), u"Sample Viewer");
  ASSERT_EQ(session_.languages.size(), 2u);
  EXPECT_EQ(session_.languages[0].identifier, u"en");
  EXPECT_EQ(session_.languages[0].display_name, u"English");
  EXPECT_EQ(session_.languages[1].identifier, u"fr");
  EXPECT_EQ(session_.languages[1].display_name, u"Francais");
  EXPECT_FALSE(session_.installer_file.IsOpen());
}

// The third identifier has no entry left to go with it; it is dropped and the first two are kept.
TEST_F(InstallerRun, ExtraIdentifiersFindNoEntryAndAreLeftOut) {
  Run(InstallerFile(kStub, Blocks(SettingsText("en fr de"), {LanguageText("English"), LanguageText("Francais")})));
  ASSERT_EQ(session_.languages.size(), 2u);
  EXPECT_EQ(session_.languages[1].identifier, u"fr");
}

// An identifier that would put its language file outside the work directory, or
// name a device instead of a file, is left out with its entry; the languages
// after it keep theirs.
TEST_F(InstallerRun, IdentifiersThatAreNoPlainFileNamesAreLeftOut) {
  // Path separators, a drive prefix, the two dot names, and device names in upper, lower or mixed
  // case, one of them with an extension.
  const char* const refused[] = {"sub\\de", "sub/de", "c:de", ".", "..", "com1", "NUL", "Con.x", "lpt9"};
  for (const char* identifier : refused) {
    SCOPED_TRACE(identifier);
    // The session lives through all rounds, so the list is emptied to let the count below cover
    // this round alone.
    session_.languages.clear();
    Run(InstallerFile(kStub, Blocks(SettingsText(std::string("en ") + identifier + " fr"),
                                    {LanguageText("English"), LanguageText("Other"), LanguageText("Francais")})));
    ASSERT_EQ(session_.languages.size(), 2u);
    EXPECT_EQ(session_.languages[0].display_name, u"English");
    EXPECT_EQ(session_.languages[1].identifier, u"fr");
    // If the refused name were dropped without its entry, "fr" would get the second entry and be
    // called "Other".
    EXPECT_EQ(session_.languages[1].display_name, u"Francais");
    EXPECT_TRUE(LeftInTemp().empty());
    EXPECT_FALSE(std::filesystem::exists(temp_.PosixJoin("de.lng")));
  }
}

// The payload is found from the end of the file through the trailer, so zeros in front of it, even
// four that read as a length of 0, change nothing.
TEST_F(InstallerRun, BytesBeforeThePayloadAreNeverRead) {
  std::string installer = InstallerFile(kStub + std::string(64, '\0') + test::Le32(0),
                                        Blocks(SettingsText("en"), {LanguageText("English")}));
  EXPECT_EQ(Run(installer), RunOutcome::kCancelled);
}

TEST_F(InstallerRun, MissingInstallerFileShowsOneBoxAndMakesNoWorkDirectory) {
  env_.module_path = Utf8ToText(temp_.PosixJoin("missing.exe"));
  EXPECT_EQ(RunUpToReport(session_), RunOutcome::kFailed);
  ReportOutcome(session_, RunOutcome::kFailed);
  ExpectOneEmptyBox();
  EXPECT_TRUE(session_.work_directory.empty());
  // The work directory's name comes from the tick count, so an unread clock shows that the run
  // stopped before choosing one.
  EXPECT_EQ(env_.tick_reads, 0u);
}

// One box more than the other failures show, both without caption or text.
TEST_F(InstallerRun, MissingTemporaryDirectoryShowsTwoEmptyBoxes) {
  env_.temp_path = Utf8ToText(temp_.PosixJoin("no-such-dir") + "/");
  env_.long_path = test::FakeEnvironment::LongPath::kFails;
  EXPECT_EQ(Run(InstallerFile(kStub, Blocks(SettingsText("en"), {LanguageText("English")}))), RunOutcome::kFailed);
  ASSERT_EQ(desktop_.messages.size(), 2u);
  for (const auto& message : desktop_.messages) {
    EXPECT_FALSE(message.caption.has_value());
    EXPECT_TRUE(message.text.empty());
  }
}

TEST_F(InstallerRun, WorkDirectoryIsNamedByTheTickCount) {
  // As a signed 32-bit number, 4294967295 is 4294967295 - 2^32 = -1.
  env_.ticks = {4294967295u, 4294967295u};  // past 2^31 the name carries a minus sign
  Run(InstallerFile(kStub, Blocks(SettingsText("en"), {LanguageText("English")})));
  // The slash at the end of the temporary path is cut off before the name is joined on with a
  // backslash.
  EXPECT_EQ(session_.work_directory, env_.temp_path.substr(0, env_.temp_path.size() - 1) + u"\\rq_installer_temp_-1");
}

}  // namespace
}  // namespace rq
