// Properties of the streams beyond decoding: determinism, what the levels buy,
// the literal format chosen, and the levels accepted.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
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

Bytes Compress(const Bytes& data, int level) { return CompressPackStream(data.data(), data.size(), level); }

// The first bits after the header: the literal-format change every stream
// starts with (0 0 1, 0000, 0, then 1 for 8-bit or 0 and an 8-bit base).
struct FirstFormat {
  uint32_t width;
  uint32_t base;
};
FirstFormat ReadFirstFormat(const Bytes& stream) {
  uint32_t word = stream[10] | stream[11] << 8 | stream[12] << 16 | static_cast<uint32_t>(stream[13]) << 24;
  EXPECT_EQ(word >> 24, 0b00100000u) << "stream does not start with a literal-format change";
  bool eight = (word >> 23) & 1;
  return {eight ? 8u : 7u, eight ? 0u : (word >> 15) & 0xFF};
}

class Levels : public ::testing::TestWithParam<int> {};

TEST_P(Levels, SameInputGivesTheSameStream) {
  Bytes text = ReadFile("/usr/share/common-licenses/GPL-3");
  Bytes dll = ReadFile("/usr/lib/x86_64-linux-gnu/wine/x86_64-windows/version.dll");
  for (const Bytes* data : {&text, &dll}) {
    EXPECT_EQ(Compress(*data, GetParam()), Compress(*data, GetParam()));
  }
}

TEST_P(Levels, AsciiTextUsesSevenBitLiterals) {
  std::string text;
  while (text.size() < 5000) text += "Install the files, then create the shortcuts. ";
  Bytes data(text.begin(), text.end());
  FirstFormat format = ReadFirstFormat(Compress(data, GetParam()));
  EXPECT_EQ(format.width, 7u);
  // Every byte value used lies in the window above the base.
  for (uint8_t b : data) EXPECT_LT(static_cast<uint8_t>(b - format.base), 128) << int(b);
}

TEST_P(Levels, HighBytesInOneWindowUseSevenBitLiterals) {
  std::mt19937 generator(3);
  Bytes data(4000);
  for (auto& b : data) b = static_cast<uint8_t>(0xC0 + generator() % 100);  // 0xC0..0x23, wrapping
  Bytes stream = Compress(data, GetParam());
  EXPECT_EQ(ReadFirstFormat(stream).width, 7u);
  Bytes output(data.size());
  EXPECT_EQ(DecodePackStream(stream.data(), static_cast<uint32_t>(stream.size()), output.data(),
                             static_cast<uint32_t>(output.size())),
            data.size());
  EXPECT_EQ(output, data);
}

TEST_P(Levels, TextWithRareNonAsciiKeepsSevenBitLiterals) {
  // A few UTF-8 letters are escaped to 8-bit literals one by one rather than
  // costing every other literal a bit.
  Bytes data = ReadFile("/usr/share/common-licenses/GPL-3");
  if (data.empty()) GTEST_SKIP() << "no license texts";
  for (size_t i = 500; i + 1 < data.size(); i += 1700) {
    data[i] = 0xC3;
    data[i + 1] = 0xA9;
  }
  Bytes stream = Compress(data, GetParam());
  EXPECT_EQ(ReadFirstFormat(stream).width, 7u);
  Bytes output(data.size());
  EXPECT_EQ(DecodePackStream(stream.data(), static_cast<uint32_t>(stream.size()), output.data(),
                             static_cast<uint32_t>(output.size())),
            data.size());
  EXPECT_EQ(output, data);
}

TEST_P(Levels, BytesOfAllValuesUseEightBitLiterals) {
  Bytes data(2048);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 37 + (i >> 8));
  EXPECT_EQ(ReadFirstFormat(Compress(data, GetParam())).width, 8u);
}

INSTANTIATE_TEST_SUITE_P(AllLevels, Levels, ::testing::Range(kMinLevel, kMaxLevel + 1));

TEST(CompressorLevels, BestLevelIsNotWorseThanTheFastestOnText) {
  Bytes text;
  for (const char* name : {"GPL-3", "Apache-2.0", "Artistic"}) {
    Bytes part = ReadFile(std::string("/usr/share/common-licenses/") + name);
    text.insert(text.end(), part.begin(), part.end());
  }
  if (text.empty()) GTEST_SKIP() << "no license texts";
  size_t fastest = Compress(text, kMinLevel).size();
  size_t preset = Compress(text, kDefaultLevel).size();
  size_t best = Compress(text, kMaxLevel).size();
  EXPECT_LE(preset, fastest);
  EXPECT_LE(best, preset);
  // Text compresses to well under half with any level.
  EXPECT_LT(fastest, text.size() / 2);
}

TEST(CompressorLevels, RandomBytesCostLittleMoreThanTheirSize) {
  // Raw groups keep incompressible data at about 8 bits a byte, not 9.
  std::mt19937 generator(11);
  Bytes data(1 << 16);
  for (auto& b : data) b = static_cast<uint8_t>(generator());
  for (int level = kMinLevel; level <= kMaxLevel; ++level) {
    EXPECT_LT(Compress(data, level).size(), data.size() + data.size() / 64) << "level " << level;
  }
}

TEST(CompressorLevels, LevelsOutsideTheRangeAreRefused) {
  uint8_t byte = 1;
  for (int level : {kMinLevel - 1, kMaxLevel + 1, -5, 100}) {
    EXPECT_THROW(CompressPackStream(&byte, 1, level), std::invalid_argument) << level;
  }
}

}  // namespace
}  // namespace rq
