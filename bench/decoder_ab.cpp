// The tree's decoder against an earlier one on the same streams in one run:
// the files are compressed once at one level, then each decoder decodes the
// whole corpus in turn, pass after pass, so that both see the same load; the
// best pass of each counts. Every pass's output is checked against the files.
// The earlier decoder comes in compiled with its namespace renamed rq_then
// (bench/run.sh builds it from a commit given in RQ_BENCH_DECODER_THEN).
//
//   decoder_ab [--level L] [--passes N] [--only now|then] (--list corpus-file | FILE...)
//
// --only runs one of the two, for counters such as `perf stat` takes of the
// whole program: the difference between two numbers of passes is the
// decoder's alone.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/corpus_files.h"
#include "payload/pack_decoder.h"
#include "tools/mkinstaller/compressor/compressor.h"

namespace rq_then {
uint32_t DecodePackStream(const uint8_t* source, uint32_t source_length, uint8_t* output, uint32_t output_capacity);
}  // namespace rq_then

namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;
using Decoder = uint32_t (*)(const uint8_t*, uint32_t, uint8_t*, uint32_t);

}  // namespace

int main(int argc, char** argv) {
  int level = rq::kMaxLevel;
  int passes = 30;
  std::string only;
  std::vector<rq::bench::CorpusFile> files;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--level" && i + 1 < argc) {
      level = std::atoi(argv[++i]);
    } else if (arg == "--passes" && i + 1 < argc) {
      passes = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--only" && i + 1 < argc) {
      only = argv[++i];
    } else {
      rq::bench::TakeCorpusArgument(argc, argv, &i, files);
    }
  }
  if (files.empty() || level < rq::kMinLevel || level > rq::kMaxLevel ||
      !(only.empty() || only == "now" || only == "then")) {
    std::fprintf(stderr, "usage: decoder_ab [--level L] [--passes N] [--only now|then] (--list FILE | FILE...)\n");
    return 2;
  }

  std::vector<Bytes> streams;
  size_t total = 0;
  size_t largest = 0;
  for (const rq::bench::CorpusFile& f : files) {
    streams.push_back(rq::CompressPackStream(f.data.data(), f.data.size(), level));
    total += f.data.size();
    largest = std::max(largest, f.data.size());
  }
  const Decoder decoders[] = {rq::DecodePackStream, rq_then::DecodePackStream};
  const char* const names[] = {"now", "then"};
  double best[2] = {1e30, 1e30};
  Bytes out(largest + 64);
  for (int pass = 0; pass < passes; ++pass) {
    for (int d = 0; d < 2; ++d) {
      if (!only.empty() && only != names[d]) continue;
      double took = 0;
      for (size_t i = 0; i < files.size(); ++i) {
        const uint32_t size = static_cast<uint32_t>(files[i].data.size());
        const auto start = Clock::now();
        const uint32_t got = decoders[d](streams[i].data(), static_cast<uint32_t>(streams[i].size()), out.data(), size);
        took += std::chrono::duration<double>(Clock::now() - start).count();
        if (got != size || std::memcmp(out.data(), files[i].data.data(), size) != 0) {
          std::fprintf(stderr, "DECODED WRONG: %s by the decoder %s\n", files[i].path.c_str(), names[d]);
          return 1;
        }
      }
      best[d] = std::min(best[d], took);
    }
  }
  std::printf("corpus: %zu files, %zu bytes, level %d streams; best of %d passes each, taken in turn\n\n",
              files.size(), total, level, passes);
  std::printf("| decoder | MB/s of output |\n|---|---|\n");
  for (int d = 0; d < 2; ++d) {
    if (only.empty() || only == names[d]) std::printf("| %s | %.0f |\n", names[d], total / 1e6 / best[d]);
  }
  if (only.empty()) std::printf("\nnow / then: %.3f\n", best[1] / best[0]);
  return 0;
}
