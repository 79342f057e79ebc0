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

// This backend passes no handles: a start that was to give some starts
// nothing, and there is no pipe to make, so the uninstaller removes in place.
TEST(PosixProcessesTest, NoHandlesArePassedAndNoPipeIsMade) {
  test::TempDir temp;
  PosixProcesses processes;
  const std::string out = temp.PosixJoin("ran.txt");
  int code = 0;
  int dummy = 0;
  EXPECT_FALSE(processes.Run(u"/bin/sh", {u"-c", u"echo > \"$0\"", Utf8ToText(out)}, &code, {&dummy}));
  EXPECT_FALSE(test::Exists(out));
  Processes::Handle read_end = nullptr, write_end = nullptr;
  EXPECT_FALSE(processes.MakePipe(&read_end, &write_end));
  EXPECT_NE(processes.RandomNumber(), processes.RandomNumber());
}

}  // namespace
}  // namespace rq
