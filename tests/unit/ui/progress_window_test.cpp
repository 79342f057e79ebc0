// The progress window: none for a short installation, then a window of its own
// kind with the title and a bar that follows the bytes, answering messages as
// the work goes on, until it is closed.
#include <gtest/gtest.h>

#include "tests/unit/support/fake_environment.h"
#include "tests/unit/support/fake_windowing.h"
#include "ui/progress_window.h"

namespace rq {
namespace {

using test::FakeWindowing;

class ProgressWindowTest : public ::testing::Test {
 protected:
  // The clock reads `ticks` in turn: the first for Start, one per Advance.
  void Clock(std::vector<uint32_t> ticks) {
    env_.ticks = std::move(ticks);
    env_.tick_step = 0;
    env_.tick_reads = 0;
  }

  test::FakeEnvironment env_;
  FakeWindowing windows_;
};

TEST_F(ProgressWindowTest, ShortWorkShowsNoWindow) {
  Clock({5000, 5100, 5999});
  ProgressWindow progress(&windows_, env_);
  progress.Start(u"Tool Setup");
  progress.Begin(100);
  progress.Advance(50);
  progress.Advance(50);
  progress.Close();
  EXPECT_TRUE(windows_.windows.empty());
  EXPECT_EQ(windows_.pumps, 0u);
}

TEST_F(ProgressWindowTest, AfterASecondAWindowFollowsTheBytesAndAnswersMessages) {
  Clock({5000, 5999, 6000, 6500, 7000, 7500});
  ProgressWindow progress(&windows_, env_);
  progress.Start(u"Tool Setup");
  progress.Begin(4000);
  progress.Advance(1000);  // 999 ms in: nothing yet
  ASSERT_TRUE(windows_.windows.empty());
  progress.Advance(0);  // a second in: the window opens at 1000 of 4000
  ASSERT_EQ(windows_.windows.size(), 1u);
  const FakeWindowing::Window& window = windows_.window(0);
  EXPECT_TRUE(window.progress);
  EXPECT_TRUE(window.shown);
  EXPECT_EQ(window.title, u"Tool Setup");
  EXPECT_TRUE(window.shortcuts.empty());
  ASSERT_EQ(windows_.controls.size(), 1u);
  const FakeWindowing::Control& bar = windows_.control(0);
  EXPECT_EQ(bar.kind, ControlKind::kProgressBar);
  // Inside the client area, centred on the screen.
  const WindowSize client = windows_.ClientSize(&windows_.window(0));
  EXPECT_GT(bar.x, 0);
  EXPECT_LE(bar.x + bar.width, client.width);
  EXPECT_LE(bar.y + bar.height, client.height);
  EXPECT_EQ(window.position.x, (windows_.screen.width - window.outer.width) / 2);
  EXPECT_EQ(window.position.y, (windows_.screen.height - window.outer.height) / 2);

  progress.Advance(1000);
  progress.Advance(0);  // nothing new: the bar is not set again
  progress.Advance(3000);  // past the total: full, no further
  EXPECT_EQ(bar.states, (std::vector<int32_t>{250, 500, kProgressRange}));
  EXPECT_EQ(windows_.pumps, 4u);

  progress.Close();
  EXPECT_TRUE(window.destroyed);
  progress.Advance(10);  // closed: nothing more happens
  EXPECT_EQ(windows_.pumps, 4u);
  EXPECT_EQ(windows_.windows.size(), 1u);
}

TEST_F(ProgressWindowTest, UnknownTotalShowsAFullBar) {
  Clock({0, 2000});
  ProgressWindow progress(&windows_, env_);
  progress.Start(u"T");
  progress.Advance(0);
  ASSERT_EQ(windows_.controls.size(), 1u);
  EXPECT_EQ(windows_.control(0).states, std::vector<int32_t>{kProgressRange});
}

// The clock's wrap does not open the window early, nor keep it shut.
TEST_F(ProgressWindowTest, TimeIsMeasuredAcrossTheClocksWrap) {
  Clock({0xFFFFFF00u, 0xFFFFFFFFu, 300, 1000});
  ProgressWindow progress(&windows_, env_);
  progress.Start(u"T");
  progress.Advance(0);
  progress.Advance(0);
  EXPECT_TRUE(windows_.windows.empty());
  progress.Advance(0);
  EXPECT_EQ(windows_.windows.size(), 1u);
}

TEST_F(ProgressWindowTest, WithoutWindowsOrWhenRefusedTheWorkGoesOn) {
  Clock({0, 5000});
  ProgressWindow headless(nullptr, env_);
  headless.Start(u"T");
  headless.Advance(10);
  headless.Close();

  windows_.refuse_windows = true;
  Clock({0, 5000, 6000});
  ProgressWindow refused(&windows_, env_);
  refused.Start(u"T");
  refused.Advance(10);
  refused.Advance(10);  // not asked again
  EXPECT_TRUE(windows_.windows.empty());
  EXPECT_EQ(windows_.pumps, 0u);
  EXPECT_EQ(env_.tick_reads, 2u);
}

TEST_F(ProgressWindowTest, NothingIsShownBeforeStart) {
  Clock({0, 5000});
  ProgressWindow progress(&windows_, env_);
  progress.Advance(10);
  EXPECT_TRUE(windows_.windows.empty());
}

}  // namespace
}  // namespace rq
