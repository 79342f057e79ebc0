// `mkinstaller new DIR`: a project to start from, which builds under --strict
// once its program is in files/.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "config/string_map.h"
#include "tests/unit/mkinstaller/project_fixture.h"
#include "tools/mkinstaller/commands.h"
#include "tools/mkinstaller/project/settings_view.h"
#include "tools/mkinstaller/readback/installer_check.h"

namespace rq::test {
namespace {

namespace fs = std::filesystem;

// A builder "installed" beside the fixture's stub, with the ready translations
// and a built-in uninstaller there, as the release archive has them.
class NewProjectTest : public testing::Test {
 protected:
  // Both copies go into the stub's folder, the one that Run names as the builder's own. The
  // uninstaller is taken from the fixture's project.
  NewProjectTest() {
    fs::copy(fs::path(RQ_SOURCE_DIR) / "languages", fixture_.stub().parent_path() / "languages");
    fs::copy(fixture_.dir() / "uninstaller.exe", fixture_.stub().parent_path() / "uninstaller.exe");
  }

  // Runs mkinstaller with `args`; its exit code, with stdout and stderr kept.
  int Run(const std::vector<std::string>& args) {
    // Emptied before each run, so that a check of err_ sees the last command's messages and none
    // from an earlier one.
    out_.str("");
    err_.str("");
    // The last value places the program in the stub's folder, beside the languages and the
    // uninstaller that the constructor copied there.
    CommandContext context{out_, err_, false, (fixture_.stub().parent_path() / "mkinstaller").string()};
    return RunMkinstaller(args, context);
  }

  // GoogleTest makes a new fixture object for each test, so no test sees another's project or
  // output.
  ProjectFixture fixture_;
  std::ostringstream out_, err_;
};

TEST_F(NewProjectTest, WritesEveryKeyAndBuildsStrictOnceTheProgramIsThere) {
  const fs::path dir = fixture_.Out("Photo Tool");
  // No --name is given, so the title checked below comes from the folder, "Photo Tool". The ASSERT
  // ends the test if nothing was written to read.
  ASSERT_EQ(Run({"new", dir.string(), "--program", "bin\\phototool.exe"}), kExitOk) << err_.str();
  EXPECT_TRUE(fs::is_directory(dir / "lang"));
  EXPECT_TRUE(fs::is_empty(dir / "lang"));
  EXPECT_TRUE(fs::is_empty(dir / "files")) << "all that files/ holds is installed";
  EXPECT_TRUE(fs::is_regular_file(dir / "ABOUT-THIS-PROJECT.txt"));

  const std::vector<uint8_t> bytes = FileBytes(dir / "settings.txt");
  SettingsView view = ReadSettingsView(bytes);
  // Only the presence of each key is asked here; a few values are compared after the loop.
  for (const char16_t* key :
       {u"ApplicationTitle", u"ExecutableFileName", u"InstallDirectoryName", u"InstallDirectory_CheckForNew",
        u"InstallDirectory_CheckForEmpty", u"Languages", u"InstallForAllUsers", u"CreateStartMenuEntry",
        u"StartMenuFolderName", u"StartMenuItem_0", u"CreateDesktopItem", u"DesktopItem", u"ProductVersion",
        u"CompanyName"}) {
    // The keys are plain ASCII, so copying them unit by unit into a narrow string is enough for
    // the message.
    EXPECT_TRUE(view.settings.Has(key)) << std::string(key, key + std::char_traits<char16_t>::length(key));
  }
  EXPECT_EQ(view.settings.Get(u"ApplicationTitle"), u"Photo Tool");
  // Four fields parted by tabs; the path given with --program stands in two of them.
  EXPECT_EQ(view.settings.Get(u"DesktopItem"), u"Photo Tool\tbin\\phototool.exe\tbin\\phototool.exe\t0");
  ASSERT_FALSE(view.languages.empty());
  EXPECT_EQ(view.languages.front(), "en");

  // Not yet: the program named is not among the files.
  const std::string setup = fixture_.Out("setup.exe").string();
  EXPECT_EQ(Run({"build", dir.string(), "-o", setup, "--strict"}), kExitBadInput);
  // Write takes paths relative to the fixture's own project, so "../" is needed to reach the new
  // folder beside it.
  fixture_.Write("../Photo Tool/files/bin/phototool.exe", Pseudorandom(3000, 5));
  EXPECT_EQ(Run({"build", dir.string(), "-o", setup, "--strict"}), kExitOk) << err_.str();
  // Strict success should also be silent: no warning or other message is left on stderr.
  EXPECT_EQ(err_.str(), "");
  // The setup installs the program and nothing else.
  InstallerCheck check = CheckInstaller(ReadInstallerImage(setup));
  ASSERT_TRUE(check.problems.empty()) << check.problems.front();
  EXPECT_EQ(check.settings.files.size(), 1u);
  // Extracting shows the installed files by path, where the check above gave only their number.
  ASSERT_EQ(Run({"extract", setup, fixture_.Out("extracted").string()}), kExitOk) << err_.str();
  std::vector<std::string> installed;
  for (const auto& entry : fs::recursive_directory_iterator(fixture_.Out("extracted") / "files")) {
    // Folders are passed over, so "bin" itself is not listed, and the path is made relative to
    // files/ to be free of the temporary folder's name.
    if (entry.is_regular_file()) installed.push_back(entry.path().lexically_relative(fixture_.Out("extracted") / "files").string());
  }
  EXPECT_EQ(installed, std::vector<std::string>{"bin/phototool.exe"});
}

// A project from the last release's `new` may still hold its note in files/,
// which it said to delete: it would be installed, so it is warned of.
TEST_F(NewProjectTest, TheLastReleasesNoteInFilesIsWarnedOf) {
  const fs::path dir = fixture_.Out("Old Tool");
  ASSERT_EQ(Run({"new", dir.string()}), kExitOk) << err_.str();
  // With no --program given, the program's name is made from the folder's, "Old Tool" giving
  // "OldTool.exe". Without this file the strict build would be refused for the missing program and
  // not for the note.
  fixture_.Write("../Old Tool/files/OldTool.exe", Pseudorandom(3000, 5));
  fixture_.Write("../Old Tool/files/ABOUT-THIS-FOLDER.txt",
                 "Put the files of your program into this folder, laid out as they are to be\r\n"
                 "installed: the program named by \"ExecutableFileName\" in settings.txt, and\r\n"
                 "whatever it needs beside it, in subfolders too.\r\n\r\n"
                 "Everything here is installed, this note included: delete it.\r\n");
  const std::string setup = fixture_.Out("old.exe").string();
  EXPECT_EQ(Run({"build", dir.string(), "-o", setup, "--strict"}), kExitBadInput);
  EXPECT_NE(err_.str().find("files/ABOUT-THIS-FOLDER.txt: the note that \"mkinstaller new\" wrote; everything in "
                            "files/ is installed, so it would be too: delete it"),
            std::string::npos)
      << err_.str();
  // A file of that name with the vendor's own text is theirs to ship.
  fixture_.Write("../Old Tool/files/ABOUT-THIS-FOLDER.txt", "Our own notes.\r\n");
  // Only the text of the note differs from the refused build, so it is the content that decides
  // and not the file name.
  EXPECT_EQ(Run({"build", dir.string(), "-o", setup, "--strict"}), kExitOk) << err_.str();
}

// One refused call of `new`: the options added after the folder, the exit code and a part of the
// message on stderr.
struct NewCall {
  const char* name;
  std::vector<std::string> options;
  // When set, the target folder already holds a file of the user's.
  bool folder_with_a_file;
  int exit_code;
  const char* in_message;
};

// NewProjectTest is a plain fixture, so the parameter interface is added beside it to make
// GetParam available while keeping Run and fixture_.
class NewCallTest : public NewProjectTest, public testing::WithParamInterface<NewCall> {};

TEST_P(NewCallTest, RefusesBeforeWritingAnything) {
  const NewCall& c = GetParam();
  const fs::path dir = fixture_.Out("fresh");
  if (c.folder_with_a_file) fixture_.Write("../fresh/notes.txt", "mine");
  std::vector<std::string> args = {"new", dir.string()};
  args.insert(args.end(), c.options.begin(), c.options.end());
  EXPECT_EQ(Run(args), c.exit_code);
  EXPECT_NE(err_.str().find(c.in_message), std::string::npos) << err_.str();
  // Holds in the FolderNotEmpty case too, where the folder itself exists because the test made it.
  EXPECT_FALSE(fs::exists(dir / "settings.txt"));
}

// An option that `new` does not know is a usage error; a known option with an unusable value, or a
// folder in use, is bad input, with another exit code.
INSTANTIATE_TEST_SUITE_P(
    Calls, NewCallTest,
    testing::Values(NewCall{"FolderNotEmpty", {}, true, kExitBadInput, "not an empty folder"},
                    NewCall{"NameWithASlash", {"--name", "AC/DC"}, false, kExitBadInput, "holds \"/\""},
                    NewCall{"NameEndingInADot", {"--name", "Tool."}, false, kExitBadInput, "ends with"},
                    NewCall{"ProgramClimbingOut", {"--program", "..\\x.exe"}, false, kExitBadInput,
                            "choose another --program"},
                    NewCall{"UnknownOption", {"--title", "X"}, false, kExitUsage, "unknown option --title"}),
    [](const testing::TestParamInfo<NewCall>& info) { return info.param.name; });

TEST_F(NewProjectTest, TheFolderNamesTheProductWhenNoNameIsGiven) {
  // The slash at the end matters: std::filesystem gives an empty file name for such a path, yet
  // the product must still be called "Acme Viewer".
  ASSERT_EQ(Run({"new", fixture_.Out("Acme Viewer").string() + "/"}), kExitOk) << err_.str();
  SettingsView view = ReadSettingsView(FileBytes(fixture_.Out("Acme Viewer") / "settings.txt"));
  EXPECT_EQ(view.settings.Get(u"ApplicationTitle"), u"Acme Viewer");
  // The space is dropped and ".exe" added: "Acme Viewer" becomes "AcmeViewer.exe".
  EXPECT_EQ(view.settings.Get(u"ExecutableFileName"), u"AcmeViewer.exe");
}

// A name that holds one of the template's placeholders is written as it is.
TEST_F(NewProjectTest, ANameIsWrittenAsGiven) {
  // If placeholders were replaced again in text already filled in, this title would come out as
  // "s.exe Studio".
  ASSERT_EQ(Run({"new", fixture_.Out("p").string(), "--name", "@PROGRAM@ Studio", "--program", "s.exe"}), kExitOk);
  SettingsView view = ReadSettingsView(FileBytes(fixture_.Out("p") / "settings.txt"));
  EXPECT_EQ(view.settings.Get(u"ApplicationTitle"), u"@PROGRAM@ Studio");
}

}  // namespace
}  // namespace rq::test
