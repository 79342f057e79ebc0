#include "tools/mkinstaller/packing/parallel_packer.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <numeric>

#include "tools/mkinstaller/common/build_error.h"
#include "tools/mkinstaller/common/byte_io.h"
#include "tools/mkinstaller/common/host_files.h"
#include "tools/mkinstaller/compressor/compressor.h"
#include "tools/mkinstaller/compressor/worker_threads.h"

namespace rq {

namespace {

uint64_t JobSize(const PackJob& job) {
  return job.source.empty() ? job.bytes.size() : job.expected_size;
}

// One entry on its way: waiting, its bytes being read, open (its pieces being
// compressed), or done (packed, failed or left out).
struct Entry {
  enum class State { kWaiting, kLoading, kOpen, kDone };
  State state = State::kWaiting;
  std::size_t size = 0;
  int level = 0;
  std::vector<uint8_t> loaded;  // the file's bytes, for an entry read from disk
  const uint8_t* data = nullptr;
  std::size_t pieces = 0;  // none for an empty entry
  std::size_t next_piece = 0;
  std::size_t pieces_done = 0;
  unsigned at_work = 0;  // tasks of it running
  bool released = false;  // its memory given back
  std::vector<compressor::BitRun> runs;
  uint64_t resident = 0;    // planned while open: the entry, its stream, its check
  uint64_t piece_work = 0;  // planned for each piece at work
};

// What a worker does next: read an entry and compress its first piece, or
// compress a piece of an open entry.
struct Task {
  std::size_t entry = SIZE_MAX;
  std::size_t piece = 0;
  bool load = false;
  bool helper = false;
  uint64_t planned = 0;
};

class Scheduler {
 public:
  Scheduler(std::vector<PackJob>& jobs, int level, const PackBudget& budget, ProgressBar* progress)
      : jobs_(jobs), threads_(std::max(budget.threads, 1u)), memory_(budget.memory),
        progress_(progress), entries_(jobs.size()), results_(jobs.size()), errors_(jobs.size()),
        order_(jobs.size()) {
    std::iota(order_.begin(), order_.end(), 0);
    // Largest first keeps the threads busy to the end; the order of results stays.
    std::stable_sort(order_.begin(), order_.end(),
                     [&](std::size_t a, std::size_t b) { return JobSize(jobs[a]) > JobSize(jobs[b]); });
    for (std::size_t i = 0; i < jobs.size(); ++i) {
      Entry& e = entries_[i];
      e.size = JobSize(jobs[i]);
      e.level = jobs[i].level != 0 ? jobs[i].level : level;
      e.pieces = e.size == 0 ? 0 : StreamPieceCount(e.size);
      e.runs.resize(e.pieces);
      // The stream as if nothing compressed, in pieces and then joined.
      e.resident = e.size + 2 * (e.size + e.size / 64 + 64) + StreamCheckBytes(e.size);
      e.piece_work = e.size == 0 ? 0 : StreamPieceWorkBytes(e.size, e.level);
      unstarted_ += std::max<std::size_t>(e.pieces, 1);
    }
  }

  std::vector<PackedEntry> Run(PackUse* use) {
    compressor::WorkerThreads pool;
    const unsigned workers = static_cast<unsigned>(std::min<std::size_t>(threads_, std::max<std::size_t>(unstarted_, 1)));
    for (unsigned t = 1; t < workers; ++t) {
      if (!pool.Start([this] { Work(); })) break;  // fewer threads, the same entries
    }
    Work();
    pool.Join();
    if (use != nullptr) use->peak = peak_;
    for (std::exception_ptr& error : errors_) {
      if (error) std::rethrow_exception(error);
    }
    return std::move(results_);
  }

 private:
  void Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      Task task;
      changed_.wait(lock, [&] { return Pick(&task) || running_ == 0; });
      if (task.entry == SIZE_MAX) {
        changed_.notify_all();
        return;  // nothing is left that anyone could start
      }
      lock.unlock();
      std::exception_ptr error;
      bool finish = false;
      try {
        if (task.load) Load(task.entry);
        lock.lock();
        Entry& e = entries_[task.entry];
        if (task.load) {
          e.state = Entry::State::kOpen;
          changed_.notify_all();  // its other pieces can start now
        }
        lock.unlock();
        if (e.pieces != 0) {
          compressor::HelperPolicy help{task.helper, [&] { return OfferHelper(&task); }};
          compressor::BitRun run = CompressStreamPiece(e.data, e.size, e.level, task.piece, help);
          lock.lock();
          e.runs[task.piece] = std::move(run);
          finish = ++e.pieces_done == e.pieces && e.state == Entry::State::kOpen;
          lock.unlock();
        } else {
          finish = true;
        }
        if (progress_ != nullptr) progress_->Advance(PieceSize(e, task.piece));
        if (finish) Finish(task.entry);
      } catch (...) {
        error = std::current_exception();
      }
      lock.lock();
      Entry& e = entries_[task.entry];
      in_use_ -= task.planned - (task.load ? e.resident : 0);
      busy_ -= task.helper ? 2 : 1;
      --running_;
      --e.at_work;
      if (error) Fail(task.entry, error);
      if (finish || error) Close(task.entry);
      Release(task.entry);
      changed_.notify_all();
    }
  }

  // The next task that fits the threads and the memory, taken: pieces of open
  // entries first, so that they finish and give back their memory, then the
  // next entry in size order. With nothing at work, anything fits.
  bool Pick(Task* task) {
    if (busy_ >= threads_) return false;
    for (int pass = 0; pass < 2; ++pass) {
      for (std::size_t index : order_) {
        Entry& e = entries_[index];
        const bool open = pass == 0 && e.state == Entry::State::kOpen && e.next_piece < e.pieces;
        const bool waiting = pass == 1 && e.state == Entry::State::kWaiting && index < first_failed_;
        if (!open && !waiting) continue;
        const uint64_t need = e.piece_work + (waiting ? e.resident : 0);
        if (running_ != 0 && memory_ != 0 && in_use_ + need > memory_) continue;
        task->entry = index;
        task->piece = e.pieces == 0 ? 0 : e.next_piece++;
        task->load = waiting;
        task->planned = need;
        --unstarted_;
        // Threads no other piece could use help this one find its matches.
        task->helper = threads_ - busy_ - 1 > unstarted_;
        if (waiting) e.state = Entry::State::kLoading;
        ++e.at_work;
        in_use_ += need;
        peak_ = std::max(peak_, in_use_);
        busy_ += task->helper ? 2 : 1;
        ++running_;
        return true;
      }
    }
    return false;
  }

  // A piece at work alone takes a helper once a thread is left over that no
  // piece waiting to start could use.
  bool OfferHelper(Task* task) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (task->helper || threads_ - busy_ <= unstarted_) return false;
    task->helper = true;
    ++busy_;
    return true;
  }

  // Reads an entry from its file, which must still have the size it had, and
  // after the read the modification time too: a write during the read or
  // since the check changes it.
  void Load(std::size_t index) {
    PackJob& job = jobs_[index];
    Entry& e = entries_[index];
    if (job.source.empty()) {
      RefuseOversizedEntry(e.size);
      e.data = job.bytes.data();
      return;
    }
    try {
      RefuseOversizedEntry(e.size);
    } catch (const BuildError& error) {
      throw BuildError(job.name + ": " + error.what());
    }
    e.loaded = ReadFileBytes(job.source);
    if (e.loaded.size() != job.expected_size) {
      throw BuildError(Shown(job.source) + ": changed while the installer was built (" +
                       std::to_string(e.loaded.size()) + " bytes, expected " +
                       std::to_string(job.expected_size) + ")");
    }
    if (job.expected_stamp) {
      host::FileFacts facts;
      std::string error;
      std::string what;
      if (!host::ReadFileFacts(job.source, &facts, &error)) {
        what = "can't be looked at now: " + error;
      } else if (facts.size != job.expected_size) {
        what = std::to_string(facts.size) + " bytes now, expected " + std::to_string(job.expected_size);
      } else if (facts.stamp != *job.expected_stamp) {
        what = "written again at the same size since it was checked";
      }
      if (!what.empty()) throw BuildError(Shown(job.source) + ": changed while the installer was built (" + what + ")");
    }
    e.data = e.loaded.data();
  }

  // Joins an entry's pieces and checks its stream.
  void Finish(std::size_t index) {
    Entry& e = entries_[index];
    PackedEntry packed;
    if (e.size == 0) {
      packed.unpacked_size = 0;
    } else {
      try {
        std::vector<uint8_t> stream = JoinStreamPieces(e.data, e.size, e.runs);
        e.runs.clear();
        packed = PackedFromStream(e.data, e.size, e.level, std::move(stream));
      } catch (const BuildError& error) {
        throw BuildError(jobs_[index].name + ": " + error.what());
      }
    }
    std::lock_guard<std::mutex> lock(mutex_);
    results_[index] = std::move(packed);
  }

  // After a failure only the jobs before it still start, so the error reported
  // is always that of the first failing job.
  void Fail(std::size_t index, std::exception_ptr error) {
    if (!errors_[index]) errors_[index] = error;
    first_failed_ = std::min(first_failed_, index);
  }

  // An entry packed or failed: none of its pieces starts any more.
  void Close(std::size_t index) {
    Entry& e = entries_[index];
    if (e.state == Entry::State::kDone) return;
    unstarted_ -= e.pieces - e.next_piece;
    e.next_piece = e.pieces;
    e.state = Entry::State::kDone;
  }

  // A closed entry's memory goes back once no piece of it is at work.
  void Release(std::size_t index) {
    Entry& e = entries_[index];
    if (e.state != Entry::State::kDone || e.at_work != 0 || e.released) return;
    e.released = true;
    in_use_ -= e.resident;
    std::vector<compressor::BitRun>().swap(e.runs);
    std::vector<uint8_t>().swap(e.loaded);
  }

  static uint64_t PieceSize(const Entry& e, std::size_t piece) {
    if (e.pieces <= 1) return e.size;
    return std::min<uint64_t>(kSegmentSize, e.size - piece * kSegmentSize);
  }

  std::vector<PackJob>& jobs_;
  const unsigned threads_;
  const uint64_t memory_;
  ProgressBar* const progress_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Entry> entries_;
  std::vector<PackedEntry> results_;
  std::vector<std::exception_ptr> errors_;
  std::vector<std::size_t> order_;
  std::size_t first_failed_ = SIZE_MAX;
  std::size_t unstarted_ = 0;  // tasks not yet started, over all entries
  unsigned busy_ = 0;          // threads at work, helpers included
  unsigned running_ = 0;       // tasks at work
  uint64_t in_use_ = 0;
  uint64_t peak_ = 0;
};

}  // namespace

std::vector<PackedEntry> PackAll(std::vector<PackJob>& jobs, int level, const PackBudget& budget,
                                 ProgressBar* progress, PackUse* use) {
  return Scheduler(jobs, level, budget, progress).Run(use);
}

}  // namespace rq
