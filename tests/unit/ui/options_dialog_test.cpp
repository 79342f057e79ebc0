// The options dialog: its layout, its defaults from the settings, the ways it
// ends, the directory check, and what it writes back.
#include "ui/options_dialog.h"

#include <gtest/gtest.h>

#include <utility>

#include <string>
#include <vector>

#include "base/utf8.h"
#include "platform/posix/posix_file_system.h"
#include "tests/unit/support/fake_desktop.h"
#include "tests/unit/support/fake_environment.h"
#include "tests/unit/support/fake_shell.h"
#include "tests/unit/support/fake_windowing.h"
#include "tests/unit/support/session_fixture.h"
#include "tests/unit/support/temp_dir.h"
#include "ui/folder_choice.h"

namespace rq {
namespace {

using test::FakeWindowing;
using F = FakeWindowing;
using Kind = ControlKind;

// Creation order of the dialog's controls.
enum : std::size_t {
  // These values index windows_.controls and the rows of the expected tables. A new control
  // belongs at the place where the dialog creates it, or the names after it point at the wrong
  // controls.
  kDirectoryLabel, kDirectory, kChoose, kHeading, kCurrentUser, kAllUsers,
  kStartMenu, kFolderLabel, kFolder, kDesktop, kOk, kCancel
};

// The fixture holds what the dialog reads: texts, settings, the ProgramFiles variable and metrics
// measured earlier. A test changes what it needs, hands its steps to Run or Result, and then looks
// at the controls and the settings.
class OptionsDialogTest : public ::testing::Test, protected test::SessionFixture<> {
 protected:
  OptionsDialogTest() {
    platform_.windows = &windows_;
    // ProgramFiles points into the temporary folder because a confirmed dialog creates the
    // directory on disk.
    env_.variables[u"ProgramFiles"] = Utf8ToText(temp_.path());
    // The dialog takes its metrics from the state. The scale, a fifth value, is left at its
    // default here; the test at 150 % sets it to 144.
    state_.metrics = LayoutMetrics{13, 21, 23, 80};
    for (const char16_t* key :
         {u"InstallTitle", u"Label_Input_InstallDirectory", u"ToolTip_Button_ChooseDirectory", u"Heading_ShortcutsMode",
          u"Label_Option_CurrentUser", u"Label_Option_AllUsers", u"Label_Checkbox_StartMenuEntry",
          u"Label_Input_StartMenuFolder", u"Label_Checkbox_DesktopShortcut", u"Text_Button_Ok",
          u"Text_Button_Cancel", u"Heading_Dialog_ChooseInstallDirectory"}) {
      // Each text is its own key in angle brackets, so a control given the wrong key fails with
      // that key in the message. The first piece must be a Text, since two plain literals can't be
      // joined with +.
      session_.strings.Set(key, Text(u"<") + key + u">");
    }
    Settings({{u"InstallDirectoryName", u"Tool"},
              {u"InstallForAllUsers", u"0"},
              {u"CreateStartMenuEntry", u"1"},
              {u"StartMenuFolderName", u"Tool Menu"},
              {u"CreateDesktopItem", u"0"}});
  }

  void Settings(const std::vector<std::pair<Text, Text>>& values) {
    // Only the keys passed in are set; the others keep the constructor's values, so a test can
    // change a single setting.
    for (const auto& [key, value] : values) session_.settings.Set(key, value);
  }
  Text Setting(const char16_t* key) { return session_.settings.Get(key); }
  DialogResult Result(std::vector<FakeWindowing::Step> script) {
    windows_.script.assign(script.begin(), script.end());
    const DialogResult result = RunOptionsDialog(session_, state_);
    // Steps left over would mean that the dialog ended too early. This holds for a window that is
    // never made as well, so such a test passes an empty script.
    EXPECT_TRUE(windows_.script.empty());
    return result;
  }
  bool Run(std::vector<FakeWindowing::Step> script) { return Result(std::move(script)) == DialogResult::kConfirmed; }
  bool SettingsUntouched() {
    // The comparison is with the constructor's values, so it suits only tests that leave these
    // five settings as they were.
    return Setting(u"InstallDirectoryName") == u"Tool" && Setting(u"InstallForAllUsers") == u"0" &&
           Setting(u"CreateStartMenuEntry") == u"1" && Setting(u"StartMenuFolderName") == u"Tool Menu" &&
           Setting(u"CreateDesktopItem") == u"0";
  }
  // The dialog joins the folder and the name with a backslash even though the temporary path is a
  // POSIX one. The tests look for the same directory on disk through PosixJoin.
  Text Directory() const { return Utf8ToText(temp_.path()) + u"\\Tool"; }

  FakeWindowing windows_;
  DialogState state_;
};

TEST_F(OptionsDialogTest, LaysOutFromTheMetricsWithTheTextsAndDefaults) {
  windows_.frame = {6, 25};
  EXPECT_FALSE(Run({[](FakeWindowing& w) {
    EXPECT_EQ(w.FocusedControl(), w.handle(kOk));
    return w.EventOf(kCancel);
  }}));
  struct Expected {
    Kind kind;
    int32_t x, y, width, height;
    Text text;
  };
  const Text directory = Utf8ToText(temp_.path()) + u"\\Tool";
  // With letters 13 high, the upper rows come out as 20 + 13 + 4 = 37 for the directory field, 37
  // + 21 + 30 = 88 for the heading and 88 + 13 + 5 = 106 for the options. The folder field is the
  // exception: it starts 15 below the top of its label, 160 + 15 = 175, whatever the letters'
  // height.
  const Expected expected[] = {
      {Kind::kLabel, 15, 20, 330, 13, u"<Label_Input_InstallDirectory>"},
      {Kind::kEdit, 15, 37, 330, 21, directory},
      {Kind::kPushButton, 355, 37, 30, 21, u"..."},
      {Kind::kLabel, 15, 88, 330, 13, u"<Heading_ShortcutsMode>"},
      {Kind::kFirstRadioButton, 15, 106, 110, 13, u"<Label_Option_CurrentUser>"},
      {Kind::kRadioButton, 135, 106, 110, 13, u"<Label_Option_AllUsers>"},
      {Kind::kCheckBox, 15, 139, 300, 13, u"<Label_Checkbox_StartMenuEntry>"},
      {Kind::kLabel, 15, 160, 330, 13, u"<Label_Input_StartMenuFolder>"},
      {Kind::kEdit, 15, 175, 330, 21, u"Tool Menu"},
      {Kind::kCheckBox, 15, 214, 300, 13, u"<Label_Checkbox_DesktopShortcut>"},
      {Kind::kDefaultButton, 210, 249, 80, 23, u"<Text_Button_Ok>"},
      {Kind::kPushButton, 300, 249, 80, 23, u"<Text_Button_Cancel>"},
  };
  ASSERT_EQ(windows_.controls.size(), 12u);
  for (std::size_t i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    const FakeWindowing::Control& c = windows_.control(i);
    EXPECT_EQ(c.kind, expected[i].kind);
    EXPECT_EQ(c.x, expected[i].x);
    EXPECT_EQ(c.y, expected[i].y);
    EXPECT_EQ(c.width, expected[i].width);
    EXPECT_EQ(c.height, expected[i].height);
    EXPECT_EQ(c.text, expected[i].text);
  }
  EXPECT_EQ(windows_.control(kChoose).tooltip, u"<ToolTip_Button_ChooseDirectory>");
  // These states mirror the fixture's settings: "0" for all users checks the current user's
  // option, and the start menu entry's "1" checks its box and enables the folder field.
  EXPECT_EQ(windows_.control(kCurrentUser).state, 1);
  EXPECT_EQ(windows_.control(kAllUsers).state, 0);
  EXPECT_EQ(windows_.control(kStartMenu).state, 1);
  EXPECT_TRUE(windows_.control(kFolder).enabled);
  EXPECT_EQ(windows_.control(kDesktop).state, 0);

  const FakeWindowing::Window& window = windows_.window(0);
  EXPECT_EQ(window.title, u"<InstallTitle>");
  EXPECT_EQ(window.outer.width, 406);
  // The last row ends at 249 + 23 = 272, and 10 below it make the client height of 282.
  EXPECT_EQ(window.outer.height, 282 + 25);
  EXPECT_TRUE(window.shown);
  EXPECT_TRUE(window.activated);
  EXPECT_TRUE(window.destroyed);
  // Escape is a shortcut here, unlike in the language dialog, so it cancels from a field as well
  // as from a button.
  EXPECT_EQ(window.shortcuts, (std::map<int, int>{{kKeyReturn, 0}, {kKeyEscape, 1}}));
  EXPECT_TRUE(SettingsUntouched());
}

struct EndCase {
  const char* name;
  std::vector<FakeWindowing::Step> script;
  bool confirmed;
};

class OptionsDialogEndTest : public OptionsDialogTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(OptionsDialogEndTest, ConfirmsOnlyThroughTheCheckAndWritesOnlyThen) {
  EXPECT_EQ(Run(GetParam().script), GetParam().confirmed);
  EXPECT_TRUE(windows_.window(0).destroyed);
  // No folder was asked for, so Return on the choose button runs the directory check and does not
  // press that button.
  EXPECT_TRUE(windows_.folder_requests.empty());
  if (GetParam().confirmed) {
    // The setting held the bare name "Tool" before. Confirming replaces it with the whole path
    // from the field.
    EXPECT_EQ(Setting(u"InstallDirectoryName"), Directory());
    EXPECT_TRUE(test::Exists(temp_.PosixJoin("Tool")));
  } else {
    EXPECT_TRUE(SettingsUntouched());
  }
}

// Return confirms from OK, from the choose button and from both fields, but on Cancel it cancels;
// in the language dialog Return confirms there too. Notifications from the fields and the heading,
// like the unused command, leave the dialog open, so that case needs Close to end.
INSTANTIATE_TEST_SUITE_P(
    Ends, OptionsDialogEndTest,
    ::testing::Values(EndCase{"Ok", {F::Click(kOk)}, true},
                      EndCase{"ReturnOnOk", {F::Key(kKeyReturn)}, true},
                      EndCase{"ReturnOnChooseChecks", {F::Key(kKeyReturn, kChoose)}, true},
                      EndCase{"ReturnInDirectoryField", {F::Key(kKeyReturn, kDirectory)}, true},
                      EndCase{"ReturnInFolderField", {F::Key(kKeyReturn, kFolder)}, true},
                      EndCase{"ReturnOnCancelCancels", {F::Key(kKeyReturn, kCancel)}, false},
                      EndCase{"EscapeInAField", {F::Key(kKeyEscape, kDirectory)}, false},
                      EndCase{"EscapeOnOk", {F::Key(kKeyEscape, kOk)}, false},
                      EndCase{"Cancel", {F::Click(kCancel)}, false},
                      EndCase{"CloseBox", {F::Close()}, false},
                      EndCase{"OtherEventsIgnored",
                              {F::Notify(kDirectory), F::Notify(kHeading), F::Notify(kFolder), F::Command(2),
                               F::Close()},
                              false}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

TEST_F(OptionsDialogTest, WritesTheChoicesAsTheControlsHoldThem) {
  Settings({{u"CreateStartMenuEntry", u"0"}});
  const Text typed = Directory() + u"\\";
  // The start menu box is off, so the folder field is disabled from the start and the text typed
  // there reaches it all the same. The two clicks turn "0" into "1" for all users and the desktop
  // item.
  EXPECT_TRUE(Run({F::Type(kDirectory, typed), F::Click(kAllUsers), F::Click(kDesktop), F::Type(kFolder, u"Other"),
                   F::Click(kOk)}));
  EXPECT_EQ(Setting(u"InstallDirectoryName"), typed);  // as typed, the final "\" too
  EXPECT_EQ(Setting(u"InstallForAllUsers"), u"1");
  EXPECT_EQ(Setting(u"CreateStartMenuEntry"), u"0");
  EXPECT_EQ(Setting(u"CreateDesktopItem"), u"1");
  EXPECT_EQ(Setting(u"StartMenuFolderName"), u"Other");  // although the field is disabled
  EXPECT_FALSE(windows_.control(kFolder).enabled);
}

TEST_F(OptionsDialogTest, TheStartMenuBoxEnablesTheFolderField) {
  Settings({{u"CreateStartMenuEntry", u"0"}});
  std::vector<bool> enabled;
  // The wrapper notes the field's state before it runs the step, so an entry shows the effect of
  // the clicks before it: false at the start, then true, false and true after one, two and three
  // clicks. The step is captured by value because the wrapper outlives the call to record.
  auto record = [&enabled](FakeWindowing::Step step) {
    return [&enabled, step](FakeWindowing& w) {
      enabled.push_back(w.control(kFolder).enabled);
      return step(w);
    };
  };
  EXPECT_TRUE(Run({record(F::Click(kStartMenu)), record(F::Click(kStartMenu)), record(F::Click(kStartMenu)),
                   record(F::Click(kOk))}));
  EXPECT_EQ(enabled, (std::vector<bool>{false, true, false, true}));
  // Three clicks on a box that starts off leave it on, and that is what OK writes.
  EXPECT_EQ(Setting(u"CreateStartMenuEntry"), u"1");
}

struct FlagCase {
  const char16_t* all_users;  // nullptr: no such key
  int32_t current_user_state, all_users_state;
  const char16_t* written;
};

class OptionsDialogFlagTest : public OptionsDialogTest, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(OptionsDialogFlagTest, TheAllUsersSettingPicksTheOption) {
  // The store is built anew with just the two names, because the point is what happens when a key
  // is absent. The start menu and desktop settings are missing in each case, and they count as
  // off.
  SettingsStore settings;
  for (const char16_t* key : {u"InstallDirectoryName", u"StartMenuFolderName"}) settings.Set(key, Setting(key));
  if (GetParam().all_users != nullptr) settings.Set(u"InstallForAllUsers", GetParam().all_users);
  // The names are read through Setting from the old store, so the replacement has to come after
  // the loop.
  session_.settings = settings;
  EXPECT_TRUE(Run({[](FakeWindowing& w) { return w.EventOf(kOk); }}));
  EXPECT_EQ(windows_.control(kCurrentUser).state, GetParam().current_user_state);
  EXPECT_EQ(windows_.control(kAllUsers).state, GetParam().all_users_state);
  // What is written is the state of the option, not the old text: "7" selects all users and comes
  // back as "1".
  EXPECT_EQ(Setting(u"InstallForAllUsers"), GetParam().written);
  EXPECT_EQ(Setting(u"CreateStartMenuEntry"), u"0");
  EXPECT_EQ(Setting(u"CreateDesktopItem"), u"0");
  EXPECT_FALSE(windows_.control(kFolder).enabled);
}

// A number other than 0 selects all users. A missing key and a text that is no number, such as
// "no", both count as 0 and select the current user.
INSTANTIATE_TEST_SUITE_P(Values, OptionsDialogFlagTest,
                         ::testing::Values(FlagCase{u"1", 0, 1, u"1"}, FlagCase{u"7", 0, 1, u"1"},
                                           FlagCase{u"0", 1, 0, u"0"}, FlagCase{nullptr, 1, 0, u"0"},
                                           FlagCase{u"no", 1, 0, u"0"}));

TEST_F(OptionsDialogTest, ARefusedDirectoryKeepsTheDialogOpenAndOkChecksAgain) {
  Settings({{u"InstallDirectory_CheckForNew", u"1"}});
  // The answer kNo makes the check refuse the directory at the first OK.
  desktop_.answer = MessageAnswer::kNo;
  // The second step runs between the two checks, while the dialog is still open. It sees that
  // nothing was written and that the field kept its text, then changes the answer so that the next
  // OK passes.
  EXPECT_TRUE(Run({F::Click(kOk), [this](FakeWindowing& w) {
                     EXPECT_TRUE(SettingsUntouched());
                     EXPECT_FALSE(w.window(0).destroyed);
                     EXPECT_EQ(w.control(kDirectory).text, Directory());
                     desktop_.answer = MessageAnswer::kYes;
                     return w.EventOf(kOk);
                   }}));
  // One message per OK: the refusal is not remembered, and the second OK asks again.
  EXPECT_EQ(desktop_.messages.size(), 2u);
  EXPECT_TRUE(test::Exists(temp_.PosixJoin("Tool")));
  EXPECT_EQ(Setting(u"InstallDirectoryName"), Directory());
}

TEST_F(OptionsDialogTest, TheChooseButtonStartsAtProgramFilesAndFillsTheFieldWithoutTheFinalSeparator) {
  // The variable ends with a separator on purpose. The field gets the variable, a backslash and
  // the name without any trimming, hence the doubled separator in its first text, while the
  // chooser is given the start without the final one.
  env_.variables[u"ProgramFiles"] = u"C:\\Programs\\";
  windows_.folder_answers = {u"C:\\Data", u"C:\\", u"", u"D:\\Deep\\"};
  EXPECT_FALSE(Run({F::Click(kChoose), F::Type(kDirectory, u"typed"), F::Click(kChoose), F::Click(kChoose),
                    F::Click(kChoose), F::Click(kCancel)}));
  // Four answers lead to three new texts: the empty answer leaves the field alone. The root "C:\"
  // loses its separator like any other path and becomes "C:".
  EXPECT_EQ(windows_.control(kDirectory).texts,
            (std::vector<Text>{u"C:\\Programs\\\\Tool", u"C:\\Data", u"C:", u"D:\\Deep"}));
  ASSERT_EQ(windows_.folder_requests.size(), 4u);
  for (const auto& [title, start] : windows_.folder_requests) {
    EXPECT_EQ(title, u"<Heading_Dialog_ChooseInstallDirectory>");
    EXPECT_EQ(start, u"C:\\Programs");  // the variable, not the field
  }
  EXPECT_TRUE(SettingsUntouched());
}

TEST_F(OptionsDialogTest, WithoutProgramFilesTheFieldStartsWithTheSeparator) {
  env_.variables.clear();
  EXPECT_FALSE(Run({F::Click(kChoose), F::Close()}));
  // An absent variable counts as empty text, so only the separator and the name remain, and the
  // chooser gets an empty start.
  EXPECT_EQ(windows_.control(kDirectory).texts.front(), u"\\Tool");
  ASSERT_EQ(windows_.folder_requests.size(), 1u);
  EXPECT_EQ(windows_.folder_requests[0].second, u"");
}

TEST_F(OptionsDialogTest, WindowThatCannotBeMadeIsNoCancel) {
  windows_.refuse_windows = true;
  // The script is empty because no window means no events. The caller can tell this result from a
  // cancel, which the platform without windows gives below.
  EXPECT_EQ(Result({}), DialogResult::kNoWindow);
  platform_.windows = nullptr;  // a platform without windows at all
  EXPECT_EQ(Result({}), DialogResult::kCancelled);
  EXPECT_TRUE(SettingsUntouched());
}

struct FolderCase {
  Text initial;
  Text start;  // what the chooser is given
  Text answer;
  Text result;
};

// ChooseFolder needs nothing but a window system, so these cases do without the session fixture.
class ChooseFolderTest : public ::testing::TestWithParam<FolderCase> {};

TEST_P(ChooseFolderTest, TrimsTheStartAndEndsTheAnswerWithASeparator) {
  FakeWindowing w;
  w.folder_answers = {GetParam().answer};
  EXPECT_EQ(ChooseFolder(w, u"t", GetParam().initial), GetParam().result);
  ASSERT_EQ(w.folder_requests.size(), 1u);
  EXPECT_EQ(w.folder_requests[0].second, GetParam().start);
}

// A start longer than three characters loses its final separator, while "C:\" and "ab\" keep
// theirs. It is also cut to 259 characters: 300 letters become 259. An answer gets a separator if
// it lacks one, so "F:" becomes "F:\" and "E:\x\" stays; an empty answer stays empty.
INSTANTIATE_TEST_SUITE_P(
    Paths, ChooseFolderTest,
    ::testing::Values(FolderCase{u"C:\\Programs\\", u"C:\\Programs", u"C:\\Data", u"C:\\Data\\"},
                      FolderCase{u"C:\\", u"C:\\", u"C:\\", u"C:\\"},
                      FolderCase{u"ab\\", u"ab\\", u"E:\\x\\", u"E:\\x\\"},
                      FolderCase{u"", u"", u"", u""},
                      FolderCase{Text(258, u'a') + u"\\", Text(258, u'a'), u"F:", u"F:\\"},
                      FolderCase{Text(259, u'a') + u"\\", Text(259, u'a'), u"", u""},
                      FolderCase{Text(300, u'b'), Text(259, u'b'), u"G:\\y", u"G:\\y\\"}));

// At 150 %, with the metrics the language dialog measured there: every fixed
// size scaled by 1.5 to the nearest pixel; the folder field stays below its
// label, which at 96 dpi's 15 pixels it would not (the letters are 20 high).
TEST_F(OptionsDialogTest, AtAnotherScaleEveryFixedSizeIsScaled) {
  windows_.dpi = 144;
  windows_.frame = {6, 25};
  // The last value matches the window's 144 dpi, which lets the dialog use these metrics without
  // measuring.
  state_.metrics = LayoutMetrics{20, 32, 35, 80, 144};
  EXPECT_FALSE(Run({F::Click(kCancel)}));
  // The gaps above a row are added up before they are scaled. For the folder label they are 87,
  // and 130.5 is rounded to 131; for the field they are 102, which gives 153. With 112 of letters
  // and fields above both, the rows are at 243 and 265, so they lie 22 apart and not 23.
  const int32_t expected[12][4] = {
      {23, 30, 495, 20},  {23, 56, 495, 32},   {533, 56, 45, 32},   {23, 133, 495, 20},
      {23, 161, 165, 20}, {203, 161, 165, 20}, {23, 211, 450, 20},  {23, 243, 495, 20},
      {23, 265, 495, 32}, {23, 324, 450, 20},  {315, 377, 120, 35}, {450, 377, 120, 35}};
  for (std::size_t i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    const FakeWindowing::Control& c = windows_.control(i);
    EXPECT_EQ((std::vector<int32_t>{c.x, c.y, c.width, c.height}),
              (std::vector<int32_t>(expected[i], expected[i] + 4)));
  }
  EXPECT_TRUE(windows_.measured.empty());  // the language dialog's metrics, reused
  EXPECT_EQ(windows_.window(0).outer.width, 600 + 6);
  EXPECT_EQ(windows_.window(0).outer.height, 427 + 25);
}

// Metrics from another scale than this window's (the language dialog was on
// another display) are measured again here; a later move re-lays it out.
TEST_F(OptionsDialogTest, MetricsOfAnotherScaleAreMeasuredAgainAndAMoveLaysItOutAgain) {
  windows_.dpi = 120;
  windows_.text_height_at_dpi[120] = 16;
  windows_.text_height_at_dpi[96] = 13;
  EXPECT_FALSE(Run({F::Rescale(0, 96), F::Click(kCancel)}));
  // One measurement is for opening at 120 dpi, where the metrics in the state don't fit, and one
  // for the move to 96.
  ASSERT_EQ(windows_.measured.size(), 2u);
  const FakeWindowing::Window& window = windows_.window(0);
  ASSERT_EQ(window.placed_sizes.size(), 2u);  // the height, then the move up by half of it
  // The width is 400 × 1.25 = 500. In the height below, the 190 are the 152 pixels of fixed gaps ×
  // 1.25, and the 10 and 13 are what a field and a button add to the letters, 8 and 10 at 96 dpi.
  // The folder label is not among the five text rows, because its field is placed by a fixed
  // distance.
  EXPECT_EQ(window.placed_sizes[0].width, 500 + windows_.frame.width);
  // 5 × 16 + 2 × (16 + 10) + (16 + 13) + 190 = 351.
  EXPECT_EQ(window.placed_sizes[0].height, 351 + windows_.frame.height);
  // Back at 96 dpi: today's layout, 400 × 282.
  ASSERT_EQ(window.client_sizes.size(), 1u);
  EXPECT_EQ(window.client_sizes[0].width, 400);
  EXPECT_EQ(window.client_sizes[0].height, 282);
  // These are the places the dialog has when it opens at 96 dpi, so nothing of the rounding at 120
  // dpi is carried over.
  EXPECT_EQ(windows_.control(kFolder).y, 175);
  EXPECT_EQ(windows_.control(kCancel).x, 300);
}

}  // namespace
}  // namespace rq
