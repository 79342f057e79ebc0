// The first window of a run: the user picks one of the payload's languages, and
// the window re-labels itself in each language as it is picked.
#pragma once

#include "install/session.h"
#include "ui/dialog_state.h"

namespace rq {

// True when the user confirmed; false when the user cancelled or closed the
// window, or when there is no window. Loads the first language before the
// window opens and every language picked afterwards; measures the layout
// metrics into `state`.
bool RunLanguageDialog(Session& session, DialogState& state);

}  // namespace rq
