// Opening, sizing and centring a dialog window. The window opens hidden with a
// client height of 0, centred; once its controls are laid out it grows to the
// height they need and moves up by half of it, which centres it again.
#pragma once

#include <cstdint>

#include "base/text.h"
#include "platform/windowing.h"

namespace rq {

// Where a control goes in its window's client area.
struct ControlPlace {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};

inline ControlHandle CreateControlAt(Windowing& windowing, WindowHandle window, ControlKind kind,
                                     const ControlPlace& place, const Text& text) {
  return windowing.CreateControl(window, kind, place.x, place.y, place.width, place.height, text);
}

inline void MoveControlTo(Windowing& windowing, ControlHandle control, const ControlPlace& place) {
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
