// rqdriver: drives the installer's windows from inside the same Wine session.
// One run does one command and prints what it found as JSON, one object a line,
// so that shell scripts can wait for a window, read its texts and press its buttons.
// Every wait polls in short steps up to a deadline; nothing sleeps a fixed time.
//
// Exit status: 0 done, 1 nothing fitting before the deadline (or the action
// failed), 2 bad usage. Every outcome but success is said on stderr in a line
// that starts with "rqdriver: ", so that a caller can tell a verdict of this
// program from Wine failing to run it.
//
// To add a command: write `int Name(const Args&)` from the helpers below
// (WaitForWindow, WaitForControl, DescribeWindow, Print) and add one row to
// kCommands. To show more about a control class: one row in kControlDetails.
#include <windows.h>

#include <oleacc.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace {

constexpr double kDefaultTimeoutSeconds = 30;
constexpr DWORD kPollMilliseconds = 50;
constexpr UINT kSendTimeoutMilliseconds = 5000;
constexpr int kMessageBoxTextId = 0xFFFF;

// ---------------------------------------------------------------- output

void WriteUtf8(DWORD which, const std::wstring& line) {
  std::wstring text = line + L"\n";
  int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                 nullptr, nullptr);
  std::string bytes(size > 0 ? size : 0, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                      nullptr, nullptr);
  DWORD written = 0;
  WriteFile(GetStdHandle(which), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

void Print(const std::wstring& line) { WriteUtf8(STD_OUTPUT_HANDLE, line); }
void Complain(const std::wstring& line) { WriteUtf8(STD_ERROR_HANDLE, L"rqdriver: " + line); }

std::wstring Quote(const std::wstring& text) {
  std::wstring out = L"\"";
  for (wchar_t c : text) {
    switch (c) {
      case L'"': out += L"\\\""; break;
      case L'\\': out += L"\\\\"; break;
      case L'\n': out += L"\\n"; break;
      case L'\r': out += L"\\r"; break;
      case L'\t': out += L"\\t"; break;
      default:
        if (c < 0x20) {
          wchar_t escaped[8];
          swprintf(escaped, 8, L"\\u%04x", static_cast<unsigned>(c));
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  return out + L"\"";
}

class JsonObject {
 public:
  JsonObject& Raw(const wchar_t* key, const std::wstring& json) {
    if (!body_.empty()) body_ += L",";
    body_ += Quote(key) + L":" + json;
    return *this;
  }
  JsonObject& Str(const wchar_t* key, const std::wstring& value) { return Raw(key, Quote(value)); }
  JsonObject& Int(const wchar_t* key, long long value) { return Raw(key, std::to_wstring(value)); }
  JsonObject& Bool(const wchar_t* key, bool value) { return Raw(key, value ? L"true" : L"false"); }
  std::wstring Text() const { return L"{" + body_ + L"}"; }

 private:
  std::wstring body_;
};

std::wstring JsonArray(const std::vector<std::wstring>& items_json) {
  std::wstring out = L"[";
  for (size_t i = 0; i < items_json.size(); ++i) out += (i ? L"," : L"") + items_json[i];
  return out + L"]";
}

std::wstring QuotedArray(const std::vector<std::wstring>& texts) {
  std::vector<std::wstring> quoted;
  for (const auto& text : texts) quoted.push_back(Quote(text));
  return JsonArray(quoted);
}

std::wstring Hex(HWND hwnd) {
  wchar_t text[32];
  swprintf(text, 32, L"0x%llx", static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(hwnd)));
  return text;
}

// ---------------------------------------------------------------- arguments

// Options are "--name value" pairs; everything else is positional. "--" ends options.
class Args {
 public:
  Args(int argc, wchar_t** argv) {
    bool options = true;
    for (int i = 2; i < argc; ++i) {
      std::wstring token = argv[i];
      if (options && token == L"--") {
        options = false;
      } else if (options && token.rfind(L"--", 0) == 0 && i + 1 < argc) {
        named_.push_back({token, argv[++i]});
      } else if (options && token.rfind(L"--", 0) == 0) {
        bad_ = L"option " + token + L" needs a value";
      } else {
        positional_.push_back(token);
      }
    }
  }

  std::optional<std::wstring> Get(const wchar_t* name) const {
    for (auto it = named_.rbegin(); it != named_.rend(); ++it)
      if (it->first == name) return it->second;
    return std::nullopt;
  }
  std::wstring Get(const wchar_t* name, const wchar_t* fallback) const {
    return Get(name).value_or(fallback);
  }
  // Every value of an option that may be given more than once.
  std::vector<std::wstring> All(const wchar_t* name) const {
    std::vector<std::wstring> values;
    for (const auto& [key, value] : named_)
      if (key == name) values.push_back(value);
    return values;
  }
  double Timeout() const {
    auto value = Get(L"--timeout");
    return value ? wcstod(value->c_str(), nullptr) : kDefaultTimeoutSeconds;
  }
  const std::vector<std::wstring>& Positional() const { return positional_; }
  const std::wstring& Bad() const { return bad_; }

 private:
  std::vector<std::pair<std::wstring, std::wstring>> named_;
  std::vector<std::wstring> positional_;
  std::wstring bad_;
};

// A control id as written: decimal, or hexadecimal with "0x".
std::optional<int> ParseId(const std::wstring& text) {
  if (text.empty()) return std::nullopt;
  wchar_t* end = nullptr;
  bool hex = text.size() > 2 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X');
  long value = wcstol(text.c_str(), &end, hex ? 16 : 10);
  if (end == nullptr || *end != L'\0') return std::nullopt;
  return static_cast<int>(value);
}

bool SameNoCase(const std::wstring& a, const std::wstring& b) { return _wcsicmp(a.c_str(), b.c_str()) == 0; }

// ---------------------------------------------------------------- windows

// Sends a message that the system carries across processes, without hanging on
// a window that stopped answering.
std::optional<LRESULT> Ask(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(hwnd, message, wparam, lparam, SMTO_ABORTIFHUNG, kSendTimeoutMilliseconds,
                           &result))
    return std::nullopt;
  return static_cast<LRESULT>(result);
}

std::wstring WindowText(HWND hwnd) {
  if (auto length = Ask(hwnd, WM_GETTEXTLENGTH, 0, 0)) {
    // Room to spare for a text that grows between the two questions.
    std::wstring text(static_cast<size_t>(*length) + 256, L'\0');
    if (auto copied = Ask(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))) {
      text.resize(std::min(static_cast<size_t>(*copied), text.size() - 1));
      return text;
    }
  }
  wchar_t kept[1024];
  int n = GetWindowTextW(hwnd, kept, 1024);
  return std::wstring(kept, n > 0 ? n : 0);
}

std::wstring ClassOf(HWND hwnd) {
  wchar_t name[256];
  int n = GetClassNameW(hwnd, name, 256);
  return std::wstring(name, n > 0 ? n : 0);
}

std::wstring ImagePathOf(DWORD pid) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (process == nullptr) return L"";
  wchar_t path[1024];
  DWORD size = 1024;
  std::wstring name;
  if (QueryFullProcessImageNameW(process, 0, path, &size)) name.assign(path, size);
  CloseHandle(process);
  return name;
}

std::wstring ExeOf(DWORD pid) {
  std::wstring name = ImagePathOf(pid);
  size_t slash = name.find_last_of(L"\\/");
  if (slash != std::wstring::npos) name.erase(0, slash + 1);
  return name;
}

struct Control {
  HWND hwnd;
  int id;
  std::wstring class_name;
  std::wstring text;
  LONG style;
  bool visible;
  bool enabled;
  bool focused = false;  // has the keyboard focus of its window's thread
};

struct Window {
  HWND hwnd;
  std::wstring class_name;
  std::wstring title;
  DWORD pid;
  std::wstring exe;
  bool visible;
  bool enabled;
  std::vector<Control> controls;
  // The window's description as printed, taken while it was there: a window
  // that went before a wait took it has no place or size left to ask for.
  std::wstring snapshot;
};

// The top-level windows of other processes, the hidden ones too if asked. An
// enumeration that fails half-way gives what it met: the next poll looks again.
std::vector<HWND> TopLevelWindows(bool hidden_too) {
  struct Walk {
    bool hidden_too;
    std::vector<HWND> found;
  } walk{hidden_too, {}};
  EnumWindows(
      [](HWND hwnd, LPARAM param) -> BOOL {
        auto* walk = reinterpret_cast<Walk*>(param);
        DWORD pid = 0;
        GetWindowThreadProcessId(hwnd, &pid);
        if ((walk->hidden_too || IsWindowVisible(hwnd)) && pid != GetCurrentProcessId())
          walk->found.push_back(hwnd);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&walk));
  return walk.found;
}

std::vector<Control> ControlsOf(HWND parent) {
  std::vector<HWND> children;
  EnumChildWindows(
      parent,
      [](HWND hwnd, LPARAM param) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(param)->push_back(hwnd);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&children));
  std::vector<Control> controls;
  for (HWND child : children) {
    controls.push_back({child, GetDlgCtrlID(child), ClassOf(child), WindowText(child),
                        GetWindowLongW(child, GWL_STYLE), IsWindowVisible(child) != FALSE,
                        IsWindowEnabled(child) != FALSE});
  }
  return controls;
}

Window DescribeWindow(HWND hwnd) {
  Window window{hwnd,         ClassOf(hwnd), WindowText(hwnd), 0, L"", IsWindowVisible(hwnd) != FALSE,
                IsWindowEnabled(hwnd) != FALSE, {}};
  GetWindowThreadProcessId(hwnd, &window.pid);
  window.exe = ExeOf(window.pid);
  window.controls = ControlsOf(hwnd);
  GUITHREADINFO gui = {};
  gui.cbSize = sizeof gui;
  if (GetGUIThreadInfo(GetWindowThreadProcessId(hwnd, nullptr), &gui)) {
    for (auto& control : window.controls) control.focused = control.hwnd == gui.hwndFocus;
  }
  return window;
}

// ---------------------------------------------------------------- describing controls

std::wstring ButtonKind(LONG style) {
  switch (style & BS_TYPEMASK) {
    case BS_CHECKBOX: case BS_AUTOCHECKBOX: case BS_3STATE: case BS_AUTO3STATE: return L"check";
    case BS_RADIOBUTTON: case BS_AUTORADIOBUTTON: return L"radio";
    case BS_GROUPBOX: return L"group";
    default: return L"push";
  }
}

// The control's width and its text's width, measured on the control's own
// drawing surface in its font as the dialog draws it, so that a scenario can
// tell a text that is cut off.
void AddTextExtent(const Control& control, JsonObject& json) {
  RECT client = {};
  if (!GetClientRect(control.hwnd, &client)) return;
  HDC dc = GetDC(control.hwnd);
  if (dc == nullptr) return;
  HGDIOBJ font = reinterpret_cast<HGDIOBJ>(Ask(control.hwnd, WM_GETFONT, 0, 0).value_or(0));
  HGDIOBJ old = font != nullptr ? SelectObject(dc, font) : nullptr;
  if (old == nullptr) old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SIZE extent = {};
  GetTextExtentPoint32W(dc, control.text.c_str(), static_cast<int>(control.text.size()), &extent);
  SelectObject(dc, old);
  ReleaseDC(control.hwnd, dc);
  json.Int(L"width", client.right - client.left).Int(L"text_width", extent.cx);
}

void AddButtonDetails(const Control& control, JsonObject& json) {
  AddTextExtent(control, json);
  std::wstring kind = ButtonKind(control.style);
  json.Str(L"kind", kind);
  if (kind == L"check" || kind == L"radio")
    json.Int(L"checked", Ask(control.hwnd, BM_GETCHECK, 0, 0).value_or(-1));
}

// Items of a list box or a combo box: the same four messages under two names.
struct ListMessages {
  UINT count, text_length, text, selection;
};

void AddItems(const Control& control, const ListMessages& m, JsonObject& json) {
  std::vector<std::wstring> items;
  LRESULT count = Ask(control.hwnd, m.count, 0, 0).value_or(0);
  for (LRESULT i = 0; i < count; ++i) {
    LRESULT length = Ask(control.hwnd, m.text_length, i, 0).value_or(0);
    std::wstring item(length > 0 ? length + 1 : 1, L'\0');
    LRESULT copied = Ask(control.hwnd, m.text, i, reinterpret_cast<LPARAM>(item.data())).value_or(0);
    item.resize(copied > 0 ? std::min<size_t>(copied, item.size() - 1) : 0);
    items.push_back(item);
  }
  json.Raw(L"items", QuotedArray(items));
  json.Int(L"selected", Ask(control.hwnd, m.selection, 0, 0).value_or(-1));
}

void AddListBoxDetails(const Control& control, JsonObject& json) {
  AddItems(control, {LB_GETCOUNT, LB_GETTEXTLEN, LB_GETTEXT, LB_GETCURSEL}, json);
}

void AddComboBoxDetails(const Control& control, JsonObject& json) {
  AddItems(control, {CB_GETCOUNT, CB_GETLBTEXTLEN, CB_GETLBTEXT, CB_GETCURSEL}, json);
}

struct ControlDetail {
  const wchar_t* class_name;
  void (*add)(const Control&, JsonObject&);
};

const ControlDetail kControlDetails[] = {
    {L"Button", AddButtonDetails},
    {L"Static", AddTextExtent},
    {L"ListBox", AddListBoxDetails},
    {L"ComboBox", AddComboBoxDetails},
};

// The control's place in its window's client area: x, y, width, height.
std::wstring PlaceOf(HWND control) {
  RECT rect = {};
  if (!GetWindowRect(control, &rect)) return L"[]";
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
  return L"[" + std::to_wstring(rect.left) + L"," + std::to_wstring(rect.top) + L"," +
         std::to_wstring(rect.right - rect.left) + L"," + std::to_wstring(rect.bottom - rect.top) + L"]";
}

std::wstring ControlJson(const Control& control) {
  JsonObject json;
  json.Str(L"hwnd", Hex(control.hwnd))
      .Int(L"id", control.id)
      .Str(L"class", control.class_name)
      .Str(L"text", control.text)
      .Bool(L"visible", control.visible)
      .Bool(L"enabled", control.enabled)
      .Bool(L"focused", control.focused)
      .Raw(L"place", PlaceOf(control.hwnd));
  for (const auto& detail : kControlDetails)
    if (SameNoCase(control.class_name, detail.class_name)) detail.add(control, json);
  return json.Text();
}

std::wstring WindowJson(const Window& window) {
  if (!window.snapshot.empty()) return window.snapshot;
  std::vector<std::wstring> controls;
  for (const auto& control : window.controls) controls.push_back(ControlJson(control));
  RECT client = {}, frame = {};
  GetClientRect(window.hwnd, &client);
  GetWindowRect(window.hwnd, &frame);
  return JsonObject()
      .Str(L"hwnd", Hex(window.hwnd))
      .Str(L"class", window.class_name)
      .Str(L"title", window.title)
      .Int(L"pid", window.pid)
      .Str(L"exe", window.exe)
      .Bool(L"visible", window.visible)
      .Bool(L"enabled", window.enabled)
      .Raw(L"client", L"[" + std::to_wstring(client.right) + L"," + std::to_wstring(client.bottom) + L"]")
      .Raw(L"frame", L"[" + std::to_wstring(frame.left) + L"," + std::to_wstring(frame.top) + L"," +
                         std::to_wstring(frame.right - frame.left) + L"," + std::to_wstring(frame.bottom - frame.top) +
                         L"]")
      .Raw(L"controls", JsonArray(controls))
      .Text();
}

// ---------------------------------------------------------------- finding

// A title pattern fits when it is a part of the title or, read as an ECMAScript
// regular expression, finds a match in it.
bool TitleFits(const std::wstring& pattern, const std::wstring& title) {
  if (title.find(pattern) != std::wstring::npos) return true;
  try {
    return std::regex_search(title, std::wregex(pattern));
  } catch (const std::regex_error&) {
    return false;
  }
}

struct Filter {
  std::optional<std::wstring> class_name, title, exe, hwnd;
  // Windows never to take: those a test has just confirmed, which may still be
  // on their way out while it waits for the next one.
  std::vector<std::wstring> except;
  // --labels moving: the window's labels change as it works (a progress
  // window's line), so it holds still when all but their texts does.
  bool moving_labels = false;

  static Filter From(const Args& args) {
    return {args.Get(L"--class"), args.Get(L"--title"), args.Get(L"--exe"), args.Get(L"--hwnd"),
            args.All(L"--except"), args.Get(L"--labels", L"still") == L"moving"};
  }
  bool Fits(HWND window) const {
    if (hwnd && Hex(window) != *hwnd) return false;
    if (std::find(except.begin(), except.end(), Hex(window)) != except.end()) return false;
    if (class_name && !SameNoCase(ClassOf(window), *class_name)) return false;
    if (exe) {
      DWORD pid = 0;
      GetWindowThreadProcessId(window, &pid);
      if (!SameNoCase(ExeOf(pid), *exe)) return false;
    }
    return !title || TitleFits(*title, WindowText(window));
  }
};

template <typename Check>
bool PollUntil(double seconds, Check check) {
  ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000);
  for (;;) {
    if (check()) return true;
    if (GetTickCount64() >= deadline) return false;
    Sleep(kPollMilliseconds);
  }
}

// A window destroyed while it was being described reads as owned by no
// process (pid 0, no title, no controls), or keeps its process but has
// controls that are already gone (no class): that is no description of it, so
// it is left out and the last whole one seen stays the one a wait may take.
std::vector<Window> FittingWindows(const Filter& filter) {
  std::vector<Window> windows;
  for (HWND hwnd : TopLevelWindows(false)) {
    if (!filter.Fits(hwnd)) continue;
    Window window = DescribeWindow(hwnd);
    const bool whole = std::none_of(window.controls.begin(), window.controls.end(),
                                    [](const Control& control) { return control.class_name.empty(); });
    if (window.pid != 0 && whole) windows.push_back(std::move(window));
  }
  return windows;
}

// The fitting windows that look the same as one poll before: a window is
// shown before its program has given it all its texts, and one on its way out
// loses its controls, so a window is taken only once it holds still.
// Describing a window whose program is busy takes until it answers, and a
// window shown only while its program works may be gone by the next look:
// Gone() has the ones seen on the poll before that are no longer there.
class SettledWindows {
 public:
  explicit SettledWindows(const Filter& filter) : filter_(filter) {}

  std::vector<Window> Next() {
    std::vector<Seen> seen;
    std::vector<Window> settled;
    for (auto& window : FittingWindows(filter_)) {
      Window compared = window;
      if (filter_.moving_labels) {
        for (auto& control : compared.controls)
          if (SameNoCase(control.class_name, L"Static")) control.text.clear();
      }
      std::wstring json = WindowJson(compared);
      bool same = false;
      for (const Seen& earlier : before_) same = same || (earlier.window.hwnd == window.hwnd && earlier.json == json);
      window.snapshot = WindowJson(window);
      if (same) settled.push_back(window);
      seen.push_back({std::move(window), std::move(json)});
    }
    gone_.clear();
    for (Seen& earlier : before_) {
      bool still = false;
      for (const Seen& now : seen) still = still || now.window.hwnd == earlier.window.hwnd;
      if (!still) gone_.push_back(std::move(earlier.window));
    }
    before_ = std::move(seen);
    return settled;
  }
  const std::vector<Window>& Gone() const { return gone_; }

 private:
  struct Seen {
    Window window;
    std::wstring json;
  };
  const Filter& filter_;
  std::vector<Seen> before_;
  std::vector<Window> gone_;
};

// A window to look at: one that holds still, or one that was there and went
// before it could be seen twice.
std::optional<Window> WaitForWindow(const Filter& filter, double seconds,
                                    const std::function<bool(const Window&)>& wanted) {
  std::optional<Window> found;
  SettledWindows windows(filter);
  PollUntil(seconds, [&] {
    const std::vector<Window> settled = windows.Next();
    for (const std::vector<Window>* list : {&settled, &windows.Gone()})
      for (const auto& window : *list)
        if (wanted(window)) {
          found = window;
          return true;
        }
    return false;
  });
  return found;
}

// The control that a user would act on: in an enabled window (a modal box
// disables its owner) and itself enabled and visible.
struct Target {
  Window window;
  Control control;
};

std::optional<Target> WaitForControl(const Filter& filter, double seconds,
                                     const std::function<bool(const Control&)>& wanted) {
  std::optional<Target> found;
  SettledWindows windows(filter);
  PollUntil(seconds, [&] {
    for (auto& window : windows.Next()) {
      if (!window.enabled) continue;
      for (const auto& control : window.controls)
        if (control.visible && control.enabled && wanted(control)) {
          found = Target{window, control};
          return true;
        }
    }
    return false;
  });
  return found;
}

std::wstring WithoutMnemonic(const std::wstring& caption) {
  std::wstring out;
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == L'&' && i + 1 < caption.size()) ++i;
    out += caption[i];
  }
  return out;
}

bool IsMessageBox(const Window& window) {
  if (!SameNoCase(window.class_name, L"#32770")) return false;
  for (const auto& control : window.controls)
    if (control.id == kMessageBoxTextId && SameNoCase(control.class_name, L"Static")) return true;
  return false;
}

// ---------------------------------------------------------------- commands

// A wait that ran out: says what did not come, then every top-level window of
// the process the filter names (all processes without --exe), hidden ones and
// their controls included, so that the log shows what was there instead.
int TimedOut(const Args& args, const std::wstring& what) {
  Complain(L"timed out after " + args.Get(L"--timeout", L"30") + L" s: " + what);
  Filter process;
  process.exe = args.Get(L"--exe");
  for (HWND hwnd : TopLevelWindows(true))
    if (process.Fits(hwnd)) Complain(L"  " + WindowJson(DescribeWindow(hwnd)));
  return 1;
}

int List(const Args& args) {
  for (const auto& window : FittingWindows(Filter::From(args))) Print(WindowJson(window));
  return 0;
}

int WaitWindow(const Args& args) {
  auto window = WaitForWindow(Filter::From(args), args.Timeout(), [](const Window&) { return true; });
  if (!window) return TimedOut(args, L"no fitting window appeared");
  Print(WindowJson(*window));
  return 0;
}

int WaitGone(const Args& args) {
  Filter filter = Filter::From(args);
  if (!PollUntil(args.Timeout(), [&] { return FittingWindows(filter).empty(); }))
    return TimedOut(args, L"a fitting window is still there");
  return 0;
}

int Message(const Args& args) {
  Filter filter = Filter::From(args);
  filter.class_name = L"#32770";
  auto box = WaitForWindow(filter, args.Timeout(), IsMessageBox);
  if (!box) return TimedOut(args, L"no message box appeared");
  std::wstring text;
  std::vector<std::wstring> buttons;
  for (const auto& control : box->controls) {
    if (control.id == kMessageBoxTextId) text = control.text;
    if (SameNoCase(control.class_name, L"Button") && control.visible)
      buttons.push_back(WithoutMnemonic(control.text));
  }
  Print(JsonObject()
            .Str(L"hwnd", Hex(box->hwnd))
            .Str(L"caption", box->title)
            .Str(L"text", text)
            .Raw(L"buttons", QuotedArray(buttons))
            .Int(L"pid", box->pid)
            .Str(L"exe", box->exe)
            .Text());
  return 0;
}

// --button takes a caption (mnemonic "&" ignored) or a control id. The press is
// posted, not sent, so that a dialog which opens the next modal window does not
// hold this program up. --via command (default) sends the parent the click
// notification; --via click makes the button click itself, toggling check boxes.
int Press(const Args& args) {
  auto wanted = args.Get(L"--button");
  if (!wanted) {
    Complain(L"press needs --button CAPTION|ID");
    return 2;
  }
  std::optional<int> id = ParseId(*wanted);
  auto target = WaitForControl(Filter::From(args), args.Timeout(), [&](const Control& control) {
    if (!SameNoCase(control.class_name, L"Button")) return false;
    return id ? control.id == *id : WithoutMnemonic(control.text) == WithoutMnemonic(*wanted);
  });
  if (!target) return TimedOut(args, L"no enabled button " + *wanted + L" appeared");
  HWND button = target->control.hwnd;
  std::wstring pressed = ControlJson(target->control);
  BOOL posted = args.Get(L"--via", L"command") == L"click"
                    ? PostMessageW(button, BM_CLICK, 0, 0)
                    : PostMessageW(GetParent(button), WM_COMMAND,
                                   MAKEWPARAM(target->control.id, BN_CLICKED),
                                   reinterpret_cast<LPARAM>(button));
  if (!posted) {
    Complain(L"the press could not be posted");
    return 1;
  }
  Print(JsonObject()
            .Str(L"window", Hex(target->window.hwnd))
            .Str(L"window_class", target->window.class_name)
            .Raw(L"pressed", pressed)
            .Text());
  return 0;
}

// Asks the first fitting window to close, as its close box or Alt+F4 would
// (WM_CLOSE, posted); whether it goes is the window's business.
int Close(const Args& args) {
  auto window = WaitForWindow(Filter::From(args), args.Timeout(), [](const Window&) { return true; });
  if (!window) return TimedOut(args, L"no fitting window appeared");
  if (!PostMessageW(window->hwnd, WM_CLOSE, 0, 0)) {
    Complain(L"the close request could not be posted");
    return 1;
  }
  Print(JsonObject().Str(L"closing", Hex(window->hwnd)).Text());
  return 0;
}

int SetText(const Args& args) {
  std::optional<int> id = ParseId(args.Get(L"--id", L""));
  if (!id || args.Positional().size() != 1) {
    Complain(L"set-text needs --id N and one TEXT");
    return 2;
  }
  const std::wstring& text = args.Positional()[0];
  auto target = WaitForControl(Filter::From(args), args.Timeout(),
                               [&](const Control& control) { return control.id == *id; });
  if (!target) return TimedOut(args, L"no enabled control with this id appeared");
  Ask(target->control.hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  target->control.text = WindowText(target->control.hwnd);
  Print(JsonObject().Str(L"window", Hex(target->window.hwnd)).Raw(L"control", ControlJson(target->control)).Text());
  if (target->control.text != text) {
    Complain(L"the control did not take the text");
    return 1;
  }
  return 0;
}

bool ProcessRuns(const std::wstring& exe) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return true;  // can't tell: keep waiting
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof entry;
  bool found = false;
  for (BOOL more = Process32FirstW(snapshot, &entry); more && !found; more = Process32NextW(snapshot, &entry))
    found = SameNoCase(entry.szExeFile, exe);
  CloseHandle(snapshot);
  return found;
}

// Waits until no process of that file name runs. A program that another one
// started exists once the start has returned, so after the starter has ended
// this tells a program that was never started from one still on its way.
int WaitEnded(const Args& args) {
  auto exe = args.Get(L"--exe");
  if (!exe) {
    Complain(L"wait-ended needs --exe FILE.exe");
    return 2;
  }
  if (!PollUntil(args.Timeout(), [&] { return !ProcessRuns(*exe); }))
    return TimedOut(args, L"a process " + *exe + L" still runs");
  return 0;
}

// Every process of the session but this one: id, parent, file name, and the
// image's full path, which tells Wine's own programs (C:\windows\...) apart.
int Processes(const Args& args) {
  HANDLE snapshot = INVALID_HANDLE_VALUE;
  if (!PollUntil(args.Timeout(), [&] {
        snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        return snapshot != INVALID_HANDLE_VALUE;
      }))
    return TimedOut(args, L"no process snapshot");
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    if (entry.th32ProcessID == GetCurrentProcessId()) continue;
    Print(JsonObject()
              .Int(L"pid", entry.th32ProcessID)
              .Int(L"parent", entry.th32ParentProcessID)
              .Str(L"exe", entry.szExeFile)
              .Str(L"path", ImagePathOf(entry.th32ProcessID))
              .Text());
  }
  CloseHandle(snapshot);
  return 0;
}

// Plays a same-user program that puts its own program where another one lies:
// copies --with over --file in place or, where that is refused, renames --file
// away (to FILE.moved) and copies --with into its place. Exit 0 when --file
// now holds the other program, 1 when neither could be done.
int ReplaceFile(const Args& args) {
  auto file = args.Get(L"--file");
  auto with = args.Get(L"--with");
  if (!file || !with) {
    Complain(L"replace-file needs --file PATH --with PROGRAM");
    return 2;
  }
  std::wstring how = L"refused";
  if (CopyFileW(with->c_str(), file->c_str(), FALSE)) {
    how = L"written over";
  } else if (MoveFileExW(file->c_str(), (*file + L".moved").c_str(), MOVEFILE_REPLACE_EXISTING) &&
             CopyFileW(with->c_str(), file->c_str(), FALSE)) {
    how = L"renamed away and put in its place";
  }
  Print(JsonObject().Str(L"file", *file).Str(L"replaced", how).Text());
  if (how != L"refused") return 0;
  Complain(L"could neither write over nor rename " + *file + L" (error " + std::to_wstring(GetLastError()) + L")");
  return 1;
}

// Ends the processes given by id (--pid, once per process) and waits until
// each is gone. One that has ended already counts as ended.
int End(const Args& args) {
  std::vector<std::wstring> pids = args.All(L"--pid");
  if (pids.empty()) {
    Complain(L"end needs --pid N");
    return 2;
  }
  ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(args.Timeout() * 1000);
  int status = 0;
  for (const auto& text : pids) {
    std::optional<int> pid = ParseId(text);
    if (!pid) {
      Complain(L"not a process id: " + text);
      return 2;
    }
    HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, static_cast<DWORD>(*pid));
    if (process == nullptr) {
      Print(JsonObject().Int(L"ended", *pid).Str(L"how", L"gone already").Text());
      continue;
    }
    TerminateProcess(process, 1);
    ULONGLONG now = GetTickCount64();
    DWORD wait = static_cast<DWORD>(deadline > now ? deadline - now : 0);
    if (WaitForSingleObject(process, wait) == WAIT_OBJECT_0) {
      Print(JsonObject().Int(L"ended", *pid).Str(L"how", L"terminated").Text());
    } else {
      Complain(L"process " + text + L" does not end");
      status = 1;
    }
    CloseHandle(process);
  }
  return status;
}

// Keeps the Wine session up between scenarios: while one program of it runs,
// its services and desktop stay started, and each test program starts in a
// fraction of a second instead of bringing them up again. Ends after --timeout
// seconds at the latest (default an hour), so a runner that was killed cannot
// leave it behind for long.
int Hold(const Args& args) {
  double seconds = args.Get(L"--timeout") ? args.Timeout() : 3600;
  Sleep(static_cast<DWORD>(seconds * 1000));
  return 0;
}

// IAccessible's interface id, spelt out: the one MinGW's static libraries give
// (IID_IAccessible) is not it, and every object is then refused (E_NOINTERFACE).
const GUID kAccessibleInterface = {0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

// What a screen reader is told of each control: the name and role that the
// system's accessibility layer gives it (AccessibleObjectFromWindow, then
// get_accName and get_accRole of the object itself). A control that gives no
// object, or no name, says so ("object": false, or "name": null).
int Names(const Args& args) {
  auto window = WaitForWindow(Filter::From(args), args.Timeout(), [](const Window&) { return true; });
  if (!window) return TimedOut(args, L"no fitting window appeared");
  CoInitialize(nullptr);
  std::vector<std::wstring> controls;
  for (const auto& control : window->controls) {
    JsonObject json;
    json.Int(L"id", control.id).Str(L"class", control.class_name);
    IAccessible* object = nullptr;
    const HRESULT got = AccessibleObjectFromWindow(control.hwnd, static_cast<DWORD>(OBJID_CLIENT), kAccessibleInterface,
                                                   reinterpret_cast<void**>(&object));
    json.Bool(L"object", SUCCEEDED(got) && object != nullptr);
    if (SUCCEEDED(got) && object != nullptr) {
      VARIANT self;
      VariantInit(&self);
      self.vt = VT_I4;
      self.lVal = CHILDID_SELF;
      BSTR name = nullptr;
      if (object->get_accName(self, &name) == S_OK && name != nullptr) {
        json.Str(L"name", std::wstring(name, SysStringLen(name)));
        SysFreeString(name);
      } else {
        json.Raw(L"name", L"null");
      }
      VARIANT role;
      VariantInit(&role);
      if (object->get_accRole(self, &role) == S_OK && role.vt == VT_I4) json.Int(L"role", role.lVal);
      object->Release();
    }
    controls.push_back(json.Text());
  }
  CoUninitialize();
  Print(JsonObject().Str(L"hwnd", Hex(window->hwnd)).Raw(L"controls", JsonArray(controls)).Text());
  return 0;
}

struct Command {
  const wchar_t* name;
  int (*run)(const Args&);
  const wchar_t* usage;
};

const Command kCommands[] = {
    {L"list", List, L"[FILTER]  every visible top-level window"},
    {L"wait-window", WaitWindow, L"[FILTER] [--timeout S]  first fitting window, with its controls"},
    {L"wait-gone", WaitGone, L"[FILTER] [--timeout S]  until no fitting window is left"},
    {L"message", Message, L"[FILTER] [--timeout S]  a message box: caption, text, buttons"},
    {L"press", Press, L"--button CAPTION|ID [--via command|click] [FILTER] [--timeout S]"},
    {L"set-text", SetText, L"--id N TEXT [FILTER] [--timeout S]"},
    {L"close", Close, L"[FILTER] [--timeout S]  posts WM_CLOSE to the first fitting window"},
    {L"wait-ended", WaitEnded, L"--exe FILE.exe [--timeout S]  until no process of that name runs"},
    {L"processes", Processes, L"  every process: pid, parent, exe, path"},
    {L"end", End, L"--pid N [--pid N...] [--timeout S]  terminates them and waits until they are gone"},
    {L"names", Names, L"[FILTER] [--timeout S]  each control's accessible name and role"},
    {L"replace-file", ReplaceFile, L"--file PATH --with PROGRAM  overwrites it, or renames it away and takes its place"},
    {L"hold", Hold, L"[--timeout S]  stay running, keeping the Wine session up"},
};

int Usage() {
  Complain(L"usage: rqdriver COMMAND [OPTIONS]");
  for (const auto& command : kCommands) Complain(std::wstring(L"  ") + command.name + L" " + command.usage);
  Complain(L"FILTER: --class NAME --title SUBSTRING-OR-REGEX --exe FILE.exe --hwnd 0x... --except 0x...");
  return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  SetConsoleOutputCP(CP_UTF8);
  if (argc < 2) return Usage();
  Args args(argc, argv);
  if (!args.Bad().empty()) {
    Complain(args.Bad());
    return 2;
  }
  for (const auto& command : kCommands)
    if (std::wstring(argv[1]) == command.name) return command.run(args);
  return Usage();
}
