// Measures the pack stream compressor and decoder on a fixed corpus: size at
// each level, compression speed on one thread and on all cores (one file per
// thread at a time, as the builder packs entries), and decoding speed against
// zlib's inflate, zstd's and xz's decoders (where built with them) and a plain
// memory copy.
//
//   pack_bench [--levels 1,6,9] [--threads N] [--decode-levels 6,9] [--decode-passes N] FILE...
//   pack_bench --list corpus-file ...   (one path per line, # comments)
#include <zlib.h>
#ifdef RQ_BENCH_ZSTD
#include <zstd.h>
#endif
#ifdef RQ_BENCH_LZMA
#include <lzma.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bench/corpus_files.h"
#include "payload/pack_decoder.h"
#include "tools/mkinstaller/compressor/compressor.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

using File = rq::bench::CorpusFile;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Reads numbers separated by commas. atoi stops at the comma by itself, and the inner loop then
// finds it: "1,6,9" gives 1, 6 and 9. An empty item between commas counts as 0, and an empty
// string gives an empty list.
std::vector<int> ParseList(const char* text) {
  std::vector<int> values;
  for (const char* p = text; *p;) {
    values.push_back(std::atoi(p));
    while (*p && *p != ',') ++p;
    if (*p == ',') ++p;
  }
  return values;
}

// Compresses every file at `level` on `threads` threads; returns the wall time.
double CompressAll(const std::vector<File>& files, int level, unsigned threads, std::vector<Bytes>& streams) {
  // One slot per file, made before any thread starts. Each thread then writes only to the slots of
  // the files it took, so the vector itself needs no lock.
  streams.assign(files.size(), Bytes());
  // Largest first, so that one big file does not start last.
  std::vector<size_t> order(files.size());
  // Only the indices are sorted, so `streams` keeps the order of `files` whatever order the work
  // is done in.
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return files[a].data.size() > files[b].data.size(); });
  std::atomic<size_t> next{0};
  auto work = [&] {
    // fetch_add hands each position to one thread only. A thread that draws a position past the
    // end is finished.
    for (size_t i; (i = next.fetch_add(1)) < order.size();) {
      const File& f = files[order[i]];
      streams[order[i]] = rq::CompressPackStream(f.data.data(), f.data.size(), level);
    }
  };
  auto start = Clock::now();
  std::vector<std::thread> pool;
  // The calling thread works too, so one fewer is started; with `threads` at 1 none is, and the
  // single-thread figure has no thread start in it.
  for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  // The streams are complete, and `next` and `order` free to go out of scope, only once every
  // thread has been joined.
  for (auto& t : pool) t.join();
  return Seconds(start);
}

// Decode passes over the corpus for each decoder: 0 for as many as a second
// takes (at least three), else exactly this many (a count of instructions
// under callgrind then divides by a known number of bytes).
int g_decode_passes = 0;

// Runs `pass` (one pass over the whole corpus) g_decode_passes times or until
// at least a second has gone by; returns the best time of a pass.
template <typename Pass>
double BestPass(Pass pass) {
  // Larger than any real pass, so the first one replaces it.
  double best = 1e30;
  auto start = Clock::now();
  int passes = 0;
  // Without a fixed count both conditions must be met: passes of 0.6 s stop after three, at 1.8 s,
  // while passes of 0.3 s need a fourth because three take only 0.9 s.
  while (g_decode_passes != 0 ? passes < g_decode_passes : passes < 3 || Seconds(start) < 1.0) {
    auto t = Clock::now();
    pass();
    best = std::min(best, Seconds(t));
    ++passes;
  }
  return best;
}

}  // namespace

// Works in two stages. The first compresses the corpus at each level, checks the round trip and
// keeps the streams wanted later; the second times the decoders on those streams and on data
// packed by the other libraries. A failed check ends the program with status 1.
int main(int argc, char** argv) {
  std::vector<int> levels;
  for (int l = rq::kMinLevel; l <= rq::kMaxLevel; ++l) levels.push_back(l);
  std::vector<int> decode_levels = {rq::kDefaultLevel, rq::kMaxLevel};
  // hardware_concurrency may return 0 when the number is not known.
  unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  bool parallel = true;
  std::vector<File> files;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--levels" && i + 1 < argc) {
      levels = ParseList(argv[++i]);
    } else if (arg == "--decode-levels" && i + 1 < argc) {
      decode_levels = ParseList(argv[++i]);
    } else if (arg == "--threads" && i + 1 < argc) {
      threads = static_cast<unsigned>(std::atoi(argv[++i]));
    } else if (arg == "--decode-passes" && i + 1 < argc) {
      // At least 1, because 0 selects the timed mode of BestPass.
      g_decode_passes = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--no-parallel") {
      parallel = false;
    } else {
      // `i` goes in by pointer so that the name after --list is consumed as well. An option that
      // lacks its value also ends up here and is taken as a file name.
      rq::bench::TakeCorpusArgument(argc, argv, &i, files);
    }
  }
  // Also reached when files were named but none could be opened, since those are skipped.
  if (files.empty()) {
    std::fprintf(stderr, "usage: pack_bench [--levels L,..] [--threads N] [--no-parallel] (--list FILE | FILE...)\n");
    return 2;
  }
  uint64_t total = 0;
  for (const File& f : files) total += f.data.size();
  // Millions of uncompressed bytes. Every speed below divides this by a time, so compressors and
  // decoders are measured on the same amount.
  const double mb = total / 1e6;
  std::printf("corpus: %zu files, %llu bytes; %u threads for the parallel runs\n\n", files.size(),
              static_cast<unsigned long long>(total), threads);

  std::printf("| level | compressed bytes | ratio | MB/s, 1 thread | MB/s, %u threads |\n", threads);
  std::printf("|---|---|---|---|---|\n");
  // Indexed by level. A slot stays empty unless its level is both compressed in the loop below and
  // listed in `decode_levels`.
  std::vector<std::vector<Bytes>> kept(rq::kMaxLevel + 1);
  for (int level : levels) {
    std::vector<Bytes> streams;
    double single = CompressAll(files, level, 1, streams);
    uint64_t packed = 0;
    for (size_t i = 0; i < files.size(); ++i) {
      packed += streams[i].size();
      Bytes out(files[i].data.size());
      uint32_t n = rq::DecodePackStream(streams[i].data(), static_cast<uint32_t>(streams[i].size()), out.data(),
                                        static_cast<uint32_t>(out.size()));
      // Both the count and the bytes are checked here, outside the timing; the timed loop for
      // DecodePackStream further down ignores its result.
      if (n != files[i].data.size() || out != files[i].data) {
        std::fprintf(stderr, "ROUND TRIP FAILED: %s at level %d\n", files[i].path.c_str(), level);
        return 1;
      }
    }
    std::string multi = "-";
    // With one thread or --no-parallel the column keeps its "-".
    if (parallel && threads > 1) {
      std::vector<Bytes> again;
      double wall = CompressAll(files, level, threads, again);
      // Comparable one to one, because CompressAll stores streams by file index and not in the
      // order they were finished.
      if (again != streams) {
        std::fprintf(stderr, "NOT DETERMINISTIC across threads at level %d\n", level);
        return 1;
      }
      char text[32];
      std::snprintf(text, sizeof text, "%.1f", mb / wall);
      multi = text;
    }
    std::printf("| %d | %llu | %.4f | %.2f | %s |\n", level, static_cast<unsigned long long>(packed),
                static_cast<double>(packed) / total, mb / single, multi.c_str());
    // Shows each row as its level is done, even where stdout is fully buffered.
    std::fflush(stdout);
    if (std::find(decode_levels.begin(), decode_levels.end(), level) != decode_levels.end()) {
      // Moving is fine here, as `streams` is made anew for the next level.
      kept[level] = std::move(streams);
    }
  }

  std::printf("\n| decoder | MB/s of output |\n|---|---|\n");
  size_t largest = 0;
  for (const File& f : files) largest = std::max(largest, f.data.size());
  // One buffer, big enough for the largest file, serves all the decoders, so no allocation falls
  // into the timed passes.
  Bytes out(largest + 64);
  for (int level : decode_levels) {
    // The range is tested before `kept` is indexed. A level that was not compressed above has an
    // empty slot and gets no row.
    if (level < rq::kMinLevel || level > rq::kMaxLevel || kept[level].empty()) continue;
    const auto& streams = kept[level];
    double t = BestPass([&] {
      for (size_t i = 0; i < files.size(); ++i) {
        rq::DecodePackStream(streams[i].data(), static_cast<uint32_t>(streams[i].size()), out.data(),
                             static_cast<uint32_t>(files[i].data.size()));
      }
    });
    std::printf("| DecodePackStream, level %d streams | %.0f |\n", level, mb / t);
  }
  std::vector<Bytes> deflated(files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    // `size` goes in as the worst-case capacity and comes back as the length written, to which the
    // second resize trims the buffer.
    uLongf size = compressBound(files[i].data.size());
    deflated[i].resize(size);
    compress2(deflated[i].data(), &size, files[i].data.data(), files[i].data.size(), 9);
    deflated[i].resize(size);
  }
  double inflate_time = BestPass([&] {
    for (size_t i = 0; i < files.size(); ++i) {
      // Set anew for each file, because uncompress overwrites the capacity with the decoded
      // length.
      uLongf size = out.size();
      if (uncompress(out.data(), &size, deflated[i].data(), deflated[i].size()) != Z_OK ||
          size != files[i].data.size()) {
        std::fprintf(stderr, "inflate failed on %s\n", files[i].path.c_str());
        // A return would only leave the lambda, and BestPass would go on timing.
        std::exit(1);
      }
    }
  });
  std::printf("| zlib inflate (zlib level 9 data) | %.0f |\n", mb / inflate_time);
#ifdef RQ_BENCH_ZSTD
  std::vector<Bytes> zstd_frames(files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    zstd_frames[i].resize(ZSTD_compressBound(files[i].data.size()));
    // The inner call runs first and writes into the buffer at its full bound; only then does
    // resize cut it to the returned length.
    zstd_frames[i].resize(ZSTD_compress(zstd_frames[i].data(), zstd_frames[i].size(), files[i].data.data(),
                                        files[i].data.size(), 19));
  }
  double zstd_time = BestPass([&] {
    for (size_t i = 0; i < files.size(); ++i) {
      // zstd reports errors as very large size_t values, so the one comparison catches both a
      // failure and a wrong length.
      if (ZSTD_decompress(out.data(), out.size(), zstd_frames[i].data(), zstd_frames[i].size()) !=
          files[i].data.size()) {
        std::fprintf(stderr, "zstd failed on %s\n", files[i].path.c_str());
        std::exit(1);
      }
    }
  });
  std::printf("| zstd (level 19 data) | %.0f |\n", mb / zstd_time);
#endif
#ifdef RQ_BENCH_LZMA
  std::vector<Bytes> xz_streams(files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    xz_streams[i].resize(lzma_stream_buffer_bound(files[i].data.size()));
    size_t written = 0;
    // `written` is the position in the output at which encoding starts, hence 0, and afterwards
    // the position where it ended.
    lzma_easy_buffer_encode(9, LZMA_CHECK_CRC32, nullptr, files[i].data.data(), files[i].data.size(),
                            xz_streams[i].data(), &written, xz_streams[i].size());
    xz_streams[i].resize(written);
  }
  double xz_time = BestPass([&] {
    for (size_t i = 0; i < files.size(); ++i) {
      // No memory limit. The limit and both positions are in-out arguments, so they are set afresh
      // for every file.
      uint64_t limit = UINT64_MAX;
      size_t in_pos = 0, out_pos = 0;
      if (lzma_stream_buffer_decode(&limit, 0, nullptr, xz_streams[i].data(), &in_pos, xz_streams[i].size(),
                                    out.data(), &out_pos, out.size()) != LZMA_OK ||
          out_pos != files[i].data.size()) {
        std::fprintf(stderr, "xz failed on %s\n", files[i].path.c_str());
        std::exit(1);
      }
    }
  });
  std::printf("| xz (level 9 data) | %.0f |\n", mb / xz_time);
#endif
  // Copies the uncompressed files into the same buffer, as a yardstick for the decoders' output
  // rates.
  double copy_time = BestPass([&] {
    for (const File& f : files) std::memcpy(out.data(), f.data.data(), f.data.size());
  });
  std::printf("| memcpy | %.0f |\n", mb / copy_time);
  return 0;
}
