// The installation options: directory, whose shortcuts, Start-menu entry and
// folder, desktop shortcut. Defaults come from the settings; the choices go back
// into them only when the user confirms and the directory passes its checks.
#pragma once

#include "install/session.h"
#include "ui/dialog_state.h"

namespace rq {

// Confirmed when the user confirmed and the directory was accepted; the five
// choices are then in the settings. Cancelled when cancelled or closed (or on a
// platform without windows), kNoWindow when the window can't be created; the
// settings are then untouched.
DialogResult RunOptionsDialog(Session& session, const DialogState& state);

}  // namespace rq
