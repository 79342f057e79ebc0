// The scripted windowing fake itself: the rules the dialog tests lean on.
#include "tests/unit/support/fake_windowing.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace rq {
namespace {

using test::FakeWindowing;

// A group starts at a kFirstRadioButton and runs to the next one, so a, b and c belong together
// and d opens a second group.
TEST(FakeWindowingTest, TurningAnOptionOnTurnsItsGroupOffButNotTheNextGroup) {
  FakeWindowing w;
  WindowHandle window = w.CreateDialogWindow({0, 0}, {10, 10}, u"");
  ControlHandle a = w.CreateControl(window, ControlKind::kFirstRadioButton, 0, 0, 1, 1, u"a");
  ControlHandle b = w.CreateControl(window, ControlKind::kRadioButton, 0, 0, 1, 1, u"b");
  ControlHandle c = w.CreateControl(window, ControlKind::kRadioButton, 0, 0, 1, 1, u"c");
  ControlHandle d = w.CreateControl(window, ControlKind::kFirstRadioButton, 0, 0, 1, 1, u"d");
  // Both a and d are on before c is set, so that the last call has one option to clear and one to
  // leave alone.
  w.SetControlState(a, 1);
  w.SetControlState(d, 1);
  w.SetControlState(c, 1);
  EXPECT_EQ(w.ControlState(a), 0);
  EXPECT_EQ(w.ControlState(b), 0);
  EXPECT_EQ(w.ControlState(c), 1);
  EXPECT_EQ(w.ControlState(d), 1);
  w.SetControlState(c, 0);  // off touches only itself
  EXPECT_EQ(w.ControlState(d), 1);
}

TEST(FakeWindowingTest, AnUnboundKeyGivesNoEventAndAnEmptyScriptFailsTheTest) {
  FakeWindowing w;
  WindowHandle window = w.CreateDialogWindow({0, 0}, {10, 10}, u"");
  w.AddShortcut(window, kKeyReturn, 7);
  w.script = {FakeWindowing::Key(kKeyEscape), FakeWindowing::Key(kKeyReturn)};
  // Escape has no shortcut here, so this one call passes over it and returns the command bound to
  // Return.
  WindowEvent e = w.WaitEvent();
  EXPECT_EQ(e.kind, WindowEvent::Kind::kCommand);
  EXPECT_EQ(e.command, 7);
  // Past the end of the script the fake reports a failure and still returns a close event, on
  // which a dialog's loop can end.
  EXPECT_NONFATAL_FAILURE(e = w.WaitEvent(), "after the script ended");
  EXPECT_EQ(e.kind, WindowEvent::Kind::kClose);
}

}  // namespace
}  // namespace rq
