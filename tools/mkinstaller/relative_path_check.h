// Whether a relative path from the "[files]" section can be installed: the
// installer joins it to the installation directory as it stands, so it must stay
// inside that directory and survive the line and field syntax it travels in.
#pragma once

#include <string>

namespace rq {

// Empty when the path (UTF-8) is fine; otherwise what is wrong, for a message.
std::string CheckRelativePath(const std::string& path);

// A name that stays in the folder it is joined to: no separator, not "." or "..".
bool IsPlainFileName(const std::string& name);

}  // namespace rq
