// A window with one control of each kind, built through the Win32 windowing
// backend alone, for the window_controls scenario to work with the keyboard and
// the test driver. It checks the control states it sets, then writes one line
// per event to the log: "control NAME", "command N focus NAME", "close". It ends
// on a control event of "Done" or a close request.
//
// Usage: window_checks.exe LOG_FILE [browse]
// With "browse", the shown window opens the folder chooser twice instead, at
// C:\windows and at no folder, and logs "folder PATH" for each answer and
// "enabled 0|1" for the window afterwards.
// Exit code 0 when every check held, 1 otherwise (the log names the failures).
#include <windows.h>
#include <oleacc.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

#include "base/utf8.h"
#include "platform/win32/win32_windowing.h"

namespace {

using rq::ControlHandle;
using rq::ControlKind;
using rq::Text;

// Comes back as event.command, so a Return keystroke shows in the log as "command 7 focus NAME".
constexpr int kReturnCommand = 7;
constexpr int kEscapeCommand = 9;  // replaces an earlier binding of Escape

// Opened by wWinMain before the first Log call; Log uses it without testing for null.
FILE* g_log = nullptr;
// Set by Check and never cleared, so one failed check decides the exit code however many later
// ones hold.
bool g_failed = false;

// Flushes after each line, so a scenario can read "ready" while this process still sits waiting
// for events, and the early returns that skip fclose lose nothing.
void Log(const std::string& line) {
  std::fprintf(g_log, "%s\n", line.c_str());
  std::fflush(g_log);
}

// Records a failure and carries on, so one run can report several; wWinMain decides where to stop.
void Check(bool holds, const char* what) {
  if (holds) return;
  g_failed = true;
  Log(std::string("check failed: ") + what);
}

struct NamedControl {
  ControlHandle handle;
  const char* name;
};

// IAccessible's interface id, spelt out (MinGW's static IID_IAccessible is not it).
const GUID kAccessibleInterface = {0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

// What the accessibility layer tells a screen reader the control is called.
std::string AccessibleName(ControlHandle control) {
  IAccessible* object = nullptr;
  if (FAILED(CreateStdAccessibleObject(static_cast<HWND>(control), OBJID_CLIENT, kAccessibleInterface,
                                       reinterpret_cast<void**>(&object))) ||
      object == nullptr) {
    return "(no object)";
  }
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR name = nullptr;
  std::string text = "(no name)";
  if (object->get_accName(self, &name) == S_OK && name != nullptr) {
    text = rq::TextToUtf8(Text(reinterpret_cast<const char16_t*>(name), SysStringLen(name)));
    SysFreeString(name);
  }
  object->Release();
  return text;
}

// Matches by handle, not caption: the control captioned "Edit text" is logged as "Edit". Null is
// tested first and gives "none", so "unknown" means a real handle that is not in the array.
std::string NameOf(ControlHandle handle, const NamedControl* controls, size_t count) {
  if (handle == nullptr) return "none";
  for (size_t i = 0; i < count; ++i) {
    if (controls[i].handle == handle) return controls[i].name;
  }
  return "unknown";
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv == nullptr || argc < 2 || argc > 3) return 2;
  const bool browse = argc == 3 && std::wstring(argv[2]) == L"browse";
  g_log = _wfopen(argv[1], L"w");
  if (g_log == nullptr) return 2;

  rq::Win32Windowing ui;
  const rq::WindowSize client = {320, 200};
  const rq::WindowPoint position = {100, 80};
  rq::WindowHandle window = ui.CreateDialogWindow(position, ui.OuterSize(client), u"RQ Window Check");
  if (window == nullptr) {
    Log("check failed: no window");
    return 1;
  }
  const rq::WindowSize got = ui.ClientSize(window);
  Log("metrics client " + std::to_string(got.width) + "x" + std::to_string(got.height));
  Check(got.width == client.width && got.height == client.height, "client size from OuterSize");
  const rq::WindowPoint at = ui.WindowPosition(window);
  Check(at.x == position.x && at.y == position.y, "window position");

  const int32_t text_height = ui.MeasureTextHeight(window, u"X");
  Log("metrics text_height " + std::to_string(text_height));
  Check(text_height > 0, "text height of X");
  Check(ui.MeasureTextHeight(window, u"") == 0, "text height of empty text");
  Check(ui.MeasureTextHeight(nullptr, u"X") == 0, "text height without a window");

  ControlHandle label = ui.CreateControl(window, ControlKind::kLabel, 10, 8, 300, 16, u"Window check");
  ControlHandle list = ui.CreateControl(window, ControlKind::kDropDownList, 10, 28, 200, 21, u"");
  ControlHandle first = ui.CreateControl(window, ControlKind::kFirstRadioButton, 10, 56, 200, 16, u"First radio");
  ControlHandle second = ui.CreateControl(window, ControlKind::kRadioButton, 10, 76, 200, 16, u"Second radio");
  ControlHandle check = ui.CreateControl(window, ControlKind::kCheckBox, 10, 96, 200, 16, u"Check box");
  ControlHandle edit = ui.CreateControl(window, ControlKind::kEdit, 10, 118, 200, 21, u"Edit text");
  ControlHandle done = ui.CreateControl(window, ControlKind::kDefaultButton, 10, 160, 80, 23, u"Done");
  ControlHandle other = ui.CreateControl(window, ControlKind::kPushButton, 100, 160, 80, 23, u"Other");
  const NamedControl names[] = {{label, "Label"},    {list, "List"}, {first, "First radio"},
                                {second, "Second radio"}, {check, "Check box"}, {edit, "Edit"},
                                {done, "Done"},      {other, "Other"}};
  for (const NamedControl& control : names) Check(control.handle != nullptr, control.name);
  if (g_failed) return 1;

  RECT list_rect;
  GetWindowRect(static_cast<HWND>(list), &list_rect);
  Log("metrics list_height " + std::to_string(list_rect.bottom - list_rect.top));
  Check(list_rect.bottom - list_rect.top == 21, "closed list height");

  Check(ui.AddListItem(list, u"First item") == 0 && ui.AddListItem(list, u"Second item") == 1, "list indexes");
  ui.SetListItemData(list, 0, 11);
  ui.SetListItemData(list, 1, -22);
  Check(ui.ListItemData(list, 0) == 11 && ui.ListItemData(list, 1) == -22, "list item data");
  Check(ui.ControlState(list) == -1, "list starts without a selection");
  ui.SetControlState(list, 1);
  Check(ui.ControlState(list) == 1, "list selection");

  ui.SetControlState(first, 1);
  Check(ui.ControlState(first) == 1 && ui.ControlState(second) == 0, "first radio on");
  ui.SetControlState(second, 1);
  Check(ui.ControlState(first) == 0 && ui.ControlState(second) == 1, "second radio on turns the first off");

  ui.SetControlState(check, 5);
  Check(ui.ControlState(check) == 1, "any non-zero state ticks the check box");
  ui.SetControlState(check, 0);
  Check(ui.ControlState(check) == 0, "check box off");
  ui.SetControlState(check, 1);
  ui.EnableControl(check, false);  // Tab must pass it by

  Check(ui.ControlText(edit) == u"Edit text", "edit text");
  ui.SetControlText(edit, u"Edited");
  Check(ui.ControlText(edit) == u"Edited", "edit text after setting it");
  ui.SetTooltip(other, u"Another button");
  ui.SetTooltip(other, u"Another button, again");

  ui.AddShortcut(window, rq::kKeyReturn, kReturnCommand);
  ui.AddShortcut(window, rq::kKeyEscape, 8);
  ui.AddShortcut(window, rq::kKeyEscape, kEscapeCommand);

  // The scale the backend reports for its windows: the system's (LogPixels).
  HDC screen = GetDC(nullptr);
  const int system_dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  Log("dpi " + std::to_string(ui.Dpi(window)) + " system " + std::to_string(system_dpi));
  Check(ui.Dpi(window) == system_dpi && ui.Dpi(nullptr) == system_dpi, "the window's scale is the system's");

  // A progress window's line and bar, as a screen reader is told them: the
  // bar has a name.
  CoInitialize(nullptr);
  rq::WindowHandle progress = ui.CreateProgressWindow({100, 300}, ui.OuterSize({360, 67}), u"RQ Progress Check");
  ControlHandle line = ui.CreateControl(progress, ControlKind::kStatusLine, 16, 12, 328, 13, u"Installing: a.txt 5 %");
  ControlHandle bar = ui.CreateControl(progress, ControlKind::kProgressBar, 16, 33, 328, 20, u"RQ Progress Check");
  const std::string line_name = AccessibleName(line), bar_name = AccessibleName(bar);
  Log("progress names " + line_name + " | " + bar_name);
  Check(line_name == "Installing: a.txt 5 %", "the progress line's name");
  Check(bar_name != "(no object)" && bar_name != "(no name)" && !bar_name.empty(), "the progress bar's name");
  ui.DestroyWindow(progress);

  ui.ShowWindow(window);
  ui.ActivateWindow(window);
  ui.FocusControl(done);
  Check(ui.FocusedControl() == done, "focus on Done");
  Log("ready");

  if (browse) {
    Log("folder " + rq::TextToUtf8(ui.BrowseForFolder(u"Pick a folder", u"C:\\windows")));
    Log("folder " + rq::TextToUtf8(ui.BrowseForFolder(u"Pick a folder", u"")));
    Log(std::string("enabled ") + (IsWindowEnabled(static_cast<HWND>(window)) ? "1" : "0"));
  }
  while (!browse) {
    const rq::WindowEvent event = ui.WaitEvent();
    if (event.kind == rq::WindowEvent::Kind::kClose) {
      Log("close");
      break;
    }
    if (event.kind == rq::WindowEvent::Kind::kCommand) {
      Log("command " + std::to_string(event.command) + " focus " +
          NameOf(ui.FocusedControl(), names, sizeof names / sizeof names[0]));
      continue;
    }
    Log("control " + NameOf(event.control, names, sizeof names / sizeof names[0]));
    if (event.control == done) break;
  }
  ui.DestroyWindow(window);
  Log(g_failed ? "end failed" : "end");
  std::fclose(g_log);
  return g_failed ? 1 : 0;
}
