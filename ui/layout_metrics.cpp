/*
 * Measures one letter and derives the row heights from it, with ScalePixels for the fixed parts
 * and WrapToInt8 to store each result in a byte.
 */
#include "ui/layout_metrics.h"

#include "ui/control_widths.h"

namespace rq {

int32_t ScalePixels(int32_t pixels, int32_t dpi) {
  if (dpi <= 0 || dpi == kDesignDpi) return pixels;
  // In 64 bits the product can't overflow. 25 at 144 dpi: (3600 + 48) / 96 = 38; -25 gives -38.
  const int64_t scaled = static_cast<int64_t>(pixels) * dpi;
  const int64_t half = kDesignDpi / 2;
  const int64_t rounded = (scaled >= 0 ? scaled + half : scaled - half) / kDesignDpi;
  // Absurd scales saturate instead of wrapping.
  if (rounded > INT32_MAX) return INT32_MAX;
  if (rounded < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(rounded);
}

int8_t WrapToInt8(int32_t value) {
  // 130 becomes 130 - 256 = -126, and 300 becomes 44.
  const int32_t low = static_cast<int32_t>(static_cast<uint32_t>(value) & 0xFFu);
  return static_cast<int8_t>(low < 128 ? low : low - 256);
}

LayoutMetrics ComputeLayoutMetrics(ProgressWindowing& windowing, WindowHandle window) {
  LayoutMetrics metrics;
  metrics.dpi = windowing.Dpi(window);
  metrics.text_height = WrapToInt8(windowing.MeasureTextHeight(window, u"X"));
  // The sums start from the stored byte, so they wrap as a byte would.
  metrics.field_height = WrapToInt8(metrics.TextHeight() + metrics.Px(8));
  metrics.button_height = WrapToInt8(metrics.TextHeight() + metrics.Px(10));
  metrics.button_width = WrapToInt8(kButtonWidth);
  return metrics;
}

}  // namespace rq
