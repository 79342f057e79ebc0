// Programs started by the Linux build: in their directory, with their
// parameters, and never through a shell that could read a path as a command.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "base/utf8.h"
#include "platform/posix/posix_desktop.h"
#include "tests/unit/support/temp_dir.h"

namespace rq {
namespace {

// The started program runs on by itself: wait for what it writes, with a
// generous deadline.
bool AppearsWithin(const std::string& path, std::chrono::seconds deadline) {
  auto end = std::chrono::steady_clock::now() + deadline;
  while (std::chrono::steady_clock::now() < end) {
    if (test::Exists(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

class PosixDesktopTest : public ::testing::Test {
 protected:
  // A program in a directory whose name a shell would expand.
  PosixDesktopTest() : dir_(temp_.PosixJoin("a $(touch injected) b")) {
    mkdir(dir_.c_str(), 0755);
    test::WriteBytes(dir_ + "/tool", "#!/bin/sh\npwd > started.txt\necho \"$@\" >> started.txt\n");
    chmod((dir_ + "/tool").c_str(), 0755);
  }

  test::TempDir temp_;
  std::string dir_;
  PosixDesktop desktop_;
};

TEST_F(PosixDesktopTest, StartsTheQuotedProgramInItsDirectoryWithParameters) {
  ASSERT_TRUE(desktop_.StartProcess(u"\"" + Utf8ToText(dir_) + u"/tool\" one two", Utf8ToText(dir_)));
  ASSERT_TRUE(AppearsWithin(dir_ + "/started.txt", std::chrono::seconds(20)));
  // Give the script a moment to finish its second line, by waiting for it.
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (test::ReadBytes(dir_ + "/started.txt").find("one two") == std::string::npos &&
         std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(test::ReadBytes(dir_ + "/started.txt"), dir_ + "\none two\n");
  EXPECT_FALSE(test::Exists(temp_.PosixJoin("injected")));
  EXPECT_FALSE(test::Exists(dir_ + "/injected"));
}

TEST_F(PosixDesktopTest, MissingOrNonExecutableProgramIsAFailure) {
  EXPECT_FALSE(desktop_.StartProcess(u"\"" + Utf8ToText(dir_) + u"/missing\"", Text()));
  test::WriteBytes(dir_ + "/plain.txt", "text");
  EXPECT_FALSE(desktop_.StartProcess(u"\"" + Utf8ToText(dir_) + u"/plain.txt\"", Text()));
  EXPECT_FALSE(desktop_.StartProcess(u"", Text()));
}

// Each question takes one line of the input as its answer: the line end of one
// answer is not the next one's.
TEST(PosixDesktopQuestions, TwoQuestionsAnsweredFromOneInputStream) {
  const struct {
    const char* input;
    MessageAnswer first, second;
  } cases[] = {
      {"n\ny\n", MessageAnswer::kNo, MessageAnswer::kYes},
      {"yes\nY\n", MessageAnswer::kYes, MessageAnswer::kYes},
      {"  y\nno\n", MessageAnswer::kYes, MessageAnswer::kNo},
      {"\ny", MessageAnswer::kNo, MessageAnswer::kYes},
      {"y\n", MessageAnswer::kYes, MessageAnswer::kNo},  // no second line: no
  };
  for (const auto& c : cases) {
    std::string input = c.input;
    FILE* answers = fmemopen(&input[0], input.size(), "r");
    FILE* messages = fopen("/dev/null", "w");
    ASSERT_NE(answers, nullptr);
    ASSERT_NE(messages, nullptr);
    PosixDesktop desktop(answers, messages);
    const Text caption = u"Setup";
    EXPECT_EQ(desktop.ShowMessage(&caption, u"Create it?", MessageButtons::kYesNo), c.first) << c.input;
    EXPECT_EQ(desktop.ShowMessage(&caption, u"Start it?", MessageButtons::kYesNo), c.second) << c.input;
    fclose(answers);
    fclose(messages);
  }
}

}  // namespace
}  // namespace rq
