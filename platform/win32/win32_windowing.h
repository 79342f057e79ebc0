// The dialogs' windows on plain Win32 top-level windows and child controls. Not
// dialog boxes: the keyboard goes through each window's own accelerator table,
// and the window procedure turns notifications into queued events.
#pragma once

#include <windows.h>

#include <vector>

#include "platform/windowing.h"

namespace rq {

class Win32Windowing : public Windowing {
 public:
  Win32Windowing() = default;
  ~Win32Windowing() override;
  Win32Windowing(const Win32Windowing&) = delete;
  Win32Windowing& operator=(const Win32Windowing&) = delete;

  WindowSize ScreenSize() override;
  int32_t Dpi(WindowHandle window) override;
  WindowSize OuterSize(WindowSize client) override;
  WindowHandle CreateDialogWindow(WindowPoint position, WindowSize outer, const Text& title) override;
  WindowHandle CreateProgressWindow(WindowPoint position, WindowSize outer, const Text& title) override;
  WindowPoint WindowPosition(WindowHandle window) override;
  WindowSize ClientSize(WindowHandle window) override;
  void PlaceWindow(WindowHandle window, WindowPoint position, WindowSize outer) override;
  void SetClientSize(WindowHandle window, WindowSize client) override;
  void ShowWindow(WindowHandle window) override;
  void SetTitle(WindowHandle window, const Text& title) override;
  void ActivateWindow(WindowHandle window) override;
  void DestroyWindow(WindowHandle window) override;
  int32_t MeasureTextHeight(WindowHandle window, const Text& text) override;
  int32_t MeasureTextWidth(WindowHandle window, const Text& text) override;
  void AddShortcut(WindowHandle window, int key, int command) override;
  WindowEvent WaitEvent() override;
  void PumpMessages() override;

  ControlHandle CreateControl(WindowHandle window, ControlKind kind, int32_t x, int32_t y, int32_t width,
                              int32_t height, const Text& text) override;
  void MoveControl(ControlHandle control, int32_t x, int32_t y, int32_t width, int32_t height) override;
  void SetControlText(ControlHandle control, const Text& text) override;
  Text ControlText(ControlHandle control) override;
  void SetControlState(ControlHandle control, int32_t state) override;
  int32_t ControlState(ControlHandle control) override;
  int32_t AddListItem(ControlHandle list, const Text& text) override;
  void SetListItemData(ControlHandle list, int32_t index, int32_t data) override;
  int32_t ListItemData(ControlHandle list, int32_t index) override;
  void EnableControl(ControlHandle control, bool enabled) override;
  void FocusControl(ControlHandle control) override;
  ControlHandle FocusedControl() override;
  void SetTooltip(ControlHandle control, const Text& text) override;
  Text BrowseForFolder(const Text& title, const Text& initial_path) override;

 private:
  // The text's size in the window's font; 0 by 0 when it can't be measured.
  SIZE MeasureText(WindowHandle window, const Text& text);
  struct Control {
    HWND hwnd;
    ControlKind kind;
  };
  struct Window {
    HWND hwnd = nullptr;
    std::vector<Control> controls;  // in creation order, which is the Tab order
    std::vector<ACCEL> shortcuts;
    std::vector<int> commands;  // the dialogs' command numbers, by private number
    HACCEL accelerators = nullptr;
    HWND focus_when_inactive = nullptr;
    bool refuses_close = false;  // a progress window: close requests are dropped
    int dpi = USER_DEFAULT_SCREEN_DPI;
    HFONT font = nullptr;  // made for a scale other than the system's; else the stock font
    HICON small_icon = nullptr;
    HICON large_icon = nullptr;
  };
  struct QueuedEvent {
    HWND window;
    WindowEvent event;
  };

  static LRESULT CALLBACK WindowProcedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT HandleMessage(Window& window, UINT message, WPARAM wparam, LPARAM lparam);
  bool RegisterWindowClass(const wchar_t* name, bool* registered);
  WindowHandle CreateTopWindow(const wchar_t* window_class, DWORD style, WindowPoint position, WindowSize outer,
                               const Text& title);
  void Deliver(MSG& message);
  Window* WindowOf(HWND hwnd);
  const Control* ControlOf(HWND hwnd, Window** owner = nullptr);
  void RebuildAccelerators(Window& window);
  void MoveFocus(Window& window, bool forward);
  void TurnRadioGroupOff(const Window& window, HWND radio);
  // The font and the icons for the window's scale, replacing those it had.
  void FitToScale(Window& window);
  static void ReleaseScaled(Window& window);

  std::vector<Window> windows_;
  std::vector<QueuedEvent> events_;  // oldest first; a handful at most
  HWND tooltip_ = nullptr;
  bool class_registered_ = false;
  bool progress_class_registered_ = false;
};

}  // namespace rq
