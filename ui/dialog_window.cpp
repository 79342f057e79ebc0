/*
 * Turns the dialogs' 96-dpi tables into pixel positions and takes a window from hidden to shown. A
 * dialog calls OpenDialogWindow, computes its places with PlaceControls, creates its controls and
 * then calls FinishDialogWindow with the resulting height. LayOutControlsAgain repeats the
 * measuring and placing when the scale changes later.
 */
#include "ui/dialog_window.h"

namespace rq {
namespace {

// Window arithmetic wraps instead of overflowing on absurd sizes.
int32_t Add(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int32_t Subtract(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

}  // namespace

ControlPlace PlaceAtScale(const PlaceAt96& place, const LayoutMetrics& m) {
  // In the order of RowHeight, whose value is the index below.
  const int32_t heights[] = {m.TextHeight(), m.FieldHeight(), m.ButtonHeight()};
  ControlPlace at;
  at.x = m.Px(place.x) + place.x_buttons * m.ButtonWidth();
  // Only the fixed part is scaled; the heights were measured at this scale already. With y 25
  // below one text at 144 dpi and a text height of 24, this gives 24 + 38 = 62.
  at.y = place.texts * m.TextHeight() + place.fields * m.FieldHeight() + m.Px(place.y);
  at.width = place.width != 0 ? m.Px(place.width) : m.ButtonWidth();
  at.height = heights[static_cast<int>(place.height)];
  return at;
}

WindowSize PlaceControls(const DialogPlaces& dialog, const LayoutMetrics& m, ControlPlace* at) {
  for (int i = 0;; ++i) {
    const ControlPlace place = PlaceAtScale(dialog.places[i], m);
    // The place after the last control is read but not stored, so the table needs count + 1
    // entries while `at` needs `count`.
    if (i == dialog.count) return {m.Px(dialog.client_width), place.y + place.height};
    at[i] = place;
  }
}

void LayOutControlsAgain(Windowing& windowing, WindowHandle window, const ControlHandle* controls,
                         const DialogPlaces& dialog, LayoutMetrics& metrics) {
  // Measured first, as every place depends on it. The caller's metrics are replaced, not a copy.
  metrics = ComputeLayoutMetrics(windowing, window);
  ControlPlace at[kMostDialogControls];
  const WindowSize client = PlaceControls(dialog, metrics, at);
  for (int i = 0; i < dialog.count; ++i) MoveControlTo(windowing, controls[i], at[i]);
  windowing.SetClientSize(window, client);
}

WindowHandle OpenDialogWindow(Windowing& windowing, int32_t client_width, const Text& title) {
  const WindowSize screen = windowing.ScreenSize();
  // A client height of 0 leaves just the frame and title bar, which are centred.
  WindowSize outer = windowing.OuterSize(WindowSize{client_width, 0});
  if (outer.width > screen.width) outer.width = screen.width;
  if (outer.height > screen.height) outer.height = screen.height;
  // Both differences are at least 0 here; the division truncates toward zero.
  const WindowPoint position{Subtract(screen.width, outer.width) / 2, Subtract(screen.height, outer.height) / 2};
  return windowing.CreateDialogWindow(position, outer, title);
}

void FinishDialogWindow(Windowing& windowing, WindowHandle window, int32_t client_height) {
  const WindowPoint position = windowing.WindowPosition(window);
  const WindowSize client = windowing.ClientSize(window);
  windowing.PlaceWindow(window, position, windowing.OuterSize(WindowSize{client.width, client_height}));
  // Growing downward by the client height lowered the centre by half of it. An odd height loses
  // the half pixel: 131 moves up by 65.
  const int32_t half = static_cast<int32_t>(client_height / 2.0);
  MoveWindowBy(windowing, window, 0, Subtract(0, half));
  // Shown only now, so that the growing and moving aren't seen.
  windowing.ShowWindow(window);
}

void MoveWindowBy(Windowing& windowing, WindowHandle window, int32_t dx, int32_t dy) {
  const WindowPoint position = windowing.WindowPosition(window);
  const WindowSize outer = windowing.OuterSize(windowing.ClientSize(window));
  windowing.PlaceWindow(window, WindowPoint{Add(position.x, dx), Add(position.y, dy)}, outer);
}

}  // namespace rq
