// What the language dialog leaves for the options dialog: the layout metrics it
// measured and the position of the language it loaded last. The driver owns one
// for the run and hands it to both dialogs.
#pragma once

#include <cstdint>

#include "ui/layout_metrics.h"

namespace rq {

struct DialogState {
  LayoutMetrics metrics;
  // Kept as one signed byte, like the metrics: positions from 128 on are stored
  // wrapped and never compare equal to the list's item data again.
  int8_t current_language = 0;
};

}  // namespace rq
