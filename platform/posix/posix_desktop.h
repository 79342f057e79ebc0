// The desktop of a terminal: messages go to standard error, a Yes/No question
// reads its answer from standard input, programs start through the shell.
#pragma once

#include "platform/desktop.h"

namespace rq {

class PosixDesktop : public Desktop {
 public:
  MessageAnswer ShowMessage(const Text* caption, const Text& text, MessageButtons buttons) override;
  bool StartProcess(const Text& command_line, const Text& working_directory) override;
  bool OpenWithShell(const Text& file, const Text& parameters, const Text& working_directory) override;
};

}  // namespace rq
