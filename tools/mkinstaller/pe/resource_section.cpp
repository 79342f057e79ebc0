#include "tools/mkinstaller/pe/resource_section.h"

#include <algorithm>

#include "tools/mkinstaller/common/build_error.h"

namespace rq {

namespace {

constexpr std::size_t kVirtualSizeField = 8;
constexpr std::size_t kAddressField = 12;
constexpr std::size_t kRawSizeField = 16;
constexpr std::size_t kRawOffsetField = 20;

// Zeros added after a section's file bytes, up to its size in memory, at most:
// the header of any file claims up to 4 GiB there, and an installer's
// resources are a few kilobytes.
constexpr std::size_t kMaxZeroFill = std::size_t{64} << 20;

// Gives the section as it looks in memory: 0x200 raw bytes with a virtual size of 0x1000 become
// 0x1000 bytes, the rest zero. When the raw size is the larger one, nothing is cut off.
Bytes SectionBytes(const Bytes& program, const PeSection& section) {
  const uint8_t* start = program.data() + section.raw_offset;
  Bytes bytes(start, start + section.raw_size);
  if (section.virtual_size > bytes.size()) {
    bytes.resize(std::min<std::size_t>(section.virtual_size, bytes.size() + kMaxZeroFill), 0);
  }
  return bytes;
}

// Base relocations name the pages they patch; none may lie in the resource
// section, whose bytes are about to change.
bool RelocationsAvoid(const Bytes& relocations, uint32_t size, uint32_t start, uint32_t end) {
  std::size_t at = 0;
  while (at + 8 <= size && at + 8 <= relocations.size()) {
    const uint32_t page = ReadLittle32(relocations.data() + at);
    const uint32_t block = ReadLittle32(relocations.data() + at + 4);
    // A block's length includes its own 8-byte header. A smaller value, above all 0, would keep
    // the loop from moving on.
    if (block < 8) break;
    // A block covers one 4 KiB page, and both ranges exclude their end: with the resources at
    // 0x5000, a block for page 0x4000 passes and one for 0x5000 does not.
    if (page + 0x1000 > start && page < end) return false;
    at += block;
  }
  return true;
}

}  // namespace

ProgramResources ReadProgramResources(const Bytes& program, const std::string& shown) {
  ProgramResources read;
  read.layout = NamingTheFile(shown, [&] { return ReadPeLayout(program); });
  const PeDirectory directory = read.layout.Directory(kResourceDirectory);
  const PeSection* section = directory.size == 0 ? nullptr : read.layout.SectionAt(directory.address);
  if (section == nullptr) throw BuildError(shown + ": the program has no resources");
  read.section = static_cast<std::size_t>(section - read.layout.sections.data());
  read.resources = NamingTheFile(shown, [&] {
    return ReadResources(SectionBytes(program, *section), section->virtual_address, directory.address);
  });
  return read;
}

// `read` has to come from this same `program`: its offsets are used on the bytes without another
// check. All the refusals come before the output is begun.
Bytes ReplaceResources(const Bytes& program, const ProgramResources& read,
                       const std::vector<Resource>& resources, const std::string& shown) {
  const PeLayout& layout = read.layout;
  const PeSection& resource = layout.sections[read.section];
  if (layout.sections_end != program.size()) {
    throw BuildError(shown + ": " + std::to_string(program.size() - layout.sections_end) +
                     " bytes follow the program's last section; the builder rewrites only a "
                     "program that ends with its sections");
  }
  // WriteResources puts the root directory at the start of its bytes, and the directory's address
  // is left unchanged below, so the two have to agree.
  if (resource.virtual_address != layout.Directory(kResourceDirectory).address) {
    throw BuildError(shown + ": the resource directory does not start its section; the builder "
                     "can't rewrite it");
  }
  // The sections behind the resource section, in the file and in memory.
  const PeDirectory relocation_directory = layout.Directory(kRelocationDirectory);
  uint32_t next_address = resource.virtual_address;
  uint32_t next_offset = resource.raw_offset;
  for (std::size_t i = 0; i < layout.sections.size(); ++i) {
    const PeSection& section = layout.sections[i];
    // Whatever precedes the resources in the table is copied unchanged, so it must also precede
    // them in memory and in the file.
    if (i < read.section) {
      if (section.virtual_address >= resource.virtual_address ||
          (section.raw_size > 0 && section.raw_offset >= resource.raw_offset)) {
        throw BuildError(shown + ": the section " + section.name + " lies behind the resource "
                         "section but comes before it in the section table; the builder can't "
                         "rewrite this program's resources");
      }
    } else if (i > read.section) {
      // The relocation section can move because the headers patched below are what locate it.
      // Requiring it to begin at its directory's address rules out another section in this place.
      const bool relocations = relocation_directory.size > 0 &&
                               section.virtual_address == relocation_directory.address;
      if (!relocations || section.virtual_address < next_address ||
          section.raw_offset < next_offset) {
        throw BuildError(shown + ": the section " + section.name + " follows the resource "
                         "section; the builder can rewrite the resources only when they are the "
                         "last section or followed by the base relocations alone");
      }
      next_address = section.virtual_address;
      next_offset = section.raw_offset;
    }
  }
  const uint32_t old_end = AlignUp(resource.virtual_address + resource.virtual_size,
                                   layout.section_alignment);
  for (uint32_t d = 0; d < layout.directories.size(); ++d) {
    const PeDirectory entry = layout.directories[d];
    // These two directories are rewritten below, and an empty one points at nothing.
    if (d == kResourceDirectory || d == kRelocationDirectory || entry.size == 0) continue;
    // Tested ahead of the address comparison, because this entry holds a file offset.
    if (d == kCertificateDirectory) {
      throw BuildError(shown + ": the program is signed; sign the finished installer instead");
    }
    if (entry.address + entry.size > resource.virtual_address) {
      throw BuildError(shown + ": data directory " + std::to_string(d) + " points into or behind "
                       "the resource section; the builder can't move it");
    }
  }
  // A relocation left pointing into the old resources would make the loader patch the new bytes
  // there.
  if (relocation_directory.size > 0) {
    const PeSection* relocations = layout.SectionAt(relocation_directory.address);
    if (relocations != nullptr &&
        !RelocationsAvoid(SectionBytes(program, *relocations), relocation_directory.size,
                          resource.virtual_address, old_end)) {
      throw BuildError(shown + ": base relocations patch the resource section; the builder can't "
                       "rewrite it");
    }
  }

  Bytes contents = WriteResources(resources, resource.virtual_address);
  // The size in memory is the unpadded length, while the size in the file is rounded up: 0x1234
  // bytes with a file alignment of 0x200 take 0x1400. The length must be taken before the resize.
  const uint32_t contents_size = static_cast<uint32_t>(contents.size());
  const uint32_t raw_size = AlignUp(contents_size, layout.file_alignment);
  contents.resize(raw_size, 0);

  // The headers are part of this front piece, so the header offsets from the layout hold in `out`
  // as well.
  Bytes out(program.begin(), program.begin() + resource.raw_offset);
  out.insert(out.end(), contents.begin(), contents.end());
  WriteLittle32(out.data() + resource.header_at + kVirtualSizeField, contents_size);
  WriteLittle32(out.data() + resource.header_at + kRawSizeField, raw_size);
  WriteLittle32(out.data() + layout.directories_at + 8 * kResourceDirectory + 4, contents_size);

  // The next section starts at the next aligned address: 0x5000 + 0x1234 with an alignment of
  // 0x1000 gives 0x7000. With nothing behind the resources, this is also the image's end.
  uint32_t address = AlignUp(resource.virtual_address + contents_size, layout.section_alignment);
  uint32_t image_end = address;
  for (std::size_t i = read.section + 1; i < layout.sections.size(); ++i) {
    const PeSection& section = layout.sections[i];
    const uint32_t offset = static_cast<uint32_t>(out.size());
    // The bytes come from the old offset in `program`, while `offset` is their new place in `out`.
    out.insert(out.end(), program.begin() + section.raw_offset,
               program.begin() + section.raw_offset + section.raw_size);
    WriteLittle32(out.data() + section.header_at + kAddressField, address);
    WriteLittle32(out.data() + section.header_at + kRawOffsetField, section.raw_size > 0 ? offset : 0);
    // Keeps the directory's distance from its section's start, which the check above requires to
    // be zero. The directory's size stays as it was.
    WriteLittle32(out.data() + layout.directories_at + 8 * kRelocationDirectory,
                  address + (relocation_directory.address - section.virtual_address));
    address = AlignUp(address + section.virtual_size, layout.section_alignment);
    image_end = address;
  }
  WriteLittle32(out.data() + layout.size_of_image_at, image_end);
  const uint32_t initialized = ReadLittle32(program.data() + layout.initialized_data_at);
  // Exchanges the old raw size for the new one: going from 0x800 to 0x1400 adds 0xC00. The
  // unsigned arithmetic also gives the right result when the section shrinks.
  WriteLittle32(out.data() + layout.initialized_data_at, initialized - resource.raw_size + raw_size);
  return out;
}

}  // namespace rq
