// The windows, controls and events of the installer's two dialogs. The layout
// arithmetic and the dialogs' rules live in ui/; a backend only creates and
// talks to the platform's windows.
#pragma once

#include <cstdint>

#include "base/text.h"

namespace rq {

using WindowHandle = void*;   // nullptr: no window
using ControlHandle = void*;  // nullptr: no control

enum class ControlKind {
  kLabel,             // "Static", not reachable with Tab
  kDropDownList,      // "ComboBox" with a list that can't be edited; each item has a datum
  kEdit,              // "Edit", one line, scrolls
  kPushButton,        // "Button"
  kDefaultButton,     // "Button" with the default-button style
  kFirstRadioButton,  // a radio button that starts a group
  kRadioButton,       // a radio button in the group of the one created before it
  kCheckBox,          // "Button", automatic check box
  kProgressBar,       // "msctls_progress32"; its state is the position, 0 to kProgressRange
  kStatusLine,        // "Static" that shortens a path in the middle when it is too long
};

constexpr int32_t kProgressRange = 1000;

struct WindowEvent {
  // kRescaled: the window moved to a display of another scale (Dpi() now says
  // which). The platform has already given it the place the system proposes
  // and its controls the font of that scale; the layout is the dialog's.
  enum class Kind { kControl, kCommand, kClose, kRescaled };
  Kind kind = Kind::kClose;
  ControlHandle control = nullptr;  // the control that notified (kControl)
  int command = 0;                  // the shortcut's command number (kCommand)
};

struct WindowSize {
  int32_t width = 0;
  int32_t height = 0;
};

struct WindowPoint {
  int32_t x = 0;
  int32_t y = 0;
};

constexpr int kKeyReturn = 13;
constexpr int kKeyEscape = 27;

// What a progress window needs of the platform's windows, which is all the
// uninstaller shows: its backend can leave the dialogs' parts out.
class ProgressWindowing {
 public:
  virtual WindowSize ScreenSize() = 0;
  // The dots per inch the window is drawn at: those of the display it is on,
  // as the system scales it. For no window, the main display's. 96 (100 %)
  // when the platform can't say.
  virtual int32_t Dpi(WindowHandle window) = 0;
  // The outer size of a dialog window (title bar with system menu and close box,
  // no sizing border, no menu) whose client area has the size given.
  virtual WindowSize OuterSize(WindowSize client) = 0;
  // A hidden window of its own class ("RqProgressWindow") that shows how far
  // long work has come: a title bar without a close box, no shortcuts, and a
  // close request that is refused and makes no event, since the work it shows
  // can't be stopped. Its outer size for a client size is OuterSize's.
  virtual WindowHandle CreateProgressWindow(WindowPoint position, WindowSize outer, const Text& title) = 0;
  // Moves and sizes the window without activating it or changing its z-order.
  virtual void PlaceWindow(WindowHandle window, WindowPoint position, WindowSize outer) = 0;
  // Gives the window this client size at its scale, keeping its top-left corner.
  virtual void SetClientSize(WindowHandle window, WindowSize client) = 0;
  virtual void ShowWindow(WindowHandle window) = 0;
  virtual void DestroyWindow(WindowHandle window) = 0;  // and its controls
  // The height in pixels of the text drawn on the window in its controls' font
  // (the default GUI font, made for the window's scale where that is not the
  // system's); 0 for empty text or when drawing on the window can't start.
  virtual int32_t MeasureTextHeight(WindowHandle window, const Text& text) = 0;
  // Its width, the same way.
  virtual int32_t MeasureTextWidth(WindowHandle window, const Text& text) = 0;
  // Handles every message the platform has waiting, without waiting for one,
  // so that windows stay drawn and movable while the program works. Events
  // made meanwhile are kept for WaitEvent.
  virtual void PumpMessages() = 0;
  virtual ControlHandle CreateControl(WindowHandle window, ControlKind kind, int32_t x, int32_t y,
                                      int32_t width, int32_t height, const Text& text) = 0;
  // Moves and sizes a control within its window's client area.
  virtual void MoveControl(ControlHandle control, int32_t x, int32_t y, int32_t width, int32_t height) = 0;
  virtual void SetControlText(ControlHandle control, const Text& text) = 0;
  // Radio button and check box: 1 on, 0 off (any non-zero state ticks a check
  // box; turning a radio button on first turns its group off). Drop-down list:
  // the selected item's index, -1 for none. Progress bar: the position, 0 to
  // kProgressRange.
  virtual void SetControlState(ControlHandle control, int32_t state) = 0;

 protected:
  // Never deleted through the interface (each backend lives where its program
  // or test made it), so that no table of virtual functions holds a destructor.
  ~ProgressWindowing() = default;
};

// The dialogs' windows, controls and events, besides a progress window's.
class Windowing : public ProgressWindowing {
 public:
  // A hidden dialog window at that screen position and outer size, or nullptr.
  // Its shortcuts start with Tab and Shift+Tab, which move the focus among the
  // enabled, visible controls that take it, in creation order, wrapping around.
  virtual WindowHandle CreateDialogWindow(WindowPoint position, WindowSize outer, const Text& title) = 0;
  virtual WindowPoint WindowPosition(WindowHandle window) = 0;
  virtual WindowSize ClientSize(WindowHandle window) = 0;
  virtual void SetTitle(WindowHandle window, const Text& title) = 0;
  virtual void ActivateWindow(WindowHandle window) = 0;
  // Binds a key without modifiers to a command number, 0 to 256 (another
  // binds nothing); binding the key again replaces it.
  virtual void AddShortcut(WindowHandle window, int key, int command) = 0;
  // Waits for the next control, command or close event; everything else the
  // platform delivers meanwhile is handled inside.
  virtual WindowEvent WaitEvent() = 0;
  virtual Text ControlText(ControlHandle control) = 0;
  virtual int32_t ControlState(ControlHandle control) = 0;
  virtual int32_t AddListItem(ControlHandle list, const Text& text) = 0;  // the new item's index
  virtual void SetListItemData(ControlHandle list, int32_t index, int32_t data) = 0;
  virtual int32_t ListItemData(ControlHandle list, int32_t index) = 0;
  virtual void EnableControl(ControlHandle control, bool enabled) = 0;
  virtual void FocusControl(ControlHandle control) = 0;
  virtual ControlHandle FocusedControl() = 0;  // nullptr when no control of ours has it
  virtual void SetTooltip(ControlHandle control, const Text& text) = 0;
  // The platform's folder chooser, starting at `initial_path` (none when empty);
  // the chosen folder's path as the platform gives it, or empty when cancelled,
  // when the chooser is not available, or when the folder has no path.
  virtual Text BrowseForFolder(const Text& title, const Text& initial_path) = 0;
};

}  // namespace rq
