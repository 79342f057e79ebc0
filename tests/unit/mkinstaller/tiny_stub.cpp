/*
 * Builds, in memory, the bytes of a small PE32+ image and of icon files for tests to feed to the
 * installer builder. TinyStub first plans its sections as name, data and image address, then
 * writes the fixed headers, then appends each section while filling in its section header, and
 * last sets the fields that depend on the finished sections. The section addresses recur in the
 * resource data, the data directories and the relocation block, so a changed address must change
 * in each of those places.
 */
#include "tests/unit/mkinstaller/tiny_stub.h"

#include <algorithm>
#include <cstring>

#include "tools/mkinstaller/common/byte_io.h"
#include "tools/mkinstaller/pe/pe_image.h"
#include "tools/mkinstaller/pe/stub_resources.h"

namespace rq::test {

namespace {

constexpr uint32_t kFileAlignment = 0x200;
constexpr uint32_t kSectionAlignment = 0x1000;

// The length comes from strlen, so the terminating zero is not part of the resource data.
std::vector<uint8_t> Text(const char* text) { return std::vector<uint8_t>(text, text + strlen(text)); }

struct SectionPlan {
  const char* name;
  std::vector<uint8_t> data;
  // The address in the loaded image, a multiple of kSectionAlignment; the file offset is worked
  // out only when the section is appended.
  uint32_t address;
};

}  // namespace

std::vector<Resource> TinyStubResources(bool marker) {
  std::vector<uint8_t> icon(40, 0x11);
  std::vector<uint8_t> group = {0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0, 40, 0, 0, 0, 1, 0};
  std::vector<Resource> resources = {
      {{kIconResource, {}}, {1, {}}, 0x0409, 0, icon},
      {{kIconGroupResource, {}}, {1, {}}, 0x0409, 0, group},
      {{kManifestResource, {}}, {1, {}}, 0x0409, 0, Text("<assembly/>")},
  };
  if (marker) {
    resources.push_back({{kRawDataResource, {}}, {0, kStubMarkerName}, 0x0409, 0,
                         Text("rq installer stub, for the tests")});
  }
  return resources;
}

std::vector<uint8_t> TinyStub(const TinyStubOptions& options) {
  std::vector<SectionPlan> sections;
  sections.push_back({".text", std::vector<uint8_t>(0x300, 0xC3), 0x1000});
  // Resource data entries hold image addresses, so WriteResources must get the same 0x2000 as the
  // plan. This section is second under every option, which the directory code relies on when it
  // reads sections[1].
  sections.push_back({".rsrc", WriteResources(TinyStubResources(options.marker), 0x2000), 0x2000});
  // One relocation block for the code's page (or for the resources'), two entries.
  std::vector<uint8_t> relocations;
  AppendLittle32(relocations, options.relocation_into_resources ? 0x2000 : 0x1000);
  // The block size counts its own 8-byte header: 8 plus two entries of 2 bytes is 12. An entry has
  // its type in the top four bits, so 0xA010 is type 10, a 64-bit address, at 0x10 in the page.
  AppendLittle32(relocations, 12);
  relocations.insert(relocations.end(), {0x10, 0xA0, 0x20, 0xA0});
  if (options.relocations) sections.push_back({".reloc", relocations, 0x3000});
  if (options.section_after_relocations) {
    sections.push_back({".data", std::vector<uint8_t>(16, 0x22), 0x4000});
  }

  const uint32_t headers = 0x400;
  std::vector<uint8_t> out(headers, 0);
  out[0] = 'M';
  out[1] = 'Z';
  WriteLittle32(out.data() + 0x3C, 0x80);
  WriteLittle32(out.data() + 0x80, 0x00004550);
  const std::size_t file_header = 0x84;
  WriteLittle16(out.data() + file_header, 0x8664);  // x86-64
  WriteLittle16(out.data() + file_header + 2, static_cast<uint16_t>(sections.size()));
  // The optional header's size: 112 fixed bytes plus 16 directories of 8 bytes. The section
  // headers follow directly, so header_at below uses the same 240.
  WriteLittle16(out.data() + file_header + 16, 240);
  WriteLittle16(out.data() + file_header + 18, 0x22);
  const std::size_t optional = file_header + 20;
  WriteLittle16(out.data() + optional, 0x20B);
  WriteLittle32(out.data() + optional + 16, 0x1000);  // entry point
  WriteLittle32(out.data() + optional + 32, kSectionAlignment);
  WriteLittle32(out.data() + optional + 36, kFileAlignment);
  WriteLittle16(out.data() + optional + 68, 2);        // a GUI program
  WriteLittle32(out.data() + optional + 60, headers);
  WriteLittle32(out.data() + optional + 108, 16);

  uint32_t raw_sizes = 0;
  std::size_t header_at = optional + 240;
  for (const SectionPlan& plan : sections) {
    // The raw size is padded but the size in memory is not: the 0x300 bytes of .text take 0x400 in
    // the file, from 0x400 on, so .rsrc starts at 0x800.
    const uint32_t raw_size = AlignUp(static_cast<uint32_t>(plan.data.size()), kFileAlignment);
    const uint32_t offset = static_cast<uint32_t>(out.size());
    // The name field is 8 bytes and already zero, so a shorter name needs no terminator.
    for (int c = 0; plan.name[c] != '\0'; ++c) out[header_at + c] = static_cast<uint8_t>(plan.name[c]);
    WriteLittle32(out.data() + header_at + 8, static_cast<uint32_t>(plan.data.size()));
    WriteLittle32(out.data() + header_at + 12, plan.address);
    WriteLittle32(out.data() + header_at + 16, raw_size);
    WriteLittle32(out.data() + header_at + 20, offset);
    out.insert(out.end(), plan.data.begin(), plan.data.end());
    out.resize(offset + raw_size, 0);
    header_at += 40;
    if (plan.name != std::string(".text")) raw_sizes += raw_size;
  }
  const std::size_t directories = optional + 112;
  WriteLittle32(out.data() + directories + 8 * 2, 0x2000);
  WriteLittle32(out.data() + directories + 8 * 2 + 4, static_cast<uint32_t>(sections[1].data.size()));
  if (options.relocations) {
    WriteLittle32(out.data() + directories + 8 * 5, 0x3000);
    WriteLittle32(out.data() + directories + 8 * 5 + 4, static_cast<uint32_t>(relocations.size()));
  }
  WriteLittle32(out.data() + optional + 8, raw_sizes);  // initialized data
  // Holds as long as the last section fits in one 0x1000 page.
  WriteLittle32(out.data() + optional + 56, sections.back().address + kSectionAlignment);  // image size
  // Must stay the last write, since the sum covers the whole file and a later change would make it
  // stale.
  if (options.checksum) WriteLittle32(out.data() + optional + 64, PeChecksum(out, optional + 64));
  return out;
}

std::vector<uint8_t> TinyIconFile(int images, std::size_t image_size) {
  std::vector<uint8_t> file = {0, 0, 1, 0, static_cast<uint8_t>(images), 0};
  for (int i = 0; i < images; ++i) {
    std::vector<uint8_t> entry = {16, 16, 0, 0, 1, 0, 32, 0};
    file.insert(file.end(), entry.begin(), entry.end());
    AppendLittle32(file, static_cast<uint32_t>(image_size));
    // Offsets count from the file start, past the 6-byte header and all 16-byte entries: two
    // images of 100 bytes lie at 38 and 138.
    AppendLittle32(file, static_cast<uint32_t>(6 + 16 * images + image_size * i));
  }
  // Each image a 16-by-16 bitmap of 32 bits: its header (the height counts the
  // mask too), then pixels.
  for (int i = 0; i < images; ++i) {
    // The fill differs per image, so tests can tell the images apart; below 40 bytes there is no
    // bitmap header, only fill.
    std::vector<uint8_t> image(image_size, static_cast<uint8_t>(0x40 + i));
    if (image_size >= 40) {
      std::fill(image.begin(), image.begin() + 40, 0);
      WriteLittle32(image.data(), 40);
      WriteLittle32(image.data() + 4, 16);
      WriteLittle32(image.data() + 8, 32);
      WriteLittle16(image.data() + 12, 1);
      WriteLittle16(image.data() + 14, 32);
    }
    file.insert(file.end(), image.begin(), image.end());
  }
  return file;
}

}  // namespace rq::test
