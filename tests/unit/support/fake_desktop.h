// A desktop that records every message box and program start, and answers
// Yes/No questions from a script.
#pragma once

#include <optional>
#include <vector>

#include "platform/desktop.h"

namespace rq::test {

class FakeDesktop : public Desktop {
 public:
  struct Message {
    std::optional<Text> caption;  // empty: the platform's default caption
    Text text;
    MessageButtons buttons;
  };
  struct Start {
    Text command_line_or_file;
    Text parameters;
    Text working_directory;
    bool through_shell;
  };

  std::vector<Message> messages;
  std::vector<Start> starts;
  MessageAnswer answer = MessageAnswer::kNo;  // for Yes/No questions
  bool process_starts = true;
  bool shell_opens = true;

  MessageAnswer ShowMessage(const Text* caption, const Text& text, MessageButtons buttons) override {
    messages.push_back(Message{caption ? std::optional<Text>(*caption) : std::nullopt, text, buttons});
    return buttons == MessageButtons::kOk ? MessageAnswer::kOk : answer;
  }
  bool StartProcess(const Text& command_line, const Text& working_directory) override {
    if (!process_starts) return false;
    starts.push_back(Start{command_line, Text(), working_directory, false});
    return true;
  }
  bool OpenWithShell(const Text& file, const Text& parameters, const Text& working_directory) override {
    if (!shell_opens) return false;
    starts.push_back(Start{file, parameters, working_directory, true});
    return true;
  }
};

}  // namespace rq::test
