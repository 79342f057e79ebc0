#include "tools/mkinstaller/compressor/parallel_segments.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <vector>

#include "tools/mkinstaller/compressor/segment_compressor.h"
#include "tools/mkinstaller/compressor/stream_writer.h"
#include "tools/mkinstaller/compressor/worker_threads.h"

namespace rq::compressor {

namespace {

struct Segment {
  BitRun bits;
  bool done = false;
};

}  // namespace

BitRun CompressSegmentBits(const uint8_t* data, size_t size, const LevelParams& params, size_t segment_size,
                           size_t index, size_t count, const HelperPolicy& help) {
  size_t start = index * segment_size;
  size_t end = std::min(size, start + segment_size);
  // Segment 0 has no history. With 4 MiB segments and a window_log of 20, segment 2 starts at 8
  // MiB and its view at 7 MiB. The writer and the parser get the same view, since token positions
  // count from its start.
  size_t history = std::min<size_t>(start, size_t{1} << params.window_log);
  BitRun run;
  run.words.reserve((end - start) / 4);
  StreamWriter writer(run.words, data + start - history);
  if (index > 0) writer.ForgetOffsetBits();
  CompressSegment(data + start - history, end - start + history, history, params, help, writer);
  writer.EndSegment(index + 1 == count, run);
  return run;
}

void CompressSegments(const uint8_t* data, size_t size, const LevelParams& params, size_t segment_size,
                      unsigned at_once, unsigned helpers, BitWriter& out) {
  const size_t count = (size + segment_size - 1) / segment_size;
  const unsigned threads = static_cast<unsigned>(std::clamp<size_t>(at_once, 1, count));
  // A segment is started only this far ahead of the oldest one not yet
  // appended, so that finished segments waiting for a slow one stay few.
  const size_t ahead = 2 * size_t{threads};

  std::vector<Segment> segments(count);
  std::mutex mutex;
  std::condition_variable progress;
  size_t next = 0;      // the next segment to start
  size_t appended = 0;  // segments already in `out`
  std::exception_ptr failure;

  auto work = [&](bool helper) {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      progress.wait(lock, [&] { return failure || next >= count || next < appended + ahead; });
      if (failure || next >= count) return;
      size_t index = next++;
      lock.unlock();
      BitRun bits;
      std::exception_ptr error;
      try {
        bits = CompressSegmentBits(data, size, params, segment_size, index, count, HelperPolicy{helper, {}});
      } catch (...) {
        error = std::current_exception();
      }
      lock.lock();
      if (error) {
        if (!failure) failure = error;
        progress.notify_all();
        return;
      }
      segments[index].bits = std::move(bits);
      segments[index].done = true;
      // Whoever finishes the oldest pending segment appends every finished
      // one that follows it.
      while (appended < count && segments[appended].done) {
        out.Append(segments[appended].bits);
        segments[appended].bits = BitRun();
        ++appended;
      }
      progress.notify_all();
    }
  };

  WorkerThreads pool;
  for (unsigned t = 1; t < threads; ++t) {
    if (!pool.Start([&work, helper = t < helpers] { work(helper); })) break;  // fewer threads, the same stream
  }
  work(helpers > 0);
  pool.Join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace rq::compressor
