#include "install/installer_message.h"

namespace rq {

MessageAnswer ShowInstallerMessage(Desktop& desktop, const LanguageStrings& strings, const Text& key,
                                   MessageButtons buttons) {
  // Before any language is loaded there is no title: the platform's default
  // caption shows then, and the text is empty.
  const Text* caption = strings.Has(u"InstallTitle") ? &strings.Get(u"InstallTitle") : nullptr;
  return desktop.ShowMessage(caption, strings.Get(key), buttons);
}

}  // namespace rq
