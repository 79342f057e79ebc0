#include "ui/language_dialog.h"

#include <cstddef>

#include "config/language_keys.h"
#include "install/configuration_steps.h"
#include "ui/control_widths.h"
#include "ui/dialog_window.h"

namespace rq {
namespace {

struct LanguageDialog {
  WindowHandle window = nullptr;
  ControlHandle label = nullptr;
  ControlHandle list = nullptr;
  ControlHandle ok = nullptr;
  ControlHandle cancel = nullptr;
};

// The dialog's geometry at 96 dpi: label, list, OK, Cancel, then the client
// area's bottom (the buttons' row and a margin of 20).
struct LanguageLayout {
  ControlPlace label, list, ok, cancel;
  WindowSize client;
};

constexpr int32_t kClientWidth = 240;
constexpr PlaceAt96 kPlaces[] = {
    {20, 0, 0, 0, 20, kLanguageLabelWidth, RowHeight::kText},
    {20, 0, 1, 0, 25, kLanguageLabelWidth, RowHeight::kField},
    {30, 0, 1, 1, 45, 0, RowHeight::kButton},   {130, 0, 1, 1, 45, 0, RowHeight::kButton},
    {0, 0, 1, 1, 65, 0, RowHeight::kButton},
};

LanguageLayout LayOut(const LayoutMetrics& m) {
  LanguageLayout at;
  ControlPlace* places[] = {&at.label, &at.list, &at.ok, &at.cancel};
  for (int i = 0; i < 4; ++i) *places[i] = PlaceAtScale(kPlaces[i], m);
  const ControlPlace bottom = PlaceAtScale(kPlaces[4], m);
  at.client = {m.Px(kClientWidth), bottom.y + bottom.height};
  return at;
}

constexpr int kCommandConfirm = 0;

void ApplyLanguageDialogTexts(Windowing& windowing, const LanguageStrings& strings, const LanguageDialog& dialog) {
  windowing.SetTitle(dialog.window, strings.Get(lang::kInstallTitle));
  windowing.SetControlText(dialog.label, strings.Get(lang::kLabelChooseLanguage));
  windowing.SetControlText(dialog.ok, strings.Get(lang::kTextButtonOk));
  windowing.SetControlText(dialog.cancel, strings.Get(lang::kTextButtonCancel));
}

// A notification of the list, whatever its cause: loads the selected language
// unless it is the one loaded last.
void OnListEvent(Session& session, DialogState& state, Windowing& windowing, const LanguageDialog& dialog) {
  const int32_t datum = windowing.ListItemData(dialog.list, windowing.ControlState(dialog.list));
  if (datum == static_cast<int32_t>(state.current_language)) return;
  state.current_language = WrapToInt8(datum);
  // A datum that names no language (no selection) loads nothing.
  if (datum >= 0) LoadLanguage(session, static_cast<std::size_t>(datum));
  ApplyLanguageDialogTexts(windowing, session.strings, dialog);
}

// On a display of another scale: the letter measured again, every control
// placed anew and the window sized to fit.
void LayOutAgain(Windowing& w, DialogState& state, const LanguageDialog& dialog) {
  state.metrics = ComputeLayoutMetrics(w, dialog.window);
  const LanguageLayout at = LayOut(state.metrics);
  MoveControlTo(w, dialog.label, at.label);
  MoveControlTo(w, dialog.list, at.list);
  MoveControlTo(w, dialog.ok, at.ok);
  MoveControlTo(w, dialog.cancel, at.cancel);
  w.SetClientSize(dialog.window, at.client);
}

}  // namespace

DialogResult RunLanguageDialog(Session& session, DialogState& state) {
  LoadLanguage(session, 0);
  Windowing* windowing = session.platform.windows;
  if (windowing == nullptr) return DialogResult::kCancelled;
  Windowing& w = *windowing;

  LanguageDialog dialog;
  const int32_t main_dpi = w.Dpi(nullptr);
  dialog.window = OpenDialogWindow(w, ScalePixels(kClientWidth, main_dpi), Text());
  if (dialog.window == nullptr) return DialogResult::kNoWindow;
  state.metrics = ComputeLayoutMetrics(w, dialog.window);
  const LanguageLayout at = LayOut(state.metrics);
  // Opened on a display of another scale than the main one's.
  if (state.metrics.dpi != main_dpi) w.SetClientSize(dialog.window, {at.client.width, 0});

  dialog.label = CreateControlAt(w, dialog.window, ControlKind::kLabel, at.label, Text());
  dialog.list = CreateControlAt(w, dialog.window, ControlKind::kDropDownList, at.list, Text());
  dialog.ok = CreateControlAt(w, dialog.window, ControlKind::kPushButton, at.ok, Text());
  dialog.cancel = CreateControlAt(w, dialog.window, ControlKind::kPushButton, at.cancel, Text());

  for (std::size_t i = 0; i < session.languages.size(); ++i) {
    const int32_t index = w.AddListItem(dialog.list, session.languages[i].display_name);
    w.SetListItemData(dialog.list, index, static_cast<int32_t>(i));
  }
  w.SetControlState(dialog.list, 0);

  FinishDialogWindow(w, dialog.window, at.client.height);
  w.FocusControl(dialog.ok);
  // Return confirms wherever the focus is; Escape stays unbound.
  w.AddShortcut(dialog.window, kKeyReturn, kCommandConfirm);
  ApplyLanguageDialogTexts(w, session.strings, dialog);

  bool confirmed = false;
  for (;;) {
    const WindowEvent event = w.WaitEvent();
    if (event.kind == WindowEvent::Kind::kClose) break;
    if (event.kind == WindowEvent::Kind::kRescaled) {
      LayOutAgain(w, state, dialog);
      continue;
    }
    if (event.kind == WindowEvent::Kind::kCommand) {
      if (event.command == kCommandConfirm) {
        confirmed = true;
        break;
      }
      continue;
    }
    if (event.control == nullptr) continue;
    if (event.control == dialog.list) {
      OnListEvent(session, state, w, dialog);
    } else if (event.control == dialog.ok) {
      confirmed = true;
      break;
    } else if (event.control == dialog.cancel) {
      break;
    }
  }
  w.DestroyWindow(dialog.window);
  return confirmed ? DialogResult::kConfirmed : DialogResult::kCancelled;
}

}  // namespace rq
