// Texts of the installer or the built-in uninstaller that a project's own
// language file lacks (a project from before they were added, say), taken from
// the builder's ready translation of the same language, so that the programs
// speak that language rather than English.
#pragma once

#include <string>
#include <vector>

#include "tools/mkinstaller/checks/language_set_check.h"

namespace rq {

struct AddedSectionTexts {
  std::string text;               // the file with the lines added
  std::vector<std::string> keys;  // the keys added, in the ready translation's order
  AddedLines lines;
};

// `own` and `ready` are UTF-8 language files (`ready` with the product's name
// filled in); `section` is "install" or "uninstall". The lines of that
// section's texts that the installer would not read from `own` are added at
// the section's end (or, without an "[uninstall]", in a new one at the end of
// the file). A file whose sections the installer would misread (no
// "[install]", "[uninstall]" before it or with spaces after its bracket) is
// left as it is: the project check warns about it.
AddedSectionTexts AddMissingSectionTexts(const std::string& own, const std::string& ready, const std::string& section);

}  // namespace rq
