// Texts of the built-in uninstaller that a project's own language file lacks
// (a project from before they were added, say), taken from the builder's
// ready translation of the same language, so that the uninstaller speaks that
// language rather than English.
#pragma once

#include <string>
#include <vector>

namespace rq {

struct AddedUninstallTexts {
  std::string text;               // the file with the lines added
  std::vector<std::string> keys;  // the keys added, in the ready translation's order
  int first_line = 0;             // the added lines are `first_line` on (from 1), `line_count` of them
  int line_count = 0;
};

// `own` and `ready` are UTF-8 language files (`ready` with the product's name
// filled in). The lines the installer would not read from `own`'s
// "[uninstall]" section are added at its end (or, without one, in a new one at
// the end of the file). A file whose sections the installer would misread
// (no "[install]", "[uninstall]" before it or with spaces after its bracket)
// is left as it is: the project check warns about it.
AddedUninstallTexts AddMissingUninstallTexts(const std::string& own, const std::string& ready);

}  // namespace rq
