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

// The stream's tokens: the one table that the decoder's two loops
// (payload/pack_decoder.cpp), the compressor's writer and its bit costs
// (compressor/stream_writer.cpp, token_cost.h) all spell their codes from.
// Bits are read from each 32-bit word highest first; every token starts with
// a prefix, and its fields follow in the order given. docs/format.md says the
// same in prose, with the gamma numbers and the checksum.
struct TokenCode {
  uint32_t prefix;  // its bits, the first one read highest
  uint32_t width;   // how many
};
//                                  prefix  width  token, then its fields
constexpr TokenCode kLiteralCode = {0b1, 1};      // literal: literal-width bits v, the byte v + base
constexpr TokenCode kMatchCode = {0b01, 2};       // match: gamma selector (kRepeatSelector or a long
                                                  //   match's offset), gamma length
constexpr TokenCode kShortCode = {0b000, 3};      // short match, end marker or offset-width change:
                                                  //   kShortOffsetBits offset, kShortFieldBits field
constexpr TokenCode kByteCode = {0b001, 3};       // zero byte, near copy, raw run or literal format:
                                                  //   kByteCodeBits code

// After kMatchCode, the gamma selector: 2 for a repeat match (the last
// offset), 3 or more for a long match whose offset is (selector - 3) shifted
// by the offset width, ORed with that many low bits that follow. Then the
// length as a gamma number; a long match adds LongMatchBonus(offset) to it.
constexpr uint32_t kRepeatSelector = 2;
constexpr uint32_t kLongSelectorBase = 3;

// After kShortCode: a 7-bit offset and a 2-bit field. Offset 1 to 127 is a
// short match of field + 2 bytes; offset 0 with field 0 is the end marker, and
// with field 1 to 3 an offset-width change whose width (1 to 31) follows in
// field + 3 bits.
constexpr uint32_t kShortOffsetBits = 7;
constexpr uint32_t kShortFieldBits = 2;
constexpr uint32_t kShortMatchMinLength = 2;
constexpr uint32_t kShortTokenBits = kShortCode.width + kShortOffsetBits + kShortFieldBits;
constexpr uint32_t kEndMarkerBits = kShortTokenBits;  // the longest token without gamma numbers
constexpr uint32_t kWidthFieldBase = 3;

// After kByteCode: a 4-bit code. 1 writes a zero byte; 2 to 15 copy one byte
// from code - 1 back (a near copy, which leaves the last offset); 0 is
// followed by a bit: 1 opens a raw run (kRawRunLength bytes of 8 bits, then a
// bit, 1 for another such group), 0 changes the literal format (a bit: 1 for
// 8-bit literals with base 0, 0 for 7-bit literals and the 8-bit base after it).
constexpr uint32_t kByteCodeBits = 4;
constexpr uint32_t kByteTokenBits = kByteCode.width + kByteCodeBits;
constexpr uint32_t kControlByteCode = 0;
constexpr uint32_t kZeroByteCode = 1;
constexpr uint32_t kNearCopyCodeBase = 1;  // code = distance + 1
constexpr uint32_t kRawRunFlag = 1;        // after kControlByteCode
constexpr uint32_t kRawRunMore = 1;        // after each group of a raw run
constexpr uint32_t kRawRunEnd = 0;
constexpr uint32_t kLiteralFormatFlag = 0;
constexpr uint32_t kEightBitLiterals = 1;  // after kLiteralFormatFlag
constexpr uint32_t kSevenBitLiterals = 0;

// A kByteCode token's prefix and code as one number of kByteTokenBits bits.
constexpr uint32_t ByteToken(uint32_t code) { return kByteCode.prefix << kByteCodeBits | code; }

// Bytes added to a long match's length by its offset: 4 up to 127, 0 from
// 128, 1 from 639, 2 from 14335, 3 from 65536. Each step is the sign bit of a
// difference (offsets stay below 2^63), so that the decoder need not branch on
// the offset: written as comparisons, the compiler makes jumps of them.
constexpr uint32_t LongMatchBonus(uint64_t offset) {
  return static_cast<uint32_t>(((offset - 0x80) >> 63) * 4 + ((0x27E - offset) >> 63) +
                               ((0x37FE - offset) >> 63) + ((0xFFFF - offset) >> 63));
}

}  // namespace rq::pack
