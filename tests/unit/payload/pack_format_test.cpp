// The token table of payload/pack_format.h, each token spelt with its
// constants, against the test writer that spells the same tokens by hand from
// the grammar: a wrong entry in the table shows here, by the token it breaks.
#include "payload/pack_format.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/unit/payload/token_writer.h"

namespace rq {
namespace {

using test::TokenWriter;

// Writes a token's leading code alone; the caller must add the token's remaining fields straight
// after it, in stream order.
void Code(TokenWriter& w, pack::TokenCode code) { w.Bits(code.prefix, static_cast<int>(code.width)); }

// The code already comes joined to its prefix, so it goes out in one write. A near copy from 14
// passes 14 plus the base, which must equal the 15 written by hand.
void ByteToken(TokenWriter& w, uint32_t code) {
  w.Bits(pack::ByteToken(code), static_cast<int>(pack::kByteTokenBits));
}

// The field goes out raw, so callers subtract the minimum length first: length 5 becomes field 3.
// With offset 0 it is no copy: field 0 is the end marker and field 2 announces an offset width.
void ShortToken(TokenWriter& w, uint32_t offset, uint32_t field) {
  Code(w, pack::kShortCode);
  w.Bits(offset, static_cast<int>(pack::kShortOffsetBits));
  w.Bits(field, static_cast<int>(pack::kShortFieldBits));
}

struct TableCase {
  const char* token;
  std::function<void(TokenWriter&)> by_table;
  std::function<void(TokenWriter&)> by_hand;
};

TEST(PackFormat, TableSpellsEveryTokenAsTheGrammarDoes) {
  const std::vector<TableCase> cases = {
      {"literal, 8 bits",
       [](TokenWriter& w) {
         Code(w, pack::kLiteralCode);
         w.Bits('a', 8);
       },
       [](TokenWriter& w) { w.LiteralToken('a', 8); }},
      {"literal format, 8 bits",
       [](TokenWriter& w) {
         ByteToken(w, pack::kControlByteCode);
         w.Bit(pack::kLiteralFormatFlag);
         w.Bit(pack::kEightBitLiterals);
       },
       [](TokenWriter& w) { w.LiteralFormatToken(8, 0); }},
      {"literal format, 7 bits from 200",
       [](TokenWriter& w) {
         ByteToken(w, pack::kControlByteCode);
         w.Bit(pack::kLiteralFormatFlag);
         w.Bit(pack::kSevenBitLiterals);
         w.Bits(200, 8);
       },
       [](TokenWriter& w) { w.LiteralFormatToken(7, 200); }},
      {"repeat match of 9",
       [](TokenWriter& w) {
         Code(w, pack::kMatchCode);
         w.Gamma(pack::kRepeatSelector);
         w.Gamma(9);
       },
       [](TokenWriter& w) { w.RepeatToken(9); }},
      {"long match, offset 5 << 8 | 77, gamma length 6",
       [](TokenWriter& w) {
         Code(w, pack::kMatchCode);
         // The repeat selector is written in this same place, so the upper offset part 5 is
         // shifted by the base to keep the two apart. The low 8 bits, 77, follow.
         w.Gamma(5 + pack::kLongSelectorBase);
         w.Bits(77, 8);
         w.Gamma(6);
       },
       [](TokenWriter& w) { w.LongMatchToken(5, 77, 8, 6); }},
      {"short match, offset 100, length 5",
       [](TokenWriter& w) { ShortToken(w, 100, 5 - pack::kShortMatchMinLength); },
       [](TokenWriter& w) { w.ShortMatchToken(100, 3); }},
      {"end marker", [](TokenWriter& w) { ShortToken(w, 0, 0); }, [](TokenWriter& w) { w.EndToken(); }},
      {"offset width 20",
       [](TokenWriter& w) {
         // Field 2 also sets how many bits the width takes: 20 is written in 2 plus the base bits.
         ShortToken(w, 0, 2);
         w.Bits(20, static_cast<int>(2 + pack::kWidthFieldBase));
       },
       [](TokenWriter& w) { w.OffsetWidthToken(2, 20); }},
      {"zero byte", [](TokenWriter& w) { ByteToken(w, pack::kZeroByteCode); },
       [](TokenWriter& w) { w.CodeToken(1); }},
      {"near copy from 14", [](TokenWriter& w) { ByteToken(w, 14 + pack::kNearCopyCodeBase); },
       [](TokenWriter& w) { w.CodeToken(15); }},
      {"raw run of two groups",
       [](TokenWriter& w) {
         // Literal formats start with this code too; the flag bit after it tells them apart.
         ByteToken(w, pack::kControlByteCode);
         w.Bit(pack::kRawRunFlag);
         for (uint32_t group = 0; group < 2; ++group) {
           // The XOR makes the groups differ: 0, 1, 2, 3 in the first, 1, 0, 3, 2 in the second.
           for (uint32_t i = 0; i < pack::kRawRunLength; ++i) w.Bits(i ^ group, 8);
           w.Bit(group == 0 ? pack::kRawRunMore : pack::kRawRunEnd);
         }
       },
       [](TokenWriter& w) {
         std::vector<uint8_t> bytes;
         for (uint32_t group = 0; group < 2; ++group) {
           // A plain 256, not the table's constant, so that a wrong run length shows as a
           // mismatch.
           for (uint32_t i = 0; i < 256; ++i) bytes.push_back(static_cast<uint8_t>(i ^ group));
         }
         w.RawRunToken(bytes);
       }},
  };
  for (const TableCase& c : cases) {
    TokenWriter table;
    TokenWriter hand;
    c.by_table(table);
    c.by_hand(hand);
    // Lengths are compared in bits because a missing zero bit at the end need not change the
    // stream's bytes.
    EXPECT_EQ(table.bit_count(), hand.bit_count()) << c.token;
    EXPECT_EQ(table.Stream(0, 0), hand.Stream(0, 0)) << c.token;
  }
  // No case above uses this constant, so it is checked by itself.
  EXPECT_EQ(pack::kEndMarkerBits, 12u);
}

}  // namespace
}  // namespace rq
