// The layout values of both dialogs, derived from the height of one letter in
// the default GUI font so that the dialogs grow with larger fonts.
#pragma once

#include <cstdint>

#include "platform/windowing.h"

namespace rq {

// Each value is kept as one signed byte: a height of 128 or more, and sums that
// pass 127, wrap around. Every use reads the value back sign-extended.
struct LayoutMetrics {
  int8_t text_height = 0;
  int8_t field_height = 0;
  int8_t button_height = 0;
  int8_t button_width = 0;

  int32_t TextHeight() const { return text_height; }
  int32_t FieldHeight() const { return field_height; }
  int32_t ButtonHeight() const { return button_height; }
  int32_t ButtonWidth() const { return button_width; }
};

// The low 8 bits of `value` as a two's-complement byte.
int8_t WrapToInt8(int32_t value);

// Measures "X" on the window: text height, + 8 for fields, + 10 for buttons,
// and buttons 80 wide.
LayoutMetrics ComputeLayoutMetrics(Windowing& windowing, WindowHandle window);

}  // namespace rq
