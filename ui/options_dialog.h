// The installation options: directory, whose shortcuts, Start-menu entry and
// folder, desktop shortcut. Defaults come from the settings; the choices go back
// into them only when the user confirms and the directory passes its checks.
#pragma once

#include "install/session.h"
#include "ui/dialog_state.h"

namespace rq {

// True when the user confirmed and the directory was accepted; the five choices
// are then in the settings. False when cancelled, closed or without a window,
// and the settings are untouched.
bool RunOptionsDialog(Session& session, const DialogState& state);

}  // namespace rq
