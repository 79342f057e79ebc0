// The core joins paths with "\"; here they become POSIX paths in UTF-8.
#pragma once

#include <string>

#include "base/text.h"

namespace rq {

std::string ToPosixPath(const Text& path);

}  // namespace rq
