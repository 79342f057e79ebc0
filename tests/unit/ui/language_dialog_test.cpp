// The language dialog over real language files: its layout, what each user
// action loads, and how it ends.
#include "ui/language_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/utf8.h"
#include "platform/posix/posix_file_system.h"
#include "tests/unit/support/fake_desktop.h"
#include "tests/unit/support/fake_environment.h"
#include "tests/unit/support/fake_shell.h"
#include "tests/unit/support/fake_windowing.h"
#include "tests/unit/support/payload_fixture.h"
#include "tests/unit/support/session_fixture.h"
#include "tests/unit/support/temp_dir.h"

namespace rq {
namespace {

using test::FakeWindowing;
using Kind = ControlKind;

// Creation order of the dialog's controls.
constexpr std::size_t kLabel = 0, kList = 1, kOk = 2, kCancel = 3;

class LanguageDialogTest : public ::testing::Test, protected test::SessionFixture<> {
 protected:
  LanguageDialogTest() {
    session_.work_directory = Utf8ToText(temp_.path());
    platform_.windows = &windows_;
  }

  // A language file whose texts and uninstall line all carry its identifier.
  void AddLanguage(const std::string& id, const std::string& name, bool with_name = true) {
    std::vector<std::string> lines{"[header]"};
    // Without a name the header section stays empty, and the entry added at the end gets an empty
    // name too, so file and entry agree.
    if (with_name) lines.push_back("Language = " + name);
    for (const std::string& line : std::vector<std::string>{"[install]", "InstallTitle = Title " + id, "Label_ChooseLanguage = Choose " + id,
          "Text_Button_Ok = OK " + id, "Text_Button_Cancel = Cancel " + id, "[uninstall]",
          "UninstallTitle = Removal " + id}) {
      lines.push_back(line);
    }
    test::WriteBytes(temp_.PosixJoin(id + ".lng"), test::CrLfLines(lines));
    HoldWorkFile(id + ".lng");
    // The order of the calls is the order of the list: after AddThreeLanguages, en is at position
    // 0, de at 1 and fr at 2.
    session_.languages.push_back(LanguageEntry{Utf8ToText(id), with_name ? Utf8ToText(name) : Text()});
  }
  void AddThreeLanguages() {
    AddLanguage("en", "English");
    AddLanguage("de", "Deutsch");
    AddLanguage("fr", "Francais");
  }

  // The uninstall lines of the languages loaded, in order.
  static Text Loaded(const std::vector<std::string>& ids) {
    // A load appends its uninstall line to session_.uninstall_strings, so that text serves as a
    // log of the loads, repeats included. For "en" and "de" the result is "UninstallTitle =
    // Removal en\r\nUninstallTitle = Removal de\r\n".
    Text out;
    for (const std::string& id : ids) out += u"UninstallTitle = Removal " + Utf8ToText(id) + u"\r\n";
    return out;
  }

  // Result keeps kCancelled and kNoWindow apart. Run turns both into false, so a test about a
  // window that can't be made has to use Result.
  DialogResult Result() { return RunLanguageDialog(session_, state_); }
  bool Run() { return Result() == DialogResult::kConfirmed; }

  FakeWindowing windows_;
  DialogState state_;
};

TEST_F(LanguageDialogTest, LaysOutFromTheTextHeightAndShowsTheFirstLanguage) {
  AddThreeLanguages();
  windows_.text_height = 13;
  windows_.frame = {6, 25};
  windows_.script = {FakeWindowing::Click(kCancel)};
  EXPECT_FALSE(Run());

  EXPECT_EQ(state_.metrics.TextHeight(), 13);
  EXPECT_EQ(state_.metrics.FieldHeight(), 21);
  EXPECT_EQ(state_.metrics.ButtonHeight(), 23);
  struct Expected {
    Kind kind;
    int32_t x, y, width, height;
    const char16_t* text;
  };
  // The rows follow from the text height of 13: the list starts at 20 + 13 + 5 = 38, the buttons
  // at 38 + 21 + 20 = 79, and the client area ends at 79 + 23 + 20 = 122. Its width is the 200 of
  // the list with 20 on either side, 240, to which the frame adds 6.
  const Expected expected[] = {{Kind::kLabel, 20, 20, 200, 13, u"Choose en"},
                               {Kind::kDropDownList, 20, 38, 200, 21, u""},
                               {Kind::kPushButton, 30, 79, 80, 23, u"OK en"},
                               {Kind::kPushButton, 130, 79, 80, 23, u"Cancel en"}};
  ASSERT_EQ(windows_.controls.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const FakeWindowing::Control& c = windows_.control(i);
    EXPECT_EQ(c.kind, expected[i].kind);
    EXPECT_EQ(c.x, expected[i].x);
    EXPECT_EQ(c.y, expected[i].y);
    EXPECT_EQ(c.width, expected[i].width);
    EXPECT_EQ(c.height, expected[i].height);
    // The history of texts starts empty because the controls are made before they get their words;
    // the language's texts are set afterwards. The window title below goes the same way.
    EXPECT_EQ(c.texts.front(), u"");
    EXPECT_EQ(c.text, expected[i].text);
  }
  const FakeWindowing::Control& list = windows_.control(kList);
  ASSERT_EQ(list.items.size(), 3u);
  EXPECT_EQ(list.items[2].text, u"Francais");
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(list.items[i].data, i);
  EXPECT_EQ(list.state, 0);

  const FakeWindowing::Window& window = windows_.window(0);
  EXPECT_EQ(window.titles.front(), u"");
  EXPECT_EQ(window.title, u"Title en");
  EXPECT_EQ(window.outer.width, 246);
  EXPECT_EQ(window.outer.height, 122 + 25);
  EXPECT_TRUE(window.shown);
  EXPECT_TRUE(window.destroyed);
  // Return is the one shortcut here. Escape is not among them, which is why the script case with
  // Escape has to end through OK.
  EXPECT_EQ(window.shortcuts, (std::map<int, int>{{kKeyReturn, 0}}));
  // The dialog was cancelled, yet en is in the log: the first language is loaded on opening,
  // before the user does anything.
  EXPECT_EQ(session_.uninstall_strings, Loaded({"en"}));
}

TEST_F(LanguageDialogTest, FocusStartsOnOk) {
  AddThreeLanguages();
  // The focus has to be read while the dialog is open, so the check runs inside a script step.
  // That step must still hand back an event, and Close supplies the one that ends the dialog.
  windows_.script = {[](FakeWindowing& w) {
    EXPECT_EQ(w.FocusedControl(), w.handle(kOk));
    return FakeWindowing::Close()(w);
  }};
  EXPECT_FALSE(Run());
}

struct ScriptCase {
  const char* name;
  // The steps are taken in order. The loads listed in `loaded` begin with en in each case, since
  // opening the dialog already loads it.
  std::vector<FakeWindowing::Step> script;
  bool confirmed;
  std::vector<std::string> loaded;
  const char16_t* label;  // the label's text at the end
};

// The fixture already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring a second Test base.
class LanguageDialogScriptTest : public LanguageDialogTest, public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(LanguageDialogScriptTest, LoadsWhatThePickChangesAndEndsAsTheUserSays) {
  AddThreeLanguages();
  windows_.script.assign(GetParam().script.begin(), GetParam().script.end());
  EXPECT_EQ(Run(), GetParam().confirmed);
  // An empty script shows that the dialog took each step and did not end before the last one.
  EXPECT_TRUE(windows_.script.empty());
  EXPECT_TRUE(windows_.window(0).destroyed);
  EXPECT_EQ(session_.uninstall_strings, Loaded(GetParam().loaded));
  EXPECT_EQ(windows_.control(kLabel).text, GetParam().label);
}

using F = FakeWindowing;
// A pick loads when it differs from the language in use, and nothing is cached: going to de and
// back to en logs en, de, en. A notification without a new pick adds nothing, as the F::Notify
// after selecting fr shows. Closing does not undo a load, so fr stays in the log of a cancelled
// dialog.
INSTANTIATE_TEST_SUITE_P(
    Actions, LanguageDialogScriptTest,
    ::testing::Values(
        ScriptCase{"SecondThenReturn", {F::Select(kList, 1), F::Key(kKeyReturn)}, true, {"en", "de"}, u"Choose de"},
        ScriptCase{"FirstAgainReloads",
                   {F::Select(kList, 1), F::Select(kList, 0), F::Click(kOk)},
                   true,
                   {"en", "de", "en"},
                   u"Choose en"},
        ScriptCase{"ArrowingThroughLoadsEach",
                   {F::Select(kList, 1), F::Select(kList, 2), F::Notify(kList), F::Click(kOk)},
                   true,
                   {"en", "de", "fr"},
                   u"Choose fr"},
        ScriptCase{"ClickInAndOutLoadsNothing",
                   {F::Notify(kList), F::Notify(kList), F::Click(kCancel)},
                   false,
                   {"en"},
                   u"Choose en"},
        ScriptCase{"ReturnOnCancelConfirms", {F::Key(kKeyReturn, kCancel)}, true, {"en"}, u"Choose en"},
        ScriptCase{"EscapeDoesNothing", {F::Key(kKeyEscape), F::Click(kOk)}, true, {"en"}, u"Choose en"},
        ScriptCase{"CloseCancelsAndKeepsTheLoad", {F::Select(kList, 2), F::Close()}, false, {"en", "fr"},
                   u"Choose fr"},
        ScriptCase{"OtherEventsAreIgnored",
                   {F::Notify(kLabel), F::Command(1), F::Command(-1), F::Click(kCancel)},
                   false,
                   {"en"},
                   u"Choose en"}),
    [](const ::testing::TestParamInfo<ScriptCase>& info) { return std::string(info.param.name); });

TEST_F(LanguageDialogTest, PositionsFrom128OnAreLoadedOnEveryNotification) {
  for (int i = 0; i < 130; ++i) AddLanguage("l" + std::to_string(i), "Language " + std::to_string(i));
  // Position 127 is loaded once, and the notification after it changes nothing. Position 129 is
  // loaded by the pick and again by both notifications, which gives its three entries in the log.
  windows_.script = {F::Select(kList, 127), F::Notify(kList), F::Select(kList, 129), F::Notify(kList),
                     F::Notify(kList), F::Click(kOk)};
  EXPECT_TRUE(Run());
  EXPECT_EQ(session_.uninstall_strings, Loaded({"l0", "l127", "l129", "l129", "l129"}));
  // The position is kept as a signed 8-bit number: 129 - 256 = -127. That never equals the 129 the
  // list reports, so the pick looks new each time.
  EXPECT_EQ(state_.current_language, -127);
}

TEST_F(LanguageDialogTest, ALanguageWithoutNameIsAnEmptyItemThatCanBeChosen) {
  AddLanguage("en", "English");
  AddLanguage("xx", "", false);
  windows_.script = {F::Select(kList, 1), F::Click(kOk)};
  EXPECT_TRUE(Run());
  EXPECT_EQ(windows_.control(kList).items[1].text, u"");
  EXPECT_EQ(session_.strings.Get(u"Text_Button_Ok"), u"OK xx");
}

// A window that can't be made is told apart from a cancel, so that the run can
// report it; the first language is loaded for that report.
TEST_F(LanguageDialogTest, WindowThatCannotBeMadeIsNoCancelAndLoadsTheFirstLanguage) {
  AddThreeLanguages();
  windows_.refuse_windows = true;
  EXPECT_EQ(Result(), DialogResult::kNoWindow);
  EXPECT_EQ(session_.strings.Get(u"InstallTitle"), u"Title en");

  platform_.windows = nullptr;  // a platform without windows at all
  // A refused window gives kNoWindow, but a platform that has no window system gives kCancelled.
  // Callers can report the first without reporting the second.
  EXPECT_EQ(Result(), DialogResult::kCancelled);
  EXPECT_EQ(windows_.events_delivered, 0u);
}

// At 150 % every fixed size is scaled by 1.5 (to the nearest pixel), the text
// height is the font's own, and the window is as much wider.
TEST_F(LanguageDialogTest, AtAnotherScaleEveryFixedSizeIsScaled) {
  AddThreeLanguages();
  windows_.dpi = 144;
  windows_.text_height = 20;
  windows_.frame = {6, 25};
  windows_.script = {FakeWindowing::Click(kCancel)};
  EXPECT_FALSE(Run());
  // The list's y is 30 + 20 + 8, as the gap of 5 becomes 7.5 and is rounded up. The letters count
  // with their measured 20, not with 13 × 1.5.
  const int32_t expected[4][4] = {{30, 30, 300, 20}, {30, 58, 300, 32}, {45, 120, 120, 35}, {195, 120, 120, 35}};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const FakeWindowing::Control& c = windows_.control(i);
    EXPECT_EQ((std::vector<int32_t>{c.x, c.y, c.width, c.height}),
              (std::vector<int32_t>(expected[i], expected[i] + 4)));
  }
  // The frame is added as the window system gives it, unscaled: 240 × 1.5 = 360, and then 6.
  EXPECT_EQ(windows_.window(0).outer.width, 360 + 6);
  EXPECT_EQ(windows_.window(0).outer.height, 185 + 25);
}

// Dragged onto a display of 200 %: measured again in the font of that scale,
// every control placed anew and the window sized to fit; the texts stay.
TEST_F(LanguageDialogTest, MovedToADisplayOfAnotherScaleItLaysItselfOutAgain) {
  AddThreeLanguages();
  windows_.text_height = 13;
  // The two scales get different text heights, so the metrics can end at 26 only if the dialog
  // measured again after the move.
  windows_.text_height_at_dpi[192] = 26;
  windows_.script = {FakeWindowing::Rescale(0, 192), FakeWindowing::Click(kCancel)};
  EXPECT_FALSE(Run());
  EXPECT_EQ(state_.metrics.dpi, 192);
  EXPECT_EQ(state_.metrics.TextHeight(), 26);
  const int32_t expected[4][4] = {{40, 40, 400, 26}, {40, 76, 400, 42}, {60, 158, 160, 46}, {260, 158, 160, 46}};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const FakeWindowing::Control& c = windows_.control(i);
    // One move per control means that the new layout was applied once and that the controls were
    // kept, not made anew.
    EXPECT_EQ(c.moves, 1);
    EXPECT_EQ((std::vector<int32_t>{c.x, c.y, c.width, c.height}),
              (std::vector<int32_t>(expected[i], expected[i] + 4)));
  }
  const FakeWindowing::Window& window = windows_.window(0);
  // This resize is given as a client size, so no frame is added: 2 × 240 = 480 wide and 158 + 46 +
  // 40 = 244 high.
  ASSERT_EQ(window.client_sizes.size(), 1u);
  EXPECT_EQ(window.client_sizes[0].width, 480);
  EXPECT_EQ(window.client_sizes[0].height, 244);
  EXPECT_EQ(windows_.control(kOk).text, u"OK en");
  EXPECT_EQ(session_.uninstall_strings, Loaded({"en"}));  // nothing loaded again
}

}  // namespace
}  // namespace rq
