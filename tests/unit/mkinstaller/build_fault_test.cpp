// Builder faults that were once reported as success or destroyed a file, each
// run through the built program as a user would meet it: the build is refused
// with a message naming the file, and nothing under the test's folder changes:
// no input, no earlier installer, no temporary left behind.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tests/unit/mkinstaller/project_fixture.h"

namespace rq::test {
namespace {

namespace fs = std::filesystem;

// Exit codes of the child before it runs the program.
constexpr int kCantDropRights = 90;
constexpr int kCantReachFolder = 91;

struct BuilderRun {
  int exit_code = -1;
  std::string err;
};

uid_t NobodyId() {
  const passwd* entry = getpwnam("nobody");
  return entry != nullptr ? entry->pw_uid : 65534;
}

// Gives the whole folder to `user`, links included.
void GiveTo(const fs::path& root, uid_t user) {
  ASSERT_EQ(lchown(root.c_str(), user, user), 0);
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    ASSERT_EQ(lchown(entry.path().c_str(), user, user), 0) << entry.path();
  }
}

// Runs mkinstaller with `args`, its messages into `err_path`. Mode 000 stops
// no one running as root, so a child of a root test first becomes the
// ordinary user `as_user`; `file_size_limit` (0 for none) makes every write
// beyond it fail, as on a full disk, or, with `killed_at_limit`, kills the
// builder there, as a Ctrl-C or a kill in the middle of writing would.
BuilderRun RunBuilder(const std::vector<std::string>& args, const fs::path& err_path, uid_t as_user,
               const fs::path& must_reach, rlim_t file_size_limit, bool killed_at_limit = false) {
  pid_t child = fork();
  if (child == 0) {
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int null = open("/dev/null", O_WRONLY);
    if (err < 0 || null < 0 || dup2(err, 2) < 0 || dup2(null, 1) < 0) _exit(127);
    if (as_user != geteuid()) {
      if (setgroups(0, nullptr) != 0 || setresgid(as_user, as_user, as_user) != 0 ||
          setresuid(as_user, as_user, as_user) != 0) {
        _exit(kCantDropRights);
      }
      if (access(must_reach.c_str(), R_OK | X_OK) != 0) _exit(kCantReachFolder);
    }
    if (file_size_limit != 0) {
      rlimit limit = {file_size_limit, file_size_limit};
      // A write beyond the limit fails instead of killing, unless a kill is wanted.
      signal(SIGXFSZ, killed_at_limit ? SIG_DFL : SIG_IGN);
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
    }
    std::vector<char*> argv = {const_cast<char*>(RQ_MKINSTALLER_PATH)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(RQ_MKINSTALLER_PATH, argv.data());
    _exit(127);
  }
  BuilderRun run;
  int status = 0;
  if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) {
    run.exit_code = WEXITSTATUS(status);
  }
  run.err = ReadBytes(err_path.string());
  return run;
}

// Every file and folder below `root` with its bytes, or its mode where the
// bytes can't be read.
std::map<fs::path, std::string> Snapshot(const fs::path& root) {
  std::map<fs::path, std::string> files;
  for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied);
       it != fs::recursive_directory_iterator(); ++it) {
    struct stat st;
    lstat(it->path().c_str(), &st);
    std::string state = "mode " + std::to_string(st.st_mode) + ": ";
    if (S_ISREG(st.st_mode)) {
      std::ifstream in(it->path(), std::ios::binary);
      state += in ? std::string(std::istreambuf_iterator<char>(in), {}) : "(unreadable)";
    }
    files[it->path()] = state;
  }
  return files;
}

struct Fault {
  const char* name;
  // Sets the fault up; returns the output to give -o.
  std::function<fs::path(const ProjectFixture&)> make;
  std::vector<std::string> expected;  // each must appear in the message
  bool needs_ordinary_user = false;   // the fault is a permission
  rlim_t file_size_limit = 0;
};

const char kEarlier[] = "MZ an earlier installer, kept until a new one is whole";

// The default output, with an earlier installer in its place.
fs::path EarlierOutput(const ProjectFixture& p) {
  fs::path output = p.Out("out/setup.exe");
  fs::create_directories(output.parent_path());
  WriteBytes(output.string(), kEarlier);
  return output;
}

std::function<fs::path(const ProjectFixture&)> Unreadable(const std::string& relative, mode_t mode) {
  return [relative, mode](const ProjectFixture& p) {
    fs::path path = relative == "stub.exe" ? p.stub() : p.dir() / relative;
    EXPECT_EQ(chmod(path.c_str(), mode), 0);
    return EarlierOutput(p);
  };
}

const Fault kFaults[] = {
    // Anything under files/ that can't be read, and every other input.
    {"UnreadableFile", Unreadable("files/doc/manual.txt", 0),
     {"files/doc/manual.txt: can't be read: Permission denied"}, true},
    {"UnreadableFolder", Unreadable("files/doc", 0),
     {"files/doc: can't be listed: Permission denied"}, true},
    {"FolderListedButNotEntered", Unreadable("files/doc", 0444),
     {"files/doc/manual.txt: can't be read: Permission denied"}, true},
    {"UnreadableFileOfAWrittenSection",
     [](const ProjectFixture& p) {
       p.Write("settings.txt", "[settings]\nLanguages = en\n\n[files]\nreadme.txt\t9\t0\n");
       return Unreadable("files/readme.txt", 0)(p);
     },
     {"settings.txt:5: ", "files/readme.txt: can't be read"}, true},
    {"FolderListedButNotEnteredOfAWrittenSection",
     [](const ProjectFixture& p) {
       p.Write("settings.txt", "[settings]\nLanguages = en\n\n[files]\ndoc\\manual.txt\t" +
                                   std::to_string(fs::file_size(p.dir() / "files/doc/manual.txt")) +
                                   "\t0\n");
       return Unreadable("files/doc", 0444)(p);
     },
     {"settings.txt:5: ", "files/doc/manual.txt: can't be read: Permission denied"}, true},
    {"UnreadableLanguageFile", Unreadable("lang/de.lng", 0), {"lang/de.lng: can't be read"}, true},
    {"UnreadableUninstaller", Unreadable("uninstaller.exe", 0),
     {"uninstaller.exe: can't be read"}, true},
    {"UnreadableStub", Unreadable("stub.exe", 0), {"stub.exe: can't be read"}, true},

    // -o naming an input, however it is spelled.
    {"OutputIsAProjectFile",
     [](const ProjectFixture& p) { return p.dir() / "files/readme.txt"; },
     {"files/readme.txt: the output is the same file as the input", "files/readme.txt"}},
    {"OutputIsSettingsSpelledOtherwise",
     [](const ProjectFixture& p) { return p.dir() / "files/../settings.txt"; },
     {"same file as the input", "project/settings.txt"}},
    {"OutputIsALanguageFile", [](const ProjectFixture& p) { return p.dir() / "lang/./en.lng"; },
     {"same file as the input", "lang/en.lng"}},
    {"OutputIsTheUninstallerThroughALinkedFolder",
     [](const ProjectFixture& p) {
       fs::create_directory_symlink(p.dir(), p.Out("linked"));
       return p.Out("linked/uninstaller.exe");
     },
     {"linked/uninstaller.exe: the output is the same file as the input", "uninstaller.exe"}},
    {"OutputIsAHardLinkOfTheStub",
     [](const ProjectFixture& p) {
       fs::create_directories(p.Out("out"));
       fs::create_hard_link(p.stub(), p.Out("out/setup.exe"));
       return p.Out("out/setup.exe");
     },
     {"out/setup.exe: the output is the same file as the input", "stub.exe"}},

    // A write that fails half-way (the installer has more than 5000 bytes; the
    // limit leaves room for the message): the earlier installer stays, the
    // temporary goes.
    {"OutputCantBeWrittenWhole", EarlierOutput,
     {"out/setup.exe: can't be written: File too large"}, false, 4096},
};

class BuildFaultTest : public testing::TestWithParam<Fault> {};

TEST_P(BuildFaultTest, IsRefusedNamingTheFileAndNothingIsWritten) {
  ProjectFixture project;
  TempDir messages;
  const fs::path output = GetParam().make(project);
  const fs::path root = project.Out("");

  uid_t user = geteuid();
  if (user == 0) {
    user = NobodyId();
    GiveTo(root, user);
  }
  const auto before = Snapshot(root);
  BuilderRun run = RunBuilder({"build", project.dir().string(), "-o", output.string(), "--stub",
                        project.stub().string(), "-j", "2"},
                       messages.PosixJoin("err.txt"), user, project.dir(),
                       GetParam().file_size_limit);
  if (run.exit_code == kCantDropRights || run.exit_code == kCantReachFolder) {
    if (GetParam().needs_ordinary_user) {
      GTEST_SKIP() << "running as root, and the build could not run as the ordinary user "
                   << user << (run.exit_code == kCantDropRights ? " (no right to switch users)"
                                                                : " (the test folder is out of reach)")
                   << "; as root, mode 000 does not stop reading";
    }
    run = RunBuilder({"build", project.dir().string(), "-o", output.string(), "--stub",
                      project.stub().string(), "-j", "2"},
                     messages.PosixJoin("err.txt"), geteuid(), project.dir(),
                     GetParam().file_size_limit);
  }
  EXPECT_EQ(run.exit_code, 1) << run.err;
  for (const std::string& part : GetParam().expected) {
    EXPECT_NE(run.err.find(part), std::string::npos) << "\"" << part << "\" not in: " << run.err;
  }
  EXPECT_EQ(Snapshot(root), before) << "the refused build changed a file";
}

INSTANTIATE_TEST_SUITE_P(Projects, BuildFaultTest, testing::ValuesIn(kFaults),
                         [](const testing::TestParamInfo<Fault>& info) {
                           return info.param.name;
                         });

// The same runs without a fault build the installer, so what refuses the
// builds above is the fault, not the user they run as.
TEST(BuildFaultTest, WithoutAFaultTheSameRunBuildsTheInstaller) {
  ProjectFixture project;
  TempDir messages;
  const fs::path output = EarlierOutput(project);
  uid_t user = geteuid();
  if (user == 0) {
    user = NobodyId();
    GiveTo(project.Out(""), user);
  }
  BuilderRun run = RunBuilder({"build", project.dir().string(), "-o", output.string(), "--stub",
                        project.stub().string()},
                       messages.PosixJoin("err.txt"), user, project.dir(), 1 << 20);
  if (run.exit_code == kCantDropRights || run.exit_code == kCantReachFolder) {
    GTEST_SKIP() << "running as root, and the build could not run as the ordinary user " << user;
  }
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(FileBytes(output), project.Build(project.Out("in-process.exe")));
  std::vector<fs::path> left;
  for (const auto& entry : fs::directory_iterator(output.parent_path())) left.push_back(entry.path());
  EXPECT_EQ(left, std::vector<fs::path>{output}) << "a temporary was left beside the installer";
}

// A build killed while it writes the installer leaves the earlier one byte for
// byte, and no temporary file beside it.
TEST(BuildFaultTest, ABuildKilledWhileWritingLeavesTheEarlierInstallerAndNothingElse) {
  ProjectFixture project;
  TempDir messages;
  const fs::path output = EarlierOutput(project);
  BuilderRun run = RunBuilder({"build", project.dir().string(), "-o", output.string(), "--stub",
                               project.stub().string()},
                              messages.PosixJoin("err.txt"), geteuid(), project.dir(), 4096, true);
  EXPECT_EQ(run.exit_code, -1) << "the builder was not killed: " << run.err;
  EXPECT_EQ(ReadBytes(output.string()), kEarlier);
  std::vector<fs::path> left;
  for (const auto& entry : fs::directory_iterator(output.parent_path())) left.push_back(entry.path());
  EXPECT_EQ(left, std::vector<fs::path>{output}) << "a temporary was left beside the installer";
}

// An output that is a link to the installer elsewhere gets the new installer
// written into the file it points at; the link stays a link.
TEST(BuildFaultTest, AnOutputThatIsALinkReplacesTheFileItPointsAt) {
  ProjectFixture project;
  TempDir messages;
  const fs::path target = EarlierOutput(project);
  const fs::path link = project.Out("setup-link.exe");
  fs::create_symlink("out/setup.exe", link);
  BuilderRun run = RunBuilder({"build", project.dir().string(), "-o", link.string(), "--stub",
                               project.stub().string()},
                              messages.PosixJoin("err.txt"), geteuid(), project.dir(), 0);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(FileBytes(target), project.Build(project.Out("in-process.exe")));
}

}  // namespace
}  // namespace rq::test
