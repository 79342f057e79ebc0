#include "install/installer_message.h"
#include "config/language_keys.h"

namespace rq {

MessageAnswer ShowInstallerMessage(Desktop& desktop, const LanguageStrings& strings, const char* key,
                                   MessageButtons buttons, const char* built_in) {
  // Before any language is loaded there is no title: the platform's default
  // caption shows then, and the text is empty.
  const Text* caption = strings.Lookup(lang::kInstallTitle);
  const Text& text = strings.Get(key);
  if (text.empty() && built_in != nullptr) return desktop.ShowMessage(caption, AsciiText(built_in), buttons);
  return desktop.ShowMessage(caption, text, buttons);
}

}  // namespace rq
