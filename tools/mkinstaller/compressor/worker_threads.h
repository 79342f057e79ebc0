// The threads the builder starts beside the calling one: the compressor's
// segments and its match-finding helper, and the packer's pool. Each
// schedule waits for its own things under its own lock; what they share is
// here: a thread that cannot be started is no fault (the work must be such
// that the threads already running, the caller's among them, can do it all),
// and every thread started is joined before the caller goes on, also when it
// leaves by an exception.
#pragma once

#include <functional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace rq::compressor {

class WorkerThreads {
 public:
  WorkerThreads() = default;
  WorkerThreads(const WorkerThreads&) = delete;
  WorkerThreads& operator=(const WorkerThreads&) = delete;
  ~WorkerThreads() { Join(); }

  // Runs `work` on a thread of its own; false when the system has none to give.
  bool Start(std::function<void()> work) {
    try {
      threads_.emplace_back(std::move(work));
      return true;
    } catch (const std::system_error&) {
      return false;
    }
  }

  // Waits for every thread started.
  void Join() {
    for (std::thread& thread : threads_) thread.join();
    threads_.clear();
  }

 private:
  std::vector<std::thread> threads_;
};

}  // namespace rq::compressor
