// The uninstaller's texts: from the log's "[uninstall]" section, in the
// language the user installed in, each falling back to built-in English when
// the log lacks it (or gives it empty). "\n" in a text stands for a line break.
#pragma once

#include "base/text.h"
#include "config/string_map.h"

namespace rq {

// kProgressLine, the removal progress window's line, comes after kNoResult:
// the builder's checks of a project's texts go up to kNoResult, and a language
// that lacks the line shows the English one without a warning.
enum class UninstallText { kTitle, kConfirm, kDone, kPartial, kNoLog, kOtherFolder, kSkipped, kNoResult, kProgressLine };

Text UninstallTextKey(UninstallText which);
Text BuiltInUninstallText(UninstallText which);
Text LookUpUninstallText(const StringMap& texts, UninstallText which);

}  // namespace rq
