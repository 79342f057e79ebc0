// A text file's lines as the installer's line reader splits and decodes them,
// so that the project check can name each line by its number.
#pragma once

#include <cstdint>
#include <vector>

#include "base/text.h"

namespace rq {

// Line k of the file (counting from 1) is element k - 1. A byte-order mark at
// the start is stepped over, as a section search from the top does.
std::vector<Text> ReadNumberedLines(const std::vector<uint8_t>& bytes);

}  // namespace rq
