// The dialogs' windows on plain Win32 top-level windows and child controls. Not
// dialog boxes: the keyboard goes through each window's own accelerator table,
// and the window procedure turns notifications into queued events.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "platform/windowing.h"

namespace rq {

// The windows' implementation, which the two backends below hand every call
// to: without virtual functions, so that a program keeps only what it calls.
class Win32Windows {
 public:
  Win32Windows() = default;
  ~Win32Windows();
  Win32Windows(const Win32Windows&) = delete;
  Win32Windows& operator=(const Win32Windows&) = delete;

  WindowSize ScreenSize();
  int32_t Dpi(WindowHandle window);
  WindowSize OuterSize(WindowSize client);
  WindowHandle CreateDialogWindow(WindowPoint position, WindowSize outer, const Text& title);
  // The progress window's messages go to `procedure`: WindowProcedure, or
  // ProgressWindowProcedure where no dialog is shown (see there).
  WindowHandle CreateProgressWindow(WindowPoint position, WindowSize outer, const Text& title, WNDPROC procedure);
  WindowPoint WindowPosition(WindowHandle window);
  WindowSize ClientSize(WindowHandle window);
  void PlaceWindow(WindowHandle window, WindowPoint position, WindowSize outer);
  void SetClientSize(WindowHandle window, WindowSize client);
  void ShowWindow(WindowHandle window);
  void SetTitle(WindowHandle window, const Text& title);
  void ActivateWindow(WindowHandle window);
  void DestroyWindow(WindowHandle window);
  int32_t MeasureTextHeight(WindowHandle window, const Text& text);
  int32_t MeasureTextWidth(WindowHandle window, const Text& text);
  void AddShortcut(WindowHandle window, int key, int command);
  WindowEvent WaitEvent();
  void PumpMessages();

  ControlHandle CreateControl(WindowHandle window, ControlKind kind, int32_t x, int32_t y, int32_t width,
                              int32_t height, const Text& text);
  void MoveControl(ControlHandle control, int32_t x, int32_t y, int32_t width, int32_t height);
  void SetControlText(ControlHandle control, const Text& text);
  Text ControlText(ControlHandle control);
  void SetControlState(ControlHandle control, int32_t state);
  int32_t ControlState(ControlHandle control);
  int32_t AddListItem(ControlHandle list, const Text& text);
  void SetListItemData(ControlHandle list, int32_t index, int32_t data);
  int32_t ListItemData(ControlHandle list, int32_t index);
  void EnableControl(ControlHandle control, bool enabled);
  void FocusControl(ControlHandle control);
  ControlHandle FocusedControl();
  void SetTooltip(ControlHandle control, const Text& text);
  Text BrowseForFolder(const Text& title, const Text& initial_path);

  // Every window's messages: the dialogs' commands, shortcuts and focus,
  // the change of scale, the close request.
  static LRESULT CALLBACK WindowProcedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  // A progress window's alone, in a program without dialogs: the change of
  // scale and the dropped close request. Its controls (a status line, a bar)
  // send no commands and take no focus, so the rest of WindowProcedure has
  // nothing to do for it, and that program carries none of it.
  static LRESULT CALLBACK ProgressWindowProcedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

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

  // The record of the window a message is for (nullptr before it has one),
  // and the backend it belongs to.
  static Window* RecordOf(HWND hwnd, UINT message, LPARAM lparam, Win32Windows** self);
  LRESULT HandleMessage(Window& window, UINT message, WPARAM wparam, LPARAM lparam);
  void Rescale(Window& window, WPARAM wparam, LPARAM lparam);
  bool RegisterWindowClass(const wchar_t* name, WNDPROC procedure, bool* registered);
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

  // Each record apart, where messages sent while one window is made or
  // destroyed can't move it.
  std::vector<std::unique_ptr<Window>> windows_;
  std::vector<QueuedEvent> events_;  // oldest first; a handful at most
  HWND tooltip_ = nullptr;
  // Registering a class name a second time in one process fails, hence a flag for each of the two
  // classes.
  bool class_registered_ = false;
  bool progress_class_registered_ = false;
};

// The installer's backend: both dialogs and the progress window.
class Win32Windowing final : public Windowing {
 public:
  WindowSize ScreenSize() override { return core_.ScreenSize(); }
  int32_t Dpi(WindowHandle window) override { return core_.Dpi(window); }
  WindowSize OuterSize(WindowSize client) override { return core_.OuterSize(client); }
  WindowHandle CreateDialogWindow(WindowPoint position, WindowSize outer, const Text& title) override {
    return core_.CreateDialogWindow(position, outer, title);
  }
  WindowHandle CreateProgressWindow(WindowPoint position, WindowSize outer, const Text& title) override {
    return core_.CreateProgressWindow(position, outer, title, Win32Windows::WindowProcedure);
  }
  WindowPoint WindowPosition(WindowHandle window) override { return core_.WindowPosition(window); }
  WindowSize ClientSize(WindowHandle window) override { return core_.ClientSize(window); }
  void PlaceWindow(WindowHandle window, WindowPoint position, WindowSize outer) override {
    core_.PlaceWindow(window, position, outer);
  }
  void SetClientSize(WindowHandle window, WindowSize client) override { core_.SetClientSize(window, client); }
  void ShowWindow(WindowHandle window) override { core_.ShowWindow(window); }
  void SetTitle(WindowHandle window, const Text& title) override { core_.SetTitle(window, title); }
  void ActivateWindow(WindowHandle window) override { core_.ActivateWindow(window); }
  void DestroyWindow(WindowHandle window) override { core_.DestroyWindow(window); }
  int32_t MeasureTextHeight(WindowHandle window, const Text& text) override {
    return core_.MeasureTextHeight(window, text);
  }
  int32_t MeasureTextWidth(WindowHandle window, const Text& text) override {
    return core_.MeasureTextWidth(window, text);
  }
  void AddShortcut(WindowHandle window, int key, int command) override { core_.AddShortcut(window, key, command); }
  WindowEvent WaitEvent() override { return core_.WaitEvent(); }
  void PumpMessages() override { core_.PumpMessages(); }
  ControlHandle CreateControl(WindowHandle window, ControlKind kind, int32_t x, int32_t y, int32_t width,
                              int32_t height, const Text& text) override {
    return core_.CreateControl(window, kind, x, y, width, height, text);
  }
  void MoveControl(ControlHandle control, int32_t x, int32_t y, int32_t width, int32_t height) override {
    core_.MoveControl(control, x, y, width, height);
  }
  void SetControlText(ControlHandle control, const Text& text) override { core_.SetControlText(control, text); }
  Text ControlText(ControlHandle control) override { return core_.ControlText(control); }
  void SetControlState(ControlHandle control, int32_t state) override { core_.SetControlState(control, state); }
  int32_t ControlState(ControlHandle control) override { return core_.ControlState(control); }
  int32_t AddListItem(ControlHandle list, const Text& text) override { return core_.AddListItem(list, text); }
  void SetListItemData(ControlHandle list, int32_t index, int32_t data) override {
    core_.SetListItemData(list, index, data);
  }
  int32_t ListItemData(ControlHandle list, int32_t index) override { return core_.ListItemData(list, index); }
  void EnableControl(ControlHandle control, bool enabled) override { core_.EnableControl(control, enabled); }
  void FocusControl(ControlHandle control) override { core_.FocusControl(control); }
  ControlHandle FocusedControl() override { return core_.FocusedControl(); }
  void SetTooltip(ControlHandle control, const Text& text) override { core_.SetTooltip(control, text); }
  Text BrowseForFolder(const Text& title, const Text& initial_path) override {
    return core_.BrowseForFolder(title, initial_path);
  }

 private:
  Win32Windows core_;
};

// The uninstaller's backend: the progress window alone. The dialogs' parts of
// Win32Windows are never called through it, so its program leaves them out.
class Win32ProgressWindowing final : public ProgressWindowing {
 public:
  WindowSize ScreenSize() override { return core_.ScreenSize(); }
  int32_t Dpi(WindowHandle window) override { return core_.Dpi(window); }
  WindowSize OuterSize(WindowSize client) override { return core_.OuterSize(client); }
  WindowHandle CreateProgressWindow(WindowPoint position, WindowSize outer, const Text& title) override {
    return core_.CreateProgressWindow(position, outer, title, Win32Windows::ProgressWindowProcedure);
  }
  void PlaceWindow(WindowHandle window, WindowPoint position, WindowSize outer) override {
    core_.PlaceWindow(window, position, outer);
  }
  void SetClientSize(WindowHandle window, WindowSize client) override { core_.SetClientSize(window, client); }
  void ShowWindow(WindowHandle window) override { core_.ShowWindow(window); }
  void DestroyWindow(WindowHandle window) override { core_.DestroyWindow(window); }
  int32_t MeasureTextHeight(WindowHandle window, const Text& text) override {
    return core_.MeasureTextHeight(window, text);
  }
  int32_t MeasureTextWidth(WindowHandle window, const Text& text) override {
    return core_.MeasureTextWidth(window, text);
  }
  void PumpMessages() override { core_.PumpMessages(); }
  ControlHandle CreateControl(WindowHandle window, ControlKind kind, int32_t x, int32_t y, int32_t width,
                              int32_t height, const Text& text) override {
    return core_.CreateControl(window, kind, x, y, width, height, text);
  }
  void MoveControl(ControlHandle control, int32_t x, int32_t y, int32_t width, int32_t height) override {
    core_.MoveControl(control, x, y, width, height);
  }
  void SetControlText(ControlHandle control, const Text& text) override { core_.SetControlText(control, text); }
  void SetControlState(ControlHandle control, int32_t state) override { core_.SetControlState(control, state); }

 private:
  Win32Windows core_;
};

}  // namespace rq
