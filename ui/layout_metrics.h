// The layout values of both dialogs and the progress window, derived from the
// height of one letter in the dialogs' font so that the dialogs grow with
// larger fonts, and the scale of the display they are shown on.
#pragma once

#include <cstdint>

#include "platform/windowing.h"

namespace rq {

// The display density every fixed pixel size of the layout is written for.
constexpr int32_t kDesignDpi = 96;

// `pixels` at 96 dpi, at `dpi`: pixels × dpi / 96, rounded to the nearest
// pixel, halves away from zero. The one rounding rule of the layout, so that
// every size at a scale follows from its 96-dpi size the same way; at 96 dpi
// (or when the platform names no scale, 0 and below) every value stays.
int32_t ScalePixels(int32_t pixels, int32_t dpi);

// Each height is kept as one signed byte: a height of 128 or more, and sums
// that pass 127, wrap around. Every use reads the value back sign-extended.
struct LayoutMetrics {
  int8_t text_height = 0;
  int8_t field_height = 0;
  int8_t button_height = 0;
  int8_t button_width = 0;  // at 96 dpi; ButtonWidth() scales it
  int32_t dpi = kDesignDpi;

  int32_t TextHeight() const { return text_height; }
  int32_t FieldHeight() const { return field_height; }
  int32_t ButtonHeight() const { return button_height; }
  int32_t ButtonWidth() const { return Px(button_width); }
  // A fixed size of the layout, written for 96 dpi, at this layout's scale.
  int32_t Px(int32_t pixels) const { return ScalePixels(pixels, dpi); }
};

// The low 8 bits of `value` as a two's-complement byte.
int8_t WrapToInt8(int32_t value);

// Measures "X" on the window, in the font of its scale: the text height; + 8
// for fields and + 10 for buttons, each scaled; buttons kButtonWidth (80) wide, scaled.
LayoutMetrics ComputeLayoutMetrics(ProgressWindowing& windowing, WindowHandle window);

}  // namespace rq
