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
    if (word == u"/s" || word == u"--quiet") {
      parsed.quiet = true;
    } else if (word == u"/?" || word == u"-h" || word == u"--help") {
      parsed.usage = true;
    } else if (word == kRemoveForSwitch && has_value) {
      parsed.role = UninstallerRole::kRemovingCopy;
      parsed.original = arguments[++i];
    } else if (word == kFinishForSwitch && has_value) {
      parsed.role = UninstallerRole::kFinishingCopy;
      parsed.original = arguments[++i];
    } else if (word == kHandlesSwitch && has_value) {
      parsed.handles = arguments[++i];
    } else {
      parsed.usage = true;
      parsed.unknown = true;
    }
  }
  return parsed;
}

}  // namespace rq
