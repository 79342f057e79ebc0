#include "ui/progress_window.h"

namespace rq {
namespace {

// Client area and bar, in pixels.
constexpr int32_t kClientWidth = 360;
constexpr int32_t kClientHeight = 56;
constexpr int32_t kBarMargin = 16;
constexpr int32_t kBarHeight = 20;

}  // namespace

void ProgressWindow::Start(const Text& title) {
  title_ = title;
  started_ = true;
  closed_ = false;
  start_ticks_ = env_.TickCount();
}

void ProgressWindow::Begin(uint64_t total) {
  total_ = total;
  done_ = 0;
}

void ProgressWindow::Advance(uint64_t bytes) {
  done_ += bytes;
  if (!started_ || closed_ || windowing_ == nullptr) return;
  if (window_ == nullptr) {
    // A signed difference of tick counts holds across the counter's wrap.
    if (static_cast<int32_t>(env_.TickCount() - start_ticks_) < static_cast<int32_t>(kShowAfterMs)) return;
    Open();
    if (window_ == nullptr) {
      closed_ = true;  // no window to be had: the installation goes on without one
      return;
    }
  }
  const int32_t position = Position();
  if (position != shown_position_) {
    windowing_->SetControlState(bar_, position);
    shown_position_ = position;
  }
  windowing_->PumpMessages();
}

void ProgressWindow::Close() {
  if (window_ != nullptr) windowing_->DestroyWindow(window_);
  window_ = nullptr;
  bar_ = nullptr;
  closed_ = true;
}

void ProgressWindow::Open() {
  const WindowSize outer = windowing_->OuterSize({kClientWidth, kClientHeight});
  const WindowSize screen = windowing_->ScreenSize();
  const WindowPoint centred{(screen.width - outer.width) / 2, (screen.height - outer.height) / 2};
  window_ = windowing_->CreateProgressWindow(centred, outer, title_);
  if (window_ == nullptr) return;
  bar_ = windowing_->CreateControl(window_, ControlKind::kProgressBar, kBarMargin, (kClientHeight - kBarHeight) / 2,
                                   kClientWidth - 2 * kBarMargin, kBarHeight, Text());
  shown_position_ = -1;
  windowing_->ShowWindow(window_);
}

// Bytes done out of the total, in steps of the bar's range; full when the
// total is unknown (0) or has been passed.
int32_t ProgressWindow::Position() const {
  if (total_ == 0 || done_ >= total_) return kProgressRange;
  return static_cast<int32_t>(done_ * kProgressRange / total_);
}

}  // namespace rq
