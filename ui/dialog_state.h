// What the language dialog leaves for the options dialog: the layout metrics it
// measured and the position of the language it loaded last. The driver owns one
// for the run and hands it to both dialogs.
#pragma once

#include <cstdint>

#include "ui/layout_metrics.h"

namespace rq {

// How a dialog ended. A window that can't be made (no display driver, no
// desktop heap left, a hook refusing it) is not the user's cancel: the run has
// failed, and the user is told so, instead of a double-click that does nothing.
enum class DialogResult { kConfirmed, kCancelled, kNoWindow };

struct DialogState {
  LayoutMetrics metrics;
  // Kept as one signed byte, like the metrics: positions from 128 on are stored
  // wrapped and never compare equal to the list's item data again.
  int8_t current_language = 0;
};

}  // namespace rq
