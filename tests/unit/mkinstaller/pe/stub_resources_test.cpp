// The builder's copy of the stub: checked to be ours, given the vendor's icon
// and a version resource, its resource section rewritten with the sections
// behind it moved; and the refusals of stubs and icons it can't use.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "base/utf8.h"
#include "tests/unit/mkinstaller/project_fixture.h"
#include "tests/unit/mkinstaller/tiny_stub.h"
#include "tools/mkinstaller/common/build_error.h"
#include "tools/mkinstaller/pe/resource_section.h"
#include "tools/mkinstaller/pe/stub_resources.h"
#include "tools/mkinstaller/readback/installer_check.h"

namespace rq::test {
namespace {

namespace fs = std::filesystem;

// Builds a setup file or prepares a stub, then parses the resulting bytes again and compares them
// with the input, so writer and reader are tested against each other. The tests on whole projects
// go through BuildWith or the ProjectFixture; the stub layout tests call PrepareStub directly. The
// helpers search the resources read back, and this one returns a pointer into the vector it was
// given, which must outlive it. The refusal tests spoil one input and match the error's text. The
// last tests leave projects aside and work on version numbers and bare resource trees.
const Resource* Find(const std::vector<Resource>& resources, uint16_t type, uint16_t id) {
  for (const Resource& r : resources) {
    // Both keys are compared as numbers with an empty text, so a resource with a name in letters
    // doesn't match. The language is ignored: of several translations the first one wins.
    if (r.type == ResourceKey{type, {}} && r.name == ResourceKey{id, {}}) return &r;
  }
  return nullptr;
}

// Version resources store text as UTF-16, low byte first, so "2.5.1" is sought as 32 00 2E 00 35
// 00 2E 00 31 00. No terminator is added, so this also finds the text at the start of a longer one
// such as "2.5.10".
bool Holds(const Bytes& data, const std::u16string& text) {
  Bytes wide;
  for (char16_t c : text) AppendLittle16(wide, static_cast<uint16_t>(c));
  return std::search(data.begin(), data.end(), wide.begin(), wide.end()) != data.end();
}

// The fixed part of a version resource: file version high and low words.
std::pair<uint32_t, uint32_t> FileVersion(const Bytes& data) {
  // 0xFEEF04BD with its low byte first, the signature that opens VS_FIXEDFILEINFO.
  const Bytes signature = {0xBD, 0x04, 0xEF, 0xFE};
  auto at = std::search(data.begin(), data.end(), signature.begin(), signature.end());
  // The two words read below end 16 bytes behind the signature's start. All bits set means "not
  // found", which differs from the 0, 0 of a resource that has no version number.
  if (at == data.end() || data.end() - at < 16) return {~0u, ~0u};
  const uint8_t* p = &*at;
  // The signature and the structure's own version take four bytes each, so the file version starts
  // at byte 8.
  return {ReadLittle32(p + 8), ReadLittle32(p + 12)};
}

// Runs a whole build and returns the bytes of its output. What the build prints is dropped, and a
// BuildError passes through to the caller, which the icon refusals rely on.
std::vector<uint8_t> BuildWith(ProjectFixture& project, const fs::path& icon) {
  BuildOptions options;
  options.project_dir = project.dir();
  options.output = project.Out("setup.exe");
  options.stub = project.stub();
  options.icon = icon;
  options.jobs = 2;
  std::ostringstream out, err;
  BuildInstaller(options, out, err);
  return FileBytes(options.output);
}

TEST(StubResourcesTest, IconAndVersionComeFromTheProjectAndTheRestStays) {
  ProjectFixture project;
  project.Write("settings.txt", std::string(ProjectFixture::kSettings) +
                                    "ProductVersion = 2.5.1\nCompanyName = Example Vendor Ltd\n");
  // Two images of 300 bytes: 6 bytes of header, two entries of 16 bytes, then the images at 38 and
  // 338, which makes 638 bytes.
  const Bytes icon = TinyIconFile(2, 300);
  project.Write("app.ico", std::string(icon.begin(), icon.end()));
  const Bytes installer = BuildWith(project, project.dir() / "app.ico");

  EXPECT_TRUE(CheckInstaller(ParseInstallerImage(installer)).problems.empty());
  const std::vector<Resource> resources = ReadProgramResources(installer, "setup.exe").resources;
  const Resource* group = Find(resources, kIconGroupResource, 1);
  ASSERT_NE(group, nullptr);
  // The header is the same in the group resource and in the icon file; the count of images is its
  // third 16-bit field.
  ASSERT_EQ(ReadLittle16(group->data.data() + 4), 2);
  for (int i = 0; i < 2; ++i) {
    // An entry has 14 bytes here but 16 in the icon file: the file's last field, a 32-bit offset,
    // gives way to a 16-bit resource number. The first 12 bytes are common to both, so entry 1 at
    // byte 20 here is compared with byte 22 of the file.
    const uint8_t* entry = group->data.data() + 6 + 14 * i;
    EXPECT_TRUE(std::equal(entry, entry + 12, icon.begin() + 6 + 16 * i)) << "entry " << i;
    // The number ties the group to its image. Going through it, rather than assuming 1 and 2,
    // leaves the builder free in how it numbers the images.
    const Resource* image = Find(resources, kIconResource, ReadLittle16(entry + 12));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->data, Bytes(icon.begin() + 6 + 32 + 300 * i, icon.begin() + 6 + 32 + 300 * (i + 1)));
  }
  // The stub's own icon is gone; nothing else of its resources changed.
  std::size_t icons = std::count_if(resources.begin(), resources.end(), [](const Resource& r) {
    return r.type == ResourceKey{kIconResource, {}};
  });
  EXPECT_EQ(icons, 2u);
  // Icons and their group are replaced and so skipped. The others must come back with the same
  // type, name, language and data.
  for (const Resource& kept : TinyStubResources(true)) {
    if (kept.type == ResourceKey{kIconResource, {}} || kept.type == ResourceKey{kIconGroupResource, {}}) {
      continue;
    }
    auto same = std::find_if(resources.begin(), resources.end(), [&](const Resource& r) {
      return r.type == kept.type && r.name == kept.name && r.language == kept.language &&
             r.data == kept.data;
    });
    EXPECT_NE(same, resources.end());
  }

  const Resource* version = Find(resources, kVersionResource, 1);
  ASSERT_NE(version, nullptr);
  // US English.
  EXPECT_EQ(version->language, 0x0409);
  // "Sample Tool" comes from the fixture's own settings, the vendor and the version from the two
  // lines added above.
  for (const char16_t* text : {u"ProductName", u"FileDescription", u"Sample Tool", u"CompanyName",
                               u"Example Vendor Ltd", u"ProductVersion", u"FileVersion", u"2.5.1"}) {
    EXPECT_TRUE(Holds(version->data, text)) << TextToUtf8(text);
  }
  EXPECT_EQ(FileVersion(version->data), std::make_pair(2u << 16 | 5u, 1u << 16));

  PeLayout layout;
  ASSERT_NO_THROW(layout = ReadPeLayout(installer));
  // A PE checksum covers the whole file, with its own field counted as zero. It therefore has to
  // be computed after the last change to the bytes, including what is appended behind the
  // sections.
  EXPECT_EQ(ReadLittle32(installer.data() + layout.checksum_at), PeChecksum(installer, layout.checksum_at));
}

TEST(StubResourcesTest, WithoutVersionKeysTheVersionNamesTheProductOnly) {
  ProjectFixture project;
  const Bytes installer = project.Build(project.Out("setup.exe"));
  const std::vector<Resource> resources = ReadProgramResources(installer, "setup.exe").resources;
  const Resource* version = Find(resources, kVersionResource, 1);
  ASSERT_NE(version, nullptr);
  // A key that the settings don't give is absent from the resource rather than present with an
  // empty value, and the numeric version is then zero.
  EXPECT_TRUE(Holds(version->data, u"Sample Tool"));
  EXPECT_FALSE(Holds(version->data, u"CompanyName"));
  EXPECT_FALSE(Holds(version->data, u"ProductVersion"));
  EXPECT_EQ(FileVersion(version->data), std::make_pair(0u, 0u));
  // The stub's icon stays when no icon is given.
  EXPECT_EQ(Find(resources, kIconResource, 1)->data, Find(TinyStubResources(true), kIconResource, 1)->data);
}

// Resources that outgrow their page push the base relocations up; their bytes
// move unchanged and the headers follow them.
TEST(StubResourcesTest, GrownResourcesMoveTheRelocationsBehindThem) {
  const Bytes stub = TinyStub();
  ProjectFixture project;
  // The images alone take 9000 bytes, more than two pages of 4096.
  const Bytes icon = TinyIconFile(3, 3000);
  project.Write("big.ico", std::string(icon.begin(), icon.end()));
  StubBranding branding;
  branding.icon = project.dir() / "big.ico";
  branding.version.product_name = u"Big";
  const PreparedStub prepared = PrepareStub(stub, "stub.exe", branding);

  PeLayout before, after;
  ASSERT_NO_THROW(before = ReadPeLayout(stub));
  ASSERT_NO_THROW(after = ReadPeLayout(prepared.bytes));
  const PeSection& resources = after.sections[1];
  const PeSection& relocations = after.sections[2];
  EXPECT_EQ(relocations.name, ".reloc");
  // The three images are 9000 bytes, and the directories, the manifest and the other resources
  // come on top.
  EXPECT_GT(resources.virtual_size, 9000u);
  EXPECT_EQ(resources.raw_size % after.file_alignment, 0u);
  EXPECT_EQ(relocations.raw_offset, resources.raw_offset + resources.raw_size);
  // Sections start at multiples of the section alignment. With an alignment of 0x1000, resources
  // of 0x2400 bytes at 0x3000 would end at 0x5400, and the relocations would start at 0x6000.
  EXPECT_EQ(relocations.virtual_address,
            AlignUp(resources.virtual_address + resources.virtual_size, after.section_alignment));
  // Shows that the resources did cross into another page. Otherwise the relocations could have
  // stayed where they were and the checks around this one would prove little.
  EXPECT_GT(relocations.virtual_address, before.sections[2].virtual_address);
  // The loader finds the relocations through this directory entry and not by the section's name,
  // so a stale address here would make it patch from the wrong bytes.
  EXPECT_EQ(after.Directory(kRelocationDirectory).address, relocations.virtual_address);
  EXPECT_EQ(after.Directory(kRelocationDirectory).size, before.Directory(kRelocationDirectory).size);
  EXPECT_EQ(after.Directory(kResourceDirectory).size, resources.virtual_size);
  // The image ends one alignment unit behind the start of the relocations, as they fit into a
  // single unit.
  EXPECT_EQ(ReadLittle32(prepared.bytes.data() + after.size_of_image_at),
            relocations.virtual_address + after.section_alignment);
  // Relocation blocks name the pages they patch and not their own place, so they can move without
  // a change as long as the code they patch stays put.
  EXPECT_TRUE(std::equal(stub.begin() + before.sections[2].raw_offset,
                         stub.begin() + before.sections[2].raw_offset + before.sections[2].raw_size,
                         prepared.bytes.begin() + relocations.raw_offset));
  // The code section's bytes are untouched.
  const PeSection& code = before.sections[0];
  EXPECT_TRUE(std::equal(stub.begin() + code.raw_offset, stub.begin() + code.raw_offset + code.raw_size,
                         prepared.bytes.begin() + code.raw_offset));
  // A prepared stub ends with its last section.
  EXPECT_EQ(prepared.bytes.size(), after.sections_end);
  // Three icons and their group, the manifest, the marker and the version.
  EXPECT_EQ(ReadProgramResources(prepared.bytes, "x").resources.size(), 7u);
}

TEST(StubResourcesTest, ResourcesThatAreTheLastSectionGrowInPlace) {
  TinyStubOptions options;
  // Without relocations the resource section is the last one, so there is nothing behind it to
  // move.
  options.relocations = false;
  const Bytes stub = TinyStub(options);
  StubBranding branding;
  branding.version.product_name = u"Last";
  const PreparedStub prepared = PrepareStub(stub, "stub.exe", branding);
  PeLayout layout;
  ASSERT_NO_THROW(layout = ReadPeLayout(prepared.bytes));
  // Stops the test here if the count is wrong, as the next line takes the second section by its
  // index.
  ASSERT_EQ(layout.sections.size(), 2u);
  const PeSection& resources = layout.sections[1];
  EXPECT_EQ(prepared.bytes.size(), resources.raw_offset + resources.raw_size);
  // The end of the image now follows from the resource section itself, rounded up to the section
  // alignment.
  EXPECT_EQ(ReadLittle32(prepared.bytes.data() + layout.size_of_image_at),
            AlignUp(resources.virtual_address + resources.virtual_size, layout.section_alignment));
  EXPECT_NE(Find(ReadProgramResources(prepared.bytes, "x").resources, kVersionResource, 1), nullptr);
}

// One stub to be refused. The name becomes part of the test's name, so it must be unique and made
// of letters and digits; expected is a part of the message, not all of it.
struct StubRefusal {
  const char* name;
  // A plain function pointer, so the lambdas in the table can't capture anything. The stub is made
  // when the test calls it and not while the table is initialized.
  std::string (*make)();
  const char* expected;
};

// Copies by range and not as a C string, so zero bytes inside a program are kept.
std::string AsText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

const StubRefusal kStubRefusals[] = {
    {"NoProgram", [] { return std::string("#!/bin/sh\necho not a program\n"); }, "not a Windows program"},
    {"NoMarker", [] { return AsText(TinyStub({false})); }, "not an installer stub"},
    {"SectionBehindTheRelocations",
     [] {
       TinyStubOptions options;
       // Code reaches its data at fixed distances, so a section like this can't be shifted to make
       // room as the relocations can.
       options.section_after_relocations = true;
       return AsText(TinyStub(options));
     },
     "the section .data follows the resource section"},
    {"RelocationsIntoTheResources",
     [] {
       TinyStubOptions options;
       // After the rewrite other bytes would lie at the address that such a relocation patches.
       options.relocation_into_resources = true;
       return AsText(TinyStub(options));
     },
     "base relocations patch the resource section"},
    {"AlreadyCarriesAPayload", [] { return AsText(TinyStub()) + std::string(20, 'p'); },
     "20 bytes follow the stub's program"},
    {"Signed",
     [] {
       Bytes stub = TinyStub();
       const PeLayout layout = ReadPeLayout(stub);
       // A directory entry has 8 bytes, the position and then the size. The pointer leads into the
       // vector, so both writes must come before the resize below, which may move the bytes.
       uint8_t* certificate_entry = stub.data() + layout.directories_at + 8 * kCertificateDirectory;
       // Unlike the other directories, this one holds a file offset and no address in memory. The
       // present size is where the 8 added bytes will start, so it has to be read before the
       // vector grows.
       WriteLittle32(certificate_entry, static_cast<uint32_t>(stub.size()));
       WriteLittle32(certificate_entry + 4, 8);
       stub.resize(stub.size() + 8, 0);
       return AsText(stub);
     },
     "signed"},
};

class StubRefusalTest : public testing::TestWithParam<StubRefusal> {};

TEST_P(StubRefusalTest, NamesTheStubAndWhatIsWrong) {
  ProjectFixture project;
  // The path leads out of the project folder to the stub that the build takes, and replaces it.
  project.Write("../stub.exe", GetParam().make());
  const std::string message = project.BuildMessage();
  // Position 0 means that the message starts with the stub's path; finding it further inside is
  // not enough.
  EXPECT_EQ(message.find(project.stub().string() + ": "), 0u) << message;
  EXPECT_NE(message.find(GetParam().expected), std::string::npos) << message;
  // A refused build leaves no output file behind.
  EXPECT_FALSE(fs::exists(project.Out("refused.exe")));
}

INSTANTIATE_TEST_SUITE_P(Stubs, StubRefusalTest, testing::ValuesIn(kStubRefusals),
                         [](const testing::TestParamInfo<StubRefusal>& info) { return info.param.name; });

// A plain test may use this suite name too, because the parameterized suite runs under the prefix
// "Stubs/".
TEST(StubRefusalTest, IconFilesThatAreNone) {
  struct Case {
    const char* name;
    Bytes icon;
    const char* expected;
  } cases[] = {
      {"text", {'h', 'e', 'l', 'l', 'o', '\n'}, "not an icon file"},
      {"cursor file", {0, 0, 2, 0, 1, 0}, "not an icon file"},
      {"no images", {0, 0, 1, 0, 0, 0}, "holds no image"},
      {"list cut short", {0, 0, 1, 0, 3, 0, 16, 16}, "cut short"},
      {"image outside the file",
       [] {
         Bytes icon = TinyIconFile(1, 100);
         // The entry still declares 100 bytes from offset 22, up to 122, but the file now ends at
         // 121.
         icon.resize(icon.size() - 1);
         return icon;
       }(),
       "image 1 of the icon file lies outside the file"},
      // Images whose bytes are no picture: the title bar would show the
      // default icon.
      {"garbage image", TinyIconFile(2, 30), "image 1 of the icon file is neither a PNG image nor a bitmap"},
      {"bitmap of another size",
       [] {
         Bytes icon = TinyIconFile(2, 100);
         // The headers take 38 bytes and the first image 100, so the second starts at 138. Its
         // width comes after the 4-byte size of the bitmap header, at 142; the height is left
         // alone.
         WriteLittle32(icon.data() + 6 + 2 * 16 + 100 + 4, 32);  // the second image's width
         return icon;
       }(),
       "image 2 of the icon file is a bitmap of 32 by 16 pixels, but its entry declares 16 by 16"},
      {"PNG of no icon's size",
       [] {
         Bytes icon = TinyIconFile(1, 100);
         // The signature, the chunk's length and its type take 16 bytes, then follow width and
         // height with the high byte first: 0, 1, 0, 0 is 65536. Only the first 24 of the image's
         // 100 bytes are replaced, so the size in its entry stays right.
         const uint8_t png[24] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13,
                                  'I', 'H', 'D', 'R', 0, 1, 0, 0, 0, 0, 0, 16};
         std::copy(png, png + 24, icon.begin() + 6 + 16);
         return icon;
       }(),
       "a PNG image of 65536 by 16 pixels, which no icon has"},
  };
  for (const Case& c : cases) {
    ProjectFixture project;
    project.Write("bad.ico", AsText(c.icon));
    try {
      BuildWith(project, project.dir() / "bad.ico");
      // Doesn't end the test, so the remaining cases still run.
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const BuildError& error) {
      const std::string message = error.what();
      // The message has to lead with the icon's path, as it is the icon and not the stub that the
      // user must change.
      EXPECT_EQ(message.find((project.dir() / "bad.ico").string() + ": "), 0u) << c.name << ": " << message;
      EXPECT_NE(message.find(c.expected), std::string::npos) << c.name << ": " << message;
    }
  }
}

// One to four decimal numbers with single dots between them, each at most 65535 because it goes
// into 16 bits. Missing parts become zero.
TEST(VersionTest, NumbersOfTheVersionText) {
  struct Case {
    const char* text;
    bool ok;
    uint16_t parts[4];
  } cases[] = {
      {"1", true, {1, 0, 0, 0}},         {"2.5.1", true, {2, 5, 1, 0}},
      {"1.2.3.4", true, {1, 2, 3, 4}},   {"65535.0", true, {65535, 0, 0, 0}},
      {"", false, {}},                   {"1.2.3.4.5", false, {}},
      {"1..2", false, {}},               {"1.", false, {}},
      {"v1.0", false, {}},               {"65536", false, {}},
      {"1.0 beta", false, {}},           {"1,2", false, {}},
  };
  for (const Case& c : cases) {
    // Filled with nines so that a part left unwritten shows: "1" must give 1, 0, 0, 0 and not 1,
    // 9, 9, 9.
    uint16_t parts[4] = {9, 9, 9, 9};
    EXPECT_EQ(ParseVersionNumbers(c.text, parts), c.ok) << c.text;
    // What a refused text leaves in the array is not laid down.
    if (c.ok) {
      EXPECT_TRUE(std::equal(parts, parts + 4, c.parts)) << c.text;
    }
  }
}

TEST(VersionTest, AVersionThatIsNoneIsRefused) {
  ProjectFixture project;
  project.Write("settings.txt", std::string(ProjectFixture::kSettings) + "ProductVersion = 1.0 beta\n");
  const std::string message = project.BuildMessage();
  // The added line is the eighth because the fixture's settings have seven. A line more or less
  // there changes this number and those in the vendor test below.
  EXPECT_NE(message.find("settings.txt:8: ProductVersion \"1.0 beta\""), std::string::npos) << message;
}

// A node's length has 16 bits: a text that would overflow it is refused, not
// written as a tree that no reader can walk.
// The message counts characters, as the author does, and says how the limit
// counts them where the two differ.
TEST(VersionTest, AVendorTooLongForTheResourceIsRefused) {
  const struct {
    std::string name;
    const char* said;
  } cases[] = {
      {std::string(40000, 'A'), "settings.txt:8: CompanyName is 40000 characters long; "},
      {[] {
         std::string emoji;
         // 2100 characters are below the limit of 4096, but their 4200 units are above it. A check
         // that counted characters would let this name pass.
         for (int i = 0; i < 2100; ++i) emoji += "\xF0\x9F\x98\x80";  // U+1F600, two UTF-16 units
         return emoji;
       }(),
       "settings.txt:8: CompanyName is 2100 characters long (4200 UTF-16 units: a character beyond U+FFFF "
       "counts twice); the setup file's version resource holds at most 4096 units"},
  };
  for (const auto& c : cases) {
    ProjectFixture project;
    project.Write("settings.txt", std::string(ProjectFixture::kSettings) + "CompanyName = " + c.name + "\n");
    const std::string message = project.BuildMessage();
    EXPECT_NE(message.find(c.said), std::string::npos) << message;
  }
}

// Written and read back: every resource, names before numbers at each level,
// names in the loader's order whatever their case.
TEST(ResourceTreeTest, WrittenTreeReadsBackInTheLoadersOrder) {
  // Deliberately out of order, with names and numbers mixed at both levels, two languages of one
  // resource, one code page that isn't zero and one resource without data.
  std::vector<Resource> resources = {
      {{7, {}}, {3, {}}, 0x0409, 0, {1, 2, 3}},
      {{0, u"zeta"}, {0, u"Beta"}, 0x0407, 1252, {4}},
      {{0, u"ALPHA"}, {2, {}}, 0, 0, {}},
      {{7, {}}, {0, u"alpha"}, 0x0409, 0, {5, 6}},
      {{7, {}}, {1, {}}, 0x0409, 0, {7}},
      {{7, {}}, {1, {}}, 0x0407, 0, {8, 9}},
  };
  // Data entries hold addresses within the whole image and not offsets in the section, so the
  // reader must be given the same 0x5000 as the writer.
  const Bytes section = WriteResources(resources, 0x5000);
  std::vector<Resource> read;
  ASSERT_NO_THROW(read = ReadResources(section, 0x5000, 0x5000));
  std::vector<std::string> order;
  for (const Resource& r : read) {
    order.push_back((r.type.text.empty() ? std::to_string(r.type.id) : TextToUtf8(r.type.text)) + "/" +
                    (r.name.text.empty() ? std::to_string(r.name.id) : TextToUtf8(r.name.text)) + "/" +
                    std::to_string(r.language));
    // Looked up by its three keys, as the position in the list has changed.
    auto original = std::find_if(resources.begin(), resources.end(), [&](const Resource& o) {
      return o.type == r.type && o.name == r.name && o.language == r.language;
    });
    ASSERT_NE(original, resources.end());
    EXPECT_EQ(original->data, r.data);
    EXPECT_EQ(original->code_page, r.code_page);
  }
  // Languages appear in decimal: 0x0407 is 1031 and 0x0409 is 1033. Comparing the whole list also
  // shows that no resource was lost or doubled.
  EXPECT_EQ(order, (std::vector<std::string>{"ALPHA/2/0", "zeta/Beta/1031", "7/alpha/1033",
                                             "7/1/1031", "7/1/1033", "7/3/1033"}));
}

TEST(ResourceTreeTest, DamagedTreesAreRefused) {
  const Bytes good = WriteResources({{{3, {}}, {1, {}}, 0x0409, 0, {1, 2, 3, 4}}}, 0x1000);
  // Each case overwrites one 32-bit field. Byte 16 + 4 is the target of the root's first entry,
  // behind the 16-byte header and the entry's number; its high bit marks a subdirectory, and an
  // offset of 0 is the root again. The data entry's 16 bytes stand before the last 8 of the
  // section and begin with the data's address.
  struct Case {
    const char* name;
    std::size_t at;
    uint32_t value;
  } cases[] = {
      {"root entry points outside", 16 + 4, 0x80000000u | 0x10000},
      {"data outside the section", good.size() - 8 - 16, 0x9000},
      {"loop back to the root", 16 + 4, 0x80000000u},
  };
  for (const Case& c : cases) {
    // A fresh copy, so that the damage of one case doesn't carry over to the next.
    Bytes bad = good;
    WriteLittle32(bad.data() + c.at, c.value);
    EXPECT_THROW(ReadResources(bad, 0x1000, 0x1000), BuildError) << c.name;
  }
}

// A damaged tree whose entries all name one directory and one data entry
// would multiply into billions of resources; reading stops early instead.
TEST(ResourceTreeTest, EntriesThatAllNameTheSameDataStopTheReading) {
  Bytes section;
  // Appends one directory whose entries have different numbers but a common target. The 14 zero
  // bytes are the header up to the count of numbered entries, which completes its 16 bytes.
  auto directory = [&](uint16_t count, uint32_t target) {
    section.resize(section.size() + 14, 0);
    AppendLittle16(section, count);
    for (uint16_t i = 0; i < count; ++i) {
      AppendLittle32(section, i);
      AppendLittle32(section, target);
    }
  };
  const uint16_t wide = 0xFFFF;
  // With 65535 entries of 8 bytes a directory takes 524296 bytes, so the second starts there, the
  // third at 1048592 and the data entry at 1572888.
  const uint32_t level2 = 16 + 8u * wide;
  const uint32_t level3 = level2 + 16 + 8u * wide;
  const uint32_t data_entry = level3 + 16 + 8u * wide;
  // The high bit leads to another directory; the third call leaves it out and so names the data
  // entry. The offsets lie inside the section and nothing loops, so only a limit on the count can
  // stop the reader before 65535 to the third power, about 2.8e14 resources.
  directory(wide, 0x80000000u | level2);
  directory(wide, 0x80000000u | level3);
  directory(wide, data_entry);
  AppendLittle32(section, 0x1000);  // the data: the section's first 1000 bytes
  AppendLittle32(section, 1000);
  AppendLittle32(section, 0);
  AppendLittle32(section, 0);
  // Stays empty if the reading ends without an error, and the check below then fails.
  std::string problem;
  try {
    ReadResources(section, 0x1000, 0x1000);
  } catch (const BuildError& error) {
    problem = error.what();
  }
  EXPECT_NE(problem.find("more resources than a program holds"), std::string::npos) << problem;
}

}  // namespace
}  // namespace rq::test
