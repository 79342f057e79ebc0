// A Windowing that records every window and control the dialogs make, and plays
// the user from a script: each step runs when the dialog waits for an event, may
// change controls the way a user would, and returns the event that follows.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "platform/windowing.h"

namespace rq::test {

// A handle is the address of an element in `windows` or `controls`. Both are deques that the fake
// only extends at the back, which leaves earlier handles valid; a vector could move its elements.
// Destroying a window just sets a flag, so a test can still read its record after the dialog has
// ended. The dialog calls the overrides, and when it reaches WaitEvent the front step of `script`
// runs, acts on the controls and supplies the event.
class FakeWindowing : public Windowing {
 public:
  struct Window {
    WindowPoint position;
    // Size with the frame. The client size is not stored: ClientSize subtracts `frame` from this.
    WindowSize outer;
    Text title;
    std::vector<Text> titles;  // every title set, the creation title first
    bool shown = false;
    bool activated = false;
    bool destroyed = false;
    bool progress = false;  // made by CreateProgressWindow
    std::map<int, int> shortcuts;        // key -> command
    std::vector<WindowPoint> placed;     // every position given after creation
    // Runs parallel to `placed`: the same index is the same PlaceWindow call. Creation and
    // SetClientSize add to neither.
    std::vector<WindowSize> placed_sizes;
    int32_t dpi = 96;
    std::vector<WindowSize> client_sizes;  // every SetClientSize
  };
  struct Item {
    Text text;
    int32_t data = 0;
  };
  struct Control {
    // The owner; it bounds radio groups and lets GetControl report use after the window is
    // destroyed.
    Window* window = nullptr;
    ControlKind kind = ControlKind::kLabel;
    int32_t x = 0, y = 0, width = 0, height = 0;
    Text text;
    // Text entered by a Type step changes `text` alone, so this list holds only what the program
    // set.
    std::vector<Text> texts;  // every text set, the creation text first
    // The meaning follows the kind: the selected index or -1 for a drop-down list, 0 or 1 for
    // check boxes and radio buttons, the plain value for the rest.
    int32_t state = 0;
    bool enabled = true;
    std::vector<Item> items;
    Text tooltip;
    // The values as requested, before SetControlState limits them: selecting item 5 of a 3-item
    // list records 5 here while `state` becomes -1.
    std::vector<int32_t> states;  // every state set, in order
    int moves = 0;                // MoveControl calls
  };
  using Step = std::function<WindowEvent(FakeWindowing&)>;

  // Configuration.
  WindowSize screen{1024, 768};
  WindowSize frame{6, 25};  // outer size minus client size
  int32_t text_height = 13;
  int32_t char_width = 0;
  // Copied into a window when it is made, so a later change affects only windows made after it.
  int32_t dpi = 96;  // of the main display, and of every window made
  // The letter height at other scales; text_height where none is given.
  std::map<int32_t, int32_t> text_height_at_dpi;
  bool refuse_windows = false;
  std::deque<Text> folder_answers;  // what BrowseForFolder returns, in turn

  // The user.
  std::deque<Step> script;
  // Counted before the step runs. A wait after the script has ended is not counted.
  std::size_t events_delivered = 0;
  // Called by every PumpMessages, with the count of calls so far (the first is 1).
  std::function<void(FakeWindowing&, std::size_t)> on_pump;
  std::size_t pumps = 0;

  // What happened.
  std::deque<Window> windows;
  // In creation order across all windows, so the indexes of a second window's controls continue
  // after those of the first.
  std::deque<Control> controls;
  std::vector<Text> measured;
  std::vector<std::pair<Text, Text>> folder_requests;  // title, initial path
  // Moved by the program through FocusControl and by steps such as Click; cleared when the window
  // that owns the control is destroyed.
  Control* focused = nullptr;

  Window& window(std::size_t i) { return windows.at(i); }
  Control& control(std::size_t i) { return controls.at(i); }
  ControlHandle handle(std::size_t i) { return &controls.at(i); }

  // Steps for the script.
  static Step Notify(std::size_t i) {
    // The index is looked up when the step runs, not when the script is written, so a script can
    // name controls that the dialog has yet to create.
    return [i](FakeWindowing& w) { return w.EventOf(i); };
  }
  // A click on a button, check box or radio button: focus, then the automatic
  // state change of boxes and options.
  static Step Click(std::size_t i) {
    return [i](FakeWindowing& w) {
      Control& c = w.control(i);
      w.focused = &c;
      // Toggled directly, so a user's click on a check box leaves no entry in `states`; a click on
      // a radio button does, because it needs SetControlState to clear the rest of its group.
      if (c.kind == ControlKind::kCheckBox) c.state = c.state ? 0 : 1;
      if (c.kind == ControlKind::kFirstRadioButton || c.kind == ControlKind::kRadioButton) w.SetControlState(&c, 1);
      return w.EventOf(i);
    };
  }
  static Step Select(std::size_t list, int32_t item) {
    return [list, item](FakeWindowing& w) {
      // Goes through the same range check as the program's own selection, so an item beyond the
      // end of a drop-down list leaves nothing selected.
      w.SetControlState(w.handle(list), item);
      return w.EventOf(list);
    };
  }
  static Step Type(std::size_t i, Text text) {
    return [i, text](FakeWindowing& w) {
      w.control(i).text = text;
      return w.EventOf(i);
    };
  }
  static Step Command(int command, std::ptrdiff_t focus = -1) {
    return [command, focus](FakeWindowing& w) {
      // A negative index, the default, leaves the focus where it was.
      if (focus >= 0) w.focused = &w.control(static_cast<std::size_t>(focus));
      WindowEvent e;
      e.kind = WindowEvent::Kind::kCommand;
      e.command = command;
      return e;
    };
  }
  // A key: its bound command, or, when unbound, nothing happens and the script
  // goes on with its next step.
  static Step Key(int key, std::ptrdiff_t focus = -1) {
    return [key, focus](FakeWindowing& w) {
      if (focus >= 0) w.focused = &w.control(static_cast<std::size_t>(focus));
      // Searches from the newest window back and stops at the first one still alive. A key bound
      // only in an older window therefore counts as unbound while a newer one is open.
      for (auto it = w.windows.rbegin(); it != w.windows.rend(); ++it) {
        if (it->destroyed) continue;
        auto bound = it->shortcuts.find(key);
        // Command is built without a focus index, so the focus set above stays.
        if (bound != it->shortcuts.end()) return Command(bound->second)(w);
        break;
      }
      // Takes the next step in the same wait. An unbound key as the last step thus ends in the
      // failure for an exhausted script.
      return w.WaitEvent();
    };
  }
  // The window moved to a display of `new_dpi`: the platform gives it that
  // scale (its place and font) and says so.
  static Step Rescale(std::size_t window, int32_t new_dpi) {
    return [window, new_dpi](FakeWindowing& w) {
      // Only the scale changes: position and outer size stay until the dialog sets them, and later
      // text measurements use the height listed for the new scale.
      w.window(window).dpi = new_dpi;
      WindowEvent e;
      e.kind = WindowEvent::Kind::kRescaled;
      return e;
    };
  }
  static Step Close() {
    // The default event, which is also what WaitEvent returns once the script has run out.
    return [](FakeWindowing&) { return WindowEvent{}; };
  }

  WindowEvent EventOf(std::size_t i) {
    WindowEvent e;
    e.kind = WindowEvent::Kind::kControl;
    e.control = handle(i);
    return e;
  }

  // Windowing.
  WindowSize ScreenSize() override { return screen; }
  int32_t Dpi(WindowHandle window) override { return window == nullptr ? dpi : GetWindow(window).dpi; }
  WindowSize OuterSize(WindowSize client) override {
    return WindowSize{client.width + frame.width, client.height + frame.height};
  }
  WindowHandle CreateDialogWindow(WindowPoint position, WindowSize outer, const Text& title) override {
    // A refusal returns null and records nothing, so `windows` holds only windows that were really
    // made.
    if (refuse_windows) return nullptr;
    windows.push_back(Window{});
    Window& w = windows.back();
    w.position = position;
    w.outer = outer;
    w.title = title;
    w.titles.push_back(title);
    w.dpi = dpi;
    return &w;
  }
  WindowHandle CreateProgressWindow(WindowPoint position, WindowSize outer, const Text& title) override {
    // Shares the dialog path, so `refuse_windows` applies here too and the null has to be checked
    // before the flag is set.
    WindowHandle made = CreateDialogWindow(position, outer, title);
    if (made != nullptr) GetWindow(made).progress = true;
    return made;
  }
  WindowPoint WindowPosition(WindowHandle window) override { return GetWindow(window).position; }
  WindowSize ClientSize(WindowHandle window) override {
    const Window& w = GetWindow(window);
    return WindowSize{w.outer.width - frame.width, w.outer.height - frame.height};
  }
  void PlaceWindow(WindowHandle window, WindowPoint position, WindowSize outer) override {
    Window& w = GetWindow(window);
    w.position = position;
    w.outer = outer;
    w.placed.push_back(position);
    w.placed_sizes.push_back(outer);
  }
  void SetClientSize(WindowHandle window, WindowSize client) override {
    Window& w = GetWindow(window);
    // The frame is added again, and the position stays as it was: a client size of 240 by 100 with
    // the default frame gives an outer size of 246 by 125.
    w.outer = OuterSize(client);
    w.client_sizes.push_back(client);
  }
  void ShowWindow(WindowHandle window) override { GetWindow(window).shown = true; }
  void SetTitle(WindowHandle window, const Text& title) override {
    GetWindow(window).title = title;
    GetWindow(window).titles.push_back(title);
  }
  void ActivateWindow(WindowHandle window) override { GetWindow(window).activated = true; }
  void DestroyWindow(WindowHandle window) override {
    Window& w = GetWindow(window);
    EXPECT_FALSE(w.destroyed) << "window destroyed twice";
    w.destroyed = true;
    // Otherwise FocusedControl would hand out a control whose window is gone, and its next use
    // would fail in GetControl.
    if (focused != nullptr && focused->window == &w) focused = nullptr;
  }
  int32_t MeasureTextHeight(WindowHandle window, const Text& text) override {
    const auto at_dpi = text_height_at_dpi.find(GetWindow(window).dpi);
    // Recorded before the check for empty text, so empty measurements are listed too.
    measured.push_back(text);
    if (text.empty()) return 0;
    // A scale without an entry gets `text_height` unchanged; nothing is computed from the scale.
    return at_dpi != text_height_at_dpi.end() ? at_dpi->second : text_height;
  }
  // Every character char_width pixels wide (0, the default: any text fits).
  int32_t MeasureTextWidth(WindowHandle, const Text& text) override {
    return static_cast<int32_t>(text.size()) * char_width;
  }
  void AddShortcut(WindowHandle window, int key, int command) override { GetWindow(window).shortcuts[key] = command; }
  WindowEvent WaitEvent() override {
    // Reports a failure and returns an event instead of blocking, since no user will ever supply
    // one.
    if (script.empty()) {
      ADD_FAILURE() << "the dialog waited for an event after the script ended";
      return WindowEvent{};
    }
    // The step is taken off the script before it runs, because a Key step may call WaitEvent
    // again. Left at the front, it would run itself over and over.
    Step step = std::move(script.front());
    script.pop_front();
    ++events_delivered;
    return step(*this);
  }

  void PumpMessages() override {
    // Raised first, so the callback sees 1 on the first call.
    ++pumps;
    if (on_pump) on_pump(*this, pumps);
  }

  ControlHandle CreateControl(WindowHandle window, ControlKind kind, int32_t x, int32_t y, int32_t width,
                              int32_t height, const Text& text) override {
    controls.push_back(Control{});
    Control& c = controls.back();
    c.window = &GetWindow(window);
    c.kind = kind;
    c.x = x;
    c.y = y;
    c.width = width;
    c.height = height;
    c.text = text;
    c.texts.push_back(text);
    // A new list has no items, hence no selection; 0 would claim that the first one is selected.
    if (kind == ControlKind::kDropDownList) c.state = -1;
    return &c;
  }
  void MoveControl(ControlHandle control, int32_t x, int32_t y, int32_t width, int32_t height) override {
    Control& c = GetControl(control);
    c.x = x;
    c.y = y;
    c.width = width;
    c.height = height;
    ++c.moves;
  }
  void SetControlText(ControlHandle control, const Text& text) override {
    GetControl(control).text = text;
    GetControl(control).texts.push_back(text);
  }
  Text ControlText(ControlHandle control) override { return GetControl(control).text; }
  void SetControlState(ControlHandle control, int32_t state) override {
    Control& c = GetControl(control);
    c.states.push_back(state);
    switch (c.kind) {
      case ControlKind::kDropDownList:
        // With 3 items, 0 to 2 are kept and 3 or -1 both give -1. Items must therefore be added
        // before one is selected.
        c.state = state >= 0 && static_cast<std::size_t>(state) < c.items.size() ? state : -1;
        break;
      case ControlKind::kCheckBox:
        c.state = state != 0 ? 1 : 0;
        break;
      case ControlKind::kFirstRadioButton:
      case ControlKind::kRadioButton:
        if (state == 1) {
          // Clears the whole group, this button included, so its own state has to be set after the
          // loop. Any value other than 1 unchecks this button and leaves the others alone.
          for (Control* other : RadioGroup(c)) other->state = 0;
        }
        c.state = state == 1 ? 1 : 0;
        break;
      default:
        c.state = state;
    }
  }
  int32_t ControlState(ControlHandle control) override { return GetControl(control).state; }
  int32_t AddListItem(ControlHandle list, const Text& text) override {
    Control& c = GetControl(list);
    c.items.push_back(Item{text, 0});
    // Items are appended and never sorted, so the index returned stays valid for the item data
    // calls.
    return static_cast<int32_t>(c.items.size() - 1);
  }
  void SetListItemData(ControlHandle list, int32_t index, int32_t data) override {
    Control& c = GetControl(list);
    if (index >= 0 && static_cast<std::size_t>(index) < c.items.size()) c.items[index].data = data;
  }
  int32_t ListItemData(ControlHandle list, int32_t index) override {
    Control& c = GetControl(list);
    if (index >= 0 && static_cast<std::size_t>(index) < c.items.size()) return c.items[index].data;
    return -1;  // the list's error value
  }
  void EnableControl(ControlHandle control, bool enabled) override { GetControl(control).enabled = enabled; }
  void FocusControl(ControlHandle control) override { focused = &GetControl(control); }
  ControlHandle FocusedControl() override { return focused; }
  void SetTooltip(ControlHandle control, const Text& text) override { GetControl(control).tooltip = text; }
  Text BrowseForFolder(const Text& title, const Text& initial_path) override {
    folder_requests.emplace_back(title, initial_path);
    // With no answer left the result is empty text, though the request is still recorded.
    if (folder_answers.empty()) return Text();
    Text answer = folder_answers.front();
    folder_answers.pop_front();
    return answer;
  }

 private:
  // Finds the window by comparing addresses, without reading through the handle first. A destroyed
  // window fails the test but is still returned; an unknown handle yields the dummy, so the
  // calling override can finish.
  Window& GetWindow(WindowHandle window) {
    for (Window& w : windows) {
      if (&w == window) {
        EXPECT_FALSE(w.destroyed) << "use of a destroyed window";
        return w;
      }
    }
    ADD_FAILURE() << "unknown window handle";
    return dummy_window_;
  }
  Control& GetControl(ControlHandle control) {
    for (Control& c : controls) {
      if (&c == control) {
        EXPECT_FALSE(c.window->destroyed) << "use of a control of a destroyed window";
        return c;
      }
    }
    ADD_FAILURE() << "unknown control handle";
    return dummy_control_;
  }
  // The radio buttons of c's group: back to the group's first, then forward.
  std::vector<Control*> RadioGroup(Control& c) {
    // The control must be an element of `controls`, or this search would run past the end. The
    // dummy control keeps the kind kLabel and so never gets here.
    std::size_t index = 0;
    while (&controls[index] != &c) ++index;
    std::size_t first = index;
    // Stops on a kFirstRadioButton, since only a kRadioButton steps back. With first, radio,
    // radio, first, radio at indexes 0 to 4, index 2 goes back to 0 and the group is 0 to 2.
    while (first > 0 && controls[first].kind == ControlKind::kRadioButton &&
           controls[first - 1].window == c.window &&
           (controls[first - 1].kind == ControlKind::kRadioButton ||
            controls[first - 1].kind == ControlKind::kFirstRadioButton)) {
      --first;
    }
    std::vector<Control*> group{&controls[first]};
    // The next kFirstRadioButton, another kind of control or another window ends the group, so its
    // buttons must be created one right after another.
    for (std::size_t i = first + 1; i < controls.size() && controls[i].kind == ControlKind::kRadioButton &&
                                    controls[i].window == c.window;
         ++i) {
      group.push_back(&controls[i]);
    }
    return group;
  }

  // Takes the reads and writes made through an unknown handle after the failure has been reported.
  Window dummy_window_;
  Control dummy_control_;
};

}  // namespace rq::test
