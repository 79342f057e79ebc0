#include "platform/win32/win32_windowing.h"

#include <commctrl.h>
#include <objbase.h>
#include <shlobj.h>

#include "platform/win32/modal_owner.h"
#include "platform/win32/wide.h"

namespace rq {
namespace {

// The class names are also the keys under which RegisterWindowClass registers the two kinds of
// window; both share one window procedure.
const wchar_t kWindowClass[] = L"RqDialogWindow";
const DWORD kWindowStyle = WS_CAPTION | WS_SYSMENU;
// The progress window: a class of its own, so that tools and tests tell it
// from the dialogs, and no system menu, so no close box.
const wchar_t kProgressWindowClass[] = L"RqProgressWindow";
const DWORD kProgressWindowStyle = WS_CAPTION;

// The two Tab shortcuts every window starts with; handled here, never events.
const WORD kFocusNext = 0xFF01;
// These two numbers lie just above the range for bound commands: 0xFE00 plus at most 256 gives
// 0xFF00, so a bound command can't be mistaken for a Tab shortcut.
const WORD kFocusPrevious = 0xFF02;
// The accelerator table carries a bound command as this plus its number, and
// WM_COMMAND hands the dialog its own number back. Wine swallows an
// accelerator whose number is 0 on a window with a system menu (no WM_COMMAND
// arrives), and the dialogs bind Return to 0, so the numbers they choose never
// go into the table themselves.
const WORD kFirstShortcut = 0xFE00;

// The height the drop-down list is created with: the height of its opened list.
const int kOpenedListHeight = 350;
const int kProbeItemHeight = 15;

// The window classes' names, one after the other, and where each begins.
const wchar_t kClassNames[] = L"Static\0ComboBox\0Edit\0Button\0" PROGRESS_CLASSW;
enum ClassName : uint8_t { kStatic = 0, kComboBox = 7, kEditClass = 16, kButton = 21, kProgress = 28 };

struct ControlClass {
  DWORD style;  // besides WS_CHILD and WS_VISIBLE
  uint16_t extended_style;
  ClassName name;
};

// By ControlKind, in its order: numbers and offsets, so that the table needs
// no relocation.
const ControlClass kControlClasses[] = {
    {WS_GROUP, 0, kStatic},                                                               // kLabel
    {CBS_DROPDOWNLIST | WS_TABSTOP | WS_BORDER | WS_VSCROLL | WS_GROUP, 0, kComboBox},      // kDropDownList
    {WS_GROUP | WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, kEditClass},                 // kEdit
    {WS_GROUP | WS_TABSTOP, 0, kButton},                                                  // kPushButton
    {WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, kButton},                               // kDefaultButton
    {BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP, 0, kButton},                             // kFirstRadioButton
    {BS_AUTORADIOBUTTON | WS_TABSTOP, 0, kButton},                                        // kRadioButton
    {BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP, 0, kButton},                                // kCheckBox
    {0, 0, kProgress},                                                                    // kProgressBar
    {SS_PATHELLIPSIS | SS_NOPREFIX, 0, kStatic},                                          // kStatusLine
};
static_assert(sizeof kControlClasses / sizeof kControlClasses[0] == static_cast<int>(ControlKind::kStatusLine) + 1,
              "a class for each kind of control");
static_assert(sizeof kClassNames / sizeof kClassNames[0] == kProgress + sizeof PROGRESS_CLASSW / sizeof(wchar_t),
              "the names' offsets");

bool IsRadio(ControlKind kind) {
  return kind == ControlKind::kFirstRadioButton || kind == ControlKind::kRadioButton;
}

// Asks the window at the moment of use, so a control that EnableControl has just turned off is
// skipped without any record being kept.
bool TakesTab(HWND control) {
  return IsWindowEnabled(control) && IsWindowVisible(control) &&
         (GetWindowLongW(control, GWL_STYLE) & WS_TABSTOP) != 0;
}

HWND AsWindow(void* handle) { return static_cast<HWND>(handle); }

// The closed drop-down list gets the requested height through the height of
// its selection field: measure what a known item height gives, then correct.
void FixClosedListHeight(HWND list, int32_t height) {
  // An item index of -1 addresses the selection field, not the items of the opened list.
  SendMessageW(list, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), kProbeItemHeight);
  RECT rect;
  if (!GetWindowRect(list, &rect)) return;
  const int32_t measured = rect.bottom - rect.top;
  // The frame around the field is measured minus probe. If the probe of 15 gives a list 21 high,
  // the frame takes 6, and a requested height of 23 needs a field of 17.
  SendMessageW(list, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), height - (measured - kProbeItemHeight));
}

// ------------------------------------------------------------ folder chooser

int CALLBACK SelectInitialPath(HWND browser, UINT message, LPARAM, LPARAM path) {
  // The selection can be set only once the browser exists, hence the wait for BFFM_INITIALIZED.
  // TRUE says that path is a string and not an item list; 0 means that no initial path was given.
  if (message == BFFM_INITIALIZED && path != 0) SendMessageW(browser, BFFM_SETSELECTIONW, TRUE, path);
  return 0;
}

// The folder browser wants COM on this thread; the program's start-up usually
// has it already, in which case this leaves the count as it was.
void EnsureCom() {
  static bool ready = false;
  if (ready) return;
  const HRESULT result = CoInitialize(nullptr);
  // S_FALSE means that COM was already initialized on this thread, but the call still raised the
  // count, so it is lowered again. On S_OK the count stays raised. After a failure ready stays
  // false and the next call tries again.
  if (result == S_FALSE) CoUninitialize();
  ready = SUCCEEDED(result);
}

// ------------------------------------------------------------ display scale

// The scale functions of Windows 10 (1607 on); looked up when called, since
// an older Windows lacks them and the program's table of system functions
// would end the run at the first call.
void* User32Function(const char* name) {
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  return user32 != nullptr ? reinterpret_cast<void*>(GetProcAddress(user32, name)) : nullptr;
}

template <typename Function>
Function User32Entry(const char* name) {
  return reinterpret_cast<Function>(User32Function(name));
}

using DpiForWindowFunction = UINT(WINAPI*)(HWND);
using DpiForSystemFunction = UINT(WINAPI*)();
using AdjustForDpiFunction = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);

// The system's scale: the main display's when the program started. Windows 7
// and 8 know only this one (and tell it through the screen's drawing surface).
int SystemDpi() {
  if (auto for_system = User32Entry<DpiForSystemFunction>("GetDpiForSystem")) {
    const UINT dpi = for_system();
    if (dpi != 0) return static_cast<int>(dpi);
  }
  HDC screen = GetDC(nullptr);
  if (screen == nullptr) return USER_DEFAULT_SCREEN_DPI;
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : USER_DEFAULT_SCREEN_DPI;
}

int DpiOfWindow(HWND hwnd) {
  if (auto for_window = User32Entry<DpiForWindowFunction>("GetDpiForWindow")) {
    const UINT dpi = for_window(hwnd);
    if (dpi != 0) return static_cast<int>(dpi);
  }
  return SystemDpi();
}

// An icon's size at a scale: the system's size at its own scale, scaled (16
// and 32 at 100 % give 24 and 48 at 150 %).
int MetricAtDpi(int metric, int dpi) { return MulDiv(GetSystemMetrics(metric), dpi, SystemDpi()); }

HFONT StockFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

// The default GUI font is made for the system's scale; a window on a display
// of another scale gets it at that scale's size.
HFONT FontForDpi(int dpi) {
  const int system = SystemDpi();
  if (dpi == system) return nullptr;
  LOGFONTW font = {};
  if (GetObjectW(StockFont(), sizeof font, &font) == 0) return nullptr;
  font.lfHeight = MulDiv(font.lfHeight, dpi, system);
  return CreateFontIndirectW(&font);
}

// The program's icon (group 1) at the size the display's scale asks for (icons are square).
HICON IconAtDpi(int metric, int dpi) {
  const int size = MetricAtDpi(metric, dpi);
  return static_cast<HICON>(
      LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
}

}  // namespace

Win32Windows::~Win32Windows() {
  while (!windows_.empty()) DestroyWindow(windows_.back()->hwnd);
  if (tooltip_ != nullptr) ::DestroyWindow(tooltip_);
}

// ------------------------------------------------------------ windows

WindowSize Win32Windows::ScreenSize() {
  return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

int32_t Win32Windows::Dpi(WindowHandle handle) {
  if (handle == nullptr) return SystemDpi();
  const Window* window = WindowOf(AsWindow(handle));
  return window != nullptr ? window->dpi : SystemDpi();
}

void Win32Windows::FitToScale(Window& window) {
  // The new ones are in use before the old ones go.
  HFONT old_font = window.font;
  HICON old_small = window.small_icon, old_large = window.large_icon;
  window.font = FontForDpi(window.dpi);
  window.small_icon = IconAtDpi(SM_CXSMICON, window.dpi);
  window.large_icon = IconAtDpi(SM_CXICON, window.dpi);
  SendMessageW(window.hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(window.small_icon));
  SendMessageW(window.hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(window.large_icon));
  HFONT font = window.font != nullptr ? window.font : StockFont();
  for (const Control& control : window.controls) {
    SendMessageW(control.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  }
  if (old_font != nullptr) DeleteObject(old_font);
  if (old_small != nullptr) DestroyIcon(old_small);
  if (old_large != nullptr) DestroyIcon(old_large);
}

void Win32Windows::ReleaseScaled(Window& window) {
  if (window.font != nullptr) DeleteObject(window.font);
  if (window.small_icon != nullptr) DestroyIcon(window.small_icon);
  if (window.large_icon != nullptr) DestroyIcon(window.large_icon);
  window.font = nullptr;
  window.small_icon = nullptr;
  window.large_icon = nullptr;
}

WindowSize Win32Windows::OuterSize(WindowSize client) {
  RECT rect = {0, 0, client.width, client.height};
  if (!AdjustWindowRectEx(&rect, kWindowStyle, FALSE, 0)) return client;
  return {rect.right - rect.left, rect.bottom - rect.top};
}

bool Win32Windows::RegisterWindowClass(const wchar_t* name, WNDPROC procedure, bool* registered) {
  if (*registered) return true;
  WNDCLASSEXW window_class = {};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.hIcon = LoadIconW(window_class.hInstance, MAKEINTRESOURCEW(1));
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  window_class.lpszClassName = name;
  // Another instance of this backend may have registered it already.
  *registered = RegisterClassExW(&window_class) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  return *registered;
}

WindowHandle Win32Windows::CreateTopWindow(const wchar_t* window_class, DWORD style, WindowPoint position,
                                             WindowSize outer, const Text& title) {
  HWND hwnd = CreateWindowExW(0, window_class, Wide(title), style, position.x, position.y, outer.width,
                              outer.height, nullptr, nullptr, GetModuleHandleW(nullptr), this);
  if (hwnd == nullptr) return nullptr;
  Window& window = *windows_.emplace_back(std::make_unique<Window>());
  window.hwnd = hwnd;
  window.dpi = DpiOfWindow(hwnd);
  FitToScale(window);
  return hwnd;
}

WindowHandle Win32Windows::CreateDialogWindow(WindowPoint position, WindowSize outer, const Text& title) {
  if (!RegisterWindowClass(kWindowClass, WindowProcedure, &class_registered_)) return nullptr;
  HWND hwnd = AsWindow(CreateTopWindow(kWindowClass, kWindowStyle, position, outer, title));
  if (hwnd == nullptr) return nullptr;
  Window& window = *WindowOf(hwnd);
  window.shortcuts.push_back({FVIRTKEY | FNOINVERT, VK_TAB, kFocusNext});
  window.shortcuts.push_back({FVIRTKEY | FNOINVERT | FSHIFT, VK_TAB, kFocusPrevious});
  RebuildAccelerators(window);
  return hwnd;
}

WindowHandle Win32Windows::CreateProgressWindow(WindowPoint position, WindowSize outer, const Text& title,
                                                  WNDPROC procedure) {
  if (!RegisterWindowClass(kProgressWindowClass, procedure, &progress_class_registered_)) return nullptr;
  INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&classes);
  HWND hwnd = AsWindow(CreateTopWindow(kProgressWindowClass, kProgressWindowStyle, position, outer, title));
  if (hwnd == nullptr) return nullptr;
  WindowOf(hwnd)->refuses_close = true;
  return hwnd;
}

WindowPoint Win32Windows::WindowPosition(WindowHandle window) {
  RECT rect;
  if (!GetWindowRect(AsWindow(window), &rect)) return {};
  return {rect.left, rect.top};
}

WindowSize Win32Windows::ClientSize(WindowHandle window) {
  RECT rect;
  if (!GetClientRect(AsWindow(window), &rect)) return {};
  return {rect.right - rect.left, rect.bottom - rect.top};
}

void Win32Windows::PlaceWindow(WindowHandle window, WindowPoint position, WindowSize outer) {
  SetWindowPos(AsWindow(window), nullptr, position.x, position.y, outer.width, outer.height,
               SWP_NOACTIVATE | SWP_NOZORDER);
}

// The frame at the window's own scale, which on a second display may not be
// the system's that AdjustWindowRectEx assumes.
void Win32Windows::SetClientSize(WindowHandle handle, WindowSize client) {
  HWND hwnd = AsWindow(handle);
  RECT rect = {0, 0, client.width, client.height};
  auto adjust_for_dpi = User32Entry<AdjustForDpiFunction>("AdjustWindowRectExForDpi");
  const BOOL adjusted = adjust_for_dpi != nullptr
                            ? adjust_for_dpi(&rect, kWindowStyle, FALSE, 0, static_cast<UINT>(Dpi(handle)))
                            : AdjustWindowRectEx(&rect, kWindowStyle, FALSE, 0);
  if (!adjusted) return;
  SetWindowPos(hwnd, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
               SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE);
}

void Win32Windows::ShowWindow(WindowHandle window) {
  if (window != nullptr) ::ShowWindow(AsWindow(window), SW_SHOWNORMAL);
}

void Win32Windows::SetTitle(WindowHandle window, const Text& title) {
  SetWindowTextW(AsWindow(window), Wide(title));
}

void Win32Windows::ActivateWindow(WindowHandle window) {
  if (window != nullptr) SetActiveWindow(AsWindow(window));
}

void Win32Windows::DestroyWindow(WindowHandle handle) {
  HWND hwnd = AsWindow(handle);
  Window* window = WindowOf(hwnd);
  if (window == nullptr) return;
  // Tools of destroyed controls would stay in the program-wide tooltip.
  if (tooltip_ != nullptr) {
    for (const Control& control : window->controls) {
      TOOLINFOW tool = {};
      tool.cbSize = TTTOOLINFOW_V2_SIZE;
      tool.hwnd = hwnd;
      tool.uId = reinterpret_cast<UINT_PTR>(control.hwnd);
      SendMessageW(tooltip_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
  }
  ::DestroyWindow(hwnd);
  for (auto it = windows_.begin(); it != windows_.end(); ++it) {
    if ((*it)->hwnd != hwnd) continue;
    if ((*it)->accelerators != nullptr) DestroyAcceleratorTable((*it)->accelerators);
    ReleaseScaled(**it);
    windows_.erase(it);
    break;
  }
  // Events of a window that is gone would reach the next dialog's loop.
  for (auto it = events_.begin(); it != events_.end();) {
    it = it->window == hwnd ? events_.erase(it) : it + 1;
  }
}

int32_t Win32Windows::MeasureTextHeight(WindowHandle window, const Text& text) {
  return MeasureText(window, text).cy;
}

int32_t Win32Windows::MeasureTextWidth(WindowHandle window, const Text& text) {
  return MeasureText(window, text).cx;
}

SIZE Win32Windows::MeasureText(WindowHandle window, const Text& text) {
  if (window == nullptr || text.empty()) return {};
  const Window* record = WindowOf(AsWindow(window));
  HDC dc = GetDC(AsWindow(window));
  if (dc == nullptr) return {};
  HGDIOBJ previous = SelectObject(dc, record != nullptr && record->font != nullptr ? record->font : StockFont());
  SIZE size = {};
  if (GetTextExtentPoint32W(dc, Wide(text), static_cast<int>(text.size()), &size) == FALSE) size = {};
  if (previous != nullptr) SelectObject(dc, previous);
  ReleaseDC(AsWindow(window), dc);
  return size;
}

// ------------------------------------------------------------ keyboard and events

void Win32Windows::RebuildAccelerators(Window& window) {
  if (window.accelerators != nullptr) DestroyAcceleratorTable(window.accelerators);
  window.accelerators =
      CreateAcceleratorTableW(window.shortcuts.data(), static_cast<int>(window.shortcuts.size()));
}

void Win32Windows::AddShortcut(WindowHandle handle, int key, int command) {
  Window* window = WindowOf(AsWindow(handle));
  if (window == nullptr) return;
  if (command < 0 || command >= kFocusNext - kFirstShortcut) return;
  const BYTE flags = FVIRTKEY | FNOINVERT;
  const WORD number = static_cast<WORD>(kFirstShortcut + command);
  bool replaced = false;
  for (ACCEL& entry : window->shortcuts) {
    if (entry.fVirt == flags && entry.key == key) {
      entry.cmd = number;
      replaced = true;
    }
  }
  if (!replaced) window->shortcuts.push_back({flags, static_cast<WORD>(key), number});
  RebuildAccelerators(*window);
}

// The next (or previous) control that takes the focus, in creation order,
// wrapping around; from no focused control, the first (or last).
void Win32Windows::MoveFocus(Window& window, bool forward) {
  const int count = static_cast<int>(window.controls.size());
  int index = -1;
  HWND focus = GetFocus();
  for (int i = 0; i < count; ++i) {
    if (window.controls[i].hwnd == focus) index = i;
  }
  if (index < 0) index = forward ? -1 : count;
  for (int step = 0; step < count; ++step) {
    index = (index + (forward ? 1 : -1) + count) % count;
    if (TakesTab(window.controls[index].hwnd)) {
      SetFocus(window.controls[index].hwnd);
      return;
    }
  }
}

Win32Windows::Window* Win32Windows::RecordOf(HWND hwnd, UINT message, LPARAM lparam, Win32Windows** self) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  *self = reinterpret_cast<Win32Windows*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  return *self != nullptr ? (*self)->WindowOf(hwnd) : nullptr;
}

LRESULT CALLBACK Win32Windows::WindowProcedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  Win32Windows* self = nullptr;
  Window* window = RecordOf(hwnd, message, lparam, &self);
  if (window == nullptr) return DefWindowProcW(hwnd, message, wparam, lparam);
  return self->HandleMessage(*window, message, wparam, lparam);
}

LRESULT CALLBACK Win32Windows::ProgressWindowProcedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  Win32Windows* self = nullptr;
  Window* window = RecordOf(hwnd, message, lparam, &self);
  if (window != nullptr && message == WM_DPICHANGED) {
    self->Rescale(*window, wparam, lparam);
    return 0;
  }
  if (window != nullptr && message == WM_CLOSE) return 0;  // a progress window refuses it
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

// Dragged onto a display of another scale: the place the system proposes, the
// font and icons of that scale, then the dialog's layout.
void Win32Windows::Rescale(Window& window, WPARAM wparam, LPARAM lparam) {
  window.dpi = LOWORD(wparam);
  const RECT* proposed = reinterpret_cast<const RECT*>(lparam);
  SetWindowPos(window.hwnd, nullptr, proposed->left, proposed->top, proposed->right - proposed->left,
               proposed->bottom - proposed->top, SWP_NOACTIVATE | SWP_NOZORDER);
  FitToScale(window);
  WindowEvent event;
  event.kind = WindowEvent::Kind::kRescaled;
  events_.push_back({window.hwnd, event});
}

LRESULT Win32Windows::HandleMessage(Window& window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND: {
      HWND control = reinterpret_cast<HWND>(lparam);
      const WORD command = LOWORD(wparam);
      WindowEvent event;
      if (control != nullptr) {
        if (ControlOf(control) == nullptr) return 0;
        event.kind = WindowEvent::Kind::kControl;
        event.control = control;
      } else if (command == kFocusNext || command == kFocusPrevious) {
        MoveFocus(window, command == kFocusNext);
        return 0;
      } else if (command >= kFirstShortcut && command < kFocusNext) {
        event.kind = WindowEvent::Kind::kCommand;
        event.command = command - kFirstShortcut;
      } else {
        event.kind = WindowEvent::Kind::kCommand;
        event.command = command;
      }
      events_.push_back({window.hwnd, event});
      return 0;
    }
    case WM_DPICHANGED:
      Rescale(window, wparam, lparam);
      return 0;
    case WM_CLOSE:  // the dialog decides whether and when the window goes
      if (!window.refuses_close) events_.push_back({window.hwnd, WindowEvent{}});
      return 0;
    case WM_ACTIVATE:
      // Like a dialog box, a window that comes back keeps the control that had
      // the focus, instead of taking the focus itself.
      if (LOWORD(wparam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        window.focus_when_inactive = ControlOf(focus) != nullptr ? focus : nullptr;
      } else if (window.focus_when_inactive != nullptr && IsWindow(window.focus_when_inactive)) {
        SetFocus(window.focus_when_inactive);
        return 0;
      }
      break;
    default:
      break;
  }
  return DefWindowProcW(window.hwnd, message, wparam, lparam);
}

// The active window's shortcuts come first; what they don't take goes to the
// window it is for.
void Win32Windows::Deliver(MSG& message) {
  HWND active = GetActiveWindow();
  Window* window = WindowOf(active);
  if (window != nullptr && window->accelerators != nullptr &&
      TranslateAcceleratorW(active, window->accelerators, &message)) {
    return;
  }
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

WindowEvent Win32Windows::WaitEvent() {
  for (;;) {
    if (!events_.empty()) {
      WindowEvent event = events_.front().event;
      events_.erase(events_.begin());
      return event;
    }
    MSG message;
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) {
      // The program is asked to end: every wait from now on is a close request.
      PostQuitMessage(static_cast<int>(message.wParam));
      return WindowEvent{};
    }
    if (got == -1) return WindowEvent{};
    Deliver(message);
  }
}

void Win32Windows::PumpMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // Left for the next wait, which turns it into a close request.
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    Deliver(message);
  }
}

Win32Windows::Window* Win32Windows::WindowOf(HWND hwnd) {
  if (hwnd == nullptr) return nullptr;
  for (const auto& window : windows_) {
    if (window->hwnd == hwnd) return window.get();
  }
  return nullptr;
}

const Win32Windows::Control* Win32Windows::ControlOf(HWND hwnd, Window** owner) {
  if (hwnd == nullptr) return nullptr;
  for (const auto& window : windows_) {
    for (const Control& control : window->controls) {
      if (control.hwnd != hwnd) continue;
      if (owner != nullptr) *owner = window.get();
      return &control;
    }
  }
  return nullptr;
}

// ------------------------------------------------------------ controls

ControlHandle Win32Windows::CreateControl(WindowHandle handle, ControlKind kind, int32_t x, int32_t y,
                                            int32_t width, int32_t height, const Text& text) {
  Window* window = WindowOf(AsWindow(handle));
  if (window == nullptr) return nullptr;
  const ControlClass& control_class = kControlClasses[static_cast<int>(kind)];
  const bool list = kind == ControlKind::kDropDownList;
  // Identities start above the ones a dialog box would give its standard buttons.
  const int id = 100 + static_cast<int>(window->controls.size());
  HWND hwnd = CreateWindowExW(control_class.extended_style, kClassNames + control_class.name, Wide(text),
                              control_class.style | WS_CHILD | WS_VISIBLE,
                              x, y, width, list ? MulDiv(kOpenedListHeight, window->dpi, USER_DEFAULT_SCREEN_DPI)
                                                : height, window->hwnd,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
                              nullptr);
  if (hwnd == nullptr) return nullptr;
  SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(window->font != nullptr ? window->font : StockFont()),
               FALSE);
  if (list) FixClosedListHeight(hwnd, height);
  if (kind == ControlKind::kProgressBar) SendMessageW(hwnd, PBM_SETRANGE32, 0, kProgressRange);
  window->controls.push_back({hwnd, kind});
  return hwnd;
}

void Win32Windows::MoveControl(ControlHandle handle, int32_t x, int32_t y, int32_t width, int32_t height) {
  Window* window = nullptr;
  const Control* control = ControlOf(AsWindow(handle), &window);
  if (control == nullptr) return;
  const bool list = control->kind == ControlKind::kDropDownList;
  SetWindowPos(control->hwnd, nullptr, x, y, width,
               list ? MulDiv(kOpenedListHeight, window->dpi, USER_DEFAULT_SCREEN_DPI) : height,
               SWP_NOACTIVATE | SWP_NOZORDER);
  if (list) FixClosedListHeight(control->hwnd, height);
}

void Win32Windows::SetControlText(ControlHandle control, const Text& text) {
  SetWindowTextW(AsWindow(control), Wide(text));
}

Text Win32Windows::ControlText(ControlHandle control) {
  const int length = GetWindowTextLengthW(AsWindow(control));
  if (length <= 0) return Text();
  Text text(static_cast<size_t>(length) + 1, u'\0');
  const int copied = GetWindowTextW(AsWindow(control), reinterpret_cast<wchar_t*>(&text[0]), length + 1);
  text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
  return text;
}

// Off for every radio button of the group: back to its first button, then
// forward over the radio buttons created after it.
void Win32Windows::TurnRadioGroupOff(const Window& window, HWND radio) {
  const auto& controls = window.controls;
  size_t first = 0;
  while (first < controls.size() && controls[first].hwnd != radio) ++first;
  if (first == controls.size()) return;
  while (first > 0 && controls[first].kind == ControlKind::kRadioButton && IsRadio(controls[first - 1].kind)) {
    --first;
  }
  for (size_t i = first; i < controls.size(); ++i) {
    if (i > first && controls[i].kind != ControlKind::kRadioButton) break;
    SendMessageW(controls[i].hwnd, BM_SETCHECK, BST_UNCHECKED, 0);
  }
}

void Win32Windows::SetControlState(ControlHandle handle, int32_t state) {
  Window* window = nullptr;
  const Control* control = ControlOf(AsWindow(handle), &window);
  if (control == nullptr) return;
  HWND hwnd = control->hwnd;
  if (control->kind == ControlKind::kDropDownList) {
    SendMessageW(hwnd, CB_SETCURSEL, static_cast<WPARAM>(state), 0);
  } else if (control->kind == ControlKind::kCheckBox) {
    SendMessageW(hwnd, BM_SETCHECK, state != 0 ? BST_CHECKED : BST_UNCHECKED, 0);
  } else if (IsRadio(control->kind)) {
    if (state == 1) TurnRadioGroupOff(*window, hwnd);
    SendMessageW(hwnd, BM_SETCHECK, state == 1 ? BST_CHECKED : BST_UNCHECKED, 0);
  } else if (control->kind == ControlKind::kProgressBar) {
    SendMessageW(hwnd, PBM_SETPOS, static_cast<WPARAM>(state), 0);
  }
}

int32_t Win32Windows::ControlState(ControlHandle handle) {
  const Control* control = ControlOf(AsWindow(handle));
  if (control == nullptr) return 0;
  if (control->kind == ControlKind::kDropDownList) {
    return static_cast<int32_t>(SendMessageW(control->hwnd, CB_GETCURSEL, 0, 0));
  }
  if (control->kind == ControlKind::kCheckBox || IsRadio(control->kind)) {
    return SendMessageW(control->hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
  }
  if (control->kind == ControlKind::kProgressBar) {
    return static_cast<int32_t>(SendMessageW(control->hwnd, PBM_GETPOS, 0, 0));
  }
  return 0;
}

int32_t Win32Windows::AddListItem(ControlHandle list, const Text& text) {
  const LRESULT index = SendMessageW(AsWindow(list), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(text)));
  return index >= 0 ? static_cast<int32_t>(index) : -1;
}

void Win32Windows::SetListItemData(ControlHandle list, int32_t index, int32_t data) {
  SendMessageW(AsWindow(list), CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data));
}

int32_t Win32Windows::ListItemData(ControlHandle list, int32_t index) {
  return static_cast<int32_t>(SendMessageW(AsWindow(list), CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}

void Win32Windows::EnableControl(ControlHandle control, bool enabled) {
  EnableWindow(AsWindow(control), enabled ? TRUE : FALSE);
}

void Win32Windows::FocusControl(ControlHandle control) {
  if (control != nullptr) SetFocus(AsWindow(control));
}

ControlHandle Win32Windows::FocusedControl() {
  HWND focus = GetFocus();
  return ControlOf(focus) != nullptr ? focus : nullptr;
}

void Win32Windows::SetTooltip(ControlHandle control, const Text& text) {
  if (control == nullptr) return;
  if (tooltip_ == nullptr) {
    INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&classes);
    tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    if (tooltip_ == nullptr) return;
  }
  TOOLINFOW tool = {};
  tool.cbSize = TTTOOLINFOW_V2_SIZE;  // understood by every version of the common controls
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = GetParent(AsWindow(control));
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  tool.lpszText = const_cast<wchar_t*>(Wide(text));
  SendMessageW(tooltip_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

// ------------------------------------------------------------ folder chooser

Text Win32Windows::BrowseForFolder(const Text& title, const Text& initial_path) {
  EnsureCom();
  BROWSEINFOW info = {};
  info.hwndOwner = ForegroundWindowOfOurs();
  info.lpszTitle = Wide(title);
  info.ulFlags = BIF_EDITBOX | BIF_NEWDIALOGSTYLE;
  info.lpfn = SelectInitialPath;
  info.lParam = initial_path.empty() ? 0 : reinterpret_cast<LPARAM>(Wide(initial_path));

  PIDLIST_ABSOLUTE chosen = nullptr;
  {
    OtherWindowsDisabled modal;
    chosen = SHBrowseForFolderW(&info);
  }

  Text path;
  if (chosen != nullptr) {
    wchar_t buffer[MAX_PATH] = {};
    if (SHGetPathFromIDListW(chosen, buffer)) path = FromWide(buffer);
    CoTaskMemFree(chosen);
  }
  return path;
}

}  // namespace rq
