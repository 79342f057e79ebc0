// The uninstaller's run in its three roles: the original that asks and hands
// the removal to its copy, the copy that removes and reports, and the copy
// that deletes the original once it has ended.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "base/utf8.h"
#include "tests/unit/support/fake_desktop.h"
#include "tests/unit/support/fake_environment.h"
#include "tests/unit/support/fake_shell.h"
#include "tests/unit/support/fake_windowing.h"
#include "tests/unit/support/temp_dir.h"
#include "tests/unit/uninstaller/drive_mapped_file_system.h"
#include "tests/unit/uninstaller/fake_processes.h"
#include "uninstaller/uninstall_texts.h"
#include "uninstaller/uninstaller_copy.h"
#include "uninstaller/uninstaller_main.h"

namespace rq {
namespace {

const Text kOriginal = u"C:\\App\\Tool_uninstall.exe";
const Text kCopy = u"C:\\Temp\\rq_uninstall_1\\rq_uninstall.exe";
const std::string kHead = "\xEF\xBB\xBF[uninstall]\r\nUninstallTitle = Tool Removal\r\n"
                          "Message_UninstallDone = Tool is gone.\r\n\r\n";
const std::string kRecord = "[2024-01-01_00:00:00]\r\nCreatedPath\tC:\\App\\docs\\\r\n"
                            "CreatedFile\tC:\\App\\docs\\readme.txt\r\nCreatedFile\tC:\\App\\Tool_uninstall.exe\r\n"
                            "CreatedFile\tC:\\Menu\\Tool.lnk\r\n\r\n";

TEST(LogPathForUninstallerTest, TheLogBesideTheUninstallerOfTheSameBaseName) {
  EXPECT_EQ(LogPathForUninstaller(u"C:\\App\\Tool_uninstall.exe"), u"C:\\App\\Tool_install_log.txt");
  EXPECT_EQ(LogPathForUninstaller(u"C:\\App\\TOOL_UNINSTALL.EXE"), u"C:\\App\\TOOL_install_log.txt");
  EXPECT_EQ(LogPathForUninstaller(u"C:\\App\\_uninstall.exe"), u"C:\\App\\_install_log.txt");
  EXPECT_EQ(LogPathForUninstaller(u"C:\\App\\uninstall.exe"), Text());
  EXPECT_EQ(LogPathForUninstaller(u"C:\\Temp\\rq_uninstall_5.exe"), Text());
}

// The same text in UTF-16 with its byte-order mark (the UTF-8 one dropped); ASCII and BOM only.
std::string Utf16LittleEndian(const std::string& utf8) {
  std::string out = "\xFF\xFE";
  for (std::size_t i = utf8.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0; i < utf8.size(); ++i) {
    out.push_back(utf8[i]);
    out.push_back('\0');
  }
  return out;
}

class UninstallerRun : public ::testing::Test {
 protected:
  UninstallerRun() {
    Make("App/docs/readme.txt");
    Make("App/Tool_uninstall.exe");
    Make("Menu/Tool.lnk");
    Make("Temp/");
    test::WriteBytes(temp_.PosixJoin("App/Tool_install_log.txt"), kHead + kRecord);
    env_.module_path = kOriginal;
    env_.temp_path = u"C:\\Temp\\";
    shell_.folders[kFolderPrograms] = u"C:\\Menu";
  }
  void Make(const std::string& relative) {
    std::size_t at = 0;
    while ((at = relative.find('/', at)) != std::string::npos) {
      mkdir(temp_.PosixJoin(relative.substr(0, at)).c_str(), 0755);
      ++at;
    }
    if (relative.back() != '/') test::WriteBytes(temp_.PosixJoin(relative), "x");
  }
  bool Exists(const std::string& relative) const { return test::Exists(temp_.PosixJoin(relative)); }
  int Main(std::vector<Text> arguments) { return UninstallerMain(platform_, processes_, arguments); }
  // The copy's role, as the original starts it: from a copy's folder, while
  // the original waits as process 77.
  int RemovingCopy(bool quiet = false) {
    Make("Temp/rq_uninstall_1/");
    env_.module_path = kCopy;
    processes_.programs[77] = kOriginal;
    std::vector<Text> arguments{u"--remove-for", kOriginal, u"--owner", u"77"};
    if (quiet) arguments.push_back(u"/S");
    return Main(arguments);
  }
  // What a copy would hand back: its result in its folder, as WriteCopyResult writes it.
  void CopyReports(int result) {
    processes_.on_start = [this, result](const test::FakeProcesses::Started& started) {
      ASSERT_TRUE(WriteCopyResult(files_, started.program, result, kOriginal));
    };
  }
  std::string CopyResult() const { return test::ReadBytes(temp_.PosixJoin("Temp/rq_uninstall_1/result.txt")); }

  test::TempDir temp_;
  test::DriveMappedFileSystem files_{temp_};
  test::FakeEnvironment env_;
  test::FakeDesktop desktop_;
  test::FakeShell shell_;
  test::FakeProcesses processes_;
  Platform platform_{files_, env_, desktop_, shell_};
};

TEST_F(UninstallerRun, OriginalAsksInTheLogsLanguageAndNoRemovesNothing) {
  desktop_.answer = MessageAnswer::kNo;
  EXPECT_EQ(Main({}), kUninstallIncomplete);
  ASSERT_EQ(desktop_.messages.size(), 1u);
  EXPECT_EQ(*desktop_.messages[0].caption, u"Tool Removal");
  EXPECT_EQ(desktop_.messages[0].text, BuiltInUninstallText(UninstallText::kConfirm));
  EXPECT_EQ(desktop_.messages[0].buttons, MessageButtons::kYesNo);
  EXPECT_TRUE(processes_.started.empty());
  EXPECT_TRUE(Exists("App/docs/readme.txt"));
}

TEST_F(UninstallerRun, OriginalHandsTheRemovalToACopyInAFolderOfItsOwnAndReturnsTheResultItLeft) {
  const Text copy = u"C:\\Temp\\rq_uninstall_0000000000001234\\rq_uninstall.exe";
  struct Case {
    const char* name;
    int reported;  // -1: no result (the copy was killed, or crashed)
    int exit_code;  // as the system gives it
    int expected;
  } cases[] = {
      {"removed", 0, 0, kUninstallComplete},
      {"something left", 1, 1, kUninstallIncomplete},
      {"no log", 2, 2, kUninstallNoLog},
      {"killed", -1, 0, kUninstallNoLog},
      {"crashed", -1, -1073741819, kUninstallNoLog},
  };
  for (const Case& c : cases) {
    processes_ = test::FakeProcesses();
    processes_.exit_code = c.exit_code;
    std::string copied;
    processes_.on_start = [&](const test::FakeProcesses::Started& started) {
      copied = test::ReadBytes(temp_.PosixJoin("Temp/rq_uninstall_0000000000001234/rq_uninstall.exe"));
      if (c.reported >= 0) ASSERT_TRUE(WriteCopyResult(files_, started.program, c.reported, kOriginal));
    };
    desktop_.messages.clear();
    desktop_.answer = MessageAnswer::kYes;
    EXPECT_EQ(Main({}), c.expected) << c.name;
    ASSERT_EQ(processes_.started.size(), 1u) << c.name;
    EXPECT_EQ(processes_.started[0].program, copy) << c.name;
    EXPECT_EQ(processes_.started[0].arguments, (std::vector<Text>{u"--remove-for", kOriginal, u"--owner", u"4242"}));
    EXPECT_TRUE(processes_.started[0].waited);
    EXPECT_EQ(copied, "x") << c.name;  // the original's bytes
    // Without a result the original says so, after its question.
    ASSERT_EQ(desktop_.messages.size(), c.reported < 0 ? 2u : 1u) << c.name;
    if (c.reported < 0) {
      EXPECT_EQ(desktop_.messages[1].text.rfind(BuiltInUninstallText(UninstallText::kNoResult), 0), 0u) << c.name;
    }
    // Each run's copy goes with the next run (which makes its own under the same name here).
  }
  // The original itself removed nothing.
  EXPECT_TRUE(Exists("App/docs/readme.txt"));
}

TEST_F(UninstallerRun, ARunRemovesTheCopiesOfEarlierRunsThatNoLongerRunAndNothingElse) {
  Make("Temp/rq_uninstall_aa/rq_uninstall.exe");
  Make("Temp/rq_uninstall_aa/result.txt");
  Make("Temp/rq_uninstall_bb/rq_uninstall.exe");
  Make("Temp/rq_uninstall_17.exe");  // an older version's copy
  Make("Temp/rq_uninstall_cc/mine.txt");
  Make("Temp/other.exe");
  files_.Hold(u"C:\\Temp\\rq_uninstall_bb\\rq_uninstall.exe");  // still running
  CopyReports(0);
  desktop_.answer = MessageAnswer::kYes;
  EXPECT_EQ(Main({}), kUninstallComplete);
  EXPECT_FALSE(Exists("Temp/rq_uninstall_aa"));
  EXPECT_FALSE(Exists("Temp/rq_uninstall_17.exe"));
  EXPECT_TRUE(Exists("Temp/rq_uninstall_bb/rq_uninstall.exe"));
  EXPECT_TRUE(Exists("Temp/rq_uninstall_cc/mine.txt"));
  EXPECT_TRUE(Exists("Temp/other.exe"));
  EXPECT_TRUE(Exists("Temp/rq_uninstall_0000000000001234/rq_uninstall.exe"));  // this run's
}

TEST_F(UninstallerRun, TheCopysSwitchesActOnlyForTheOriginalThatStartedIt) {
  struct Case {
    const char* name;
    Text module;
    Text owner_runs;
  } cases[] = {
      {"not a copy", kOriginal, kOriginal},
      {"a copy outside the temporary folder", u"C:\\App\\rq_uninstall_1\\rq_uninstall.exe", kOriginal},
      {"the owner runs another program", kCopy, u"C:\\Other\\o_uninstall.exe"},
      {"no such owner", kCopy, Text()},
  };
  Make("Temp/rq_uninstall_1/");
  for (const Case& c : cases) {
    desktop_.messages.clear();
    processes_ = test::FakeProcesses();
    if (!c.owner_runs.empty()) processes_.programs[77] = c.owner_runs;
    env_.module_path = c.module;
    EXPECT_EQ(Main({u"--remove-for", kOriginal, u"--owner", u"77"}), kUninstallIncomplete) << c.name;
    EXPECT_EQ(desktop_.messages.size(), 1u) << c.name;  // the usage box
    EXPECT_TRUE(Exists("App/docs/readme.txt")) << c.name;
    EXPECT_TRUE(processes_.started.empty()) << c.name;
  }
  // Finishing without the removing copy's result, or with one that left
  // something or was for another uninstaller, deletes nothing.
  for (const std::string& result : {std::string(), std::string("1\r\nC:\\App\\Tool_uninstall.exe\r\n"),
                                    std::string("0\r\nC:\\Other\\o_uninstall.exe\r\n")}) {
    if (!result.empty()) test::WriteBytes(temp_.PosixJoin("Temp/rq_uninstall_1/result.txt"), result);
    env_.module_path = kCopy;
    desktop_.messages.clear();
    EXPECT_EQ(Main({u"--finish-for", kOriginal, u"--after", u"0"}), kUninstallIncomplete) << result;
    EXPECT_TRUE(desktop_.messages.empty()) << result;
    EXPECT_TRUE(Exists("App/Tool_uninstall.exe")) << result;
    EXPECT_TRUE(Exists("App/Tool_install_log.txt")) << result;
  }
  test::WriteBytes(temp_.PosixJoin("Temp/rq_uninstall_1/result.txt"), "0\r\nC:\\App\\docs\\readme.txt\r\n");
  EXPECT_EQ(Main({u"--finish-for", u"C:\\App\\docs\\readme.txt", u"--after", u"0", u"/S"}), kUninstallIncomplete);
  EXPECT_TRUE(Exists("App/docs/readme.txt"));
}

TEST_F(UninstallerRun, QuietOriginalAsksNothingAndPassesQuietOn) {
  CopyReports(0);
  EXPECT_EQ(Main({u"/s"}), kUninstallComplete);
  EXPECT_TRUE(desktop_.messages.empty());
  ASSERT_EQ(processes_.started.size(), 1u);
  EXPECT_EQ(processes_.started[0].arguments.back(), u"/S");
}

TEST_F(UninstallerRun, CopyRemovesWhatIsRecordedReportsAndStartsItselfToFinish) {
  EXPECT_EQ(RemovingCopy(), kUninstallComplete);
  EXPECT_FALSE(Exists("App/docs"));
  EXPECT_FALSE(Exists("Menu/Tool.lnk"));
  EXPECT_TRUE(Exists("Menu"));
  // The original's file and the log wait for the original's end.
  EXPECT_TRUE(Exists("App/Tool_uninstall.exe"));
  EXPECT_TRUE(Exists("App/Tool_install_log.txt"));
  ASSERT_EQ(desktop_.messages.size(), 1u);
  EXPECT_EQ(desktop_.messages[0].text, u"Tool is gone.");
  ASSERT_EQ(processes_.started.size(), 1u);
  EXPECT_EQ(processes_.started[0].program, kCopy);
  EXPECT_EQ(processes_.started[0].arguments, (std::vector<Text>{u"--finish-for", kOriginal, u"--after", u"77"}));
  EXPECT_FALSE(processes_.started[0].waited);
  // Its result, for the original that waits, is in its folder.
  EXPECT_EQ(CopyResult(), "0\r\nC:\\App\\Tool_uninstall.exe\r\n");
}

TEST_F(UninstallerRun, CopyEndsOnceTheLastStepHasReadItsResult) {
  // While the copy runs, the original holds its folder; the copy ends once
  // the last step has marked its result as read, or after a limit.
  processes_.on_start = [this](const test::FakeProcesses::Started& started) {
    MarkCopyResultTaken(files_, started.program);
  };
  EXPECT_EQ(RemovingCopy(true), kUninstallComplete);
  EXPECT_LT(processes_.paused_ms, 20000u);

  Make("App/docs/readme.txt");
  std::remove(temp_.PosixJoin("Temp/rq_uninstall_1/result_taken.txt").c_str());
  processes_ = test::FakeProcesses();
  EXPECT_EQ(RemovingCopy(true), kUninstallComplete);
  EXPECT_EQ(processes_.started.size(), 1u);
  EXPECT_GE(processes_.paused_ms, 20000u);  // a last step that never read it
}

TEST_F(UninstallerRun, CopyLeavingAHeldFileListsItKeepsOnlyItInTheLogAndTheUninstaller) {
  files_.Hold(u"C:\\App\\docs\\readme.txt");
  EXPECT_EQ(RemovingCopy(), kUninstallIncomplete);
  EXPECT_FALSE(Exists("Menu/Tool.lnk"));
  EXPECT_TRUE(Exists("App/docs/readme.txt"));
  ASSERT_EQ(desktop_.messages.size(), 1u);
  EXPECT_EQ(desktop_.messages[0].text,
            Text(BuiltInUninstallText(UninstallText::kPartial)) + u"\r\n\r\nC:\\App\\docs\\readme.txt");
  EXPECT_TRUE(processes_.started.empty());  // the uninstaller stays for a second run
  // The uninstaller's own line stays with it: it names the folder the log belongs to.
  EXPECT_EQ(test::ReadBytes(temp_.PosixJoin("App/Tool_install_log.txt")),
            kHead + "[2024-01-01_00:00:00]\r\nCreatedPath\tC:\\App\\docs\\\r\n"
                    "CreatedFile\tC:\\App\\docs\\readme.txt\r\nCreatedFile\tC:\\App\\Tool_uninstall.exe\r\n\r\n");

  // Once the file is free, a second run finishes the job.
  files_.Release(u"C:\\App\\docs\\readme.txt");
  desktop_.messages.clear();
  EXPECT_EQ(RemovingCopy(true), kUninstallComplete);
  EXPECT_FALSE(Exists("App/docs"));
  EXPECT_TRUE(desktop_.messages.empty());
}

TEST_F(UninstallerRun, CopyKnowsTheOriginalHoweverTheLogSpellsItsPath) {
  // Installed into a drive root or into a directory typed with a trailing
  // separator, the log doubles the separator before the file name. The
  // original is running: its file can't be removed by the copy.
  for (const char* recorded : {"C:\\App\\\\Tool_uninstall.exe", "c:/app/TOOL_UNINSTALL.EXE"}) {
    Make("App/docs/readme.txt");
    test::WriteBytes(temp_.PosixJoin("App/Tool_install_log.txt"),
                     kHead + "[2024-01-01_00:00:00]\r\nCreatedFile\t" + recorded +
                         "\r\nCreatedFile\tC:\\App\\docs\\readme.txt\r\n\r\n");
    files_.Hold(kOriginal);
    desktop_.messages.clear();
    processes_ = test::FakeProcesses();
    EXPECT_EQ(RemovingCopy(true), kUninstallComplete) << recorded;
    EXPECT_FALSE(Exists("App/docs/readme.txt")) << recorded;
    EXPECT_TRUE(Exists("App/Tool_uninstall.exe")) << recorded;
    EXPECT_EQ(processes_.started.size(), 1u) << recorded;  // the finishing run
  }
}

TEST_F(UninstallerRun, FinishingCopyDeletesTheOriginalTheLogAndTheEmptyFolderOnceTheOriginalEnded) {
  ASSERT_EQ(RemovingCopy(true), kUninstallComplete);
  EXPECT_EQ(Main({u"--finish-for", kOriginal, u"--after", u"77"}), kUninstallComplete);
  EXPECT_EQ(processes_.waited_for, std::vector<uint32_t>{77});
  EXPECT_FALSE(Exists("App"));
}

TEST_F(UninstallerRun, FinishingCopyLeavesAFolderThatStillHoldsSomething) {
  ASSERT_EQ(RemovingCopy(true), kUninstallComplete);
  Make("App/mine.txt");
  EXPECT_EQ(Main({u"--finish-for", kOriginal, u"--after", u"77"}), kUninstallComplete);
  EXPECT_FALSE(Exists("App/Tool_uninstall.exe"));
  EXPECT_FALSE(Exists("App/Tool_install_log.txt"));
  EXPECT_TRUE(Exists("App/mine.txt"));
}

// While the last step retries the original's held file, the installation
// folder is renamed away and a link to another folder put in its place: it
// removes nothing there, neither files of the same names nor the folder.
TEST_F(UninstallerRun, FinishingCopyRemovesNothingInAFolderSwappedInWhileItRetries) {
  ASSERT_EQ(RemovingCopy(true), kUninstallComplete);
  Make("Victim/Tool_uninstall.exe");
  Make("Victim/Tool_install_log.txt");
  files_.Hold(kOriginal);
  files_.before_removal = [this](const Text& path) {
    if (path != kOriginal || files_.removal_attempts != 2) return;
    ASSERT_EQ(rename(temp_.PosixJoin("App").c_str(), temp_.PosixJoin("App.moved").c_str()), 0);
    ASSERT_EQ(symlink(temp_.PosixJoin("Victim").c_str(), temp_.PosixJoin("App").c_str()), 0);
  };
  files_.removal_attempts = 0;
  EXPECT_EQ(Main({u"--finish-for", kOriginal, u"--after", u"77"}), kUninstallComplete);
  EXPECT_GT(files_.removal_attempts, 2);
  EXPECT_TRUE(Exists("Victim/Tool_uninstall.exe"));
  EXPECT_TRUE(Exists("Victim/Tool_install_log.txt"));
  EXPECT_TRUE(Exists("App.moved/Tool_uninstall.exe"));
}

TEST_F(UninstallerRun, WithoutACopyTheRemovalRunsInPlaceAndTheUninstallerStaysListed) {
  env_.temp_path = u"C:\\NoTemp\\";  // no folder for a copy
  desktop_.answer = MessageAnswer::kYes;
  EXPECT_EQ(Main({}), kUninstallIncomplete);
  EXPECT_FALSE(Exists("App/docs"));
  EXPECT_TRUE(Exists("App/Tool_uninstall.exe"));
  ASSERT_EQ(desktop_.messages.size(), 2u);
  EXPECT_EQ(desktop_.messages[1].text, Text(BuiltInUninstallText(UninstallText::kPartial)) + u"\r\n\r\n" + kOriginal);
  EXPECT_EQ(test::ReadBytes(temp_.PosixJoin("App/Tool_install_log.txt")),
            kHead + "[2024-01-01_00:00:00]\r\nCreatedFile\tC:\\App\\Tool_uninstall.exe\r\n\r\n");
}

TEST_F(UninstallerRun, NoUsableLogShowsOneBoxRemovesNothingAndExitsTwo) {
  struct Case {
    const char* name;
    Text module;
    std::string log;  // empty: no log file
  } cases[] = {
      {"missing", kOriginal, ""},
      {"no record", kOriginal, kHead},
      {"other name", u"C:\\App\\setup.exe", kHead + kRecord},
      // Saved again by an editor as UTF-16: read as UTF-8 it would hold an
      // empty record, and the removal would delete the log and report success.
      {"UTF-16", kOriginal, Utf16LittleEndian(kHead + kRecord)},
  };
  for (const Case& c : cases) {
    desktop_.messages.clear();
    processes_ = test::FakeProcesses();
    env_.module_path = c.module;
    const std::string log = temp_.PosixJoin("App/Tool_install_log.txt");
    if (c.log.empty()) {
      unlink(log.c_str());
    } else {
      test::WriteBytes(log, c.log);
    }
    EXPECT_EQ(Main({}), kUninstallNoLog) << c.name;
    ASSERT_EQ(desktop_.messages.size(), 1u) << c.name;
    EXPECT_EQ(desktop_.messages[0].buttons, MessageButtons::kOk);
    EXPECT_EQ(desktop_.messages[0].text.rfind(BuiltInUninstallText(UninstallText::kNoLog), 0), 0u) << c.name;
    EXPECT_TRUE(processes_.started.empty()) << c.name;
    EXPECT_TRUE(Exists("App/docs/readme.txt")) << c.name;
  }
  desktop_.messages.clear();
  EXPECT_EQ(Main({u"--quiet"}), kUninstallNoLog);
  EXPECT_TRUE(desktop_.messages.empty());
}

TEST_F(UninstallerRun, UsageBoxForQuestionMarkAndUnknownArgumentsRemoveNothing) {
  EXPECT_EQ(Main({u"/?"}), kUninstallComplete);
  EXPECT_EQ(desktop_.messages.size(), 1u);
  EXPECT_EQ(Main({u"/silent"}), kUninstallIncomplete);
  EXPECT_EQ(desktop_.messages.size(), 2u);
  EXPECT_EQ(Main({u"/S", u"/silent"}), kUninstallIncomplete);
  EXPECT_EQ(desktop_.messages.size(), 2u);  // quiet: no box
  EXPECT_TRUE(processes_.started.empty());
  EXPECT_TRUE(Exists("App/docs/readme.txt"));
}

// Lines a standard user could write into a log that an administrator's
// uninstaller then reads: each names something the installation never made.
// The removal goes on with the lines of the installation, the named item
// stays, the line counts as skipped, and it is no reason to stay.
TEST_F(UninstallerRun, ALogLineNamingAnythingOutsideTheInstallationIsSkippedAndCounted) {
  struct Case {
    const char* line;
    const char* target;  // what it names, made before the run; it must stay
  } cases[] = {
      {"CreatedFile\tC:\\windows\\win.ini", "windows/win.ini"},
      {"CreatedFile\tC:\\OtherApp\\data.txt", "OtherApp/data.txt"},
      {"CreatedFile\tC:\\Users\\me\\Documents\\thesis.docx", "Users/me/Documents/thesis.docx"},
      {"CreatedPath\tC:\\OtherApp\\sub\\", "OtherApp/sub/"},
      {"CreatedFile\tC:/OtherApp/data.txt", "OtherApp/data.txt"},
      {"CreatedFile\tC:\\OtherApp\\data.txt.", "OtherApp/data.txt"},
      {"CreatedFile\tC:\\OtherApp\\data.txt ", "OtherApp/data.txt"},
      {"CreatedFile\t\\\\?\\C:\\OtherApp\\data.txt", "OtherApp/data.txt"},
      {"CreatedFile\tC:\\App\\..\\OtherApp\\data.txt", "OtherApp/data.txt"},
      {"CreatedFile\tC:\\AppData\\data.txt", "AppData/data.txt"},
      // On Windows a device, which no run would ever get rid of; here a file.
      {"CreatedFile\tC:\\App\\NUL", "App/NUL"},
      {"CreatedFile\tC:\\App\\com1.txt", "App/com1.txt"},
      {"CreatedFile\tC:\\App\\Tool_install_log.txt:x", "App/Tool_install_log.txt"},
      // A shell folder inside the programs menu, empty: never removed.
      {"CreatedPath\tC:\\Menu\\StartUp\\", "Menu/StartUp/"},
      {"CreatedPath\tC:\\Menu\\", "Menu/"},
  };
  shell_.folders[5] = u"C:\\Users\\me\\Documents";
  shell_.folders[7] = u"C:\\Menu\\StartUp";
  for (const Case& c : cases) {
    Make("App/docs/readme.txt");
    Make("Menu/Tool.lnk");
    Make(c.target);
    test::WriteBytes(temp_.PosixJoin("App/Tool_install_log.txt"),
                     kHead + "[2024-01-01_00:00:00]\r\nCreatedPath\tC:\\App\\docs\\\r\n"
                             "CreatedFile\tC:\\App\\docs\\readme.txt\r\n" + c.line +
                             "\r\nCreatedFile\tC:\\App\\Tool_uninstall.exe\r\nCreatedFile\tC:\\Menu\\Tool.lnk\r\n\r\n");
    desktop_.messages.clear();
    processes_ = test::FakeProcesses();
    EXPECT_EQ(RemovingCopy(), kUninstallComplete) << c.line;
    EXPECT_TRUE(Exists(c.target)) << c.line;
    EXPECT_FALSE(Exists("App/docs")) << c.line;
    EXPECT_FALSE(Exists("Menu/Tool.lnk")) << c.line;
    ASSERT_EQ(desktop_.messages.size(), 1u) << c.line;
    EXPECT_EQ(desktop_.messages[0].text,
              u"Tool is gone.\r\n\r\n" + Text(BuiltInUninstallText(UninstallText::kSkipped)) + u" 1")
        << c.line;
    EXPECT_EQ(processes_.started.size(), 1u) << c.line;  // the finishing run
  }
}

TEST_F(UninstallerRun, ALogThatIsNoUtf8TextOrNamesAnotherFolderRemovesNothingAndExitsTwo) {
  const std::string renamed = kHead + "[2024-01-01_00:00:00]\r\nCreatedPath\tC:\\Tool\\docs\\\r\n"
                                      "CreatedFile\tC:\\Tool\\docs\\readme.txt\r\n"
                                      "CreatedFile\tC:\\Tool\\Tool_uninstall.exe\r\n"
                                      "CreatedFile\tC:\\Menu\\Tool.lnk\r\n\r\n";
  std::string utf16_without_mark;
  for (char c : kHead.substr(3) + kRecord) {
    utf16_without_mark.push_back(c);
    utf16_without_mark.push_back('\0');
  }
  struct Case {
    const char* name;
    std::string log;
    UninstallText box;
  } cases[] = {
      {"UTF-16 without its mark", utf16_without_mark, UninstallText::kNoLog},
      // Saved in a code page: "\xE9" is no UTF-8.
      {"ANSI", "[uninstall]\r\nUninstallTitle = Outil retir\xE9\r\n\r\n" + kRecord, UninstallText::kNoLog},
      {"a cut sequence", kHead + kRecord + "\xC3", UninstallText::kNoLog},
      {"folder renamed", renamed, UninstallText::kOtherFolder},
  };
  for (const Case& c : cases) {
    test::WriteBytes(temp_.PosixJoin("App/Tool_install_log.txt"), c.log);
    desktop_.messages.clear();
    processes_ = test::FakeProcesses();
    desktop_.answer = MessageAnswer::kYes;
    EXPECT_EQ(Main({}), kUninstallNoLog) << c.name;
    ASSERT_EQ(desktop_.messages.size(), 1u) << c.name;  // no question first
    EXPECT_NE(desktop_.messages[0].text.find(BuiltInUninstallText(c.box)), Text::npos) << c.name;
    EXPECT_TRUE(processes_.started.empty()) << c.name;
    // The copy, started by hand all the same, removes nothing either.
    EXPECT_EQ(RemovingCopy(true), kUninstallNoLog) << c.name;
    env_.module_path = kOriginal;
    EXPECT_TRUE(Exists("App/docs/readme.txt")) << c.name;
    EXPECT_TRUE(Exists("Menu/Tool.lnk")) << c.name;
    EXPECT_EQ(test::ReadBytes(temp_.PosixJoin("App/Tool_install_log.txt")), c.log) << c.name;
  }
}

// A removal that takes longer than a second shows the progress window under
// the uninstaller's title, gone before the final box; a quick one shows none,
// and an unattended one none at all.
TEST_F(UninstallerRun, ASlowRemovalShowsTheProgressWindowUntilTheFinalBox) {
  struct Case {
    const char* name;
    uint32_t ms_per_tick_read;
    bool quiet;
    bool shown;
  } cases[] = {{"slow", 700, false, true}, {"quick", 0, false, false}, {"slow, unattended", 700, true, false}};
  for (const Case& c : cases) {
    Make("App/docs/readme.txt");
    Make("Menu/Tool.lnk");
    test::WriteBytes(temp_.PosixJoin("App/Tool_install_log.txt"), kHead + kRecord);
    test::FakeWindowing windows;
    platform_.windows = &windows;
    env_.tick_step = c.ms_per_tick_read;
    desktop_.messages.clear();
    processes_ = test::FakeProcesses();
    EXPECT_EQ(RemovingCopy(c.quiet), kUninstallComplete) << c.name;
    std::size_t progress_windows = 0;
    for (const test::FakeWindowing::Window& w : windows.windows) {
      if (!w.progress) continue;
      ++progress_windows;
      EXPECT_EQ(w.title, u"Tool Removal") << c.name;
      EXPECT_TRUE(w.destroyed) << c.name;
    }
    EXPECT_EQ(progress_windows, c.shown ? 1u : 0u) << c.name;
    EXPECT_EQ(desktop_.messages.size(), c.quiet ? 0u : 1u) << c.name;
    platform_.windows = nullptr;
  }
}

}  // namespace
}  // namespace rq
