// Build, inspect and extract agree: an extracted project builds into the same
// installer byte for byte, and inspect names the entry that was damaged.
#include <gtest/gtest.h>

#include <functional>

#include <sstream>

#include "tests/unit/mkinstaller/project_fixture.h"
#include "tools/mkinstaller/commands.h"
#include "tools/mkinstaller/common/build_error.h"
#include "tools/mkinstaller/packing/installer_image.h"
#include "tools/mkinstaller/packing/pack_writer.h"
#include "tools/mkinstaller/pe/pe_image.h"
#include "tools/mkinstaller/project/settings_view.h"
#include "tools/mkinstaller/readback/inspect_report.h"
#include "tools/mkinstaller/readback/installer_check.h"
#include "tools/mkinstaller/readback/installer_extractor.h"

namespace rq::test {
namespace {

namespace fs = std::filesystem;

// "Languages" of a settings text, split as the installer splits it.
std::vector<std::string> LanguagesOf(const std::string& settings) {
  // The settings reader takes bytes, so the text is copied into a byte vector first.
  // HostileExtractTest uses the length of this list to decide how many language entries a handmade
  // installer needs.
  return ReadSettingsView(std::vector<uint8_t>(settings.begin(), settings.end())).languages;
}

// One project for the round trip. The name becomes the suffix of the test's name, so it must be
// unique and made of letters, digits or underscores, as GoogleTest demands.
struct ProjectVariant {
  const char* name;
  const char* settings;  // nullptr: the fixture's, with a generated "[files]" section
};

// A written "[files]" section with LF line ends, an empty line and dates of its own.
const char kWrittenFiles[] =
    "[files]\n"
    "readme.txt\t9\t1300000000\n"
    "\n"
    "bin/tool.exe\t5000\t0\n"
    "doc\\manual.txt\t8690\t1300000001\n"
    "[settings]\n"
    "Languages = en de\n"
    "ExecutableFileName = bin\\tool.exe\n";

// The same file on two lines: the installer writes it once and skips it the
// second time; extraction must not trip over it.
const char kRepeatedFile[] =
    "[settings]\nLanguages = en\n\n[files]\nreadme.txt\t9\t5\ndoc/manual.txt\t8690\t0\n"
    "readme.txt\t9\t5\n";

// The class only carries the parameter. The project is made in the test body, so each variant
// works in a temporary folder of its own.
class RoundTripTest : public testing::TestWithParam<ProjectVariant> {};

TEST_P(RoundTripTest, ExtractThenBuildGivesTheSameInstaller) {
  ProjectFixture project;
  // The settings must be in place before the first build; a null pointer leaves those that the
  // fixture wrote.
  if (GetParam().settings != nullptr) project.Write("settings.txt", GetParam().settings);
  std::vector<uint8_t> original = project.Build(project.Out("first.exe"));

  std::ostringstream out;
  ExtractInstaller(project.Out("first.exe"), project.Out("extracted"), out);
  // These two comparisons add nothing to the final one in strictness, but they tell at once
  // whether a file in a subfolder or the uninstaller came out wrong, which a difference between
  // two whole installers would not.
  EXPECT_EQ(FileBytes(project.Out("extracted/files/doc/manual.txt")),
            FileBytes(project.dir() / "files/doc/manual.txt"));
  EXPECT_EQ(FileBytes(project.Out("extracted/uninstaller.exe")),
            FileBytes(project.dir() / "uninstaller.exe"));

  // The second build reads the extracted folder instead of the fixture's project and uses one job
  // where the first used the default of two, so neither the detour through extraction nor the job
  // count may change a byte.
  std::vector<uint8_t> again = project.Build(project.Out("second.exe"), 1, project.Out("extracted"));
  EXPECT_EQ(original, again);
}

INSTANTIATE_TEST_SUITE_P(Projects, RoundTripTest,
                         testing::Values(ProjectVariant{"GeneratedFiles", nullptr},
                                         ProjectVariant{"WrittenFiles", kWrittenFiles},
                                         ProjectVariant{"RepeatedFile", kRepeatedFile}),
                         [](const testing::TestParamInfo<ProjectVariant>& info) {
                           return info.param.name;
                         });

TEST(BuildTest, OutputDoesNotDependOnTheNumberOfJobs) {
  ProjectFixture project;
  // Both builds read the same unchanged folder, so only the job count and the output's name differ
  // between them.
  EXPECT_EQ(project.Build(project.Out("one.exe"), 1), project.Build(project.Out("many.exe"), 8));
}

TEST(InspectTest, NamesEveryEntryAndFindsNothingWrong) {
  ProjectFixture project;
  std::vector<uint8_t> installer = project.Build(project.Out("setup.exe"));
  // Build returns the installer's bytes and also leaves them on disk; the check reads the file,
  // while the layout tests below use the returned bytes.
  InstallerCheck check = CheckInstaller(ReadInstallerImage(project.Out("setup.exe")));
  // GoogleTest evaluates the streamed message only when the expectation fails, so front() is not
  // called on an empty list.
  EXPECT_TRUE(check.problems.empty()) << check.problems.front();

  // The stub's program, then fewer than 8 zero bytes that make the file's
  // length a multiple of 8, then the payload.
  PeLayout layout;
  // Everything below computes positions from this layout, so the test stops here if the headers
  // can't be read.
  ASSERT_NO_THROW(layout = ReadPeLayout(installer));
  // The image's stub_size counts the padding as well: it may equal the end of the sections, when
  // no padding was needed, or exceed it by up to 7.
  EXPECT_GE(check.image.stub_size, layout.sections_end);
  EXPECT_LT(check.image.stub_size, layout.sections_end + 8);
  for (uint64_t i = layout.sections_end; i < check.image.stub_size; ++i) EXPECT_EQ(installer[i], 0);
  EXPECT_EQ(installer.size() % 8, 0u);
  uint64_t blocks_length = 0;
  // Each block takes 4 bytes more than its length says, and the trailer holds the sum over the
  // blocks without its own 4 bytes. With sections ending at 1024 and blocks of 101 bytes in all,
  // 1024 + 101 + 4 is 1129, so 7 bytes of padding bring the file to 1136, which is 142 times 8.
  for (const ImageBlock& block : check.image.blocks) blocks_length += 4 + block.length;
  EXPECT_EQ(check.image.trailer, blocks_length);
  EXPECT_EQ(installer.size(), check.image.stub_size + blocks_length + 4);

  std::vector<std::vector<std::string>> names;
  for (const auto& block : check.blocks) {
    // A row is opened for a block before its entries are read, so an empty block would still show
    // up as an empty row and the comparison below covers the number of blocks, their order and the
    // order inside them.
    names.emplace_back();
    for (const CheckedEntry& entry : block) names.back().push_back(entry.name);
  }
  EXPECT_EQ(names, (std::vector<std::vector<std::string>>{
                       {"settings.txt"},
                       {"lang/en.lng", "lang/de.lng"},
                       {"files/bin/tool.exe", "files/doc/manual.txt", "files/readme.txt"},
                       {"uninstaller.exe"}}));
}

// One flipped bit in a compressed entry, and the words that the report must then contain.
struct Damage {
  const char* name;
  std::size_t offset_in_stream;  // from the start of the entry's data
  // An empty text is found in any message, so such a case asks only that the right entry is named.
  const char* expected;
};

class DamagedEntryTest : public testing::TestWithParam<Damage> {};

TEST_P(DamagedEntryTest, InspectNamesTheDamagedEntry) {
  ProjectFixture project;
  std::vector<uint8_t> installer = project.Build(project.Out("setup.exe"));
  InstallerImage image = ParseInstallerImage(installer);
  // Indexes count from 0 and the report from 1, so blocks[2].entries[1] is the "block 3 entry 2"
  // expected below, files/doc/manual.txt.
  const ImageEntry& manual = image.blocks[2].entries[1];
  // The offsets of the cases point into a compressed stream with its header; in a stored entry
  // they would hit plain file bytes.
  ASSERT_FALSE(manual.stored());
  // An entry's data starts 8 bytes after the entry's own offset. The exclusive or flips one bit,
  // so the byte is sure to change whatever it held before.
  installer[manual.offset + 8 + GetParam().offset_in_stream] ^= 0x10;

  InstallerCheck check = CheckInstaller(ParseInstallerImage(installer));
  // Exactly one problem is allowed: damage inside one entry must not spill over into reports about
  // its neighbours, whose positions are unaffected.
  ASSERT_EQ(check.problems.size(), 1u);
  EXPECT_NE(check.problems[0].find("block 3 entry 2 (files/doc/manual.txt) at offset " +
                                   std::to_string(manual.offset)),
            std::string::npos)
      << check.problems[0];
  EXPECT_NE(check.problems[0].find(GetParam().expected), std::string::npos) << check.problems[0];

  // Extraction takes a path, so the damaged bytes go into a file of their own and setup.exe stays
  // as it was built.
  WriteBytes(project.Out("damaged.exe").string(), std::string(installer.begin(), installer.end()));
  std::ostringstream out;
  EXPECT_THROW(ExtractInstaller(project.Out("damaged.exe"), project.Out("x"), out), BuildError);
  // The target folder must not even exist, which holds only if the entries are checked before
  // anything is created.
  EXPECT_FALSE(fs::exists(project.Out("x")));
}

// Offset 0 hits the first letter of "JC", 3 the size and 7 the checksum; 40 lies behind the ten
// header bytes, in the compressed data. That last case leaves open which complaint the broken data
// draws.
INSTANTIATE_TEST_SUITE_P(
    Bytes, DamagedEntryTest,
    testing::Values(Damage{"ChecksumField", 7, "checksum mismatch"},
                    Damage{"SizeField", 3, "the stream header gives"},
                    Damage{"Magic", 0, "no \"JC\" header"},
                    Damage{"Tokens", 40, ""}),
    [](const testing::TestParamInfo<Damage>& info) { return info.param.name; });

TEST(InspectTest, BytesAppendedAfterThePayloadHideTheTrailer) {
  ProjectFixture project;
  std::vector<uint8_t> installer = project.Build(project.Out("setup.exe"));
  // The trailer is looked for at the end of the content, and with no certificate table that is the
  // end of the file, so the last four of these bytes are taken for it.
  installer.insert(installer.end(), 64, 0xFF);  // e.g. a signature
  InstallerCheck check = CheckInstaller(ParseInstallerImage(installer));
  ASSERT_FALSE(check.problems.empty());
  EXPECT_NE(check.problems[0].find("trailer"), std::string::npos) << check.problems[0];
}

// Signing appends a certificate table and names it in the PE header's security
// data directory. Only a table that reaches exactly to the file's end hides
// the bytes behind the trailer.
std::vector<uint8_t> Signed(std::vector<uint8_t> installer, uint32_t table_size, uint32_t named_size) {
  // The installer is taken by value, so callers keep their unsigned copy. The two sizes are
  // separate so that a test can append more bytes than the directory admits to.
  PeLayout layout;
  // The fatal ASSERT form can't be used here, because it returns without a value and this function
  // returns a vector.
  EXPECT_NO_THROW(layout = ReadPeLayout(installer));
  // A data directory entry is 8 bytes, a 4-byte position followed by a 4-byte size. The PE format
  // gives certificates index 4, so the entry lies 32 bytes into the table.
  const std::size_t entry = layout.directories_at + 8 * kCertificateDirectory;
  // This must come before the insertion: the size at this moment is the offset at which the table
  // will start. Unlike the other directories, this one holds a file offset and not a memory
  // address.
  WriteLittle32(installer.data() + entry, static_cast<uint32_t>(installer.size()));
  WriteLittle32(installer.data() + entry + 4, named_size);
  installer.insert(installer.end(), table_size, 0x5A);
  return installer;
}

TEST(SignedInstallerTest, InspectAndExtractStopAtTheCertificateTable) {
  ProjectFixture project;
  const std::vector<uint8_t> unsigned_installer = project.Build(project.Out("setup.exe"));
  // Appended and named size are both 24, so the table runs exactly to the end of the file.
  const std::vector<uint8_t> installer = Signed(unsigned_installer, 24, 24);
  WriteBytes(project.Out("signed.exe").string(), std::string(installer.begin(), installer.end()));

  InstallerCheck check = CheckInstaller(ReadInstallerImage(project.Out("signed.exe")));
  EXPECT_TRUE(check.problems.empty()) << check.problems.front();
  EXPECT_TRUE(check.image.signature.present);
  EXPECT_TRUE(check.image.signature.reaches_end);
  EXPECT_EQ(check.image.signature.offset, static_cast<int64_t>(unsigned_installer.size()));
  // The content ends where the unsigned file ended, so the trailer is found in its old place
  // although 24 bytes now follow it.
  EXPECT_EQ(check.image.content_end, unsigned_installer.size());
  std::ostringstream report;
  PrintInspectReport("signed.exe", check, report);
  EXPECT_NE(report.str().find("signature: a certificate table of 24 bytes at offset " +
                              std::to_string(unsigned_installer.size())),
            std::string::npos)
      << report.str();

  std::ostringstream out;
  ExtractInstaller(project.Out("signed.exe"), project.Out("from_signed"), out);
  ExtractInstaller(project.Out("setup.exe"), project.Out("from_unsigned"), out);
  // One file from each of the four blocks is compared between the two extractions.
  for (const char* file : {"settings.txt", "lang/de.lng", "files/bin/tool.exe", "uninstaller.exe"}) {
    EXPECT_EQ(FileBytes(project.Out("from_signed") / file), FileBytes(project.Out("from_unsigned") / file))
        << file;
  }
}

TEST(SignedInstallerTest, ATableThatDoesNotEndTheFileChangesNothing) {
  ProjectFixture project;
  // 24 bytes are appended but only 16 are named, so 24 - 16 = 8 bytes lie behind the table. The
  // table counts as present, yet the content still runs to the end of the file and the trailer is
  // missed.
  const std::vector<uint8_t> installer = Signed(project.Build(project.Out("setup.exe")), 24, 16);
  InstallerCheck check = CheckInstaller(ParseInstallerImage(installer));
  EXPECT_TRUE(check.image.signature.present);
  EXPECT_FALSE(check.image.signature.reaches_end);
  EXPECT_EQ(check.image.content_end, installer.size());
  ASSERT_FALSE(check.problems.empty());
  EXPECT_NE(check.problems[0].find("8 bytes follow the certificate table"), std::string::npos) << check.problems[0];
  std::ostringstream report;
  PrintInspectReport("signed.exe", check, report);
  EXPECT_NE(report.str().find("does not end the file"), std::string::npos) << report.str();
}

// Bytes appended to a finished installer hide its trailer, whatever they are;
// each time the report asks whether something was appended, after signing
// when the file was signed.
TEST(SignedInstallerTest, BytesAppendedAfterTheSignatureOrThePayloadAreNamedAsTheCause) {
  ProjectFixture project;
  const std::vector<uint8_t> unsigned_installer = project.Build(project.Out("setup.exe"));
  const std::vector<uint8_t> signed_installer = Signed(unsigned_installer, 24, 24);
  // The first two are as long as the trailer and so replace it completely, once with all bits set
  // and once with zero. They are built from a count because a literal of zero bytes would end at
  // the first one.
  for (const std::string& extra : {std::string(4, '\xFF'), std::string(4, '\0'), std::string("appended")}) {
    for (const bool is_signed : {true, false}) {
      // A fresh copy for each pass, so that appended bytes do not pile up from one combination to
      // the next.
      std::vector<uint8_t> installer = is_signed ? signed_installer : unsigned_installer;
      installer.insert(installer.end(), extra.begin(), extra.end());
      InstallerCheck check = CheckInstaller(ParseInstallerImage(installer));
      ASSERT_FALSE(check.problems.empty());
      EXPECT_NE(check.problems[0].find(is_signed ? "(was something appended after signing?)" : "was something appended"),
                std::string::npos)
          << check.problems[0];
    }
  }
}

// An installer whose length was no multiple of 8 when it was signed: the
// signing tool's zero bytes stand where the installer looks for its trailer.
TEST(SignedInstallerTest, PaddingBeforeTheTableIsNamedAsTheCause) {
  ProjectFixture project;
  std::vector<uint8_t> installer = project.Build(project.Out("setup.exe"));
  // A built installer is a multiple of 8 long, so three more zeros make the length 8n + 3. Signed
  // then puts the table right behind them, which leaves them between the trailer and the table.
  installer.insert(installer.end(), 3, 0);
  InstallerCheck check = CheckInstaller(ParseInstallerImage(Signed(installer, 24, 24)));
  ASSERT_EQ(check.problems.size(), 1u);
  EXPECT_NE(check.problems[0].find("3 zero bytes stand between the trailer and the certificate table"),
            std::string::npos)
      << check.problems[0];
}

TEST(InspectTest, AnUnsignedInstallerSaysSo) {
  ProjectFixture project;
  project.Build(project.Out("setup.exe"));
  std::ostringstream report;
  PrintInspectReport("setup.exe", CheckInstaller(ReadInstallerImage(project.Out("setup.exe"))), report);
  // The line end belongs to the search, so a line that goes on after "none" would not pass.
  EXPECT_NE(report.str().find("signature: none\n"), std::string::npos) << report.str();
}

// Entries without a checksum (another writer's stored ones, or ones of fewer
// than 4 bytes) decode to their sizes but can't be checked: inspect says so
// instead of calling them checked; entries that all carry one are checked.
TEST(InspectTest, SaysWhichEntriesCarryNoChecksum) {
  // A stored entry is the file's bytes as they are, with their count as the unpacked size; the
  // packer is not involved.
  auto stored = [](const std::string& bytes) {
    return PackedEntry{static_cast<uint32_t>(bytes.size()), std::vector<uint8_t>(bytes.begin(), bytes.end())};
  };
  auto packed = [](const std::string& bytes) {
    return PackEntry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 6);
  };
  // The function member lets one table mix entries made by either lambda above.
  struct Case {
    std::function<PackedEntry(const std::string&)> file_entry;
    std::string file;
    std::string expected;
  };
  // The four entries are the settings, one language, the file and the uninstaller; only the file
  // changes. "abc" has 3 bytes and so no checksum even when it goes through the packer, while an
  // empty file is not counted among those that lack one.
  const Case cases[] = {
      {stored, "stored bytes\r\n", "4 entries decode to their sizes; 1 of them carries no checksum"},
      {packed, "abc", "4 entries decode to their sizes; 1 of them carries no checksum"},
      {packed, "", "4 entries decode to their sizes and match their checksums"},
      {packed, "compressed bytes\r\n", "4 entries decode to their sizes and match their checksums"},
  };
  for (const Case& c : cases) {
    // The size in the file's line is taken from the content itself, since a line that disagrees
    // with its entry would be a problem of its own.
    const std::string settings = "[settings]\r\nLanguages = en\r\n\r\n[files]\r\nf.txt\t" +
                                 std::to_string(c.file.size()) + "\t0";
    std::vector<std::vector<PackedEntry>> blocks(4);
    blocks[0].push_back(packed(settings));
    blocks[1].push_back(packed("[install]\r\nInstallTitle = Setup\r\n"));
    blocks[2].push_back(c.file_entry(c.file));
    blocks[3].push_back(packed("MZ the uninstaller"));
    TempDir dir;
    const std::string installer = dir.PosixJoin("other.exe");
    // Two bytes serve as the stub: assembling and checking the payload work without complete
    // program headers.
    std::vector<uint8_t> bytes = AssembleInstaller({'M', 'Z'}, blocks);
    WriteBytes(installer, std::string(bytes.begin(), bytes.end()));
    const InstallerCheck check = CheckInstaller(ReadInstallerImage(installer));
    std::ostringstream report;
    // A missing checksum is a remark and not a problem, so the report still returns true in all
    // four cases.
    EXPECT_TRUE(PrintInspectReport("other.exe", check, report)) << report.str();
    EXPECT_NE(report.str().find(c.expected), std::string::npos) << report.str();
  }
}

// The installer is assembled in one buffer of its final size, whatever the
// padding: a buffer that grows on its last bytes is copied, and for a large
// payload both copies stood beside the streams (3 times a 200 MiB file that
// does not compress).
TEST(ExtractTest, TheInstallerIsAssembledWithoutGrowingItsBuffer) {
  std::vector<std::vector<PackedEntry>> blocks(4);
  for (std::vector<PackedEntry>& block : blocks) {
    // Nothing decodes these entries, so the 11 bytes need not form a valid stream; only their
    // length matters for the assembled size.
    PackedEntry entry;
    entry.unpacked_size = 3;
    entry.data = {'J', 'C', 1, 2, 3, 4, 5, 6, 7, 8, 9};
    block.push_back(entry);
  }
  // Stub sizes 2 to 9 are eight consecutive lengths over the same blocks, so each remainder modulo
  // 8, and with it each padding from 0 to 7, occurs once.
  for (std::size_t stub_size = 2; stub_size < 10; ++stub_size) {
    const std::vector<uint8_t> bytes = AssembleInstaller(std::vector<uint8_t>(stub_size, 'M'), blocks);
    EXPECT_EQ(bytes.size() % 8, 0u) << "stub of " << stub_size;
    // Equal capacity and size are the visible sign of one exact allocation; a vector that had to
    // grow usually keeps spare room.
    EXPECT_EQ(bytes.capacity(), bytes.size()) << "stub of " << stub_size;
  }
}

// inspect gives the stub's size as build reports it, and the padding apart,
// whatever the padding comes to (a comment of 0 to 7 bytes shifts it).
TEST(InspectTest, GivesTheStubsSizeAsBuildDoes) {
  ProjectFixture project;
  for (int extra = 0; extra < 8; ++extra) {
    // Each pass overwrites the settings. The added line starts with a semicolon and is a comment,
    // so the project stays the same while its bytes change.
    project.Write("settings.txt", std::string(ProjectFixture::kSettings) + ";" + std::string(extra, 'x') + "\n");
    // The options are filled in by hand because the test needs the text that the build prints,
    // which the fixture's Build does not hand back.
    BuildOptions options;
    options.project_dir = project.dir();
    options.output = project.Out("setup.exe");
    options.stub = project.stub();
    std::ostringstream out, err;
    BuildInstaller(options, out, err);
    const std::string built = out.str();
    const std::size_t stub_at = built.find("(stub ");
    ASSERT_NE(stub_at, std::string::npos) << built;
    // The skipped "(stub " is 6 characters long and "padding " 8. std::stoul stops at the first
    // character that is no digit, so the rest of the line does no harm.
    const unsigned long stub = std::stoul(built.substr(stub_at + 6));
    const unsigned long padding = std::stoul(built.substr(built.find("padding ", stub_at) + 8));
    std::ostringstream report;
    PrintInspectReport("setup.exe", CheckInstaller(ReadInstallerImage(options.output)), report);
    // The padding is mentioned only when there is some, and in the singular for one: 0 gives the
    // bare size, 1 adds ", then 1 byte of padding", 3 adds ", then 3 bytes of padding".
    std::string expected = "stub: " + std::to_string(stub) + " bytes";
    if (padding != 0) expected += ", then " + std::to_string(padding) + " byte" + (padding == 1 ? "" : "s") + " of padding";
    EXPECT_NE(report.str().find(expected + "\n"), std::string::npos) << built << report.str();
  }
}

TEST(ExtractTest, RefusesAFolderThatIsNotEmpty) {
  ProjectFixture project;
  project.Build(project.Out("setup.exe"));
  fs::create_directories(project.Out("busy"));
  WriteBytes(project.Out("busy/keep.txt").string(), "x");
  std::ostringstream out;
  EXPECT_THROW(ExtractInstaller(project.Out("setup.exe"), project.Out("busy"), out), BuildError);
  // The refusal must leave what was in the folder untouched.
  EXPECT_EQ(ReadBytes(project.Out("busy/keep.txt").string()), "x");
}

// Installers that our builder would never write, made by hand: inspect must
// report what is wrong, and extraction refuse them before it writes anything,
// and never write outside its folder.
struct HostileInstaller {
  // The settings text and the entries of block 3 are given separately so that they can contradict
  // each other; the test fills in the other blocks.
  const char* name;
  std::string settings;
  std::vector<std::string> files;  // block 3's entries
  const char* expected;
  // Two contents for one file trouble only extraction; the installer keeps the first.
  bool inspect_reports = true;
};

class HostileExtractTest : public testing::TestWithParam<HostileInstaller> {};

TEST_P(HostileExtractTest, InspectReportsItAndExtractRefusesItBeforeWritingAnything) {
  auto entry = [](const std::string& bytes) {
    return PackEntry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 6);
  };
  std::vector<std::vector<PackedEntry>> blocks(4);
  blocks[0].push_back(entry(GetParam().settings));
  // There must be one language entry for each language that the settings name. Otherwise the
  // mismatch would be reported too, and the case would no longer have its intended fault as the
  // only one.
  for (std::size_t i = 0; i < LanguagesOf(GetParam().settings).size(); ++i) {
    blocks[1].push_back(entry("[install]\r\n"));
  }
  for (const std::string& file : GetParam().files) blocks[2].push_back(entry(file));
  blocks[3].push_back(entry("MZ"));

  TempDir dir;
  const std::string installer = dir.PosixJoin("hostile.exe");
  std::vector<uint8_t> bytes = AssembleInstaller({'M', 'Z'}, blocks);
  WriteBytes(installer, std::string(bytes.begin(), bytes.end()));
  InstallerCheck check = CheckInstaller(ReadInstallerImage(installer));
  // Where the flag is false, the result of the check is not looked at and only extraction is
  // tested.
  if (GetParam().inspect_reports) {
    ASSERT_EQ(check.problems.size(), 1u) << "inspect calls it verified";
    EXPECT_NE(check.problems[0].find(GetParam().expected), std::string::npos) << check.problems[0];
  }
  std::ostringstream out;
  // The message matters as well as the type, so the exception is caught by hand. ADD_FAILURE
  // covers a call that returns normally; an exception of another type escapes and fails the test.
  try {
    ExtractInstaller(installer, dir.PosixJoin("out/project"), out);
    ADD_FAILURE() << "extracted";
  } catch (const BuildError& error) {
    EXPECT_NE(std::string(error.what()).find(GetParam().expected), std::string::npos) << error.what();
  }
  // The target is out/project, so its parent must be gone too. Two steps up from out/project/files
  // would land in "out", and two steps up from out/project beside it, where evil.txt is looked
  // for.
  EXPECT_FALSE(fs::exists(dir.PosixJoin("out")));
  EXPECT_FALSE(fs::exists(dir.PosixJoin("evil.txt")));
}

// Each file is one byte long and its line says 1, except in the last case, where the line says 2.
// "C:evil.txt" has no separator after the colon and so is relative to the current folder of that
// drive, and "doc\..\..\evil.txt" goes down one level before it climbs two.
INSTANTIATE_TEST_SUITE_P(
    Installers, HostileExtractTest,
    testing::Values(
        HostileInstaller{"ClimbingPath", "[settings]\r\nLanguages = en\r\n\r\n[files]\r\n..\\..\\evil.txt\t1\t0",
                         {"x"}, "climbs out"},
        HostileInstaller{"AbsolutePath", "[settings]\r\nLanguages = en\r\n\r\n[files]\r\n/tmp/evil.txt\t1\t0",
                         {"x"}, "absolute"},
        HostileInstaller{"ClimbingLater", "[settings]\r\nLanguages = en\r\n\r\n[files]\r\ndoc\\..\\..\\evil.txt\t1\t0",
                         {"x"}, "climbs out"},
        HostileInstaller{"DriveRelativePath", "[settings]\r\nLanguages = en\r\n\r\n[files]\r\nC:evil.txt\t1\t0",
                         {"x"}, "names a drive"},
        HostileInstaller{"ShareOnAServer", "[settings]\r\nLanguages = en\r\n\r\n[files]\r\n\\\\server\\share\\evil.txt\t1\t0",
                         {"x"}, "absolute"},
        HostileInstaller{"DeviceName", "[settings]\r\nLanguages = en\r\n\r\n[files]\r\nbin\\NUL.txt\t1\t0",
                         {"x"}, "device name"},
        HostileInstaller{"LanguageOutsideTheFolder", "[settings]\r\nLanguages = ../../evil\r\n", {},
                         "can't be a file name"},
        HostileInstaller{"OneFileTwoContents",
                         "[settings]\r\nLanguages = en\r\n\r\n[files]\r\na.txt\t1\t0\r\na.txt\t1\t0",
                         {"x", "y"}, "other contents", false},
        HostileInstaller{"FolderForAFile", "[settings]\r\nLanguages = en\r\n\r\n[files]\r\nsub\\\t1\t0",
                         {"x"}, "names a folder"},
        HostileInstaller{"FolderUpForAFile", "[settings]\r\nLanguages = en\r\n\r\n[files]\r\nsub\\..\t1\t0",
                         {"x"}, "names a folder"},
        // Only writing shows that "a" can't be both a file and a folder: what
        // was written by then goes again.
        HostileInstaller{"FileWhereAFolderMustGo",
                         "[settings]\r\nLanguages = en\r\n\r\n[files]\r\na\t1\t0\r\na\\b.txt\t1\t0",
                         {"x", "y"}, "can't be created", false},
        HostileInstaller{"SizeDiffersFromLine",
                         "[settings]\r\nLanguages = en\r\n\r\n[files]\r\na.txt\t2\t0", {"x"},
                         "gives the size 2"}),
    [](const testing::TestParamInfo<HostileInstaller>& info) { return info.param.name; });

// A stream whose header promises nothing but that lacks its end: the
// installer's reader refuses it, so inspect, extract and decompress must too
// (a decoded count of 0 looked like the whole of nothing).
TEST(BrokenStreamOfNothing, IsBrokenForInspectExtractAndDecompress) {
  // Ten header bytes and nothing after them: the size is 0 and no compressed data follows.
  const std::vector<uint8_t> stream = {'J', 'C', 0, 0, 0, 0, 0, 0, 0, 0};
  std::vector<uint8_t> nothing;
  ASSERT_FALSE(DecodesWhole(stream.data(), static_cast<uint32_t>(stream.size()), &nothing));

  auto entry = [](const std::string& bytes) {
    return PackEntry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 6);
  };
  std::vector<std::vector<PackedEntry>> blocks(4);
  blocks[0].push_back(entry("[settings]\r\nLanguages = en\r\n\r\n[files]\r\nempty.txt\t0\t0\r\n"));
  blocks[1].push_back(entry("[install]\r\n"));
  // The entry is put together by hand so that the ten bytes go into the installer unchanged. Its
  // size 0 agrees with the line in the settings, which leaves the stream as the only fault.
  blocks[2].push_back(PackedEntry{0, stream});
  blocks[3].push_back(entry("MZ"));
  TempDir dir;
  const std::string installer = dir.PosixJoin("broken.exe");
  std::vector<uint8_t> bytes = AssembleInstaller({'M', 'Z'}, blocks);
  WriteBytes(installer, std::string(bytes.begin(), bytes.end()));

  InstallerCheck check = CheckInstaller(ParseInstallerImage(bytes));
  ASSERT_EQ(check.problems.size(), 1u);
  EXPECT_NE(check.problems[0].find("block 3 entry 1"), std::string::npos) << check.problems[0];

  std::ostringstream out;
  EXPECT_THROW(ExtractInstaller(installer, dir.PosixJoin("out"), out), BuildError);
  EXPECT_FALSE(fs::exists(dir.PosixJoin("out")));

  WriteBytes(dir.PosixJoin("nothing.jc"), std::string(stream.begin(), stream.end()));
  // A new stream for the errors, so that the text searched below comes from the decompress command
  // alone.
  std::ostringstream err;
  CommandContext context{out, err, false, ""};
  EXPECT_EQ(RunMkinstaller({"decompress", dir.PosixJoin("nothing.jc"), dir.PosixJoin("nothing.txt")}, context),
            kExitBadInput);
  EXPECT_NE(err.str().find("malformed"), std::string::npos) << err.str();
  // The failed command must not leave an empty output file, which would look like a correct
  // result.
  EXPECT_FALSE(fs::exists(dir.PosixJoin("nothing.txt")));
}

// Its whole counterpart (the literal format set, then the end marker), as
// another writer may make it: the installer takes it as an empty file, and so
// must inspect, extract and decompress.
TEST(WholeStreamOfNothing, IsWholeForInspectExtractAndDecompress) {
  // The same ten header bytes as in the test above plus four more; these alone turn the refusal
  // into success.
  const std::vector<uint8_t> stream = {'J', 'C', 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x80, 0x20};
  std::vector<uint8_t> nothing;
  ASSERT_TRUE(DecodesWhole(stream.data(), static_cast<uint32_t>(stream.size()), &nothing));

  auto entry = [](const std::string& bytes) {
    return PackEntry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 6);
  };
  std::vector<std::vector<PackedEntry>> blocks(4);
  blocks[0].push_back(entry("[settings]\r\nLanguages = en\r\n\r\n[files]\r\nempty.txt\t0\t0\r\n"));
  blocks[1].push_back(entry("[install]\r\n"));
  blocks[2].push_back(PackedEntry{0, stream});
  blocks[3].push_back(entry("MZ"));
  TempDir dir;
  const std::string installer = dir.PosixJoin("whole.exe");
  std::vector<uint8_t> bytes = AssembleInstaller({'M', 'Z'}, blocks);
  WriteBytes(installer, std::string(bytes.begin(), bytes.end()));

  InstallerCheck check = CheckInstaller(ParseInstallerImage(bytes));
  EXPECT_TRUE(check.problems.empty()) << check.problems[0];

  std::ostringstream out;
  ExtractInstaller(installer, dir.PosixJoin("out"), out);
  // The file must exist although nothing is in it. Its kind is tested first because file_size
  // throws for a missing file.
  EXPECT_TRUE(fs::is_regular_file(dir.PosixJoin("out/files/empty.txt")));
  EXPECT_EQ(fs::file_size(dir.PosixJoin("out/files/empty.txt")), 0u);

  WriteBytes(dir.PosixJoin("nothing.jc"), std::string(stream.begin(), stream.end()));
  std::ostringstream err;
  CommandContext context{out, err, false, ""};
  EXPECT_EQ(RunMkinstaller({"decompress", dir.PosixJoin("nothing.jc"), dir.PosixJoin("nothing.txt")}, context),
            kExitOk)
      << err.str();
  EXPECT_TRUE(fs::is_regular_file(dir.PosixJoin("nothing.txt")));
  EXPECT_EQ(fs::file_size(dir.PosixJoin("nothing.txt")), 0u);
}

}  // namespace
}  // namespace rq::test
