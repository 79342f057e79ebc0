// A one-line progress bar for long packing work, drawn only on a terminal.
#pragma once

#include <cstdint>
#include <mutex>
#include <ostream>
#include <string>

namespace rq {

class ProgressBar {
 public:
  // Draws nothing unless `enabled` (the caller checks that the stream is a terminal).
  ProgressBar(std::ostream& out, std::string label, uint64_t total, bool enabled);
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  // Safe to call from several threads.
  void Advance(uint64_t amount);
  // Ends the line; called by the destructor when not called before.
  void Finish();

 private:
  void Draw(int percent);

  std::ostream& out_;
  std::string label_;
  uint64_t total_;
  bool enabled_;
  bool finished_ = false;
  uint64_t done_ = 0;
  int shown_percent_ = -1;
  std::mutex mutex_;
};

}  // namespace rq
