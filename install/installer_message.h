// The installer's message box: caption "InstallTitle", the text of a language
// string, in the language loaded last.
#pragma once

#include "base/text.h"
#include "config/string_map.h"
#include "platform/desktop.h"

namespace rq {

MessageAnswer ShowInstallerMessage(Desktop& desktop, const LanguageStrings& strings, const Text& key,
                                   MessageButtons buttons);
// The same for a text the installer has built in: `built_in` when the
// language lacks the key or gives it empty.
MessageAnswer ShowInstallerMessage(Desktop& desktop, const LanguageStrings& strings, const Text& key,
                                   const Text& built_in, MessageButtons buttons);

}  // namespace rq
