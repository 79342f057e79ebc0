// The checked acts below a held root on the POSIX host: what is removed,
// written, renamed or made is what the path names below the root, reached through
// no symbolic link, also when a link was swapped in or a folder renamed after
// the root was taken.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/posix/posix_file_system.h"
#include "platform/root_folder.h"
#include "tests/unit/support/temp_dir.h"

namespace rq {
namespace {

// root/sub/file.txt, root/sub/empty/, root/full/x.txt; a victim folder beside
// the root with files of the same names, and links into it.
class CheckedFilesTest : public testing::Test {
 protected:
  CheckedFilesTest() {
    for (const char* dir : {"root", "root/sub", "root/sub/empty", "root/full", "victim", "victim/empty"}) {
      mkdir(Posix(dir).c_str(), 0755);
    }
    for (const char* file : {"root/sub/file.txt", "root/full/x.txt", "victim/file.txt", "victim/x.txt"}) {
      test::WriteBytes(Posix(file), "x");
    }
    symlink(Posix("victim").c_str(), Posix("root/linked").c_str());
    symlink(Posix("victim/file.txt").c_str(), Posix("root/sub/file_link.txt").c_str());
    root_ = RootFolder(files_, dir_.Join("root"));
  }
  std::string Posix(const std::string& name) const { return dir_.PosixJoin(name); }
  Text In(const std::string& name) const { return dir_.Join("root\\" + name); }
  bool Exists(const std::string& name) const {
    struct stat st;
    return lstat(Posix(name).c_str(), &st) == 0;
  }
  // `from` renamed to `to`, and a link to the victim folder put in its place.
  void SwapForLink(const std::string& from, const std::string& to) {
    ASSERT_EQ(rename(Posix(from).c_str(), Posix(to).c_str()), 0);
    ASSERT_EQ(symlink(Posix("victim").c_str(), Posix(from).c_str()), 0);
  }

  test::TempDir dir_;
  PosixFileSystem files_;
  RootFolder root_;
};

TEST_F(CheckedFilesTest, RemovesOnlyWhatLiesWhereItIsNamed) {
  const struct {
    const char* name;
    unsigned flags;
    bool removed;
    const char* stays;  // what must be there afterwards ("" for nothing)
  } cases[] = {
      {"sub\\file.txt", kRemoveFile, true, "victim/file.txt"},
      {"sub\\empty", kRemoveFile, false, "root/sub/empty"},         // a folder is no file
      {"sub/empty", kRemoveFolder, true, ""},
      {"full", kRemoveFolder, false, "root/full/x.txt"},            // not empty
      {"full\\x.txt", kRemoveFolder, false, "root/full/x.txt"},     // nor a file a folder
      {"linked\\file.txt", kRemoveFile, false, "victim/file.txt"},  // through a link
      {"linked\\empty", kRemoveFolder, false, "victim/empty"},
      {"linked", kRemoveFolder, false, "root/linked"},              // a link itself
      {"sub\\file_link.txt", kRemoveFile, false, "root/sub/file_link.txt"},
      {"sub\\..\\full\\x.txt", kRemoveFile, false, "root/full/x.txt"},
      {"missing.txt", kRemoveFile, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(root_.Remove(In(c.name), c.flags), c.removed);
    if (*c.stays != '\0') EXPECT_TRUE(Exists(c.stays));
  }
  EXPECT_TRUE(Exists("victim/file.txt"));
  EXPECT_FALSE(root_.Remove(dir_.Join("victim\\x.txt")));  // outside the root
  EXPECT_TRUE(Exists("victim/x.txt"));
}

TEST_F(CheckedFilesTest, ReadOnlyFileGoesOnlyWhenAsked) {
  chmod(Posix("root/sub/file.txt").c_str(), 0444);
  EXPECT_FALSE(root_.Remove(In("sub\\file.txt")));
  EXPECT_TRUE(Exists("root/sub/file.txt"));
  EXPECT_TRUE(root_.Remove(In("sub\\file.txt"), kRemoveReadOnly));
  EXPECT_FALSE(Exists("root/sub/file.txt"));
}

TEST_F(CheckedFilesTest, TheRootItselfGoesWhenEmptyAndStillItself) {
  const RootFolder empty(files_, In("sub\\empty"));
  EXPECT_FALSE(empty.Remove(In("sub\\empty")));  // not as a file
  EXPECT_TRUE(empty.Remove(In("sub\\empty"), kRemoveFolder));
  EXPECT_FALSE(Exists("root/sub/empty"));

  mkdir(Posix("root/again").c_str(), 0755);
  const RootFolder again(files_, In("again"));
  SwapForLink("root/again", "root/again_moved");
  EXPECT_FALSE(again.Remove(In("again"), kRemoveFolder));
  EXPECT_TRUE(Exists("root/again") && Exists("root/again_moved"));
}

// The root was taken; then, before the removal, a folder on the way was
// swapped for a link to the victim folder.
TEST_F(CheckedFilesTest, LinkSwappedInAfterTheRootWasTakenIsRefused) {
  SwapForLink("root/sub", "root/sub_moved");
  EXPECT_FALSE(root_.Remove(In("sub\\file.txt")));
  EXPECT_FALSE(root_.Remove(In("sub\\empty"), kRemoveFolder));
  EXPECT_TRUE(Exists("victim/file.txt"));
  EXPECT_TRUE(Exists("victim/empty"));
  EXPECT_EQ(root_.Open(In("sub\\new.txt"), kAccessWrite, kShareRead, Disposition::kCreateAlways), nullptr);
  EXPECT_FALSE(Exists("victim/new.txt"));
}

// The root itself renamed away after it was taken, and a new folder of its
// name made: the new folder's files are not the root's, and stay.
TEST_F(CheckedFilesTest, RootRenamedAfterItWasTakenLeavesTheNewFolderAlone) {
  ASSERT_EQ(rename(Posix("root").c_str(), Posix("root_moved").c_str()), 0);
  mkdir(Posix("root").c_str(), 0755);
  mkdir(Posix("root/sub").c_str(), 0755);
  test::WriteBytes(Posix("root/sub/file.txt"), "new");
  root_.Remove(In("sub\\file.txt"));
  EXPECT_TRUE(Exists("root/sub/file.txt"));
}

TEST_F(CheckedFilesTest, OpensAndCreatesOnlyWhereNamedAndNeverThroughALink) {
  FileHandle made(files_, root_.Open(In("sub\\new.txt"), kAccessReadWrite, kShareRead, Disposition::kCreateAlways));
  ASSERT_TRUE(made.IsOpen());
  uint32_t done = 0;
  EXPECT_TRUE(files_.Write(made.Get(), "abc", 3, &done));
  made.Close();
  EXPECT_EQ(test::ReadBytes(Posix("root/sub/new.txt")), "abc");
  FileHandle again(files_, root_.Open(In("sub\\new.txt"), kAccessWrite, kShareRead, Disposition::kCreateAlways));
  ASSERT_TRUE(again.IsOpen());
  again.Close();
  EXPECT_EQ(test::ReadBytes(Posix("root/sub/new.txt")), "");  // cut to nothing

  for (const char* name : {"linked\\file.txt", "linked\\new.txt", "sub\\file_link.txt", "sub", "..\\victim\\x.txt"}) {
    EXPECT_EQ(root_.Open(In(name), kAccessWrite, kShareRead, Disposition::kCreateAlways), nullptr) << name;
  }
  EXPECT_EQ(test::ReadBytes(Posix("victim/file.txt")), "x");
  EXPECT_EQ(test::ReadBytes(Posix("victim/x.txt")), "x");
  EXPECT_FALSE(Exists("victim/new.txt"));
}

// A hard link lies where it is named, and its data is the other name's too:
// it may be read, never written nor cut.
TEST_F(CheckedFilesTest, FileWithAHardLinkElsewhereIsNotWritten) {
  ASSERT_EQ(link(Posix("victim/x.txt").c_str(), Posix("root/sub/hard.txt").c_str()), 0);
  for (Disposition disposition : {Disposition::kCreateAlways, Disposition::kOpenAlways,
                                  Disposition::kTruncateExisting, Disposition::kOpenExisting}) {
    EXPECT_EQ(root_.Open(In("sub\\hard.txt"), kAccessWrite, kShareRead, disposition), nullptr);
  }
  EXPECT_EQ(test::ReadBytes(Posix("victim/x.txt")), "x");
  FileHandle read(files_, root_.Open(In("sub\\hard.txt"), kAccessRead, kShareRead, Disposition::kOpenExisting));
  EXPECT_TRUE(read.IsOpen());
  // Removing it takes only this name, and never makes the other file writable.
  ASSERT_EQ(chmod(Posix("victim/x.txt").c_str(), 0444), 0);
  EXPECT_FALSE(root_.Remove(In("sub\\hard.txt"), kRemoveReadOnly));
  struct stat st;
  ASSERT_EQ(stat(Posix("victim/x.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0444u);
  ASSERT_EQ(chmod(Posix("victim/x.txt").c_str(), 0644), 0);
  EXPECT_TRUE(root_.Remove(In("sub\\hard.txt")));
  EXPECT_EQ(test::ReadBytes(Posix("victim/x.txt")), "x");
}

TEST_F(CheckedFilesTest, RenameGoesThroughTheOpenFileAndOnlyWhileItLiesWhereNamed) {
  FileHandle part(files_, root_.Open(In("sub\\file.txt.part"), kAccessReadWrite, kShareRead,
                                     Disposition::kCreateAlways));
  ASSERT_TRUE(part.IsOpen());
  EXPECT_FALSE(root_.Rename(part.Get(), In("sub\\file.txt.part"), In("full\\file.txt")));  // another folder
  EXPECT_TRUE(root_.Rename(part.Get(), In("sub\\file.txt.part"), In("sub\\file.txt")));
  EXPECT_FALSE(Exists("root/sub/file.txt.part"));
  EXPECT_EQ(test::ReadBytes(Posix("root/sub/file.txt")), "");

  // Its folder swapped for a link between the write and the rename: the
  // victim's file of the target's name stays as it was.
  FileHandle late(files_, root_.Open(In("sub\\x.txt.part"), kAccessReadWrite, kShareRead,
                                     Disposition::kCreateAlways));
  ASSERT_TRUE(late.IsOpen());
  test::WriteBytes(Posix("victim/x.txt.part"), "theirs");
  SwapForLink("root/sub", "root/sub_moved");
  EXPECT_FALSE(root_.Rename(late.Get(), In("sub\\x.txt.part"), In("sub\\x.txt")));
  EXPECT_EQ(test::ReadBytes(Posix("victim/x.txt")), "x");
  EXPECT_TRUE(Exists("victim/x.txt.part"));
}

TEST_F(CheckedFilesTest, MakesAFolderOnlyWhereNamedAndNeverThroughALink) {
  const struct {
    const char* name;
    bool made;
    const char* not_made;  // where it must not appear ("" for nowhere to look)
  } cases[] = {
      {"sub\\new", true, "victim/new"},
      {"sub/empty/deeper", true, ""},
      {"sub\\empty", false, ""},             // there already
      {"linked\\new", false, "victim/new"},  // through a link
      {"sub\\file_link.txt\\new", false, "victim/file.txt/new"},
      {"sub\\..\\new", false, "root/new"},
      {"missing\\new", false, "root/missing"},  // one level at a time
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(root_.MakeDirectory(In(c.name)), c.made);
    if (*c.not_made != '\0') EXPECT_FALSE(Exists(c.not_made));
  }
  EXPECT_TRUE(Exists("root/sub/new") && Exists("root/sub/empty/deeper"));
  EXPECT_FALSE(root_.MakeDirectory(dir_.Join("victim\\new")));  // outside the root
  EXPECT_FALSE(Exists("victim/new"));

  // A folder on the way swapped for a link after the root was taken.
  SwapForLink("root/sub", "root/sub_moved");
  EXPECT_FALSE(root_.MakeDirectory(In("sub\\later")));
  EXPECT_FALSE(Exists("victim/later") || Exists("root/sub_moved/later"));
}

TEST_F(CheckedFilesTest, RootThatCantBeOpenedRefusesEverything) {
  const RootFolder none(files_, dir_.Join("missing"));
  EXPECT_FALSE(none.IsHeld());
  EXPECT_FALSE(none.Remove(dir_.Join("missing\\file.txt")));
  EXPECT_FALSE(none.MakeDirectory(dir_.Join("missing\\new")));
  const RootFolder file(files_, In("sub\\file.txt"));  // no folder
  EXPECT_FALSE(file.IsHeld());
  EXPECT_FALSE(file.Remove(In("sub\\file.txt")));
  EXPECT_TRUE(Exists("root/sub/file.txt"));
}

}  // namespace
}  // namespace rq
