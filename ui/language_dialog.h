// The first window of a run: the user picks one of the payload's languages, and
// the window re-labels itself in each language as it is picked.
#pragma once

#include "install/session.h"
#include "ui/dialog_state.h"

namespace rq {

// Confirmed or cancelled (also closed) by the user, cancelled too on a platform
// without windows; kNoWindow when the window can't be created. Loads the first language before the
// window opens and every language picked afterwards; measures the layout
// metrics into `state`.
DialogResult RunLanguageDialog(Session& session, DialogState& state);

}  // namespace rq
