// Links on the POSIX host: the backend reports a symbolic link as the reparse
// point that a junction or a symbolic link is on Windows, and the walk below a
// root finds one on any part of a path.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/posix/posix_file_system.h"
#include "tests/unit/support/temp_dir.h"

namespace rq {
namespace {

// root/real/file.txt, root/real/sub/, and links to them beside them; a link to
// a folder outside the root and one that points nowhere.
class ReparsePointTest : public testing::Test {
 protected:
  ReparsePointTest() {
    mkdir(dir_.PosixJoin("root").c_str(), 0755);
    mkdir(dir_.PosixJoin("root/real").c_str(), 0755);
    mkdir(dir_.PosixJoin("root/real/sub").c_str(), 0755);
    mkdir(dir_.PosixJoin("elsewhere").c_str(), 0755);
    test::WriteBytes(dir_.PosixJoin("root/real/file.txt"), "x");
    symlink(dir_.PosixJoin("elsewhere").c_str(), dir_.PosixJoin("root/out").c_str());
    symlink(dir_.PosixJoin("root/real/file.txt").c_str(), dir_.PosixJoin("root/real/file_link.txt").c_str());
    symlink(dir_.PosixJoin("gone").c_str(), dir_.PosixJoin("root/real/dangling").c_str());
  }
  Text In(const std::string& name) const { return dir_.Join("root\\" + name); }

  test::TempDir dir_;
  PosixFileSystem files_;
};

TEST_F(ReparsePointTest, OnlyTheLinkItselfIsOne) {
  const struct {
    const char* name;
    bool link;
  } cases[] = {
      {"real", false},         {"real\\file.txt", false}, {"real\\sub", false},
      {"out", true},           {"out\\", true},           {"real\\file_link.txt", true},
      {"real\\dangling", true}, {"missing", false},
      // A part before the last is followed: what lies behind a link is no link.
      {"out\\..", false},
  };
  for (const auto& c : cases) EXPECT_EQ(files_.IsReparsePoint(In(c.name)), c.link) << c.name;
  EXPECT_FALSE(files_.IsReparsePoint(u""));
}

TEST_F(ReparsePointTest, WalkBelowTheRootFindsALinkOnAnyPart) {
  const Text root = dir_.Join("root");
  const struct {
    const char* name;
    bool found;
  } cases[] = {
      {"real\\sub\\new.txt", false},
      {"real\\file.txt", false},
      {"real\\new\\deeper\\new.txt", false},  // missing parts hold nothing
      {"real/sub/new.txt", false},
      {"real\\\\sub\\new.txt", false},
      {"out\\readme.txt", true},              // the first part
      {"out\\sub\\readme.txt", true},
      {"real\\file_link.txt", true},          // the last part
      {"real\\dangling", true},
      {"real/dangling", true},
  };
  for (const auto& c : cases) EXPECT_EQ(HasReparsePointBelow(files_, root, In(c.name)), c.found) << c.name;
}

TEST_F(ReparsePointTest, RootItselfIsTheCallersChoice) {
  // The chosen root may be a link; only what lies below it counts.
  const Text linked_root = dir_.Join("root\\out");
  EXPECT_FALSE(HasReparsePointBelow(files_, linked_root, linked_root + u"\\file.txt"));
  EXPECT_FALSE(HasReparsePointBelow(files_, linked_root + u"\\", linked_root + u"\\file.txt"));
}

TEST_F(ReparsePointTest, PathOutsideTheRootCountsAsOne) {
  const Text root = dir_.Join("root");
  EXPECT_TRUE(HasReparsePointBelow(files_, root, dir_.Join("elsewhere\\file.txt")));
  EXPECT_TRUE(HasReparsePointBelow(files_, root, dir_.Join("rootless\\file.txt")));  // a longer name
  EXPECT_TRUE(HasReparsePointBelow(files_, root, root));
}

}  // namespace
}  // namespace rq
