// The Windows desktop: messages in MessageBoxW over our foreground window,
// programs started with CreateProcessW, other files opened through the shell
// (ShellExecuteExW), as the user's double-click would.
#pragma once

#include "platform/desktop.h"

namespace rq {

// The messages alone; the uninstaller's backend.
class Win32MessageDesktop : public Desktop {
 public:
  MessageAnswer ShowMessage(const Text* caption, const Text& text, MessageButtons buttons) override;
};

// The installer's backend: the messages, and the start of another program.
class Win32Desktop final : public Win32MessageDesktop {
 public:
  bool StartProcess(const Text& command_line, const Text& working_directory) override;
  bool OpenWithShell(const Text& file, const Text& parameters, const Text& working_directory) override;
};

}  // namespace rq
