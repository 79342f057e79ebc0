// The payload's format, shared by the stub that reads it and the builder that
// writes it, so that both speak exactly the same format:
//   payload  four blocks (settings, languages, files, uninstaller), each a
//            32-bit length and a pack archive, then a 32-bit trailer that gives
//            the payload's length;
//   archive  entries, each its unpacked size U and packed size P (32 bits each)
//            and P data bytes: the entry itself when P == U, else a stream;
//   stream   "JC", the decoded size, a checksum, then 32-bit words of tokens.
// Every number is little-endian (base/little_endian.h).
#pragma once

#include <cstdint>

namespace rq::pack {

// The payload and its blocks.
constexpr uint32_t kLengthFieldSize = 4;  // a block's length, and the trailer
constexpr int kBlockCount = 4;
constexpr int kSettingsBlock = 0;
constexpr int kLanguagesBlock = 1;
constexpr int kFilesBlock = 2;  // the one block that may be empty
constexpr int kUninstallerBlock = 3;
constexpr const char* kBlockNames[kBlockCount] = {"settings", "languages", "files", "uninstaller"};
// The trailer counts as a signed 32-bit number: a payload of 2 GiB or more
// would be looked for past the file's end.
constexpr uint32_t kMaxPayloadSize = 0x7FFFFFFFu;

// The archive's entries. Their sizes are handed out as signed 32-bit numbers;
// larger ones are never whole.
constexpr uint32_t kEntryHeaderSize = 8;  // U, P
constexpr uint32_t kMaxEntrySize = 0x7FFFFFFFu;

// The stream.
constexpr uint8_t kMagic0 = 0x4A;  // "J"
constexpr uint8_t kMagic1 = 0x43;  // "C"
constexpr uint32_t kStreamSizeAt = 2;        // the decoded size's place in the header
constexpr uint32_t kStreamChecksumAt = 6;    // the checksum's, 0 for none
constexpr uint32_t kStreamHeaderSize = 10;  // magic, decoded size, checksum
constexpr uint32_t kInitialOffsetBits = 8;
constexpr uint32_t kMaxOffsetBits = 31;
constexpr uint32_t kShortMatchMaxOffset = 127;
constexpr uint32_t kNearCopyMaxOffset = 14;
constexpr uint32_t kRawRunLength = 256;

// Bytes added to a long match's length by its offset: 4 up to 127, 0 from
// 128, 1 from 639, 2 from 14335, 3 from 65536. Each step is the sign bit of a
// difference (offsets stay below 2^63), so that the decoder need not branch on
// the offset: written as comparisons, the compiler makes jumps of them.
constexpr uint32_t LongMatchBonus(uint64_t offset) {
  return static_cast<uint32_t>(((offset - 0x80) >> 63) * 4 + ((0x27E - offset) >> 63) +
                               ((0x37FE - offset) >> 63) + ((0xFFFF - offset) >> 63));
}

}  // namespace rq::pack
