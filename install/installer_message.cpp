#include "install/installer_message.h"
#include "config/language_keys.h"

namespace rq {

MessageAnswer ShowInstallerMessage(Desktop& desktop, const LanguageStrings& strings, const Text& key,
                                   MessageButtons buttons) {
  // Before any language is loaded there is no title: the platform's default
  // caption shows then, and the text is empty.
  const Text* caption = strings.Has(lang::kInstallTitle) ? &strings.Get(lang::kInstallTitle) : nullptr;
  return desktop.ShowMessage(caption, strings.Get(key), buttons);
}

MessageAnswer ShowInstallerMessage(Desktop& desktop, const LanguageStrings& strings, const Text& key,
                                   const Text& built_in, MessageButtons buttons) {
  const Text* caption = strings.Has(lang::kInstallTitle) ? &strings.Get(lang::kInstallTitle) : nullptr;
  const Text& text = strings.Get(key);
  return desktop.ShowMessage(caption, text.empty() ? built_in : text, buttons);
}

}  // namespace rq
