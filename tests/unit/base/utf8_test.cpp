#include "base/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rq {
namespace {

constexpr char16_t kBad = 0xFFFD;

struct DecodeCase {
  const char* name;
  std::string bytes;
  Text text;
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class Utf8DecodeTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(Utf8DecodeTest, GivesTheText) { EXPECT_EQ(Utf8ToText(GetParam().bytes), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8DecodeTest,
    testing::Values(
        // The first and last code point of each length.
        DecodeCase{"one_byte", std::string("\x00\x7F", 2), Text(u"\u0000\u007F", 2)},
        DecodeCase{"two_bytes", "\xC2\x80\xDF\xBF", u"\u0080\u07FF"},
        DecodeCase{"three_bytes", "\xE0\xA0\x80\xEF\xBF\xBF", u"\u0800\uFFFF"},
        DecodeCase{"four_bytes_as_a_pair", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", u"\U00010000\U0010FFFF"},
        // Around the surrogates: the last and first code points beside them
        // decode, the surrogates themselves (first, last) do not.
        DecodeCase{"beside_surrogates", "\xED\x9F\xBF\xEE\x80\x80", u"\uD7FF\uE000"},
        DecodeCase{"first_surrogate", "\xED\xA0\x80", Text(1, kBad)},
        DecodeCase{"last_surrogate", "\xED\xBF\xBF", Text(1, kBad)},
        DecodeCase{"surrogate_pair_spelt_out", "\xED\xA0\xBD\xED\xB8\x80", Text(2, kBad)},
        // Overlong forms: the shortest form is the only one.
        DecodeCase{"overlong_slash", "\xC0\xAF", Text(2, kBad)},
        DecodeCase{"overlong_two_byte_lead", "\xC1\xBF", Text(2, kBad)},
        DecodeCase{"overlong_three", "\xE0\x9F\xBF", Text(1, kBad)},
        DecodeCase{"overlong_four", "\xF0\x8F\xBF\xBF", Text(1, kBad)},
        // Above U+10FFFF, and leads that can't start anything.
        DecodeCase{"above_the_last", "\xF4\x90\x80\x80", Text(1, kBad)},
        DecodeCase{"lead_f5", "\xF5\x80", Text(2, kBad)},
        DecodeCase{"lead_ff", "\xFF", Text(1, kBad)},
        DecodeCase{"lone_continuation", "a\x80z", u"a\uFFFDz"},
        // A sequence cut short is one replacement; what cut it starts anew.
        DecodeCase{"cut_by_ascii", "\xE2\x82" "A", u"\uFFFD" u"A"},
        DecodeCase{"cut_by_a_lead", "\xF0\x9F\xC3\xA9", u"\uFFFD\u00E9"},
        DecodeCase{"cut_by_the_end", "ok\xF0\x9F\x98", u"ok\uFFFD"},
        // The byte-order mark is a character here; the line reader steps over it.
        DecodeCase{"byte_order_mark", "\xEF\xBB\xBFx", u"\uFEFFx"},
        DecodeCase{"empty", "", u""}));

struct EncodeCase {
  const char* name;
  Text text;
  std::string bytes;
};

void PrintTo(const EncodeCase& c, std::ostream* os) { *os << c.name; }

class Utf8EncodeTest : public testing::TestWithParam<EncodeCase> {};

TEST_P(Utf8EncodeTest, GivesTheBytesAndTheirLength) {
  const EncodeCase& c = GetParam();
  EXPECT_EQ(TextToUtf8(c.text), c.bytes);
  const std::vector<char> bytes = Utf8Bytes(c.text);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.bytes);
  EXPECT_EQ(Utf8Length(c.text), c.bytes.size());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8EncodeTest,
    testing::Values(EncodeCase{"ascii_and_line_end", u"[uninstall]\r\n", "[uninstall]\r\n"},
                    EncodeCase{"each_length", u"\u007F\u0080\u07FF\u0800\uFFFF\U00010000\U0010FFFF",
                               "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"},
                    EncodeCase{"lone_high_surrogate", Text(1, 0xD800) + u"a", "\xEF\xBF\xBD" "a"},
                    EncodeCase{"lone_low_surrogate", Text(1, 0xDFFF), "\xEF\xBF\xBD"},
                    EncodeCase{"pair_in_wrong_order", Text{0xDC00, 0xD800}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
                    EncodeCase{"high_surrogate_at_the_end", u"x" + Text(1, 0xDBFF), "x\xEF\xBF\xBD"}));

}  // namespace
}  // namespace rq
