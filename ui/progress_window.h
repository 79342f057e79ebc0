// The small window that shows how far the installation has come. It opens only
// once the installation has run for about a second, so that a short one shows
// no window at all, and it stays until it is closed before the final report.
// It can't be cancelled: nothing in the installation may stop halfway.
//
// Above its bar a line says what is being done, from a language text in which
// "{{File}}" stands for the item at work and "{{Percent}}" for the share done
// ("Installing: doc\manual.pdf — 45 %"). A long path is shortened in its
// middle, so the line fits whatever the item.
#pragma once

#include <cstdint>

#include "base/progress.h"
#include "base/text.h"
#include "platform/environment.h"
#include "platform/windowing.h"
#include "ui/layout_metrics.h"

namespace rq {

// The line's text: `line` with "{{File}}" and "{{Percent}}" filled in.
Text ProgressLineText(const Text& line, const Text& item, int32_t percent);

class ProgressWindow : public Progress {
 public:
  // Shown after this long; measured from Start.
  static constexpr uint32_t kShowAfterMs = 1000;
  // The line changes at most this often, so that it can be read (and a tool
  // reading the window sees it hold still between two looks).
  static constexpr uint32_t kLineEveryMs = 200;

  // `windowing` may be null: there is then nothing to show.
  ProgressWindow(ProgressWindowing* windowing, Environment& env) : windowing_(windowing), env_(env) {}
  ProgressWindow(const ProgressWindow&) = delete;
  ProgressWindow& operator=(const ProgressWindow&) = delete;
  ~ProgressWindow() override { Close(); }

  // The installation begins now; the window, once shown, bears `title`, and
  // the line `line`. Items below `item_root` are shown by their path below it.
  void Start(const Text& title, const Text& line = Text(), const Text& item_root = Text());
  void Begin(uint64_t total) override;
  // Counts the bytes, opens the window when its time has come, moves its bar
  // and handles the messages waiting, so that it stays drawn and movable.
  void Advance(uint64_t bytes) override;
  void Item(const Text& name) override;
  // Destroys the window, if it was shown. Advance does nothing afterwards.
  void Close();

 private:
  void Open();
  void LayOut(bool place_window);
  void ShowLine(bool now);
  int32_t Position() const;

  ProgressWindowing* windowing_;
  Environment& env_;
  Text title_;
  Text line_;
  Text item_root_;
  Text item_;
  bool started_ = false;
  bool closed_ = false;
  uint32_t start_ticks_ = 0;
  uint64_t total_ = 0;
  uint64_t done_ = 0;
  WindowHandle window_ = nullptr;
  ControlHandle line_control_ = nullptr;
  ControlHandle bar_ = nullptr;
  LayoutMetrics metrics_;
  int32_t shown_position_ = -1;
  int32_t shown_percent_ = -1;  // -1: the line is to be set anew
  uint32_t line_ticks_ = 0;
};

}  // namespace rq
