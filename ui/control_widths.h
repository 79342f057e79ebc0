// The widths of the dialogs' controls that show a language text on one line,
// in pixels: the two dialogs lay their controls out with these, and the
// builder's check of a project's languages (project/language_set_check.cpp)
// warns of a text that would not fit the room they leave for it.
#pragma once

#include <cstdint>

namespace rq {

constexpr int32_t kLanguageLabelWidth = 200;  // the language dialog's label and list
constexpr int32_t kOptionsLabelWidth = 330;   // the options dialog's labels and fields
constexpr int32_t kRadioButtonWidth = 110;
constexpr int32_t kCheckBoxWidth = 300;
constexpr int32_t kButtonWidth = 80;

// What a control leaves for its text: a radio button or check box less its
// glyph, a button less its margins.
constexpr int32_t kGlyphWidth = 18;
constexpr int32_t kButtonMargins = 10;
constexpr int32_t TextRoomOfGlyphControl(int32_t width) { return width - kGlyphWidth; }
constexpr int32_t TextRoomOfButton(int32_t width) { return width - kButtonMargins; }

}  // namespace rq
