// Language files: a byte-order mark for a non-ASCII display name, and warnings
// where the installer would load a file wrongly.
#include <gtest/gtest.h>

#include <sstream>

#include "base/utf8.h"
#include "config/language.h"
#include "tests/unit/mkinstaller/project_fixture.h"
#include "tools/mkinstaller/packing/installer_image.h"
#include "tools/mkinstaller/checks/language_file_check.h"
#include "tools/mkinstaller/memory_files/memory_file_system.h"
#include "tools/mkinstaller/memory_files/text_bytes.h"
#include "tools/mkinstaller/readback/installer_check.h"

namespace rq::test {
namespace {

using namespace std::string_literals;

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// The display name as the installer's header reader gives it.
std::string InstallerDisplayName(const std::vector<uint8_t>& bytes) {
  MemoryFileSystem files;
  // The path added and the path read must be the same; the file is held in memory, so no temporary
  // file is needed.
  files.AddFile(u"x.lng", bytes);
  return TextToUtf8(ReadLanguageName(files, u"x.lng"));
}

// `file` leaves out its last line end, because the test appends a body that begins with CR LF.
struct MarkCase {
  const char* name;
  std::string file;
  // False for an ASCII name, and also for a file that brings its own mark, since a second one must
  // not be put before it.
  bool mark_added;
  std::string shown_name;  // as the installer's header reader gives it
};

class ByteOrderMarkTest : public testing::TestWithParam<MarkCase> {};

TEST_P(ByteOrderMarkTest, NonAsciiDisplayNamesGetAMarkSoTheyReadAsUtf8) {
  // The first CR LF ends the last line of the case's text; the second leaves a blank line before
  // the section.
  const std::string body = "\r\n\r\n[install]\r\nInstallTitle = x\r\n";
  PreparedLanguageFile prepared = PrepareLanguageFile("fr.lng", Bytes(GetParam().file + body));
  EXPECT_EQ(prepared.mark_added, GetParam().mark_added);
  // Apart from the mark the bytes must come through unchanged, so the whole file is compared.
  std::string expected_bytes = (GetParam().mark_added ? "\xEF\xBB\xBF" : "") + GetParam().file + body;
  EXPECT_EQ(prepared.bytes, Bytes(expected_bytes));
  EXPECT_EQ(InstallerDisplayName(prepared.bytes), GetParam().shown_name);
  EXPECT_EQ(prepared.display_name, GetParam().shown_name);
}

// The literals are split after \xA7 and \x9F because the next letter, "a" or "e", is a hex digit
// and would be taken into the escape. AccentOutsideTheName has its accents in a comment line,
// which calls for no mark.
INSTANTIATE_TEST_SUITE_P(
    Files, ByteOrderMarkTest,
    testing::Values(
        MarkCase{"AsciiName", "[header]\r\nLanguage = English", false, "English"},
        MarkCase{"AccentedName", "[header]\r\nLanguage = Fran\xC3\xA7" "ais", true,
                 "Fran\xC3\xA7" "ais"},
        MarkCase{"AlreadyMarked", "\xEF\xBB\xBF[header]\r\nLanguage = Fran\xC3\xA7" "ais", false,
                 "Fran\xC3\xA7" "ais"},
        MarkCase{"AccentOutsideTheName",
                 "[header]\r\nLanguage = Deutsch\r\n; Gr\xC3\xBC\xC3\x9F" "e", false, "Deutsch"}),
    [](const testing::TestParamInfo<MarkCase>& info) { return info.param.name; });

// The parameterised cases run as "Files/ByteOrderMarkTest", so this plain test may use the bare
// suite name without mixing two fixture classes in one suite.
TEST(ByteOrderMarkTest, TheBuiltInstallerCarriesTheMarkedFileAndSaysSo) {
  ProjectFixture project;
  project.Write("lang/de.lng", "[header]\r\nLanguage = Deutsch \xC3\xB6\r\n\r\n[install]\r\nA = b\r\n");
  BuildOptions options;
  options.project_dir = project.dir();
  options.output = project.Out("setup.exe");
  options.stub = project.stub();
  std::ostringstream out, err;
  BuildInstaller(options, out, err);
  EXPECT_NE(out.str().find("lang/de.lng"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("byte-order mark"), std::string::npos) << out.str();

  InstallerCheck check = CheckInstaller(ReadInstallerImage(options.output));
  // Stops here on another count, before blocks[1] is indexed. That block lists the language files,
  // English first and German second.
  ASSERT_EQ(check.blocks.size(), 4u);
  EXPECT_EQ(InstallerDisplayName(check.blocks[1][1].content), "Deutsch \xC3\xB6");
  EXPECT_EQ(InstallerDisplayName(check.blocks[1][0].content), "English");
}

TEST(LineCounterTest, CountsEveryKindOfLineEndAndMayBeAskedAgainFromTheStart) {
  const std::vector<uint8_t> bytes = Bytes("a\r\nb\rc\nd\0e\r\r\nf"s);
  LineCounter lines(bytes);
  // Between the CR and the LF of a CR LF no new line has begun yet.
  const std::pair<std::size_t, int> asked[] = {{0, 1}, {2, 2}, {3, 2}, {5, 3}, {7, 4},
                                               {9, 5}, {11, 6}, {13, 7}, {99, 7}, {3, 2}};
  // Position 99 lies past the end and gives the last line, 7. Asking for 3 after that goes
  // backwards and must give 2 again.
  for (auto [position, line] : asked) EXPECT_EQ(lines.LineAt(position), line) << position;
}

struct WarningCase {
  const char* name;
  std::string file;
  std::string expected;  // empty: no warning
};

class LanguageWarningTest : public testing::TestWithParam<WarningCase> {};

TEST_P(LanguageWarningTest, WarnsWhereTheInstallerWouldLoadTheFileWrongly) {
  PreparedLanguageFile prepared = PrepareLanguageFile("en.lng", Bytes(GetParam().file));
  if (GetParam().expected.empty()) {
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(prepared.warnings.empty()) << prepared.warnings.front();
  } else {
    ASSERT_EQ(prepared.warnings.size(), 1u);
    EXPECT_NE(prepared.warnings[0].find(GetParam().expected), std::string::npos)
        << prepared.warnings[0];
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, LanguageWarningTest,
    testing::Values(
        WarningCase{"WellFormed", "[install]\r\nA = b\r\n[uninstall]\r\nC = d\r\n", ""},
        WarningCase{"LeadingSpacesAreHarmless", "[install]\r\nA = b\r\n  [uninstall]\r\nC = d\r\n",
                    ""},
        WarningCase{"LfLineEnds", "[install]\nA = b\n[uninstall]\nC = d\n", ""},
        WarningCase{"SpacesAfterTheBracket", "[install]\r\nA = b\r\n[uninstall]  \r\nC = d\r\n",
                    "en.lng:3: \"[uninstall]\" has spaces after its bracket"},
        WarningCase{"UninstallFirst", "[uninstall]\r\nC = d\r\n\r\n[install]\r\nA = b\r\n",
                    "en.lng:1: \"[uninstall]\" comes before \"[install]\" (line 4)"},
        WarningCase{"NoInstallSection", "[header]\r\nLanguage = English\r\n",
                    "no \"[install]\" section"},
        WarningCase{"NotUtf8", "[install]\r\nA = caf\xE9\r\n", "not valid UTF-8"},
        // Lines end in a lone CR, LF, a zero byte and CR LF; the mark is no line.
        WarningCase{"MixedLineEnds", "\xEF\xBB\xBF[install]\rA = b\n\0C = d\r\n[uninstall] \r\n"s,
                    "en.lng:5: \"[uninstall]\" has spaces"}),
    [](const testing::TestParamInfo<WarningCase>& info) { return info.param.name; });

}  // namespace
}  // namespace rq::test
