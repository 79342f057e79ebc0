/*
 * Encodes a path as UTF-8, then swaps backslashes, whose byte multibyte characters never contain.
 */
#include "platform/posix/posix_path.h"

#include "base/utf8.h"

namespace rq {

std::string ToPosixPath(const Text& path) {
  std::string out = TextToUtf8(path);
  for (char& c : out) {
    if (c == '\\') c = '/';
  }
  return out;
}

}  // namespace rq
