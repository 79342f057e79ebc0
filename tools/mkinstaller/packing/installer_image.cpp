/*
 * Takes an installer apart from its end: the certificate table, if there is one, fixes where the
 * content ends, the trailer just before that point gives the payload's length, and from there the
 * blocks and their entries are walked forward. Faults are collected as text in the image instead
 * of being thrown. When the walk finds any, a second stage looks for one cause that explains them:
 * a file that is no installer, bytes behind the signature, or padding before it. The last two are
 * tested by walking the payload again with another content end.
 */
#include "tools/mkinstaller/packing/installer_image.h"

#include <cstdio>

#include "payload/pack_format.h"
#include "tools/mkinstaller/common/build_error.h"
#include "tools/mkinstaller/common/byte_io.h"
#include "tools/mkinstaller/pe/pe_image.h"
#include "tools/mkinstaller/pe/resource_section.h"
#include "tools/mkinstaller/pe/stub_resources.h"

namespace rq {

namespace {

// Why a file whose payload does not read is no installer at all, or "" when
// it is one of ours, damaged.
std::string WhyNoInstaller(const InstallerImage& image) {
  PeLayout layout;
  try {
    layout = ReadPeLayout(image.bytes);
  } catch (const BuildError& error) {
    // The PE reader's own message becomes the reason, which the caller puts after "not an
    // installer: ".
    return error.what();
  }
  if (layout.sections_end >= image.content_end) {
    return "nothing follows the program's sections, so it carries no payload";
  }
  try {
    // A failure to read the resources is swallowed below and ends in the same answer as a missing
    // marker.
    ProgramResources read = ReadProgramResources(image.bytes, "");
    for (const Resource& resource : read.resources) {
      if (resource.type == ResourceKey{kRawDataResource, {}} &&
          resource.name == ResourceKey{0, kStubMarkerName}) {
        return "";
      }
    }
  } catch (const BuildError&) {
  }
  return "the program is no installer stub (it lacks the stub's marker resource)";
}

// Declared ahead because the two probes below try other content ends with it, while its body
// stands in the second unnamed namespace.
InstallerImage ParsePayload(InstallerImage image);

// A file signed while its length was no multiple of 8 (built by an older
// builder, or by another writer) has up to 7 zero bytes that the signing tool
// put between the trailer and the certificate table; the installer reads those
// as its trailer. The number of them when the payload reads whole without
// them, else 0.
int SigningPaddingBeforeTable(const InstallerImage& image) {
  if (!image.signature.present || !image.signature.reaches_end) return 0;
  for (int padding = 1; padding < 8 && static_cast<uint64_t>(padding) < image.content_end; ++padding) {
    // A zero byte alone proves nothing, since the trailer's own high byte is zero for a payload
    // under 16 MiB; hence the full parse for each candidate. A nonzero byte ends the search, as
    // any longer padding would include it.
    if (image.bytes[image.content_end - padding] != 0) return 0;
    InstallerImage shorter;
    shorter.bytes = image.bytes;
    shorter.content_end = image.content_end - padding;
    if (ParsePayload(std::move(shorter)).problems.empty()) return padding;
  }
  return 0;
}

// A signed installer with bytes behind its certificate table reads as unsigned,
// and its trailer is lost among those bytes. Their number when the payload
// reads whole up to the table, else 0.
uint64_t BytesAfterTheSignature(const InstallerImage& image) {
  const CertificateTable& table = image.signature;
  if (!table.present || table.reaches_end || table.offset <= 0) return 0;
  const uint64_t table_end = static_cast<uint64_t>(table.offset) + table.size;
  // With a table at 4096 of 512 bytes, a file of 4610 bytes has 2 behind the table; one of 4608
  // has none.
  if (table_end >= image.bytes.size()) return 0;
  InstallerImage signed_part;
  signed_part.bytes = image.bytes;
  signed_part.content_end = static_cast<uint64_t>(table.offset);
  return ParsePayload(std::move(signed_part)).problems.empty() ? image.bytes.size() - table_end : 0;
}

}  // namespace

std::string OffsetText(uint64_t offset) {
  // The longest text is 7 characters, 20 digits and the terminating null, 28 bytes in all.
  char text[32];
  std::snprintf(text, sizeof text, "offset %llu", static_cast<unsigned long long>(offset));
  return text;
}

InstallerImage ReadInstallerImage(const std::filesystem::path& path) {
  return ParseInstallerImage(ReadFileBytes(path));
}

InstallerImage ParseInstallerImage(std::vector<uint8_t> bytes) {
  InstallerImage image;
  image.bytes = std::move(bytes);
  MemoryBytes source(image.bytes);
  const int64_t size = static_cast<int64_t>(image.bytes.size());
  image.signature = FindCertificateTable(source, size);
  image.content_end = static_cast<uint64_t>(ContentEnd(source, size));
  // Entries point into the image's bytes. Moving the image keeps that buffer, so the pointers stay
  // good; in a copy they would still point into the source's buffer.
  image = ParsePayload(std::move(image));
  if (!image.problems.empty()) {
    const std::string why = WhyNoInstaller(image);
    if (!why.empty()) {
      // Blocks read by chance from a foreign file are dropped, and the single reason replaces what
      // the walk noted.
      image.blocks.clear();
      image.problems = {"not an installer: " + why};
    } else if (const uint64_t extra = BytesAfterTheSignature(image); extra != 0) {
      image.problems = {std::to_string(extra) + " byte" + (extra == 1 ? "" : "s") +
                        " follow the certificate table, which must end the file (was something "
                        "appended after signing?); the installer then finds no payload: remove "
                        "them, or build and sign the installer again"};
    } else if (int padding = SigningPaddingBeforeTable(image); padding != 0) {
      image.problems = {std::to_string(padding) + " zero byte" + (padding == 1 ? "" : "s") +
                        " stand between the trailer and the certificate table: the file was "
                        "signed while its length was no multiple of 8, and the installer can't "
                        "find its payload; build it again with this mkinstaller (it pads the "
                        "file) and sign that"};
    }
  }
  return image;
}

namespace {

InstallerImage ParsePayload(InstallerImage image) {
  // Everything from the trailer back; a signature behind it is not payload.
  const uint64_t size = image.content_end;
  const uint8_t* base = image.bytes.data();
  // Checked first, because the subtraction below would wrap for a shorter file.
  if (size < pack::kLengthFieldSize) {
    image.problems.push_back("the file is too short to end in a trailer");
    return image;
  }
  const uint64_t trailer_at = size - pack::kLengthFieldSize;
  image.trailer = ReadLittle32(base + trailer_at);
  if (image.trailer > pack::kMaxPayloadSize) {
    image.problems.push_back("the trailer at " + OffsetText(trailer_at) + " gives " +
                             std::to_string(image.trailer) +
                             ", 2 GiB or more: the installer would look for its payload past the "
                             "file's end (was something appended after the payload?)");
    return image;
  }
  if (image.trailer > trailer_at) {
    image.problems.push_back("the trailer gives a payload of " + std::to_string(image.trailer) +
                             " bytes, but only " + std::to_string(trailer_at) +
                             " bytes precede it (was something appended after the payload?)");
    return image;
  }
  // Content of 1000 bytes with a trailer of 300 puts the trailer at 996 and the payload at 696.
  image.stub_size = trailer_at - image.trailer;

  uint64_t position = image.stub_size;
  for (int b = 0; b < pack::kBlockCount; ++b) {
    std::string block_name = "block " + std::to_string(b + 1);
    // The position never passes the trailer here, so the difference can't wrap.
    if (trailer_at - position < pack::kLengthFieldSize) {
      image.problems.push_back(block_name + ": its length field at " + OffsetText(position) +
                               " runs into the trailer (was something appended after the payload?)");
      return image;
    }
    ImageBlock block;
    block.offset = position;
    block.length = ReadLittle32(base + position);
    position += pack::kLengthFieldSize;
    if (block.length > trailer_at - position) {
      image.problems.push_back(block_name + " at " + OffsetText(block.offset) + ": its length " +
                               std::to_string(block.length) +
                               " runs past the trailer (was something appended after the payload?)");
      // Without a believable length the next block can't be found, so the walk ends and this block
      // is not kept.
      return image;
    }
    // Noted without stopping: the length is still usable, so later blocks are read too.
    if (block.length == 0 && b != pack::kFilesBlock) {
      image.problems.push_back(block_name + " at " + OffsetText(block.offset) +
                               " is empty; the installer can't copy an empty block");
    }
    const uint64_t block_end = position + block.length;
    while (position < block_end) {
      std::string entry_name = block_name + " entry " + std::to_string(block.entries.size() + 1);
      if (block_end - position < pack::kEntryHeaderSize) {
        image.problems.push_back(entry_name + " at " + OffsetText(position) +
                                 ": the entry header is cut short by the block's end");
        break;
      }
      ImageEntry entry;
      entry.offset = position;
      entry.unpacked = ReadLittle32(base + position);
      entry.packed = ReadLittle32(base + position + 4);
      // Compared with the room left after the header: with 20 bytes to the block's end and a
      // header of 8, up to 12 data bytes fit.
      if (entry.packed > block_end - position - pack::kEntryHeaderSize) {
        image.problems.push_back(entry_name + " at " + OffsetText(position) + ": its " +
                                 std::to_string(entry.packed) +
                                 " data bytes run past the block's end");
        break;
      }
      entry.data = base + position + pack::kEntryHeaderSize;
      position += pack::kEntryHeaderSize + entry.packed;
      block.entries.push_back(entry);
    }
    // After a broken entry this skips the rest of the block, so the next one is read from its
    // proper place.
    position = block_end;
    image.blocks.push_back(std::move(block));
  }
  // Blocks that take 280 bytes of a 300-byte payload leave 20 unexplained before the trailer.
  if (position != trailer_at) {
    image.problems.push_back("the four blocks end at " + OffsetText(position) +
                             ", but the trailer is at " + OffsetText(trailer_at) +
                             ": the trailer does not describe the payload");
  }
  return image;
}

}  // namespace

}  // namespace rq
