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
  // The copy's role, as the original starts it: from a copy's folder, given
  // the original's log (open), a pipe for its result and the original.
  int RemovingCopy(bool quiet = false) {
    Make("Temp/rq_uninstall_1/");
    env_.module_path = kCopy;
    Processes::Handle reply_end = nullptr;
    processes_.MakePipe(&reply_, &reply_end);
    processes_.given = {files_.Open(u"C:\\App\\Tool_install_log.txt", kAccessRead, kShareRead,
                                    Disposition::kOpenExisting, kFlagNone),
                        reply_end, processes_.ThisProcess()};
    std::vector<Text> arguments{u"--remove-for", kOriginal, u"--handles", u"given"};
    if (quiet) arguments.push_back(u"/S");
    return Main(arguments);
  }
  // The last step's role, as the removing copy starts it: given the original
  // to wait on and a pipe to close once it has taken the folder.
  int FinishingCopy(const Text& original = kOriginal, bool quiet = false) {
    env_.module_path = kCopy;
    Processes::Handle taken = nullptr;
    processes_.MakePipe(&taken, &taken_end_);
    processes_.given = {processes_.ThisProcess(), taken_end_};
    std::vector<Text> arguments{u"--finish-for", original, u"--handles", u"given"};
    if (quiet) arguments.push_back(u"/S");
    return Main(arguments);
  }
  // What a copy would hand back, through the pipe it was given.
  void CopyReports(int result) {
    processes_.on_start = [this, result](const test::FakeProcesses::Started& started) {
      ASSERT_EQ(started.given.size(), 3u);
      files_.Close(started.given[0]);
      ASSERT_TRUE(processes_.WriteText(started.given[1], std::string(1, static_cast<char>('0' + result))));
    };
  }
  // What the removing copy wrote into its pipe.
  std::string CopyResult() {
    return processes_.ReadAll(reply_);
  }

  test::TempDir temp_;
  test::DriveMappedFileSystem files_{temp_};
  test::FakeEnvironment env_;
  test::FakeDesktop desktop_;
  test::FakeShell shell_;
  test::FakeProcesses processes_;
  Platform platform_{files_, env_, desktop_, shell_};
  Processes::Handle reply_ = nullptr;
  Processes::Handle taken_end_ = nullptr;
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
    std::string log_given;
    processes_.on_start = [&](const test::FakeProcesses::Started& started) {
      copied = test::ReadBytes(temp_.PosixJoin("Temp/rq_uninstall_0000000000001234/rq_uninstall.exe"));
      // The log it is given is the original's open handle, read from its start.
      ASSERT_EQ(started.given.size(), 3u);
      char bytes[512] = {};
      uint32_t got = 0;
      ASSERT_EQ(files_.Seek(started.given[0], 0, SeekFrom::kBegin), 0);
      ASSERT_TRUE(files_.Read(started.given[0], bytes, sizeof bytes, &got));
      log_given.assign(bytes, got);
      files_.Close(started.given[0]);
      EXPECT_EQ(test::FakeProcesses::KindOf(started.given[2]), 3u) << "the original, to wait on";
      if (c.reported >= 0) {
        ASSERT_TRUE(processes_.WriteText(started.given[1], std::string(1, static_cast<char>('0' + c.reported))));
      }
    };
    desktop_.messages.clear();
    desktop_.answer = MessageAnswer::kYes;
    EXPECT_EQ(Main({}), c.expected) << c.name;
    ASSERT_EQ(processes_.started.size(), 1u) << c.name;
    EXPECT_EQ(processes_.started[0].program, copy) << c.name;
    EXPECT_EQ(processes_.started[0].arguments, (std::vector<Text>{u"--remove-for", kOriginal, u"--handles", u"given"}));
    EXPECT_TRUE(processes_.started[0].waited);
    EXPECT_EQ(log_given, kHead + kRecord) << c.name;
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

// The copy's two switches act only with the handles their starter gives:
// without them, or with others, or from outside a copy's folder, nothing is
// removed and nothing started; a result file beside the copy counts for
// nothing.
TEST_F(UninstallerRun, TheCopysSwitchesActOnlyWithTheHandlesTheirStarterGave) {
  struct Case {
    const char* name;
    Text module;
    std::vector<Text> handles_switch;  // after "--remove-for ORIGINAL"
    bool give;                         // the three handles of a real start
  } cases[] = {
      {"not a copy", kOriginal, {u"--handles", u"given"}, true},
      {"a copy outside the temporary folder", u"C:\\App\\rq_uninstall_1\\rq_uninstall.exe", {u"--handles", u"given"},
       true},
      {"no handles", kCopy, {}, false},
      {"handles named, none given", kCopy, {u"--handles", u"given"}, false},
      {"other handles named", kCopy, {u"--handles", u"12,13,14"}, true},
      {"an old owner switch", kCopy, {u"--owner", u"77"}, false},
  };
  Make("Temp/rq_uninstall_1/");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    desktop_.messages.clear();
    processes_ = test::FakeProcesses();
    if (c.give) {
      Processes::Handle reply = nullptr, reply_end = nullptr;
      processes_.MakePipe(&reply, &reply_end);
      processes_.given = {files_.Open(u"C:\\App\\Tool_install_log.txt", kAccessRead, kShareRead,
                                      Disposition::kOpenExisting, kFlagNone),
                          reply_end, processes_.ThisProcess()};
    }
    env_.module_path = c.module;
    std::vector<Text> arguments{u"--remove-for", kOriginal};
    arguments.insert(arguments.end(), c.handles_switch.begin(), c.handles_switch.end());
    EXPECT_EQ(Main(arguments), kUninstallIncomplete);
    EXPECT_EQ(desktop_.messages.size(), 1u);  // the usage box
    EXPECT_TRUE(Exists("App/docs/readme.txt"));
    EXPECT_TRUE(processes_.started.empty());
    if (c.give) files_.Close(processes_.given[0]);
  }
  // The last step without the original to wait on and its pipe (a result
  // file beside it as earlier versions left one is no proof), or handles of
  // other kinds, deletes nothing.
  test::WriteBytes(temp_.PosixJoin("Temp/rq_uninstall_1/result.txt"), "0\r\nC:\\App\\Tool_uninstall.exe\r\n");
  env_.module_path = kCopy;
  for (int given = 0; given < 3; ++given) {
    SCOPED_TRACE(given);
    processes_ = test::FakeProcesses();
    Processes::Handle read_end = nullptr, write_end = nullptr;
    processes_.MakePipe(&read_end, &write_end);
    if (given == 1) processes_.given = {write_end, processes_.ThisProcess()};  // in the wrong order
    if (given == 2) processes_.given = {processes_.ThisProcess()};
    desktop_.messages.clear();
    EXPECT_EQ(Main({u"--finish-for", kOriginal, u"--handles", u"given"}), kUninstallIncomplete);
    EXPECT_TRUE(desktop_.messages.empty());
    EXPECT_TRUE(Exists("App/Tool_uninstall.exe"));
    EXPECT_TRUE(Exists("App/Tool_install_log.txt"));
    EXPECT_TRUE(processes_.processes_waited_for.empty());
  }
  EXPECT_EQ(FinishingCopy(u"C:\\App\\docs\\readme.txt", true), kUninstallIncomplete);
  EXPECT_TRUE(Exists("App/docs/readme.txt"));
}

TEST_F(UninstallerRun, QuietOriginalAsksNothingAndPassesQuietOn) {
  CopyReports(0);
  EXPECT_EQ(Main({u"/s"}), kUninstallComplete);
  EXPECT_TRUE(desktop_.messages.empty());
  ASSERT_EQ(processes_.started.size(), 1u);
  EXPECT_EQ(processes_.started[0].arguments,
            (std::vector<Text>{u"--remove-for", kOriginal, u"/S", u"--handles", u"given"}));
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
  EXPECT_EQ(processes_.started[0].arguments, (std::vector<Text>{u"--finish-for", kOriginal, u"--handles", u"given"}));
  EXPECT_FALSE(processes_.started[0].waited);
  // The last step is given the original to wait on, and a pipe to close.
  ASSERT_EQ(processes_.started[0].given.size(), 2u);
  EXPECT_EQ(test::FakeProcesses::KindOf(processes_.started[0].given[0]), 3u);
  EXPECT_EQ(test::FakeProcesses::KindOf(processes_.started[0].given[1]), 2u);
  // Its result, for the original that waits, went through the pipe it was given.
  EXPECT_EQ(CopyResult(), "0");
  EXPECT_FALSE(Exists("Temp/rq_uninstall_1/result.txt"));
}

// What the copy removes is what the original read and asked about: it reads
// the log through the original's handle, never again by name, so a log
// changed or replaced meanwhile counts for nothing.
TEST_F(UninstallerRun, CopyRemovesWhatTheLogItWasGivenRecords) {
  Make("App/other.txt");
  Make("Temp/rq_uninstall_1/");
  env_.module_path = kCopy;
  Processes::Handle reply_end = nullptr;
  processes_.MakePipe(&reply_, &reply_end);
  processes_.given = {files_.Open(u"C:\\App\\Tool_install_log.txt", kAccessRead, kShareRead,
                                  Disposition::kOpenExisting, kFlagNone),
                      reply_end, processes_.ThisProcess()};
  // The log by name now records another file (on POSIX the open handle still reads the one it opened).
  std::remove(temp_.PosixJoin("App/Tool_install_log.txt").c_str());
  test::WriteBytes(temp_.PosixJoin("App/Tool_install_log.txt"),
                   kHead + "[2024-01-01_00:00:00]\r\nCreatedFile\tC:\\App\\other.txt\r\n\r\n");
  EXPECT_EQ(Main({u"--remove-for", kOriginal, u"--handles", u"given", u"/S"}), kUninstallComplete);
  EXPECT_FALSE(Exists("App/docs/readme.txt"));
  EXPECT_TRUE(Exists("App/other.txt"));
  EXPECT_EQ(CopyResult(), "0");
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
  EXPECT_EQ(FinishingCopy(), kUninstallComplete);
  // It waited on the process handle it was given (not on a process id,
  // which another program may have taken since), and closed its pipe.
  EXPECT_EQ(processes_.processes_waited_for, std::vector<Processes::Handle>{processes_.ThisProcess()});
  EXPECT_FALSE(processes_.PipeOf(taken_end_)->write_end_open);
  EXPECT_FALSE(Exists("App"));
}

TEST_F(UninstallerRun, FinishingCopyLeavesAFolderThatStillHoldsSomething) {
  ASSERT_EQ(RemovingCopy(true), kUninstallComplete);
  Make("App/mine.txt");
  EXPECT_EQ(FinishingCopy(), kUninstallComplete);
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
  EXPECT_EQ(FinishingCopy(), kUninstallComplete);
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
    bool own_backend;  // the windows given as the progress window's alone, as the uninstaller's program does
  } cases[] = {{"slow", 700, false, true, false},
               {"quick", 0, false, false, false},
               {"slow, unattended", 700, true, false, false},
               {"slow, through the progress window's own backend", 700, false, true, true}};
  for (const Case& c : cases) {
    Make("App/docs/readme.txt");
    Make("Menu/Tool.lnk");
    test::WriteBytes(temp_.PosixJoin("App/Tool_install_log.txt"), kHead + kRecord);
    test::FakeWindowing windows;
    platform_.windows = c.own_backend ? nullptr : &windows;
    platform_.progress_windows = c.own_backend ? &windows : nullptr;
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
    // Its line names the item being removed, below the installation folder,
    // and the share done, in the built-in English the log's texts lack.
    std::vector<Text> lines;
    for (const test::FakeWindowing::Control& control : windows.controls) {
      if (control.kind != ControlKind::kStatusLine) continue;
      for (const Text& text : control.texts) {
        if (!text.empty()) lines.push_back(text);
      }
    }
    EXPECT_EQ(lines.empty(), !c.shown) << c.name;
    for (const Text& line : lines) {
      const std::string shown = TextToUtf8(line);
      EXPECT_EQ(shown.rfind("Removing: ", 0), 0u) << shown;
      EXPECT_EQ(shown.substr(shown.size() - 2), " %") << shown;
      if (shown.find("readme.txt") != std::string::npos) {
        EXPECT_EQ(shown.rfind("Removing: docs\\readme.txt - ", 0), 0u) << shown;
      }
    }
    EXPECT_EQ(desktop_.messages.size(), c.quiet ? 0u : 1u) << c.name;
    platform_.windows = nullptr;
  }
}

}  // namespace
}  // namespace rq
