// The uninstaller's command line. Users and scripts pass "/S" or "--quiet"
// (no questions, no boxes) and "/?" (a usage box). The other two forms are the
// uninstaller's own: the original starts its copy in the temporary directory
// with "--remove-for ORIGINAL", and the copy starts itself again with
// "--finish-for ORIGINAL" to delete the original once it ended; each is given
// inherited handles, named after "--handles" (platform/processes.h), and is
// refused without them (uninstaller_main.cpp).
#pragma once

#include <cstdint>
#include <vector>

#include "base/text.h"

namespace rq {

enum class UninstallerRole { kOriginal, kRemovingCopy, kFinishingCopy };

struct UninstallerArguments {
  UninstallerRole role = UninstallerRole::kOriginal;
  bool quiet = false;
  bool usage = false;  // "/?", or an argument the uninstaller does not know
  bool unknown = false;  // such an argument: nothing is removed
  Text original;  // the original uninstaller's path, for the copy's roles
  Text handles;  // what the starter gave, as named after kHandlesSwitch
};

// `arguments` without the program's own name.
UninstallerArguments ParseUninstallerArguments(const std::vector<Text>& arguments);

// Pointers to literals, which take less room than named arrays.
inline constexpr const char16_t* kQuietSwitch = u"/S";
inline constexpr const char16_t* kRemoveForSwitch = u"--remove-for";
inline constexpr const char16_t* kFinishForSwitch = u"--finish-for";

}  // namespace rq
