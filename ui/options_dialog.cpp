#include "ui/options_dialog.h"

#include "base/path.h"
#include "config/language_keys.h"
#include "config/settings_keys.h"
#include "config/syntax.h"
#include "install/directory_checks.h"
#include "ui/control_widths.h"
#include "ui/dialog_window.h"
#include "ui/folder_choice.h"

namespace rq {
namespace {

constexpr int kCommandConfirm = 0;
constexpr int kCommandCancel = 1;

// The controls in creation order, which is also the Tab order and the order in
// which a screen reader takes each field's name from the label before it.
enum OptionsControl {
  kDirectoryLabel, kDirectoryField, kChooseButton, kShortcutsHeading, kCurrentUserOption, kAllUsersOption,
  kStartMenuBox, kFolderLabel, kFolderField, kDesktopBox, kOkButton, kCancelButton, kControlCount
};

struct OptionsDialog {
  WindowHandle window = nullptr;
  ControlHandle controls[kControlCount] = {};
};

// Each control's kind and the language text it shows; without one, the next
// of the texts the dialog gives (the two fields' contents, the choose button's).
// Two tables, as bytes and pointers, take less room than one of pairs.
constexpr uint8_t kKinds[kControlCount] = {
    static_cast<uint8_t>(ControlKind::kLabel),         static_cast<uint8_t>(ControlKind::kEdit),
    static_cast<uint8_t>(ControlKind::kPushButton),    static_cast<uint8_t>(ControlKind::kLabel),
    static_cast<uint8_t>(ControlKind::kFirstRadioButton), static_cast<uint8_t>(ControlKind::kRadioButton),
    static_cast<uint8_t>(ControlKind::kCheckBox),      static_cast<uint8_t>(ControlKind::kLabel),
    static_cast<uint8_t>(ControlKind::kEdit),          static_cast<uint8_t>(ControlKind::kCheckBox),
    static_cast<uint8_t>(ControlKind::kDefaultButton), static_cast<uint8_t>(ControlKind::kPushButton),
};
constexpr const char* kKeys[kControlCount] = {
    lang::kLabelInputInstallDirectory, nullptr, nullptr, lang::kHeadingShortcutsMode,
    lang::kLabelOptionCurrentUser, lang::kLabelOptionAllUsers, lang::kLabelCheckboxStartMenuEntry,
    lang::kLabelInputStartMenuFolder, nullptr, lang::kLabelCheckboxDesktopShortcut,
    lang::kTextButtonOk, lang::kTextButtonCancel,
};

constexpr int32_t kClientWidth = 400;

// The dialog's geometry at 96 dpi, in creation order. Row by row, each y is
// the one before plus that row's height and a gap; the folder field sits 15
// below its label whatever the text height. The last row is the client
// area's bottom: the buttons' row and a margin of 10.
constexpr RowHeight kT = RowHeight::kText, kF = RowHeight::kField, kB = RowHeight::kButton;
constexpr PlaceAt96 kPlaces[kControlCount + 1] = {
    {15, 0, 0, 0, 20, kOptionsLabelWidth, kT},
    {15, 0, 1, 0, 24, kOptionsLabelWidth, kF},
    {355, 0, 1, 0, 24, 30, kF},
    {15, 0, 1, 1, 54, kOptionsLabelWidth, kT},
    {15, 0, 2, 1, 59, kRadioButtonWidth, kT},
    {135, 0, 2, 1, 59, kRadioButtonWidth, kT},
    {15, 0, 3, 1, 79, kCheckBoxWidth, kT},
    {15, 0, 4, 1, 87, kOptionsLabelWidth, kT},
    {15, 0, 4, 1, 102, kOptionsLabelWidth, kF},
    {15, 0, 4, 2, 120, kCheckBoxWidth, kT},
    {210, 0, 5, 2, 142, 0, kB},
    {220, 1, 5, 2, 142, 0, kB},
    {0, 0, 5, 2, 152, 0, kB},
};

constexpr DialogPlaces kDialog{kPlaces, kControlCount, kClientWidth};
static_assert(kControlCount <= kMostDialogControls, "LayOutControlsAgain has room for every control");

// The low 32 bits of the setting's integer value.
int32_t SettingState(const SettingsStore& settings, const char* key) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(ParseInteger(settings.Get(key)))));
}

// Every control in creation order, then their states: a radio button's turns
// the others of its group off only when set on, so each ends as it was set.
void CreateControls(Session& session, Windowing& w, const ControlPlace* at, const Text& program_files,
                    OptionsDialog& d) {
  const SettingsStore& settings = session.settings;
  const LanguageStrings& strings = session.strings;
  ControlHandle* c = d.controls;
  const Text given[] = {JoinPath(program_files, settings.Get(kInstallDirectoryNameKey)), u"...",
                        settings.Get(kStartMenuFolderNameKey)};
  const Text* next_given = given;
  for (int i = 0; i < kControlCount; ++i) {
    c[i] = CreateControlAt(w, d.window, static_cast<ControlKind>(kKinds[i]), at[i],
                           kKeys[i] != nullptr ? strings.Get(kKeys[i]) : *next_given++);
  }
  w.SetTooltip(c[kChooseButton], strings.Get(lang::kToolTipButtonChooseDirectory));
  w.SetControlState(c[kCurrentUserOption], settings.ReadFlag(kInstallForAllUsersKey) ? 0 : 1);
  w.SetControlState(c[kAllUsersOption], SettingState(settings, kInstallForAllUsersKey) != 0 ? 1 : 0);
  w.SetControlState(c[kStartMenuBox], SettingState(settings, kCreateStartMenuEntryKey));
  w.EnableControl(c[kFolderField], w.ControlState(c[kStartMenuBox]) != 0);
  w.SetControlState(c[kDesktopBox], SettingState(settings, kCreateDesktopItemKey));
}

// The five choices into the settings (see Session): the two texts, and each
// box's state as "1" or "0".
void WriteChoices(Session& session, Windowing& w, const OptionsDialog& d) {
  const ControlHandle* c = d.controls;
  SettingsStore& settings = session.settings;
  settings.Set(kInstallDirectoryNameKey, w.ControlText(c[kDirectoryField]));
  auto flag = [&](const char* key, int control) {
    settings.Set(key, Text(1, w.ControlState(c[control]) != 0 ? u'1' : u'0'));
  };
  flag(kInstallForAllUsersKey, kAllUsersOption);
  flag(kCreateStartMenuEntryKey, kStartMenuBox);
  flag(kCreateDesktopItemKey, kDesktopBox);
  settings.Set(kStartMenuFolderNameKey, w.ControlText(c[kFolderField]));
}

}  // namespace

DialogResult RunOptionsDialog(Session& session, const DialogState& state) {
  Windowing* windowing = session.platform.windows;
  if (windowing == nullptr) return DialogResult::kCancelled;
  Windowing& w = *windowing;

  OptionsDialog d;
  const int32_t main_dpi = w.Dpi(nullptr);
  d.window = OpenDialogWindow(w, ScalePixels(kClientWidth, main_dpi), session.strings.Get(lang::kInstallTitle));
  if (d.window == nullptr) return DialogResult::kNoWindow;
  // The language dialog's metrics, unless this window is at another scale
  // (that dialog was dragged to another display, or this one opened on one).
  LayoutMetrics metrics = state.metrics;
  if (metrics.dpi != w.Dpi(d.window)) metrics = ComputeLayoutMetrics(w, d.window);
  ControlPlace at[kControlCount];
  const WindowSize client = PlaceControls(kDialog, metrics, at);
  if (metrics.dpi != main_dpi) w.SetClientSize(d.window, {client.width, 0});
  const Text program_files = session.env().Variable(u"ProgramFiles");
  CreateControls(session, w, at, program_files, d);
  const ControlHandle* c = d.controls;

  FinishDialogWindow(w, d.window, client.height);
  w.ActivateWindow(d.window);
  w.FocusControl(c[kOkButton]);
  w.AddShortcut(d.window, kKeyReturn, kCommandConfirm);
  w.AddShortcut(d.window, kKeyEscape, kCommandCancel);

  bool confirmed = false;
  for (;;) {
    const WindowEvent event = w.WaitEvent();
    bool check = false;
    if (event.kind == WindowEvent::Kind::kClose) break;
    if (event.kind == WindowEvent::Kind::kRescaled) {
      LayOutControlsAgain(w, d.window, c, kDialog, metrics);
      continue;
    }
    if (event.kind == WindowEvent::Kind::kCommand) {
      if (event.command == kCommandCancel) break;
      if (event.command != kCommandConfirm) continue;
      // Return on Cancel means Cancel; anywhere else it confirms.
      if (w.FocusedControl() == c[kCancelButton]) break;
      check = true;
    } else if (event.control == nullptr) {
      continue;
    } else if (event.control == c[kChooseButton]) {
      Text chosen = ChooseFolder(w, session.strings.Get(lang::kHeadingDialogChooseInstallDirectory), program_files);
      if (!chosen.empty()) {
        chosen.pop_back();  // its final backslash
        w.SetControlText(c[kDirectoryField], chosen);
      }
    } else if (event.control == c[kStartMenuBox]) {
      w.EnableControl(c[kFolderField], w.ControlState(c[kStartMenuBox]) != 0);
    } else if (event.control == c[kCancelButton]) {
      break;
    } else if (event.control == c[kOkButton]) {
      check = true;
    }
    if (check && CheckInstallDirectory(session, w.ControlText(c[kDirectoryField]))) {
      confirmed = true;
      break;
    }
  }
  if (confirmed) WriteChoices(session, w, d);
  w.DestroyWindow(d.window);
  return confirmed ? DialogResult::kConfirmed : DialogResult::kCancelled;
}

}  // namespace rq
