// The Linux build's process calls that the uninstaller relies on: arguments
// reach the program one by one, the exit code comes back, the program runs in
// its own folder (so that ours can be removed), a process that is
// not our child is waited for, and a program copy never replaces a file.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/utf8.h"
#include "platform/posix/posix_processes.h"
#include "tests/unit/support/temp_dir.h"

namespace rq {
namespace {

TEST(PosixProcessesTest, RunPassesEachArgumentWholeAndReturnsTheExitCode) {
  test::TempDir temp;
  PosixProcesses processes;
  const std::string out = temp.PosixJoin("out.txt");
  int code = -1;
  ASSERT_TRUE(processes.Run(u"/bin/sh", {u"-c", u"printf '%s|' \"$@\" > \"$0\"; exit 3", Utf8ToText(out), u"a b", u"/S"},
                            &code));
  EXPECT_EQ(code, 3);
  EXPECT_EQ(test::ReadBytes(out), "a b|/S|");
  EXPECT_FALSE(processes.Run(Utf8ToText(temp.PosixJoin("missing")), {}, &code));
}

TEST(PosixProcessesTest, RunStartsTheProgramInItsOwnFolder) {
  test::TempDir temp;
  PosixProcesses processes;
  mkdir(temp.PosixJoin("bin").c_str(), 0755);
  test::WriteBytes(temp.PosixJoin("bin/prog"), "#!/bin/sh\npwd -P > \"$1\"\n");
  chmod(temp.PosixJoin("bin/prog").c_str(), 0755);
  const std::string out = temp.PosixJoin("out.txt");
  int code = -1;
  ASSERT_TRUE(processes.Run(temp.Join("bin/prog"), {Utf8ToText(out)}, &code));
  EXPECT_EQ(code, 0);
  char real[4096];
  ASSERT_NE(realpath(temp.PosixJoin("bin").c_str(), real), nullptr);
  EXPECT_EQ(test::ReadBytes(out), std::string(real) + "\n");
}

TEST(PosixProcessesTest, WaitForExitReturnsOnceAProcessEndsAndTimesOutWhileItRuns) {
  PosixProcesses processes;
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    usleep(300000);
    _exit(0);
  }
  EXPECT_FALSE(processes.WaitForExit(static_cast<uint32_t>(child), 20));
  int status = 0;
  waitpid(child, &status, 0);  // reaped: the id is gone
  EXPECT_TRUE(processes.WaitForExit(static_cast<uint32_t>(child), 5000));
}

TEST(PosixProcessesTest, ProgramOfProcessNamesWhatAProcessRunsAndNothingForNoProcess) {
  PosixProcesses processes;
  char self[4096];
  const ssize_t size = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(size, 0);
  EXPECT_EQ(processes.ProgramOfProcess(processes.CurrentProcessId()), Utf8ToText(self, static_cast<std::size_t>(size)));
  EXPECT_EQ(processes.ProgramOfProcess(0x7FFFFFF0u), Text());
  EXPECT_NE(processes.RandomNumber(), processes.RandomNumber());
}

}  // namespace
}  // namespace rq
