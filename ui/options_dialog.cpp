/*
 * Builds the options window, runs its event loop and turns the user's entries into settings.
 * CreateControls fills the controls from the settings, the loop reacts to events, and WriteChoices
 * copies the controls back once the directory has been accepted. The layout comes from the metrics
 * in DialogState, which RunLanguageDialog measures; a state that has not been through it has
 * heights of 0, so that dialog has to run first. The texts are those of the language loaded last.
 */
#include "ui/options_dialog.h"

#include "base/path.h"
#include "config/settings_keys.h"
#include "config/syntax.h"
#include "install/directory_checks.h"
#include "ui/dialog_window.h"
#include "ui/folder_choice.h"

namespace rq {
namespace {

constexpr int kCommandConfirm = 0;
constexpr int kCommandCancel = 1;

struct OptionsDialog {
  WindowHandle window = nullptr;
  ControlHandle directory = nullptr;
  ControlHandle choose = nullptr;
  ControlHandle all_users = nullptr;
  ControlHandle start_menu = nullptr;
  ControlHandle folder = nullptr;
  ControlHandle desktop = nullptr;
  ControlHandle ok = nullptr;
  ControlHandle cancel = nullptr;
};

// The low 32 bits of the setting's integer value.
int32_t SettingState(const SettingsStore& settings, const Text& key) {
  // The steps through unsigned types cut the value modulo 2^32: 4294967297 becomes 1.
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(ParseInteger(settings.Get(key)))));
}

// Each y is the sum of the rows above it plus fixed gaps. With text 16 and field 24 the directory
// field stands at 40, the radio buttons at 115, the folder field at 190 and the buttons at 270. A
// new or taller row shifts the offsets below it, and the client height in RunOptionsDialog with
// them.
void CreateControls(Session& session, Windowing& w, const LayoutMetrics& m, const Text& program_files,
                    OptionsDialog& d) {
  const SettingsStore& settings = session.settings;
  const LanguageStrings& strings = session.strings;
  const int32_t text = m.TextHeight(), field = m.FieldHeight();
  const int32_t button_height = m.ButtonHeight(), button_width = m.ButtonWidth();
  WindowHandle window = d.window;

  w.CreateControl(window, ControlKind::kLabel, 15, 20, 330, text, strings.Get(u"Label_Input_InstallDirectory"));
  d.directory = w.CreateControl(window, ControlKind::kEdit, 15, text + 24, 330, field,
                                JoinPath(program_files, settings.Get(kInstallDirectoryNameKey)));
  d.choose = w.CreateControl(window, ControlKind::kPushButton, 355, text + 24, 30, field, u"...");
  w.SetTooltip(d.choose, strings.Get(u"ToolTip_Button_ChooseDirectory"));
  w.CreateControl(window, ControlKind::kLabel, 15, text + field + 54, 330, text,
                  strings.Get(u"Heading_ShortcutsMode"));

  ControlHandle current_user = w.CreateControl(window, ControlKind::kFirstRadioButton, 15,
                                               2 * text + field + 59, 110, text,
                                               strings.Get(u"Label_Option_CurrentUser"));
  w.SetControlState(current_user, settings.ReadFlag(kInstallForAllUsersKey) ? 0 : 1);
  d.all_users = w.CreateControl(window, ControlKind::kRadioButton, 135, 2 * text + field + 59, 110, text,
                                strings.Get(u"Label_Option_AllUsers"));
  // Any non-zero number selects the button as 1; the check boxes below get the setting's number as
  // it stands.
  w.SetControlState(d.all_users, SettingState(settings, kInstallForAllUsersKey) != 0 ? 1 : 0);

  d.start_menu = w.CreateControl(window, ControlKind::kCheckBox, 15, 3 * text + field + 79, 300, text,
                                 strings.Get(u"Label_Checkbox_StartMenuEntry"));
  w.SetControlState(d.start_menu, SettingState(settings, kCreateStartMenuEntryKey));
  w.CreateControl(window, ControlKind::kLabel, 15, 4 * text + field + 87, 330, text,
                  strings.Get(u"Label_Input_StartMenuFolder"));
  // 15 below the label whatever the text height.
  d.folder = w.CreateControl(window, ControlKind::kEdit, 15, 4 * text + field + 102, 330, field,
                             settings.Get(kStartMenuFolderNameKey));
  // Read back from the check box just set, so that both agree from the start; the loop repeats
  // this when the check box reports an event.
  w.EnableControl(d.folder, w.ControlState(d.start_menu) != 0);
  d.desktop = w.CreateControl(window, ControlKind::kCheckBox, 15, 4 * text + 2 * field + 120, 300, text,
                              strings.Get(u"Label_Checkbox_DesktopShortcut"));
  w.SetControlState(d.desktop, SettingState(settings, kCreateDesktopItemKey));

  const int32_t buttons_y = 5 * text + 2 * field + 142;
  d.ok = w.CreateControl(window, ControlKind::kDefaultButton, 210, buttons_y, button_width,
                         button_height, strings.Get(u"Text_Button_Ok"));
  // Stands 10 right of the OK button: with a width of 80 that one spans 210 to 290 and this one
  // 300 to 380.
  d.cancel = w.CreateControl(window, ControlKind::kPushButton, button_width + 220, buttons_y,
                             button_width, button_height, strings.Get(u"Text_Button_Cancel"));
}

void WriteChoices(Session& session, Windowing& w, const OptionsDialog& d) {
  SettingsStore& settings = session.settings;
  // Until now this setting held a name to be joined to Program Files; from here on it holds the
  // whole text of the directory field.
  settings.Set(kInstallDirectoryNameKey, w.ControlText(d.directory));
  settings.Set(kInstallForAllUsersKey, IntegerToText(w.ControlState(d.all_users)));
  settings.Set(kCreateStartMenuEntryKey, IntegerToText(w.ControlState(d.start_menu)));
  settings.Set(kCreateDesktopItemKey, IntegerToText(w.ControlState(d.desktop)));
  settings.Set(kStartMenuFolderNameKey, w.ControlText(d.folder));
}

}  // namespace

DialogResult RunOptionsDialog(Session& session, const DialogState& state) {
  Windowing* windowing = session.platform.windows;
  if (windowing == nullptr) return DialogResult::kCancelled;
  Windowing& w = *windowing;

  OptionsDialog d;
  d.window = OpenDialogWindow(w, 400, session.strings.Get(u"InstallTitle"));
  if (d.window == nullptr) return DialogResult::kNoWindow;
  const LayoutMetrics& m = state.metrics;
  // Serves twice: as the base of the proposed directory and as the chooser's start folder,
  // whatever the directory field holds by then.
  const Text program_files = session.env().Variable(u"ProgramFiles");
  CreateControls(session, w, m, program_files, d);

  // Leaves 10 below the buttons: with text 16, field 24 and buttons 26 high, they end at 296 and
  // the client area at 306.
  FinishDialogWindow(w, d.window, 5 * m.TextHeight() + 2 * m.FieldHeight() + m.ButtonHeight() + 152);
  w.ActivateWindow(d.window);
  w.FocusControl(d.ok);
  w.AddShortcut(d.window, kKeyReturn, kCommandConfirm);
  w.AddShortcut(d.window, kKeyEscape, kCommandCancel);

  bool confirmed = false;
  for (;;) {
    const WindowEvent event = w.WaitEvent();
    bool check = false;
    if (event.kind == WindowEvent::Kind::kClose) break;
    if (event.kind == WindowEvent::Kind::kCommand) {
      if (event.command == kCommandCancel) break;
      if (event.command != kCommandConfirm) continue;
      // Return on Cancel means Cancel; anywhere else it confirms.
      if (w.FocusedControl() == d.cancel) break;
      check = true;
    } else if (event.control == nullptr) {
      continue;
    } else if (event.control == d.choose) {
      const Text chosen = ChooseFolder(w, session.strings.Get(u"Heading_Dialog_ChooseInstallDirectory"), program_files);
      // ChooseFolder ends a chosen path with "\", which is taken off here. An empty answer leaves
      // the field as it was; without the test, size() - 1 would wrap.
      if (!chosen.empty()) w.SetControlText(d.directory, chosen.substr(0, chosen.size() - 1));
    } else if (event.control == d.start_menu) {
      w.EnableControl(d.folder, w.ControlState(d.start_menu) != 0);
    } else if (event.control == d.cancel) {
      break;
    } else if (event.control == d.ok) {
      check = true;
    }
    // The directory is checked only on OK or Return. When it is refused, the loop goes on with the
    // window still open, so the user can correct the entry.
    if (check && CheckInstallDirectory(session, w.ControlText(d.directory))) {
      confirmed = true;
      break;
    }
  }
  // Has to come before DestroyWindow, since the choices are read from the controls.
  if (confirmed) WriteChoices(session, w, d);
  w.DestroyWindow(d.window);
  return confirmed ? DialogResult::kConfirmed : DialogResult::kCancelled;
}

}  // namespace rq
