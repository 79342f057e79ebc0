// The desktop of a terminal: messages go to standard error, a Yes/No question
// reads a line of standard input as its answer, programs start directly (never
// through a shell), other files through the desktop's opener. No program of the
// product runs on it: it serves the native tests.
#pragma once

#include <stdio.h>

#include "platform/desktop.h"

namespace rq {

class PosixDesktop : public Desktop {
 public:
  // Messages are written to `messages`, answers read from `answers`.
  explicit PosixDesktop(FILE* answers = stdin, FILE* messages = stderr)
      : answers_(answers), messages_(messages) {}

  MessageAnswer ShowMessage(const Text* caption, const Text& text, MessageButtons buttons) override;
  bool StartProcess(const Text& command_line, const Text& working_directory) override;
  bool OpenWithShell(const Text& file, const Text& parameters, const Text& working_directory) override;

 private:
  FILE* answers_;
  FILE* messages_;
};

}  // namespace rq
