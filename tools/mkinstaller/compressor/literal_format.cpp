/*
 * Picks the width and base for a histogram of literal bytes: LiteralFormatFor keeps a fitting
 * 7-bit format, else asks BestLiteralWindow whether 128 consecutive values cover every byte and
 * weighs the saving against the change token.
 */
#include "tools/mkinstaller/compressor/literal_format.h"

namespace rq::compressor {

WindowChoice BestLiteralWindow(const ByteHistogram& histogram) {
  uint64_t total = 0;
  uint64_t inside = 0;
  for (uint32_t b = 0; b < 256; ++b) total += histogram[b];
  for (uint32_t b = 0; b < 128; ++b) inside += histogram[b];
  WindowChoice best{0, total - inside};
  for (uint32_t base = 1; base < 256; ++base) {
    // Each step takes in one value and drops one: base 200 covers 200 to 255 and 0 to 71, so 71
    // comes in and 199 goes out.
    inside += histogram[(base + 127) & 255];
    inside -= histogram[base - 1];
    if (total - inside < best.outside) best = {static_cast<uint8_t>(base), total - inside};
  }
  return best;
}

LiteralFormat LiteralFormatFor(const ByteHistogram& histogram, bool has_current,
                               const LiteralFormat& current) {
  const LiteralFormat eight{8, 0};
  uint64_t total = 0;
  uint64_t in_current = 0;
  for (uint32_t b = 0; b < 256; ++b) {
    total += histogram[b];
    if (current.Codes(static_cast<uint8_t>(b))) in_current += histogram[b];
  }
  if (total == 0) return has_current ? current : eight;
  if (has_current && current.width == 7 && in_current == total) return current;
  WindowChoice window = BestLiteralWindow(histogram);
  if (window.outside != 0) return eight;
  // Each 7-bit literal saves one bit; its format token costs 17 bits, the
  // 8-bit one 9 (and nothing when 8-bit literals are already in force).
  if (has_current && current.width == 8 && total <= 17) return current;
  // Either choice needs a token here, so only the 8 extra bits count: 8 literals stay 8-bit, 9 go
  // to 7-bit.
  if (!has_current && total <= 17 - 9) return eight;
  return {7, window.base};
}

}  // namespace rq::compressor
