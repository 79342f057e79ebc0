// Opening, sizing and centring a dialog window. The window opens hidden with a
// client height of 0, centred; once its controls are laid out it grows to the
// height they need and moves up by half of it, which centres it again.
#pragma once

#include <cstdint>

#include "base/text.h"
#include "platform/windowing.h"
#include "ui/layout_metrics.h"

namespace rq {

// Where a control goes in its window's client area.
struct ControlPlace {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// A control's place as written for 96 dpi: x plus so many button widths; y as
// so many text heights and field heights plus a fixed part; a width (0: the
// button width); the height of a text, a field or a button. One table of
// these lays a dialog out at any scale.
enum class RowHeight : uint8_t { kText, kField, kButton };
struct PlaceAt96 {
  int16_t x;
  uint8_t x_buttons;
  uint8_t texts;
  uint8_t fields;
  int16_t y;
  int16_t width;
  RowHeight height;
};

// That place at the metrics' scale: the fixed parts scaled, the heights as measured.
ControlPlace PlaceAtScale(const PlaceAt96& place, const LayoutMetrics& metrics);

// A dialog's controls as written for 96 dpi, in creation order: `count`
// places, then one more whose bottom is the client area's.
constexpr int kMostDialogControls = 12;  // the options dialog's
struct DialogPlaces {
  const PlaceAt96* places;
  int count;
  int32_t client_width;
};
// Each control's place at the metrics' scale into `at` (room for `count`),
// and the client area's size.
WindowSize PlaceControls(const DialogPlaces& dialog, const LayoutMetrics& metrics, ControlPlace* at);
// On a display of another scale: the letter measured again into `metrics`,
// every control placed anew and the window sized to fit.
void LayOutControlsAgain(Windowing& windowing, WindowHandle window, const ControlHandle* controls,
                         const DialogPlaces& dialog, LayoutMetrics& metrics);

inline ControlHandle CreateControlAt(ProgressWindowing& windowing, WindowHandle window, ControlKind kind,
                                     const ControlPlace& place, const Text& text) {
  return windowing.CreateControl(window, kind, place.x, place.y, place.width, place.height, text);
}

inline void MoveControlTo(ProgressWindowing& windowing, ControlHandle control, const ControlPlace& place) {
  windowing.MoveControl(control, place.x, place.y, place.width, place.height);
}

// A hidden window with that client width, no taller or wider than the screen,
// centred on it; nullptr when the platform refuses one.
WindowHandle OpenDialogWindow(Windowing& windowing, int32_t client_width, const Text& title);
// Gives the window its client height keeping its top-left corner and client
// width, moves it up by half that height and shows it.
void FinishDialogWindow(Windowing& windowing, WindowHandle window, int32_t client_height);
// Moves the window right by dx and down by dy; its size stays.
void MoveWindowBy(Windowing& windowing, WindowHandle window, int32_t dx, int32_t dy);

}  // namespace rq
