/*
 * Draws a text progress bar that rewrites its own line by a carriage return. Advance may be called
 * from several threads and redraws only when the whole percentage changes; the destructor calls
 * Finish, which draws 100 and ends the line once.
 */
#include "tools/mkinstaller/packing/progress_bar.h"

#include <cstdio>

namespace rq {

ProgressBar::ProgressBar(std::ostream& out, std::string label, uint64_t total, bool enabled)
    : out_(out), label_(std::move(label)), total_(total), enabled_(enabled) {
  if (enabled_) Draw(0);
}

ProgressBar::~ProgressBar() { Finish(); }

void ProgressBar::Advance(uint64_t amount) {
  if (!enabled_) return;
  std::lock_guard<std::mutex> lock(mutex_);
  done_ += amount;
  int percent = total_ == 0 ? 100 : static_cast<int>(done_ * 100 / total_);
  if (percent > 100) percent = 100;
  if (percent != shown_percent_) Draw(percent);
}

void ProgressBar::Finish() {
  if (!enabled_ || finished_) return;
  std::lock_guard<std::mutex> lock(mutex_);
  finished_ = true;
  Draw(100);
  out_ << '\n' << std::flush;
}

// Callers hold mutex_, except the constructor, when no other thread has the object yet. Division
// rounds down: 50 percent fills 15 of 30 places, 33 percent 9.
void ProgressBar::Draw(int percent) {
  constexpr int kWidth = 30;
  int filled = percent * kWidth / 100;
  std::string bar(static_cast<std::size_t>(filled), '#');
  bar.append(static_cast<std::size_t>(kWidth - filled), '-');
  char sizes[64];
  std::snprintf(sizes, sizeof sizes, "%.1f / %.1f MiB", done_ / 1048576.0, total_ / 1048576.0);
  out_ << '\r' << label_ << " [" << bar << "] " << percent << "%  " << sizes << "   "
       << std::flush;
  shown_percent_ = percent;
}

}  // namespace rq
