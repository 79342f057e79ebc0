// What the driver needs of the desktop besides files: a modal message and the
// start of another program.
#pragma once

#include "base/text.h"

namespace rq {

enum class MessageButtons { kOk, kYesNo };
enum class MessageAnswer { kOk, kYes, kNo };

class Desktop {
 public:
  // A modal message box. With `caption` null the platform's default caption shows.
  virtual MessageAnswer ShowMessage(const Text* caption, const Text& text, MessageButtons buttons) = 0;

  // Starts a program from a whole command line without waiting for it; an empty
  // working directory means the installer's own. Refused (false) by a backend
  // without it: the uninstaller's, which starts no program this way.
  virtual bool StartProcess(const Text& /*command_line*/, const Text& /*working_directory*/) { return false; }
  // Opens a file with its default action; the fallback when CreateProcess
  // fails. Refused as StartProcess is.
  virtual bool OpenWithShell(const Text& /*file*/, const Text& /*parameters*/, const Text& /*working_directory*/) {
    return false;
  }

 protected:
  // Never deleted through the interface (each backend lives where its program
  // or test made it), so that no table of virtual functions holds a destructor.
  ~Desktop() = default;
};

}  // namespace rq
