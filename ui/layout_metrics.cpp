#include "ui/layout_metrics.h"

namespace rq {

int8_t WrapToInt8(int32_t value) {
  const int32_t low = static_cast<int32_t>(static_cast<uint32_t>(value) & 0xFFu);
  return static_cast<int8_t>(low < 128 ? low : low - 256);
}

LayoutMetrics ComputeLayoutMetrics(Windowing& windowing, WindowHandle window) {
  LayoutMetrics metrics;
  metrics.text_height = WrapToInt8(windowing.MeasureTextHeight(window, u"X"));
  // The sums start from the stored byte, so they wrap as a byte would.
  metrics.field_height = WrapToInt8(metrics.TextHeight() + 8);
  metrics.button_height = WrapToInt8(metrics.TextHeight() + 10);
  metrics.button_width = WrapToInt8(80);
  return metrics;
}

}  // namespace rq
