// The encodings Windows editors save a project's text files in: UTF-16 with
// its byte-order mark is read and packed as UTF-8; other bytes that are not
// UTF-8 are refused, naming the file, the line and the byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/utf8.h"
#include "tests/unit/mkinstaller/project_fixture.h"
#include "tools/mkinstaller/common/build_error.h"
#include "tools/mkinstaller/project/project.h"

namespace rq::test {
namespace {

// `utf8` in UTF-16 with its byte-order mark.
std::string Utf16(const std::string& utf8, bool big_endian) {
  std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t unit : Utf8ToText(utf8)) {
    // The halves are split by shifting, so the result does not depend on the machine's byte order:
    // é (U+00E9) gives E9 00 little-endian and 00 E9 big-endian.
    const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    // The braces build the string from a list of characters, which keeps the zero half of an ASCII
    // character; a C string would end there.
    bytes += big_endian ? std::string{high, low} : std::string{low, high};
  }
  return bytes;
}

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The German file as the fixture writes it, read from a project of its own so that tests can
// derive variants before they set up theirs.
std::string German() {
  ProjectFixture fixture;
  const std::vector<uint8_t> bytes = FileBytes(fixture.dir() / "lang/de.lng");
  return Text(bytes);
}

TEST(TextEncodingTest, Utf16WithItsMarkIsPackedAsUtf8) {
  const std::string settings = std::string(ProjectFixture::kSettings) + "CompanyName = Café Logiciels\n";
  // Only the header is replaced: the text kept starts at the first blank line, with the line end
  // before it. Both calls give the same file, so the position found in one holds for the other.
  const std::string german = "[header]\r\nLanguage = Österreichisch\r\n" + German().substr(German().find("\r\n\r\n"));
  for (bool big_endian : {false, true}) {
    SCOPED_TRACE(big_endian ? "big-endian" : "little-endian");
    ProjectFixture project;
    project.Write("settings.txt", Utf16(settings, big_endian));
    project.Write("lang/de.lng", Utf16(german, big_endian));
    const Project loaded = LoadProject(project.dir());
    // `front()` is evaluated only when the check fails, so only when there is a warning to show.
    EXPECT_TRUE(loaded.warnings.empty()) << loaded.warnings.front();
    const std::string packed = Text(loaded.settings);
    // Found at position 0, so no byte-order mark precedes the settings; their LF line ends have
    // become CR LF.
    EXPECT_EQ(packed.find("[settings]\r\nApplicationTitle = Sample Tool\r\n"), 0u) << packed;
    EXPECT_NE(packed.find("CompanyName = Caf\xC3\xA9 Logiciels\r\n"), std::string::npos);
    EXPECT_EQ(loaded.version.company_name, u"Café Logiciels");
    // The display name is not ASCII: the header reader needs the UTF-8 mark.
    ASSERT_EQ(loaded.languages.size(), 2u);
    std::string filled = german;
    // The fixture's German file holds the placeholder once, in UninstallTitle, so replacing the
    // first one found is enough.
    filled.replace(filled.find("{{ApplicationTitle}}"), 20, "Sample Tool");
    EXPECT_EQ(Text(loaded.languages[1].file.bytes), "\xEF\xBB\xBF" + filled);
    EXPECT_EQ(loaded.languages[1].file.display_name, "Österreichisch");
    const std::string kind = big_endian ? "big-endian" : "little-endian";
    std::string notes;
    for (const std::string& note : loaded.notes) notes += note + "\n";
    EXPECT_NE(notes.find("settings.txt: read as UTF-16 " + kind + " and packed as UTF-8"), std::string::npos) << notes;
    EXPECT_NE(notes.find("de.lng: read as UTF-16 " + kind + " and packed as UTF-8"), std::string::npos) << notes;
  }
}

TEST(TextEncodingTest, BytesThatAreNotUtf8AreRefusedWithTheirLine) {
  // Columns count from 1: `ApplicationTitle = ` takes 19 and `Caf` three more, so E9 stands in
  // column 23. The UTF-32 case begins with FF FE like little-endian UTF-16 and differs from it by
  // the two zero bytes that follow.
  const struct {
    const char* name;
    const char* file;
    std::string bytes;
    std::string message;  // after the file's path
  } cases[] = {
      {"settings in the Windows code page", "settings.txt",
       std::string("[settings]\r\nApplicationTitle = Caf\xE9 Tool\r\nLanguages = en de\r\n"),
       ":2: the byte E9 (column 23) is not UTF-8, but \"é\" in the Windows code page 1252; the installer reads "
       "only UTF-8 and would show \"\xEF\xBF\xBD\": save it as UTF-8"},
      {"a language file with a cut sequence", "lang/de.lng",
       German().substr(0, German().find("[uninstall]")) + "[uninstall]\nUninstallTitle = Gr\xC3\n",
       ":*: the byte C3 (column 20) is not UTF-8, but \"Ã\" in the Windows code page 1252"},
      {"a byte that code page lacks", "settings.txt", std::string("[settings]\nLanguages = en\x81\n"),
       ":2: the byte 81 (column 15) is not UTF-8; the installer reads only UTF-8"},
      {"UTF-16 cut in half", "settings.txt", Utf16("[settings]", false) + "x",
       ": UTF-16 (it begins with its byte-order mark), but ends in half a character: save it as UTF-8"},
      {"UTF-16 with half a pair", "lang/de.lng", Utf16("[header]\r\nLanguage = x\r\n", true) + "\xD8\x3D" + "\x00\x41",
       ":3: UTF-16 holds half of a character (D83D) without its other half: save it as UTF-8"},
      {"UTF-32", "settings.txt", std::string("\xFF\xFE\x00\x00[\x00\x00\x00", 8),
       ": UTF-32 (it begins with its byte-order mark); the installer reads only UTF-8: save it as UTF-8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProjectFixture project;
    project.Write(c.file, c.bytes);
    const std::string message = project.BuildMessage();
    const std::string path = (project.dir() / c.file).string();
    // BuildMessage returns an empty text when the build succeeds, which fails here; stopping also
    // keeps `substr` below from starting past the end and throwing.
    ASSERT_EQ(message.find(path), 0u) << message;
    const std::string rest = message.substr(path.size());
    // A `*` stands for a line number that depends on how many texts the fixture writes; what
    // precedes it must open the message, what follows it may come anywhere.
    const std::size_t star = c.message.find('*');
    if (star == std::string::npos) {
      // Only the beginning is compared, so a case may leave out the end of a long message.
      EXPECT_EQ(rest.find(c.message), 0u) << rest;
    } else {
      EXPECT_EQ(rest.find(c.message.substr(0, star)), 0u) << rest;
      EXPECT_NE(rest.find(c.message.substr(star + 1)), std::string::npos) << rest;
    }
  }
}

}  // namespace
}  // namespace rq::test
