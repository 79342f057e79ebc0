// Kept apart from the rest of the conversion: only the builder, the tests and the
// POSIX backend use std::string, and the stub must not link it.
#include "base/utf8.h"

namespace rq {

std::string TextToUtf8(const Text& text) {
  std::vector<char> bytes = Utf8Bytes(text);
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace rq
