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
  ASSERT_EQ(windows_.controls.size(), 2u);  // the line, then the bar
  const FakeWindowing::Control& bar = windows_.control(1);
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
  ASSERT_EQ(windows_.controls.size(), 2u);
  EXPECT_EQ(windows_.control(1).states, std::vector<int32_t>{kProgressRange});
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

// The line above the bar: the file at work and the share done, in the
// language's words; the bar is named by the work's title.
TEST_F(ProgressWindowTest, TheLineSaysWhichFileAndHowFar) {
  Clock({0, 2000, 2000});  // Start, the look before opening, the line's first showing
  ProgressWindow progress(&windows_, env_);
  progress.Start(u"Tool Setup", u"Installing: {{File}} \u2014 {{Percent}} %");
  progress.Begin(200);
  progress.Item(u"doc/manual.pdf");
  progress.Advance(90);
  ASSERT_EQ(windows_.controls.size(), 2u);
  const FakeWindowing::Control& line = windows_.control(0);
  const FakeWindowing::Control& bar = windows_.control(1);
  EXPECT_EQ(line.kind, ControlKind::kStatusLine);
  EXPECT_EQ(line.text, u"Installing: doc\\manual.pdf \u2014 45 %");
  EXPECT_EQ(bar.kind, ControlKind::kProgressBar);
  EXPECT_EQ(bar.text, u"Tool Setup");
  // At 96 dpi: the line one letter high above the bar, both 328 wide.
  EXPECT_EQ((std::vector<int32_t>{line.x, line.y, line.width, line.height}), (std::vector<int32_t>{16, 12, 328, 13}));
  EXPECT_EQ((std::vector<int32_t>{bar.x, bar.y, bar.width, bar.height}), (std::vector<int32_t>{16, 33, 328, 20}));
  EXPECT_EQ(windows_.ClientSize(&windows_.window(0)).height, 67);

  env_.tick_step = 100;  // from here on each look at the clock is 100 ms later
  progress.Advance(1);  // still 45 %: the line is not set again
  progress.Item(u"bin/tool.exe");  // 100 ms after the last change: not yet
  progress.Advance(0);             // 200 ms: now
  progress.Advance(109);           // 300 ms: too soon again
  progress.Advance(0);             // 400 ms
  EXPECT_EQ(line.texts, (std::vector<Text>{u"", u"Installing: doc\\manual.pdf \u2014 45 %",
                                           u"Installing: bin\\tool.exe \u2014 45 %",
                                           u"Installing: bin\\tool.exe \u2014 100 %"}));
}

// A name too long for the line, with or without folders, loses characters in
// its middle until the line fits: its start, its end and the share stay.
TEST_F(ProgressWindowTest, ALongNameIsShortenedInItsMiddleAndTheShareStays) {
  // Each character 7 pixels wide, the line 328 at 96 dpi: 46 characters, of
  // which "Installing: " and " \u2014 45 %" take 19; 26 of the name stay.
  const Text long_name(60, u'a');
  const struct {
    Text item, line;
  } cases[] = {
      {long_name + u".bin", u"Installing: " + Text(13, u'a') + u"\u2026" + Text(9, u'a') + u".bin \u2014 45 %"},
      {u"data/" + long_name + u".bin",
       u"Installing: data\\" + Text(8, u'a') + u"\u2026" + Text(9, u'a') + u".bin \u2014 45 %"},
      {u"doc\\manual.pdf", u"Installing: doc\\manual.pdf \u2014 45 %"},  // fits: as it is
  };
  for (const auto& c : cases) {
    FakeWindowing windows;
    windows.char_width = 7;
    Clock({0, 2000, 2000});
    ProgressWindow progress(&windows, env_);
    progress.Start(u"Tool Setup", u"Installing: {{File}} \u2014 {{Percent}} %");
    progress.Begin(200);
    progress.Item(c.item);
    progress.Advance(90);
    ASSERT_EQ(windows.controls.size(), 2u);
    EXPECT_EQ(windows.control(0).text, c.line);
    EXPECT_LE(static_cast<int32_t>(windows.control(0).text.size()) * 7, windows.control(0).width);
  }
}

TEST_F(ProgressWindowTest, ItemsBelowTheRootAreShownByTheirPathBelowIt) {
  Clock({0, 2000, 2000});
  env_.tick_step = 1000;
  ProgressWindow progress(&windows_, env_);
  progress.Start(u"Removal", u"Removing: {{File}} ({{Percent}} %)", u"C:\\Tool");
  progress.Begin(4);
  progress.Item(u"C:\\Tool\\doc\\a.txt");
  progress.Advance(1);
  EXPECT_EQ(windows_.control(0).text, u"Removing: doc\\a.txt (25 %)");
  progress.Item(u"C:\\Users\\me\\Desktop\\Tool.lnk");  // outside it: in full
  progress.Advance(1);
  EXPECT_EQ(windows_.control(0).text, u"Removing: C:\\Users\\me\\Desktop\\Tool.lnk (50 %)");
  progress.Item(u"C:\\Toolbox\\b.txt");  // a folder that only begins alike
  progress.Advance(0);
  EXPECT_EQ(windows_.control(0).text, u"Removing: C:\\Toolbox\\b.txt (50 %)");
}

// Dragged onto a display of 200 % while it works: laid out again at that scale.
TEST_F(ProgressWindowTest, OnADisplayOfAnotherScaleItLaysItselfOutAgain) {
  Clock({0, 2000, 2000});
  windows_.text_height_at_dpi[192] = 26;
  ProgressWindow progress(&windows_, env_);
  progress.Start(u"Tool Setup", u"{{File}}");
  progress.Begin(10);
  windows_.on_pump = [](FakeWindowing& w, std::size_t pump) {
    if (pump == 1) w.window(0).dpi = 192;
  };
  progress.Advance(1);
  const FakeWindowing::Control& bar = windows_.control(1);
  EXPECT_EQ((std::vector<int32_t>{bar.x, bar.y, bar.width, bar.height}), (std::vector<int32_t>{32, 66, 656, 40}));
  ASSERT_EQ(windows_.window(0).client_sizes.size(), 1u);
  EXPECT_EQ(windows_.window(0).client_sizes[0].width, 720);
  EXPECT_EQ(windows_.window(0).client_sizes[0].height, 134);
}

}  // namespace
}  // namespace rq
