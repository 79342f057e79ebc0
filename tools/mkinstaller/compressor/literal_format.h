// The literal format of a stretch of the stream: 8-bit literals, or 7-bit
// literals added to a base when every literal byte fits a 128-wide window.
#pragma once

#include <array>
#include <cstdint>

namespace rq::compressor {

struct LiteralFormat {
  uint32_t width = 8;
  uint8_t base = 0;

  bool Codes(uint8_t byte) const { return width == 8 || static_cast<uint8_t>(byte - base) < 128; }
  bool operator==(const LiteralFormat& other) const {
    return width == other.width && (width == 8 || base == other.base);
  }
  bool operator!=(const LiteralFormat& other) const { return !(*this == other); }
};

using ByteHistogram = std::array<uint64_t, 256>;

// The 128-wide window (wrapping past 255) that holds most of the counted
// bytes; ties go to the smallest base.
struct WindowChoice {
  uint8_t base;
  uint64_t outside;  // counted bytes left outside the window
};
WindowChoice BestLiteralWindow(const ByteHistogram& histogram);

// 7-bit literals when every counted byte fits one window and the saving pays
// for the change token, else 8-bit; the current format when it serves as well.
LiteralFormat LiteralFormatFor(const ByteHistogram& histogram, bool has_current,
                               const LiteralFormat& current);

}  // namespace rq::compressor
