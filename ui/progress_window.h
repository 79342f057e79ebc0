// The small window that shows how far the installation has come. It opens only
// once the installation has run for about a second, so that a short one shows
// no window at all, and it stays until it is closed before the final report.
// It can't be cancelled: nothing in the installation may stop halfway.
#pragma once

#include <cstdint>

#include "base/progress.h"
#include "base/text.h"
#include "platform/environment.h"
#include "platform/windowing.h"

namespace rq {

class ProgressWindow : public Progress {
 public:
  // Shown after this long; measured from Start.
  static constexpr uint32_t kShowAfterMs = 1000;

  // `windowing` may be null: there is then nothing to show.
  ProgressWindow(Windowing* windowing, Environment& env) : windowing_(windowing), env_(env) {}
  ProgressWindow(const ProgressWindow&) = delete;
  ProgressWindow& operator=(const ProgressWindow&) = delete;
  ~ProgressWindow() override { Close(); }

  // The installation begins now; the window, once shown, bears `title`.
  void Start(const Text& title);
  void Begin(uint64_t total) override;
  // Counts the bytes, opens the window when its time has come, moves its bar
  // and handles the messages waiting, so that it stays drawn and movable.
  void Advance(uint64_t bytes) override;
  // Destroys the window, if it was shown. Advance does nothing afterwards.
  void Close();

 private:
  void Open();
  int32_t Position() const;

  Windowing* windowing_;
  Environment& env_;
  Text title_;
  bool started_ = false;
  bool closed_ = false;
  uint32_t start_ticks_ = 0;
  uint64_t total_ = 0;
  uint64_t done_ = 0;
  WindowHandle window_ = nullptr;
  ControlHandle bar_ = nullptr;
  int32_t shown_position_ = -1;
};

}  // namespace rq
