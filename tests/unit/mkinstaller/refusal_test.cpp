// What the installer could not install is refused, with a message that names the
// file or line and what is wrong.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/unit/mkinstaller/project_fixture.h"

namespace rq::test {
namespace {

namespace fs = std::filesystem;

// A settings.txt with a written "[files]" section whose third line (line 5) is `line`.
std::string WithFilesLine(const std::string& line) {
  return "[settings]\nLanguages = en\n\n[files]\nreadme.txt\t9\t0\n" + line + "\n";
}

// One way to spoil a project, and what the refusal must then say. Both parameterized tests below
// run each entry against a project of their own.
struct Refusal {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // ASCII letters, digits and underscores. Only the pointer is kept, which string literals make
  // sound.
  const char* name;
  // Runs before the build and alters the project's files on disk, which is why a const fixture is
  // enough.
  std::function<void(const ProjectFixture&)> change;
  // Looked up as plain, case-sensitive substrings in no particular order, so the wording between
  // them may change freely.
  std::vector<std::string> expected;  // each must appear in the message
};

class RefusalTest : public testing::TestWithParam<Refusal> {};

TEST_P(RefusalTest, NamesTheFileOrLineAndWhatIsWrong) {
  ProjectFixture project;
  GetParam().change(project);
  std::string message = project.BuildMessage();
  // An empty message means the build was accepted. The test stops here, as looking for the parts
  // in an empty string would only add noise.
  ASSERT_FALSE(message.empty()) << "the build was not refused";
  for (const std::string& part : GetParam().expected) {
    EXPECT_NE(message.find(part), std::string::npos) << "\"" << part << "\" not in: " << message;
  }
  // A refusal must also leave no output behind, not even a partly written installer.
  EXPECT_FALSE(fs::exists(project.Out("refused.exe")));
}

// A refused build leaves the installer of an earlier build as it was, and no
// temporary file beside it.
TEST_P(RefusalTest, LeavesAnEarlierInstallerByteForByte) {
  ProjectFixture project;
  // The build never has to read this text; it only has to differ from anything a build would
  // write, so that an overwrite shows.
  const std::string earlier = "MZ an earlier installer";
  WriteBytes(project.Out("refused.exe").string(), earlier);
  // The listing is taken after the earlier installer is written and before the build, so a
  // leftover file of any name shows up as a difference.
  std::vector<fs::path> before;
  for (const auto& entry : fs::directory_iterator(project.Out(""))) before.push_back(entry.path());
  GetParam().change(project);
  ASSERT_FALSE(project.BuildMessage().empty()) << "the build was not refused";
  EXPECT_EQ(ReadBytes(project.Out("refused.exe").string()), earlier);
  std::vector<fs::path> after;
  for (const auto& entry : fs::directory_iterator(project.Out(""))) after.push_back(entry.path());
  // directory_iterator gives entries in no specified order, so both lists are sorted before they
  // are compared.
  std::sort(before.begin(), before.end());
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, before);
}

void WriteSettings(const ProjectFixture& p, const std::string& text) { p.Write("settings.txt", text); }

// A file in files/ whose name the installer could not carry (the "[files]"
// section is generated from files/).
Refusal BadName(const char* name, const std::string& file, const std::string& reason) {
  // The name is captured by value because the lambda runs long after this function has returned. A
  // slash in it makes folders: "con/x.txt" tests a bad folder name. The message must repeat the
  // path unaltered, even with a tab or line feed in it.
  return {name, [file](const ProjectFixture& p) { p.Write("files/" + file, "x"); },
          {"files/" + file, reason}};
}

// A written "[files]" line with a bad path; the named file exists where it could.
Refusal BadLine(const char* name, const std::string& path, const std::string& reason) {
  return {name,
          [path](const ProjectFixture& p) {
            // The path is followed by tab-separated fields, the first being the size. An empty
            // path thus gives a line that begins with a tab.
            WriteSettings(p, WithFilesLine(path + "\t1\t0"));
          },
          {"settings.txt:6:", reason}};
}

// A file in files/ named like a file the installer writes for itself into the
// installation directory (the fixture's ExecutableFileName is bin\\tool.exe).
Refusal OwnFile(const char* name, const std::string& file, const std::string& which) {
  // The expected name is the installer's own spelling, not the file's: TEMP.PACK must be reported
  // against "temp.pack". With bin\tool.exe as the executable, the other two names are
  // tool_install_log.txt and tool_uninstall.exe.
  return {name, [file](const ProjectFixture& p) { p.Write("files/" + file, "x"); },
          {"files/" + file, which, "installation directory"}};
}

// The same for a written "[files]" line (line 6).
Refusal OwnFileLine(const char* name, const std::string& path, const std::string& which) {
  return {name,
          [path](const ProjectFixture& p) {
            WriteSettings(p, "[settings]\nExecutableFileName = bin\\tool.exe\nLanguages = en\n\n[files]\n" +
                                 path + "\t1\t0\n");
          },
          {"settings.txt:6:", "\"" + path + "\"", which, "installation directory"}};
}

// Entries that write no "[files]" section have it generated from files/, so their messages name a
// file instead of a settings line. Where a control character stands before a letter that is also a
// hex digit, the literal is split, as in "a\x01" "b.txt": unsplit, \x would take the b as well and
// give 0x1b.
const Refusal kRefusals[] = {
    {"MissingSettingsSection",
     [](const ProjectFixture& p) { WriteSettings(p, "[Settings]\nLanguages = en\n"); },
     {"settings.txt", "no \"[settings]\" section", "write \"[settings]\" on a line of its own"}},
    {"SettingsAfterABlankLineOnly",
     [](const ProjectFixture& p) { WriteSettings(p, "[settings]\n\nLanguages = en\n"); },
     {"settings.txt", "\"Languages\" is empty",
      "settings.txt:3: \"Languages\" is never read: the blank line 2 ends"}},
    {"LanguagesInOtherLetterCase",
     [](const ProjectFixture& p) { WriteSettings(p, "[settings]\nlanguages = en\n"); },
     {"settings.txt", "\"Languages\" is empty", "settings.txt:2: unknown key \"languages\"",
      "write \"Languages\"?"}},
    {"EmptyLanguages",
     [](const ProjectFixture& p) { WriteSettings(p, "[settings]\nLanguages =    \n"); },
     {"settings.txt", "\"Languages\" is empty", "write \"Languages = en\", with lang/en.lng"}},
    {"LanguageIdentifierLeavesTheFolder",
     [](const ProjectFixture& p) { WriteSettings(p, "[settings]\nLanguages = en ../de\n"); },
     {"settings.txt", "\"../de\"", "can't be a file name"}},
    {"MissingLanguageFile", [](const ProjectFixture& p) { p.Remove("lang/de.lng"); },
     {"lang/de.lng", "missing", "\"de\""}},
    {"MissingSettingsFile", [](const ProjectFixture& p) { p.Remove("settings.txt"); },
     {"settings.txt", "missing"}},
    {"MissingUninstaller", [](const ProjectFixture& p) { p.Remove("uninstaller.exe"); },
     {"uninstaller.exe", "missing"}},
    {"MissingFilesFolder", [](const ProjectFixture& p) { p.Remove("files"); },
     {"files", "missing"}},
    {"MissingFile",
     [](const ProjectFixture& p) { WriteSettings(p, WithFilesLine("doc\\gone.txt\t3\t0")); },
     {"settings.txt:6:", "files/doc/gone.txt", "missing", "put the file there, or remove the line"}},
    {"LineNamesAFolder", [](const ProjectFixture& p) { WriteSettings(p, WithFilesLine("doc\t0\t0")); },
     {"settings.txt:6:", "files/doc is a folder", "name one of its files"}},
    {"LineNamesAPipe",
     [](const ProjectFixture& p) {
       // A build that opened the pipe for reading would wait for a writer that never comes, so the
       // file type has to be checked first. If mkfifo fails, ASSERT_EQ leaves only this lambda;
       // the test records the failure and still goes on to build.
       ASSERT_EQ(mkfifo((p.dir() / "files/pipe").c_str(), 0644), 0);
       WriteSettings(p, WithFilesLine("pipe\t0\t0"));
     },
     {"settings.txt:6:", "files/pipe is not a regular file"}},
    // Windows takes these for one place: one of them would be lost.
    {"TwoLinesDifferingInLetterCase",
     [](const ProjectFixture& p) {
       // Nine bytes, matching the size in the line below, so that letter case is the only thing
       // wrong. The file system under the test must tell README.TXT and readme.txt apart.
       p.Write("files/README.TXT", "Read me.\n");
       WriteSettings(p, WithFilesLine("README.TXT\t9\t0"));
     },
     {"settings.txt:6:", "\"README.TXT\" and \"readme.txt\" differ only in letter case", "rename one"}},
    {"FileWhereALineNeedsAFolder",
     [](const ProjectFixture& p) {
       // Makes a folder Readme.txt beside the fixture's file readme.txt; the two can exist
       // together only where letter case counts.
       p.Write("files/Readme.txt/a.txt", "a");
       WriteSettings(p, WithFilesLine("Readme.txt/a.txt\t1\t0"));
     },
     {"settings.txt:6:", "\"Readme.txt/a.txt\" and \"readme.txt\" need one name as a file and as a folder"}},
    {"FilesDifferingInLetterCase", [](const ProjectFixture& p) { p.Write("files/ReadMe.txt", "Read me!\n"); },
     {"files/readme.txt", "files/ReadMe.txt", "differ only in letter case"}},
    {"LatinLettersDifferingInCase",
     [](const ProjectFixture& p) {
       // The names differ only in their first letter, É against é, so a comparison that folds just
       // A to Z would miss the clash.
       p.Write("files/doc/\u00c9t\u00e9.txt", "a");
       p.Write("files/doc/\u00e9t\u00e9.txt", "b");
     },
     {"differ only in letter case"}},
    {"SizeMismatch",
     [](const ProjectFixture& p) {
       WriteSettings(p, "[settings]\nLanguages = en\n\n[files]\n\nreadme.txt\t10\t0\n");
     },
     {"settings.txt:6:", "readme.txt", "has 9 bytes", "size 10", "write 9, or remove the \"[files]\" section"}},
    {"SizeFieldMissing",
     [](const ProjectFixture& p) { WriteSettings(p, WithFilesLine("bin/tool.exe")); },
     {"settings.txt:6:", "tool.exe", "has 5000 bytes", "size 0"}},
    BadLine("AbsoluteSlash", "/etc/passwd", "absolute"),
    BadLine("AbsoluteBackslash", "\\Windows\\x.dll", "absolute"),
    BadLine("DriveLetter", "C:\\x.dll", "absolute"),
    BadLine("ClimbsOut", "..\\outside.txt", "climbs out"),
    BadLine("ClimbsOutLater", "doc/../../outside.txt", "climbs out"),
    // The installer takes no "." or ".." part, not even one that stays inside.
    BadLine("ParentPartThatStaysInside", "doc/sub/../manual.txt", "climbs out"),
    BadLine("CurrentFolderPart", "doc/./manual.txt", "\".\" part"),
    BadLine("EmptyPart", "doc//manual.txt", "empty part"),
    BadLine("EndsWithSpace", "readme.txt ", "ends with a space"),
    BadLine("EmptyPath", "", "empty"),
    BadName("NameBeginsWithBracket", "[x].txt", "begins with \"[\""),
    BadName("NameBeginsWithSpace", " lead.txt", "begins with a space"),
    BadName("NameEndsWithSpace", "doc/trail.txt ", "ends with a space"),
    BadName("NameHoldsTab", "a\tb.txt", "tab"),
    BadName("NameHoldsCarriageReturn", "a\rb.txt", "carriage return"),
    BadName("NameHoldsLineFeed", "a\nb.txt", "line feed"),
    BadName("NameHoldsBackslash", "a\\b.txt", "\"\\\""),
    OwnFile("PackCopyAtTheTop", "temp.pack", "\"temp.pack\""),
    OwnFile("PackCopyInCapitals", "TEMP.PACK", "\"temp.pack\""),
    OwnFile("LogNameInOtherCase", "Tool_Install_Log.TXT", "\"tool_install_log.txt\""),
    OwnFile("UninstallerNameInOtherCase", "TOOL_uninstall.EXE", "\"tool_uninstall.exe\""),
    OwnFileLine("PackCopyLine", "temp.pack", "\"temp.pack\""),
    OwnFileLine("LogNameLineThroughASubfolderAndBack", "doc\\..\\tool_install_log.txt",
                "\"tool_install_log.txt\""),
    OwnFileLine("UninstallerLineWithTrailingDot", "./Tool_Uninstall.exe.", "\"tool_uninstall.exe\""),
    // Names that Windows can't hold, in any part of the path.
    BadName("DeviceName", "CON", "\"CON\" is a device name"),
    BadName("DeviceNameWithExtension", "NUL.txt", "device name"),
    BadName("DeviceNameWithTwoExtensions", "doc/Prn.tar.gz", "device name"),
    BadName("DeviceNameInLowerCase", "aux", "device name"),
    BadName("NumberedDeviceName", "doc/com1.log", "device name"),
    BadName("PrinterPortName", "Lpt9", "device name"),
    BadName("PortNumberedWithASuperscript", "doc/COM\u00b9.txt", "device name"),
    BadName("PrinterPortNumberedWithASuperscript", "lpt\u00b3", "device name"),
    BadName("DeviceNameAsFolder", "con/x.txt", "\"con\" is a device name"),
    BadName("DeviceNameBeforeSpaces", "doc/nul .txt", "device name"),
    BadName("NameHoldsLessThan", "a<b.txt", "holds \"<\""),
    BadName("NameHoldsGreaterThan", "a>b.txt", "holds \">\""),
    BadName("NameHoldsBar", "a|b.txt", "holds \"|\""),
    BadName("NameHoldsStar", "doc/*.txt", "holds \"*\""),
    BadName("NameHoldsQuestionMark", "why?.txt", "holds \"?\""),
    BadName("NameHoldsQuote", "say \"hi\".txt", "holds \"\"\""),
    BadName("NameHoldsColon", "doc/ab:c.txt", "holds \":\""),
    BadName("NameHoldsControlCharacter", "a\x01" "b.txt", "control character 0x01"),
    BadName("FolderNameHoldsControlCharacter", "a\x1F/b.txt", "control character 0x1F"),
    BadName("NameEndsWithDot", "trail.", "\"trail.\" ends with \".\""),
    BadName("NameIsDots", "doc/...", "ends with \".\""),
    BadName("FolderNameEndsWithDot", "doc./x.txt", "\"doc.\" ends with \".\""),
    BadName("FolderNameEndsWithSpace", "doc /x.txt", "\"doc \" ends with a space"),
    BadLine("DeviceNameInAWrittenLine", "bin\\NUL.txt", "device name"),
    BadLine("FolderEndsWithDotInAWrittenLine", "doc./manual.txt", "ends with \".\""),
    BadLine("StarInAWrittenLine", "doc/*.txt", "holds \"*\""),
    {"LanguageIdentifierIsADevice",
     [](const ProjectFixture& p) { WriteSettings(p, "[settings]\nLanguages = en Con\n"); },
     {"settings.txt", "\"Con\"", "device name"}},
    {"FileOf2GiB",
     [](const ProjectFixture& p) {
       fs::path big = p.dir() / "files/big.bin";
       // truncate needs an existing file, so an empty one is made first.
       p.Write("files/big.bin", "");
       // 0x80000000 is 2147483648 bytes, exactly 2 GiB and one more than a signed 32-bit number
       // can hold.
       ASSERT_EQ(truncate(big.c_str(), 0x80000000LL), 0);  // sparse: costs no disk
     },
     {"files/big.bin", "2 GiB"}},
};

// The generator turns each entry's name into the test's suffix, as in
// Projects/RefusalTest.NamesTheFileOrLineAndWhatIsWrong/MissingFile. The plain TESTs below stay in
// a separate suite, RefusalTest without the prefix, and don't use the class above.
INSTANTIATE_TEST_SUITE_P(Projects, RefusalTest, testing::ValuesIn(kRefusals),
                         [](const testing::TestParamInfo<Refusal>& info) {
                           return info.param.name;
                         });

TEST(RefusalTest, PathsInsideTheInstallationDirectoryAreAccepted) {
  for (const char* path : {"doc/manual.txt", "doc\\manual.txt"}) {
    ProjectFixture project;
    // This file is not listed in the written "[files]" section, and the build must still succeed.
    project.Write("files/doc/sub/keep", "");
    // The size has to equal that of the fixture's doc/manual.txt, or the build would be refused as
    // in SizeMismatch.
    project.Write("settings.txt", WithFilesLine(std::string(path) + "\t8690\t0"));
    EXPECT_EQ(project.BuildMessage(), "") << path;
  }
}

// The installer's own names count at the top of the installation directory
// only; a file of that name in a subfolder is an ordinary file.
TEST(RefusalTest, OwnFileNamesInASubfolderAreAccepted) {
  // bin/tool_install_log.txt lies right beside bin\tool.exe and is still accepted, since the
  // installer's own log goes to the top.
  for (const char* file : {"files/sub/temp.pack", "files/bin/tool_install_log.txt",
                           "files/doc/TOOL_UNINSTALL.EXE"}) {
    ProjectFixture project;
    project.Write(file, "x");
    EXPECT_EQ(project.BuildMessage(), "") << file;
  }
}

// Close to a device name or to a refused character, but names Windows holds.
TEST(RefusalTest, NamesWindowsHoldsAreAccepted) {
  ProjectFixture project;
  // Each name stops just short of a rule: com10 and COM0 are outside the numbered ports,
  // superscript four is no port digit, and a bracket or dot is refused only in certain positions.
  // They share one project, so a new name must not match another in all but letter case.
  for (const char* name : {"CONSOLE.txt", "com10.log", "COM0", "lpt", "COM\u00b9\u00b9", "LPT\u2074", "NULL", "auxiliary/x.txt",
                           ".profile", "x..y", "a b/c d.txt", "con-tents.txt", "x[1]/y.txt"}) {
    project.Write(std::string("files/") + name, name);
  }
  EXPECT_EQ(project.BuildMessage(), "");
}

}  // namespace
}  // namespace rq::test
