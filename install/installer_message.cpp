#include "install/installer_message.h"

namespace rq {

MessageAnswer ShowInstallerMessage(Session& session, const Text& key, MessageButtons buttons) {
  // Before any language is loaded there is no title: the platform's default
  // caption shows then, and the text is empty.
  const Text* caption = session.strings.Has(u"InstallTitle") ? &session.strings.Get(u"InstallTitle") : nullptr;
  return session.platform.desktop.ShowMessage(caption, session.strings.Get(key), buttons);
}

}  // namespace rq
