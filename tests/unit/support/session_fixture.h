// The platform and session most tests of the run need: real files in a
// temporary directory through the POSIX backend (or a test's own file system
// built on it), a fake clock and environment, a recording desktop and shell.
// A test fixture inherits it beside ::testing::Test (or TestWithParam) and uses
// the members by name; a windowing fake, where a test needs one, is its own.
#pragma once

#include <string>
#include <type_traits>
#include <utility>

#include <gtest/gtest.h>

#include "base/path.h"
#include "base/utf8.h"
#include "install/session.h"
#include "platform/posix/posix_file_system.h"
#include "tests/unit/support/fake_desktop.h"
#include "tests/unit/support/fake_environment.h"
#include "tests/unit/support/fake_shell.h"
#include "tests/unit/support/temp_dir.h"

namespace rq::test {

// A shell that works on the files (one that writes its links) is made from them.
template <typename ShellType, typename FilesType>
ShellType MakeShell(FilesType& files) {
  if constexpr (std::is_constructible_v<ShellType, FilesType&>) {
    return ShellType(files);
  } else {
    return ShellType();
  }
}

template <typename FilesType = PosixFileSystem, typename ShellType = FakeShell>
class SessionFixture {
 protected:
  // The installation log as the steps write it, in "log.txt" of the temporary directory.
  void OpenLog() {
    session_.install_log =
        TextFile::Open(files_, temp_.Join("log.txt"), kAccessReadWrite, kShareRead, Disposition::kOpenAlways);
    ASSERT_TRUE(session_.install_log.IsOpen());
  }

  // A file that the test wrote into the work directory, held as a run holds
  // the files it wrote there (the steps read them only through that handle).
  void HoldWorkFile(const std::string& name) {
    const Text text_name = Utf8ToText(name);
    FileHandle file(files_, files_.Open(JoinPath(session_.work_directory, text_name), kAccessRead, kShareRead,
                                        Disposition::kOpenExisting, kFlagNone));
    ASSERT_TRUE(file.IsOpen()) << name;
    for (Session::WorkFile& held : session_.work_files) {
      if (held.name == text_name) {
        held.file = std::move(file);
        return;
      }
    }
    session_.work_files.push_back(Session::WorkFile{text_name, std::move(file)});
  }

  TempDir temp_;
  FilesType files_;
  FakeEnvironment env_;
  FakeDesktop desktop_;
  ShellType shell_ = MakeShell<ShellType>(files_);
  Platform platform_{files_, env_, desktop_, shell_};
  Session session_{platform_};
};

}  // namespace rq::test
