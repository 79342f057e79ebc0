// The folder chooser as the options dialog uses it: the start folder trimmed the
// way the platform's browser wants it, and the answer always ending with "\".
#pragma once

#include "base/text.h"
#include "platform/windowing.h"

namespace rq {

// The chosen folder's path ending with "\", or empty text when the user
// cancelled. The start folder is cut to 259 characters and loses a final "\"
// unless it is a drive root such as "C:\".
Text ChooseFolder(Windowing& windowing, const Text& title, const Text& initial_path);

}  // namespace rq
