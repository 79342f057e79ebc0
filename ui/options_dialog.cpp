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
  ControlHandle directory = nullptr;
  ControlHandle choose = nullptr;
  ControlHandle all_users = nullptr;
  ControlHandle start_menu = nullptr;
  ControlHandle folder = nullptr;
  ControlHandle desktop = nullptr;
  ControlHandle ok = nullptr;
  ControlHandle cancel = nullptr;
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

struct OptionsLayout {
  ControlPlace at[kControlCount];
  WindowSize client;
};

OptionsLayout LayOut(const LayoutMetrics& m) {
  OptionsLayout layout;
  for (int i = 0; i < kControlCount; ++i) layout.at[i] = PlaceAtScale(kPlaces[i], m);
  const ControlPlace bottom = PlaceAtScale(kPlaces[kControlCount], m);
  layout.client = {m.Px(kClientWidth), bottom.y + bottom.height};
  return layout;
}

// The low 32 bits of the setting's integer value.
int32_t SettingState(const SettingsStore& settings, const Text& key) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(ParseInteger(settings.Get(key)))));
}

void CreateControls(Session& session, Windowing& w, const OptionsLayout& layout, const Text& program_files,
                    OptionsDialog& d) {
  const SettingsStore& settings = session.settings;
  const LanguageStrings& strings = session.strings;
  WindowHandle window = d.window;
  ControlHandle* c = d.controls;
  const ControlPlace* at = layout.at;

  c[kDirectoryLabel] = CreateControlAt(w, window, ControlKind::kLabel, at[kDirectoryLabel],
                                       strings.Get(lang::kLabelInputInstallDirectory));
  d.directory = c[kDirectoryField] = CreateControlAt(w, window, ControlKind::kEdit, at[kDirectoryField],
                                                     JoinPath(program_files, settings.Get(kInstallDirectoryNameKey)));
  d.choose = c[kChooseButton] = CreateControlAt(w, window, ControlKind::kPushButton, at[kChooseButton], u"...");
  w.SetTooltip(d.choose, strings.Get(lang::kToolTipButtonChooseDirectory));
  c[kShortcutsHeading] = CreateControlAt(w, window, ControlKind::kLabel, at[kShortcutsHeading],
                                         strings.Get(lang::kHeadingShortcutsMode));

  ControlHandle current_user = c[kCurrentUserOption] = CreateControlAt(
      w, window, ControlKind::kFirstRadioButton, at[kCurrentUserOption], strings.Get(lang::kLabelOptionCurrentUser));
  w.SetControlState(current_user, settings.ReadFlag(kInstallForAllUsersKey) ? 0 : 1);
  d.all_users = c[kAllUsersOption] = CreateControlAt(w, window, ControlKind::kRadioButton, at[kAllUsersOption],
                                                     strings.Get(lang::kLabelOptionAllUsers));
  w.SetControlState(d.all_users, SettingState(settings, kInstallForAllUsersKey) != 0 ? 1 : 0);

  d.start_menu = c[kStartMenuBox] = CreateControlAt(w, window, ControlKind::kCheckBox, at[kStartMenuBox],
                                                    strings.Get(lang::kLabelCheckboxStartMenuEntry));
  w.SetControlState(d.start_menu, SettingState(settings, kCreateStartMenuEntryKey));
  c[kFolderLabel] = CreateControlAt(w, window, ControlKind::kLabel, at[kFolderLabel],
                                    strings.Get(lang::kLabelInputStartMenuFolder));
  d.folder = c[kFolderField] = CreateControlAt(w, window, ControlKind::kEdit, at[kFolderField],
                                               settings.Get(kStartMenuFolderNameKey));
  w.EnableControl(d.folder, w.ControlState(d.start_menu) != 0);
  d.desktop = c[kDesktopBox] = CreateControlAt(w, window, ControlKind::kCheckBox, at[kDesktopBox],
                                               strings.Get(lang::kLabelCheckboxDesktopShortcut));
  w.SetControlState(d.desktop, SettingState(settings, kCreateDesktopItemKey));

  d.ok = c[kOkButton] = CreateControlAt(w, window, ControlKind::kDefaultButton, at[kOkButton],
                                        strings.Get(lang::kTextButtonOk));
  d.cancel = c[kCancelButton] = CreateControlAt(w, window, ControlKind::kPushButton, at[kCancelButton],
                                                strings.Get(lang::kTextButtonCancel));
}

// On a display of another scale: the letter measured again, every control
// placed anew and the window sized to fit.
void LayOutAgain(Windowing& w, LayoutMetrics& metrics, const OptionsDialog& d) {
  metrics = ComputeLayoutMetrics(w, d.window);
  const OptionsLayout layout = LayOut(metrics);
  for (int i = 0; i < kControlCount; ++i) MoveControlTo(w, d.controls[i], layout.at[i]);
  w.SetClientSize(d.window, layout.client);
}

void WriteChoices(Session& session, Windowing& w, const OptionsDialog& d) {
  InstallChoices chosen;
  chosen.install_directory = w.ControlText(d.directory);
  chosen.for_all_users = w.ControlState(d.all_users) != 0;
  chosen.start_menu_entry = w.ControlState(d.start_menu) != 0;
  chosen.desktop_item = w.ControlState(d.desktop) != 0;
  chosen.start_menu_folder = w.ControlText(d.folder);
  session.RecordChoices(chosen);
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
  const OptionsLayout layout = LayOut(metrics);
  if (metrics.dpi != main_dpi) w.SetClientSize(d.window, {layout.client.width, 0});
  const Text program_files = session.env().Variable(u"ProgramFiles");
  CreateControls(session, w, layout, program_files, d);

  FinishDialogWindow(w, d.window, layout.client.height);
  w.ActivateWindow(d.window);
  w.FocusControl(d.ok);
  w.AddShortcut(d.window, kKeyReturn, kCommandConfirm);
  w.AddShortcut(d.window, kKeyEscape, kCommandCancel);

  bool confirmed = false;
  for (;;) {
    const WindowEvent event = w.WaitEvent();
    bool check = false;
    if (event.kind == WindowEvent::Kind::kClose) break;
    if (event.kind == WindowEvent::Kind::kRescaled) {
      LayOutAgain(w, metrics, d);
      continue;
    }
    if (event.kind == WindowEvent::Kind::kCommand) {
      if (event.command == kCommandCancel) break;
      if (event.command != kCommandConfirm) continue;
      // Return on Cancel means Cancel; anywhere else it confirms.
      if (w.FocusedControl() == d.cancel) break;
      check = true;
    } else if (event.control == nullptr) {
      continue;
    } else if (event.control == d.choose) {
      const Text chosen =
          ChooseFolder(w, session.strings.Get(lang::kHeadingDialogChooseInstallDirectory), program_files);
      if (!chosen.empty()) w.SetControlText(d.directory, chosen.substr(0, chosen.size() - 1));
    } else if (event.control == d.start_menu) {
      w.EnableControl(d.folder, w.ControlState(d.start_menu) != 0);
    } else if (event.control == d.cancel) {
      break;
    } else if (event.control == d.ok) {
      check = true;
    }
    if (check && CheckInstallDirectory(session, w.ControlText(d.directory))) {
      confirmed = true;
      break;
    }
  }
  if (confirmed) WriteChoices(session, w, d);
  w.DestroyWindow(d.window);
  return confirmed ? DialogResult::kConfirmed : DialogResult::kCancelled;
}

}  // namespace rq
