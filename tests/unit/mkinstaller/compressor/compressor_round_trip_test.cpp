// Every level's stream must decode, with the stub's own decoder, to exactly the
// bytes it was made from.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "payload/pack_decoder.h"
#include "payload/pack_format.h"
#include "tools/mkinstaller/compressor/compressor.h"

namespace rq {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

Bytes Repeat(const std::string& pattern, size_t size) {
  Bytes out(size);
  for (size_t i = 0; i < size; ++i) out[i] = static_cast<uint8_t>(pattern[i % pattern.size()]);
  return out;
}

Bytes Random(size_t size, uint32_t seed, uint32_t low = 0, uint32_t span = 256) {
  std::mt19937 generator(seed);
  Bytes out(size);
  for (auto& b : out) b = static_cast<uint8_t>(low + generator() % span);
  return out;
}

Bytes Append(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const char* kWindowsDll = "/usr/lib/x86_64-linux-gnu/wine/x86_64-windows/version.dll";
const char* kLicenseDir = "/usr/share/common-licenses/";

Bytes LicenseText() {
  Bytes text;
  for (const char* name : {"GPL-3", "Apache-2.0", "Artistic", "MPL-2.0"}) {
    text = Append(text, ReadFile(std::string(kLicenseDir) + name));
  }
  return text;
}

struct Input {
  const char* name;
  Bytes (*make)();
};

const Input kInputs[] = {
    {"Empty", [] { return Bytes(); }},
    {"OneByte", [] { return Bytes{0x41}; }},
    {"OneZeroByte", [] { return Bytes{0}; }},
    {"TwoBytes", [] { return Bytes{0xFE, 0xFF}; }},
    {"FiveBytes", [] { return Bytes{1, 2, 1, 2, 1}; }},
    // Longer than the longest match and than a block, so the run is split.
    {"LongRunOfOneByte", [] { return Bytes(300000, 0xA5); }},
    {"RunOfZeros", [] { return Bytes(140000, 0); }},
    {"AlternatingTwoBytes", [] { return Repeat(std::string("\x00\xFF", 2), 70001); }},
    {"PeriodThree", [] { return Repeat("abc", 9000); }},
    {"PeriodOverShortReach", [] { return Repeat(std::string(130, 'x') + "yz", 40000); }},
    {"RandomBytes", [] { return Random(100000, 1234); }},
    // Random bytes inside one 128-wide window that wraps past 255.
    {"RandomInWrappingWindow", [] { return Random(30000, 99, 200, 128); }},
    {"RandomThenItsCopyFarBack", [] {
       Bytes head = Random(65536, 7);
       return Append(Append(head, Random(1 << 20, 8)), head);
     }},
    {"SevenBitText", [] { return Repeat("The quick brown fox jumps over the lazy dog. 0123456789\n", 20000); }},
    {"LicenseText", LicenseText},
    // ASCII with a rare byte outside any 7-bit window of the rest: the best
    // levels may still choose 7-bit literals and code those bytes otherwise.
    {"TextWithRareHighBytes", [] {
       Bytes text = LicenseText();
       for (size_t i = 1000; i < text.size(); i += 3001) text[i] = static_cast<uint8_t>(0xC0 + i % 64);
       return text;
     }},
    // Text, noise and zeros across several blocks: the literal format and the
    // offset width change inside the stream.
    {"MixedBlocks", [] {
       return Append(Append(Append(LicenseText(), Random(300000, 5)), Bytes(70000, 0)), LicenseText());
     }},
    {"WindowsDll", [] { return ReadFile(kWindowsDll); }},
};

uint32_t HeaderField(const Bytes& stream, size_t at) {
  return stream[at] | stream[at + 1] << 8 | stream[at + 2] << 16 | static_cast<uint32_t>(stream[at + 3]) << 24;
}

class RoundTrip : public ::testing::TestWithParam<std::tuple<size_t, int>> {};

TEST_P(RoundTrip, DecodesToTheSameBytes) {
  const Input& input = kInputs[std::get<0>(GetParam())];
  const int level = std::get<1>(GetParam());
  Bytes data = input.make();
  if (std::string(input.name) == "WindowsDll" && data.empty()) GTEST_SKIP() << kWindowsDll << " absent";
  if (std::string(input.name) == "LicenseText" && data.empty()) GTEST_SKIP() << "no license texts";

  Bytes stream = CompressPackStream(data.data(), data.size(), level);
  ASSERT_GE(stream.size(), pack::kStreamHeaderSize + 4);
  EXPECT_EQ((stream.size() - pack::kStreamHeaderSize) % 4, 0u);
  EXPECT_EQ(stream[0], pack::kMagic0);
  EXPECT_EQ(stream[1], pack::kMagic1);
  EXPECT_EQ(HeaderField(stream, 2), data.size());
  EXPECT_EQ(HeaderField(stream, 6), PackChecksum(data.data(), static_cast<uint32_t>(data.size())));

  // Exact capacity: one byte too many written would be refused.
  Bytes output(data.size());
  uint8_t dummy = 0;
  uint8_t* out = output.empty() ? &dummy : output.data();
  uint32_t written = DecodePackStream(stream.data(), static_cast<uint32_t>(stream.size()), out,
                                      static_cast<uint32_t>(data.size()));
  EXPECT_EQ(written, data.size());
  EXPECT_TRUE(output == data);
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<size_t, int>>& info) {
  return std::string(kInputs[std::get<0>(info.param)].name) + "_Level" + std::to_string(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(AllLevels, RoundTrip,
                         ::testing::Combine(::testing::Range<size_t>(0, std::size(kInputs)),
                                            ::testing::Range(kMinLevel, kMaxLevel + 1)),
                         CaseName);

}  // namespace
}  // namespace rq
