// Layout metrics from the measured letter height, and the opening, growing and
// centring of a dialog window.
#include <gtest/gtest.h>

#include "tests/unit/support/fake_windowing.h"
#include "ui/dialog_window.h"
#include "ui/layout_metrics.h"

namespace rq {
namespace {

using test::FakeWindowing;

// The raw height the fake reports, then the three heights expected after each has been reduced to
// a signed byte.
struct MetricsCase {
  int32_t measured;
  int32_t text, field, button;
};

class LayoutMetricsTest : public ::testing::TestWithParam<MetricsCase> {};

TEST_P(LayoutMetricsTest, ValuesWrapAsSignedBytes) {
  const MetricsCase& c = GetParam();
  FakeWindowing w;
  w.text_height = c.measured;
  WindowHandle window = OpenDialogWindow(w, 240, u"");
  const LayoutMetrics m = ComputeLayoutMetrics(w, window);
  EXPECT_EQ(m.TextHeight(), c.text);
  EXPECT_EQ(m.FieldHeight(), c.field);
  EXPECT_EQ(m.ButtonHeight(), c.button);
  EXPECT_EQ(m.ButtonWidth(), 80);
  // One measurement, of a single "X", has to serve all the heights.
  ASSERT_EQ(w.measured.size(), 1u);
  EXPECT_EQ(w.measured[0], u"X");
}

// The field is the text height plus 8 and the button plus 10, each wrapped on its own. 118 gives
// 126 and 128, and 128 wraps to -128. 130 wraps already as text, to -126, with 138 and 140
// becoming -118 and -116.
INSTANTIATE_TEST_SUITE_P(Heights, LayoutMetricsTest,
                         ::testing::Values(MetricsCase{13, 13, 21, 23},
                                           MetricsCase{0, 0, 8, 10},  // drawing could not start
                                           MetricsCase{117, 117, 125, 127}, MetricsCase{118, 118, 126, -128},
                                           MetricsCase{120, 120, -128, -126}, MetricsCase{130, -126, -118, -116},
                                           MetricsCase{256 + 13, 13, 21, 23}));

// The 240 is a client width: the frame adds 6 to it and 25 to a client height of 0. Centring
// divides in integers, so x is 779 / 2 = 389 and y is 744 / 2 = 372.
TEST(DialogWindowTest, OpensHiddenCentredWithNoClientHeight) {
  FakeWindowing w;
  w.screen = {1025, 769};
  w.frame = {6, 25};
  ASSERT_NE(OpenDialogWindow(w, 240, u"Title"), nullptr);
  const FakeWindowing::Window& win = w.window(0);
  EXPECT_FALSE(win.shown);
  EXPECT_EQ(win.title, u"Title");
  EXPECT_EQ(win.outer.width, 246);
  EXPECT_EQ(win.outer.height, 25);
  EXPECT_EQ(win.position.x, (1025 - 246) / 2);
  EXPECT_EQ(win.position.y, (769 - 25) / 2);
}

// The requested 240 does not fit in 200, so the outer size becomes the screen's and centring
// leaves 0 on both axes.
TEST(DialogWindowTest, ANarrowScreenGetsAWindowAsWideAsItselfAtTheLeftEdge) {
  FakeWindowing w;
  w.screen = {200, 20};
  ASSERT_NE(OpenDialogWindow(w, 240, u""), nullptr);
  EXPECT_EQ(w.window(0).outer.width, 200);
  EXPECT_EQ(w.window(0).outer.height, 20);
  EXPECT_EQ(w.window(0).position.x, 0);
  EXPECT_EQ(w.window(0).position.y, 0);
}

TEST(DialogWindowTest, ARefusedWindowIsNone) {
  FakeWindowing w;
  w.refuse_windows = true;
  EXPECT_EQ(OpenDialogWindow(w, 240, u""), nullptr);
}

// A client height, and how far the window then rises; a negative value means that it sinks.
struct FinishCase {
  int32_t height;
  int32_t moved_up;
};

class FinishDialogWindowTest : public ::testing::TestWithParam<FinishCase> {};

TEST_P(FinishDialogWindowTest, GrowsDownKeepingTheCornerThenMovesUpByHalfAndShows) {
  FakeWindowing w;
  w.frame = {6, 25};
  WindowHandle window = OpenDialogWindow(w, 240, u"");
  // Copied before the call, because finishing changes the position in the fake's own record.
  const WindowPoint start = w.window(0).position;
  FinishDialogWindow(w, window, GetParam().height);
  const FakeWindowing::Window& win = w.window(0);
  // Two placements are expected: the first sets the size at the old corner, the second moves the
  // window.
  ASSERT_EQ(win.placed.size(), 2u);
  EXPECT_EQ(win.placed[0].x, start.x);
  EXPECT_EQ(win.placed[0].y, start.y);
  EXPECT_EQ(win.placed_sizes[0].width, 246);
  EXPECT_EQ(win.placed_sizes[0].height, GetParam().height + 25);
  EXPECT_EQ(win.position.x, start.x);
  EXPECT_EQ(win.position.y, start.y - GetParam().moved_up);
  EXPECT_EQ(win.outer.height, GetParam().height + 25);
  EXPECT_TRUE(win.shown);
}

// Half the client height is rounded toward zero, without the frame: 283 and 282 both give 141, 1
// gives 0, and -3 gives -1, which moves the window down by one.
INSTANTIATE_TEST_SUITE_P(Heights, FinishDialogWindowTest,
                         ::testing::Values(FinishCase{283, 141}, FinishCase{282, 141}, FinishCase{1, 0},
                                           FinishCase{0, 0}, FinishCase{-3, -1}));

TEST(DialogWindowTest, MoveWindowByKeepsTheSize) {
  FakeWindowing w;
  WindowHandle window = OpenDialogWindow(w, 240, u"");
  FinishDialogWindow(w, window, 100);
  // A copy and not a reference, since the move updates the same record.
  const FakeWindowing::Window before = w.window(0);
  MoveWindowBy(w, window, -7, 9);
  EXPECT_EQ(w.window(0).position.x, before.position.x - 7);
  EXPECT_EQ(w.window(0).position.y, before.position.y + 9);
  EXPECT_EQ(w.window(0).outer.width, before.outer.width);
  EXPECT_EQ(w.window(0).outer.height, before.outer.height);
}

}  // namespace
}  // namespace rq
