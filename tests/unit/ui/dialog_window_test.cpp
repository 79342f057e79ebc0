// Layout metrics from the measured letter height, and the opening, growing and
// centring of a dialog window.
#include <gtest/gtest.h>

#include "tests/unit/support/fake_windowing.h"
#include "ui/dialog_window.h"
#include "ui/layout_metrics.h"

namespace rq {
namespace {

using test::FakeWindowing;

// One measured letter height and the metrics expected from it: the text height itself, 8 more for
// a field and 10 more for a button, each wrapped to a signed byte.
struct MetricsCase {
  int32_t measured;
  int32_t text, field, button;
};

class LayoutMetricsTest : public ::testing::TestWithParam<MetricsCase> {};

TEST_P(LayoutMetricsTest, ValuesWrapAsSignedBytes) {
  const MetricsCase& c = GetParam();
  FakeWindowing w;
  w.text_height = c.measured;
  // The metrics are measured in a window, so one has to be open first.
  WindowHandle window = OpenDialogWindow(w, 240, u"");
  const LayoutMetrics m = ComputeLayoutMetrics(w, window);
  EXPECT_EQ(m.TextHeight(), c.text);
  EXPECT_EQ(m.FieldHeight(), c.field);
  EXPECT_EQ(m.ButtonHeight(), c.button);
  EXPECT_EQ(m.ButtonWidth(), 80);
  // The height comes from a single measurement of one letter, not from the dialog's own texts.
  ASSERT_EQ(w.measured.size(), 1u);
  EXPECT_EQ(w.measured[0], u"X");
}

// The cases sit around the limit of 127. A height of 118 gives a field of 126, but its button of
// 128 wraps to -128. At 130 the text itself wraps to -126, the field to -118 (138 - 256) and the
// button to -116. A height of 269 wraps round to 13 and matches the first case.
INSTANTIATE_TEST_SUITE_P(Heights, LayoutMetricsTest,
                         ::testing::Values(MetricsCase{13, 13, 21, 23},
                                           MetricsCase{0, 0, 8, 10},  // drawing could not start
                                           MetricsCase{117, 117, 125, 127}, MetricsCase{118, 118, 126, -128},
                                           MetricsCase{120, 120, -128, -126}, MetricsCase{130, -126, -118, -116},
                                           MetricsCase{256 + 13, 13, 21, 23}));

TEST(DialogWindowTest, OpensHiddenCentredWithNoClientHeight) {
  FakeWindowing w;
  // The odd width leaves an uneven margin: 1025 - 246 = 779, and half of that is cut to 389.
  w.screen = {1025, 769};
  w.frame = {6, 25};
  ASSERT_NE(OpenDialogWindow(w, 240, u"Title"), nullptr);
  const FakeWindowing::Window& win = w.window(0);
  EXPECT_FALSE(win.shown);
  EXPECT_EQ(win.title, u"Title");
  // 240 of client width plus 6 of frame; the height is the frame's 25 alone, as the client height
  // is still 0.
  EXPECT_EQ(win.outer.width, 246);
  EXPECT_EQ(win.outer.height, 25);
  EXPECT_EQ(win.position.x, (1025 - 246) / 2);
  EXPECT_EQ(win.position.y, (769 - 25) / 2);
}

// With the default frame the window would be 246 by 25. Both sizes are cut to the screen's 200 by
// 20, which leaves no margin to halve, so the position is 0, 0 and not negative.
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

// `moved_up` is half the height, cut toward zero: 283 gives 141, 1 gives 0 and -3 gives -1, which
// moves the window down by one.
struct FinishCase {
  int32_t height;
  int32_t moved_up;
};

class FinishDialogWindowTest : public ::testing::TestWithParam<FinishCase> {};

TEST_P(FinishDialogWindowTest, GrowsDownKeepingTheCornerThenMovesUpByHalfAndShows) {
  FakeWindowing w;
  w.frame = {6, 25};
  WindowHandle window = OpenDialogWindow(w, 240, u"");
  // A copy, because FinishDialogWindow changes the recorded position.
  const WindowPoint start = w.window(0).position;
  FinishDialogWindow(w, window, GetParam().height);
  const FakeWindowing::Window& win = w.window(0);
  // Growing and moving are two separate placements, in that order, even when the height is 0. The
  // first keeps the corner and sets the new size; the second changes only the position.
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

INSTANTIATE_TEST_SUITE_P(Heights, FinishDialogWindowTest,
                         ::testing::Values(FinishCase{283, 141}, FinishCase{282, 141}, FinishCase{1, 0},
                                           FinishCase{0, 0}, FinishCase{-3, -1}));

TEST(DialogWindowTest, MoveWindowByKeepsTheSize) {
  FakeWindowing w;
  WindowHandle window = OpenDialogWindow(w, 240, u"");
  FinishDialogWindow(w, window, 100);
  // Copied as a whole, since a reference would show the values after the move and the comparisons
  // would prove nothing.
  const FakeWindowing::Window before = w.window(0);
  MoveWindowBy(w, window, -7, 9);
  EXPECT_EQ(w.window(0).position.x, before.position.x - 7);
  EXPECT_EQ(w.window(0).position.y, before.position.y + 9);
  EXPECT_EQ(w.window(0).outer.width, before.outer.width);
  EXPECT_EQ(w.window(0).outer.height, before.outer.height);
}

// Every fixed size of the layout at a display scale: size × dpi / 96, to the
// nearest pixel, halves away from zero; 96 dpi and an unknown scale keep it.
struct ScaleCase {
  int32_t pixels, dpi, scaled;
};

class ScalePixelsTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ScalePixelsTest, RoundsToTheNearestPixel) {
  const ScaleCase& c = GetParam();
  EXPECT_EQ(ScalePixels(c.pixels, c.dpi), c.scaled) << c.pixels << " at " << c.dpi;
}

// Halves move away from zero on both sides: 87 at 144 is 130.5 and gives 131, while -1 at 144 is
// -1.5 and gives -2. The last two cases double 2000000000 to a value beyond 32 bits, which must
// stop at the limit instead of wrapping.
INSTANTIATE_TEST_SUITE_P(
    Scales, ScalePixelsTest,
    ::testing::Values(ScaleCase{400, 96, 400}, ScaleCase{400, 120, 500}, ScaleCase{400, 144, 600},
                      ScaleCase{400, 192, 800}, ScaleCase{240, 144, 360}, ScaleCase{15, 120, 19},  // 18.75
                      ScaleCase{45, 144, 68},                                                      // 67.5
                      ScaleCase{1, 144, 2}, ScaleCase{-1, 144, -2}, ScaleCase{87, 144, 131},
                      ScaleCase{10, 168, 18},                                                      // 17.5
                      ScaleCase{355, 0, 355}, ScaleCase{355, -5, 355},  // no scale known
                      ScaleCase{2000000000, 192, INT32_MAX}, ScaleCase{-2000000000, 192, INT32_MIN}));

TEST(LayoutMetricsAtScaleTest, FieldAndButtonPaddingAndButtonWidthScaleWithTheDisplay) {
  FakeWindowing w;
  // Set before the window is opened, because the fake copies the scale into the window on
  // creation.
  w.dpi = 144;
  // The measured height already belongs to this scale, so it is used as it is; only the padding of
  // 8 and 10 grows by half, to 12 and 15.
  w.text_height = 20;
  const LayoutMetrics m = ComputeLayoutMetrics(w, OpenDialogWindow(w, 360, u""));
  EXPECT_EQ(m.dpi, 144);
  EXPECT_EQ(m.TextHeight(), 20);
  EXPECT_EQ(m.FieldHeight(), 32);   // 20 + 12
  EXPECT_EQ(m.ButtonHeight(), 35);  // 20 + 15
  EXPECT_EQ(m.ButtonWidth(), 120);  // kept as 80 at 96 dpi, which a signed byte holds
  // 355 × 1.5 is 532.5, rounded up.
  EXPECT_EQ(m.Px(355), 533);
}

}  // namespace
}  // namespace rq
