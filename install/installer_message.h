// The installer's message box: caption "InstallTitle", the text of a language
// string, in the language loaded last.
#pragma once

#include "base/text.h"
#include "install/session.h"
#include "platform/desktop.h"

namespace rq {

MessageAnswer ShowInstallerMessage(Session& session, const Text& key, MessageButtons buttons);

}  // namespace rq
