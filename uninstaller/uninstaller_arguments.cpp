/*
 * Reads the arguments in one pass into flags, a role and the values that follow switches; a
 * repeated switch overwrites the earlier value.
 */
#include "uninstaller/uninstaller_arguments.h"

#include "config/syntax.h"
#include "platform/processes.h"
#include "uninstaller/path_rules.h"

namespace rq {

UninstallerArguments ParseUninstallerArguments(const std::vector<Text>& arguments) {
  UninstallerArguments parsed;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const Text word = FoldAsciiCase(arguments[i]);
    const bool has_value = i + 1 < arguments.size();
    Text* value = nullptr;  // where the next argument goes
    if (word == u"/s" || word == u"--quiet") {
      parsed.quiet = true;
    } else if (word == u"/?" || word == u"-h" || word == u"--help") {
      parsed.usage = true;
    } else if (word == kRemoveForSwitch && has_value) {
      parsed.role = UninstallerRole::kRemovingCopy;
      value = &parsed.original;
    } else if (word == kFinishForSwitch && has_value) {
      parsed.role = UninstallerRole::kFinishingCopy;
      value = &parsed.original;
    } else if (word == kHandlesSwitch && has_value) {
      value = &parsed.handles;
    } else {
      // A switch that needs a value but comes last also ends here.
      parsed.usage = true;
      parsed.unknown = true;
    }
    // Taken unfolded and never read as a switch: after "--handles", "/S" becomes the handles text
    // and quiet stays false.
    if (value != nullptr) *value = arguments[++i];
  }
  return parsed;
}

}  // namespace rq
