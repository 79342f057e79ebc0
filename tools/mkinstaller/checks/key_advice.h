// What to tell the author about a key that no reader knows: the known key it
// most likely meant, and characters at its edges that can't be seen (a tab, a
// no-break space), which the installer does not trim.
#pragma once

#include <string>
#include <vector>

namespace rq {

struct KeyAdvice {
  std::string nearest;    // the known key meant, or "" when none is close
  std::string invisible;  // "a tab at its end", or "" when there is none
};

KeyAdvice AdviseOnKey(const std::string& key, const std::vector<std::string>& known);

// "unknown key "K"" plus what `advice` knows, ready to follow a file and line.
std::string UnknownKeyText(const std::string& key, const KeyAdvice& advice, const std::string& reader);

}  // namespace rq
