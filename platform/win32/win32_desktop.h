// The Windows desktop: messages in MessageBoxW over our foreground window,
// programs started with CreateProcessW, other files opened through the shell
// (ShellExecuteExW), as the user's double-click would.
#pragma once

#include "platform/desktop.h"

namespace rq {

class Win32Desktop : public Desktop {
 public:
  MessageAnswer ShowMessage(const Text* caption, const Text& text, MessageButtons buttons) override;
  bool StartProcess(const Text& command_line, const Text& working_directory) override;
  bool OpenWithShell(const Text& file, const Text& parameters, const Text& working_directory) override;
};

}  // namespace rq
