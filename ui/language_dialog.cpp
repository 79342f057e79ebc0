/*
 * Runs the language dialog from creation to destruction. RunLanguageDialog loads the first
 * language, opens and fills the window, then handles events until the user confirms, cancels or
 * closes it. A change in the list goes to OnListEvent, which loads the language into the session
 * and has ApplyLanguageDialogTexts relabel the window from session.strings. The metrics and the
 * current language's position live in the DialogState, where they outlast the window.
 */
#include "ui/language_dialog.h"

#include <cstddef>

#include "config/language_keys.h"
#include "install/configuration_steps.h"
#include "ui/control_widths.h"
#include "ui/dialog_window.h"

namespace rq {
namespace {

// The controls in creation order.
enum LanguageControl { kLabel, kList, kOkButton, kCancelButton, kControlCount };

// `controls` is indexed by LanguageControl; kKinds and kPlaces must keep the same order.
struct LanguageDialog {
  WindowHandle window = nullptr;
  ControlHandle controls[kControlCount] = {};
};

constexpr ControlKind kKinds[kControlCount] = {ControlKind::kLabel, ControlKind::kDropDownList,
                                               ControlKind::kPushButton, ControlKind::kPushButton};

// The dialog's geometry at 96 dpi: label, list, OK, Cancel, then the client
// area's bottom (the buttons' row and a margin of 20).
constexpr int32_t kClientWidth = 240;
// The buttons are 80 wide, so OK spans 30 to 110 and Cancel 130 to 210, which leaves 30 on either
// side of the 240.
constexpr PlaceAt96 kPlaces[] = {
    {20, 0, 0, 0, 20, kLanguageLabelWidth, RowHeight::kText},
    {20, 0, 1, 0, 25, kLanguageLabelWidth, RowHeight::kField},
    {30, 0, 1, 1, 45, 0, RowHeight::kButton},   {130, 0, 1, 1, 45, 0, RowHeight::kButton},
    {0, 0, 1, 1, 65, 0, RowHeight::kButton},
};
constexpr DialogPlaces kDialog{kPlaces, kControlCount, kClientWidth};

constexpr int kCommandConfirm = 0;

// The list is left out: its items are the languages' display names, which don't change with the
// language.
void ApplyLanguageDialogTexts(Windowing& windowing, const LanguageStrings& strings, const LanguageDialog& dialog) {
  const ControlHandle* c = dialog.controls;
  windowing.SetTitle(dialog.window, strings.Get(lang::kInstallTitle));
  windowing.SetControlText(c[kLabel], strings.Get(lang::kLabelChooseLanguage));
  windowing.SetControlText(c[kOkButton], strings.Get(lang::kTextButtonOk));
  windowing.SetControlText(c[kCancelButton], strings.Get(lang::kTextButtonCancel));
}

// A notification of the list, whatever its cause: loads the selected language
// unless it is the one loaded last.
void OnListEvent(Session& session, DialogState& state, Windowing& windowing, const LanguageDialog& dialog) {
  const ControlHandle list = dialog.controls[kList];
  // The item's data is the language's position in session.languages.
  const int32_t datum = windowing.ListItemData(list, windowing.ControlState(list));
  if (datum == static_cast<int32_t>(state.current_language)) return;
  // Stored even when negative, so a repeated notification without a selection returns early above.
  // Position 130 is stored as -126, never equals its datum and is loaded anew on each
  // notification.
  state.current_language = WrapToInt8(datum);
  // A datum that names no language (no selection) loads nothing.
  if (datum >= 0) LoadLanguage(session, static_cast<std::size_t>(datum));
  ApplyLanguageDialogTexts(windowing, session.strings, dialog);
}

}  // namespace

DialogResult RunLanguageDialog(Session& session, DialogState& state) {
  // Comes before the test for windows, so the session has its texts even where no dialog can be
  // shown. Position 0 is also what a new DialogState holds as current.
  LoadLanguage(session, 0);
  Windowing* windowing = session.platform.windows;
  if (windowing == nullptr) return DialogResult::kCancelled;
  Windowing& w = *windowing;

  LanguageDialog dialog;
  // No window exists yet, so the main display's scale serves for the first width.
  const int32_t main_dpi = w.Dpi(nullptr);
  dialog.window = OpenDialogWindow(w, ScalePixels(kClientWidth, main_dpi), Text());
  if (dialog.window == nullptr) return DialogResult::kNoWindow;
  state.metrics = ComputeLayoutMetrics(w, dialog.window);
  ControlPlace at[kControlCount];
  const WindowSize client = PlaceControls(kDialog, state.metrics, at);
  // Opened on a display of another scale than the main one's.
  if (state.metrics.dpi != main_dpi) w.SetClientSize(dialog.window, {client.width, 0});

  ControlHandle* c = dialog.controls;
  const Text none;
  // Created without text; ApplyLanguageDialogTexts fills them in before the first event is read.
  for (int i = 0; i < kControlCount; ++i) c[i] = CreateControlAt(w, dialog.window, kKinds[i], at[i], none);

  for (std::size_t i = 0; i < session.languages.size(); ++i) {
    const int32_t index = w.AddListItem(c[kList], session.languages[i].display_name);
    // Stored with the item, so that OnListEvent need not rely on the index the list gave it.
    w.SetListItemData(c[kList], index, static_cast<int32_t>(i));
  }
  w.SetControlState(c[kList], 0);

  FinishDialogWindow(w, dialog.window, client.height);
  w.FocusControl(c[kOkButton]);
  // Return confirms wherever the focus is; Escape stays unbound.
  w.AddShortcut(dialog.window, kKeyReturn, kCommandConfirm);
  ApplyLanguageDialogTexts(w, session.strings, dialog);

  bool confirmed = false;
  for (;;) {
    const WindowEvent event = w.WaitEvent();
    if (event.kind == WindowEvent::Kind::kClose) break;
    if (event.kind == WindowEvent::Kind::kRescaled) {
      // Updates state.metrics as well, so the options dialog starts from the new scale.
      LayOutControlsAgain(w, dialog.window, c, kDialog, state.metrics);
      continue;
    }
    if (event.kind == WindowEvent::Kind::kCommand) {
      if (event.command == kCommandConfirm) {
        confirmed = true;
        break;
      }
      continue;
    }
    // Dropped before the comparisons below, so that a null control can't equal a null handle.
    if (event.control == nullptr) continue;
    if (event.control == c[kList]) {
      OnListEvent(session, state, w, dialog);
    } else if (event.control == c[kOkButton]) {
      confirmed = true;
      break;
    } else if (event.control == c[kCancelButton]) {
      break;
    }
  }
  // Every way out of the loop passes here. The language picked last stays loaded, even after a
  // cancel.
  w.DestroyWindow(dialog.window);
  return confirmed ? DialogResult::kConfirmed : DialogResult::kCancelled;
}

}  // namespace rq
