// The uninstaller's texts: from the log's "[uninstall]" section, in the
// language the user installed in, each falling back to built-in English when
// the log lacks it (or gives it empty). "\n" in a text stands for a line break.
#pragma once

#include "base/text.h"

namespace rq {

// kProgressLine, the removal progress window's line, comes after kNoResult:
// the builder's checks of a project's texts go up to kNoResult, and a language
// that lacks the line shows the English one without a warning.
enum class UninstallText { kTitle, kConfirm, kDone, kPartial, kNoLog, kOtherFolder, kSkipped, kNoResult, kProgressLine };
constexpr int kUninstallTextCount = static_cast<int>(UninstallText::kProgressLine) + 1;

// The texts a log's head gives, each under its own key: a key given twice
// keeps its later text (the language chosen last); a key the uninstaller has
// no text of is not kept.
class UninstallTexts {
 public:
  void Set(const Text& key, const Text& value);
  const Text& Get(UninstallText which) const { return texts_[static_cast<int>(which)]; }

 private:
  Text texts_[kUninstallTextCount];
};

Text UninstallTextKey(UninstallText which);
Text BuiltInUninstallText(UninstallText which);
Text LookUpUninstallText(const UninstallTexts& texts, UninstallText which);

}  // namespace rq
