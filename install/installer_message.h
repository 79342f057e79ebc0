// The installer's message box: caption "InstallTitle", the text of a language
// string, in the language loaded last.
#pragma once

#include "base/text.h"
#include "config/string_map.h"
#include "platform/desktop.h"

namespace rq {

// Given `built_in` (ASCII), a text the installer has built in: shown when the
// language lacks the key or gives it empty.
MessageAnswer ShowInstallerMessage(Desktop& desktop, const LanguageStrings& strings, const char* key,
                                   MessageButtons buttons, const char* built_in = nullptr);

}  // namespace rq
