#include "tools/mkinstaller/packing/parallel_packer.h"

#include <algorithm>
#include <cstdint>
#include <atomic>
#include <exception>
#include <numeric>
#include <thread>

#include "tools/mkinstaller/common/build_error.h"
#include "tools/mkinstaller/common/byte_io.h"
#include "tools/mkinstaller/compressor/compressor.h"

namespace rq {

namespace {

uint64_t JobSize(const PackJob& job) {
  return job.source.empty() ? job.bytes.size() : job.expected_size;
}

PackedEntry PackOne(PackJob& job, int level, unsigned threads) {
  if (job.source.empty()) {
    PackedEntry entry = PackEntry(job.bytes.data(), job.bytes.size(), level, threads);
    return entry;
  }
  std::vector<uint8_t> bytes = ReadFileBytes(job.source);
  if (bytes.size() != job.expected_size) {
    throw BuildError(Shown(job.source) + ": changed while the installer was built (" +
                     std::to_string(bytes.size()) + " bytes, expected " +
                     std::to_string(job.expected_size) + ")");
  }
  try {
    return PackEntry(bytes.data(), bytes.size(), level, threads);
  } catch (const BuildError& error) {
    throw BuildError(job.name + ": " + error.what());
  }
}

}  // namespace

std::vector<PackedEntry> PackAll(std::vector<PackJob>& jobs, int level, unsigned threads,
                                 ProgressBar* progress) {
  std::vector<PackedEntry> results(jobs.size());
  std::vector<std::exception_ptr> errors(jobs.size());

  // Largest first keeps the threads busy to the end; the order of results stays.
  std::vector<std::size_t> order(jobs.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return JobSize(jobs[a]) > JobSize(jobs[b]);
  });

  if (threads < 1) threads = 1;
  // After a failure only the jobs before it still run, so the error reported is
  // always that of the first failing job.
  std::atomic<std::size_t> first_failed{SIZE_MAX};
  auto pack = [&](std::size_t index, unsigned entry_threads) {
    if (index > first_failed.load()) return;
    try {
      results[index] = PackOne(jobs[index], level, entry_threads);
    } catch (...) {
      errors[index] = std::current_exception();
      std::size_t seen = first_failed.load();
      while (index < seen && !first_failed.compare_exchange_weak(seen, index)) {
      }
    }
    if (progress != nullptr) progress->Advance(JobSize(jobs[index]));
  };

  // An entry of several segments has all threads to itself; the rest go one
  // entry per thread.
  std::size_t large = 0;
  for (; large < order.size() && JobSize(jobs[order[large]]) > kSegmentSize; ++large) {
    pack(order[large], threads);
  }

  std::atomic<std::size_t> next{large};
  auto work = [&] {
    for (;;) {
      std::size_t k = next.fetch_add(1);
      if (k >= order.size()) return;
      pack(order[k], 1);
    }
  };

  threads = static_cast<unsigned>(std::min<std::size_t>(threads, std::max<std::size_t>(jobs.size(), 1)));
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (std::thread& thread : pool) thread.join();

  for (std::exception_ptr& error : errors) {
    if (error) std::rethrow_exception(error);
  }
  return results;
}

}  // namespace rq
