/*
 * Reads an installer backwards from its trailer to find the payload, then walks the blocks and
 * their entries forwards. Faults are collected as text instead of thrown, and what was read before
 * them is kept. A bad block length ends the parse, since the next block can't be located, while a
 * bad entry ends only its own block. Entries point into the image's own bytes, so they are valid
 * only while that buffer lives; a copied image still points into the original's.
 */
#include "tools/mkinstaller/installer_image.h"

#include <cstdio>

#include "payload/pack_format.h"
#include "tools/mkinstaller/byte_io.h"

namespace rq {

std::string OffsetText(uint64_t offset) {
  // Seven characters of text, up to 20 digits and the terminator make 28, so 32 is enough.
  char text[32];
  std::snprintf(text, sizeof text, "offset %llu", static_cast<unsigned long long>(offset));
  return text;
}

InstallerImage ReadInstallerImage(const std::filesystem::path& path) {
  return ParseInstallerImage(ReadFileBytes(path));
}

InstallerImage ParseInstallerImage(std::vector<uint8_t> bytes) {
  InstallerImage image;
  // The bytes move in before `base` is taken, so that entry pointers refer to the buffer the image
  // owns.
  image.bytes = std::move(bytes);
  const uint64_t size = image.bytes.size();
  const uint8_t* base = image.bytes.data();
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
                             "file's end");
    return image;
  }
  // Keeps the subtraction below from wrapping. In a file of 1104 bytes with a trailer of 100, the
  // trailer is at 1100 and the stub is 1000 bytes long.
  if (image.trailer > trailer_at) {
    image.problems.push_back("the trailer gives a payload of " + std::to_string(image.trailer) +
                             " bytes, but only " + std::to_string(trailer_at) +
                             " bytes precede it (was something, a signature perhaps, appended "
                             "after the payload?)");
    return image;
  }
  image.stub_size = trailer_at - image.trailer;

  uint64_t position = image.stub_size;
  for (int b = 0; b < pack::kBlockCount; ++b) {
    std::string block_name = "block " + std::to_string(b + 1);
    // `position` never passes `trailer_at`, so comparing the room left can't wrap, as adding an
    // unchecked length to a 32-bit position could.
    if (trailer_at - position < pack::kLengthFieldSize) {
      image.problems.push_back(block_name + ": its length field at " + OffsetText(position) +
                               " runs into the trailer");
      return image;
    }
    ImageBlock block;
    block.offset = position;
    block.length = ReadLittle32(base + position);
    position += pack::kLengthFieldSize;
    if (block.length > trailer_at - position) {
      image.problems.push_back(block_name + " at " + OffsetText(block.offset) + ": its length " +
                               std::to_string(block.length) + " runs past the trailer");
      return image;
    }
    // Noted without stopping: the entry loop simply doesn't run, and the next block's position is
    // still known.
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
      // The header check above guarantees that this subtraction doesn't go below zero.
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
    // After a broken entry `position` is still inside the block; its checked length leads to the
    // next one.
    position = block_end;
    image.blocks.push_back(std::move(block));
  }
  if (position != trailer_at) {
    image.problems.push_back("the four blocks end at " + OffsetText(position) +
                             ", but the trailer is at " + OffsetText(trailer_at) +
                             ": the trailer does not describe the payload");
  }
  return image;
}

}  // namespace rq
