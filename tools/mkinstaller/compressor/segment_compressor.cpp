#include "tools/mkinstaller/compressor/segment_compressor.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>

#include "tools/mkinstaller/compressor/block_choices.h"
#include "tools/mkinstaller/compressor/fast_parser.h"
#include "tools/mkinstaller/compressor/match_length.h"
#include "tools/mkinstaller/compressor/optimal_parser.h"
#include "tools/mkinstaller/compressor/worker_threads.h"

namespace rq::compressor {

namespace {

// Literal format and offset width are chosen again for every block of this
// many input bytes, so that a change of content inside an entry pays off.
constexpr size_t kBlockSize = size_t{1} << 14;

// The optimal parser's lists for one block (candidates, path nodes), with room
// for a block rich in matches.
constexpr size_t kBlockWorkBytes = size_t{4} << 20;

bool HasLongMatch(const TokenList& tokens) {
  return std::any_of(tokens.begin(), tokens.end(),
                     [](const Token& t) { return t.kind == TokenKind::kLongMatch; });
}

void WriteBlock(StreamWriter& writer, size_t start, const LiteralFormat& format, uint32_t offset_bits,
                const TokenList& tokens) {
  writer.SetLiteralFormat(format);
  if (HasLongMatch(tokens)) writer.SetOffsetBits(offset_bits);
  writer.Write(start, tokens);
}

// The blocks from `start` on with the matches of block i + 1 collected by a
// helper thread while block i is priced here. Two lists take turns; the
// finder's work does not depend on the pricing, so the stream is the same as
// ParseFrom's. False, with nothing done, when no thread is to be had.
bool PipelineFrom(OptimalParser& parser, size_t size, size_t from, StreamWriter& writer) {
  const size_t blocks = (size - from + kBlockSize - 1) / kBlockSize;
  BlockMatches lists[2];
  std::mutex mutex;
  std::condition_variable turn;
  size_t collected = 0;  // blocks whose matches are ready
  size_t priced = 0;     // blocks done with their list
  bool stop = false;
  std::exception_ptr failure;

  auto collect = [&] {
    try {
      for (size_t i = 0; i < blocks; ++i) {
        {
          std::unique_lock<std::mutex> lock(mutex);
          turn.wait(lock, [&] { return stop || i < priced + 2; });
          if (stop) return;
        }
        size_t start = from + i * kBlockSize;
        parser.CollectBlock(start, std::min(size, start + kBlockSize), lists[i % 2]);
        std::lock_guard<std::mutex> lock(mutex);
        ++collected;
        turn.notify_all();
      }
    } catch (...) {
      std::lock_guard<std::mutex> lock(mutex);
      failure = std::current_exception();
      turn.notify_all();
    }
  };
  WorkerThreads helper;
  if (!helper.Start(collect)) return false;

  BlockPlan plan;
  try {
    for (size_t i = 0; i < blocks; ++i) {
      {
        std::unique_lock<std::mutex> lock(mutex);
        turn.wait(lock, [&] { return failure || i < collected; });
        if (failure) break;
      }
      const BlockMatches& found = lists[i % 2];
      parser.PriceBlock(found, writer.has_literal_format(), writer.literal_format(), writer.offset_bits(),
                        plan);
      WriteBlock(writer, found.start, plan.format, plan.offset_bits, plan.tokens);
      std::lock_guard<std::mutex> lock(mutex);
      ++priced;
      turn.notify_all();
    }
  } catch (...) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!failure) failure = std::current_exception();
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    stop = true;
    turn.notify_all();
  }
  helper.Join();
  if (failure) std::rethrow_exception(failure);
  return true;
}

// The blocks from `start` on, on this thread, until `later` (asked before
// each block while two or more are left) hands over a helper.
void ParseFrom(OptimalParser& parser, size_t size, size_t start, const std::function<bool()>& later,
               StreamWriter& writer) {
  bool asked = static_cast<bool>(later);
  BlockPlan plan;
  while (start < size) {
    if (asked && size - start > kBlockSize && later()) {
      asked = false;  // the helper is ours now, thread or not
      if (PipelineFrom(parser, size, start, writer)) return;
    }
    size_t end = std::min(size, start + kBlockSize);
    parser.ParseBlock(start, end, writer.has_literal_format(), writer.literal_format(),
                      writer.offset_bits(), plan);
    WriteBlock(writer, start, plan.format, plan.offset_bits, plan.tokens);
    start = end;
  }
}

void CompressOptimal(const uint8_t* data, size_t size, size_t history, const LevelParams& params,
                     const HelperPolicy& help, StreamWriter& writer) {
  OptimalParser parser(data, size, params);
  if (history > 0) parser.StartAfter(history);
  if (help.now) {
    if (size - history > kBlockSize && PipelineFrom(parser, size, history, writer)) return;
    ParseFrom(parser, size, history, {}, writer);  // too short for two, or alone
    return;
  }
  ParseFrom(parser, size, history, help.later, writer);
}

void CompressFast(const uint8_t* data, size_t size, size_t history, const LevelParams& params,
                  StreamWriter& writer) {
  FastParser parser(data, size, params);
  if (history > 0) parser.StartAfter(history);
  TokenList tokens;
  for (size_t start = history; start < size;) {
    size_t target = std::min(size, start + kBlockSize);
    ByteHistogram bytes{};
    for (size_t p = start; p < target; ++p) ++bytes[data[p]];
    bytes[0] = 0;  // zero bytes have their own token
    LiteralFormat assumed = LiteralFormatFor(bytes, writer.has_literal_format(), writer.literal_format());
    tokens.clear();
    size_t reached = parser.ParseBlock(start, target, assumed, writer.offset_bits(), tokens);
    if (assumed.width == 8) UseRawGroups(data, start, assumed, tokens);
    LiteralFormat format = LiteralFormatFor(LiteralHistogram(data, start, tokens),
                                            writer.has_literal_format(), writer.literal_format());
    if (format.width == 8) {
      TryEscapedLiterals(data, start, writer.has_literal_format(), writer.literal_format(),
                         writer.offset_bits(), tokens, format);
    }
    uint32_t offset_bits = BestOffsetBits(tokens, writer.offset_bits());
    WriteBlock(writer, start, format, offset_bits, tokens);
    start = reached;
  }
}

}  // namespace

void CompressSegment(const uint8_t* view, size_t size, size_t history, const LevelParams& params,
                     const HelperPolicy& help, StreamWriter& writer) {
  if (params.parser == ParserKind::kOptimal) {
    CompressOptimal(view, size, history, params, help, writer);
  } else {
    CompressFast(view, size, history, params, writer);
  }
}

size_t SegmentWorkBytes(const LevelParams& params, size_t size) {
  // As the finders size their tables: a window's slots at most, fewer for a
  // smaller input; the binary tree rounds them up to a power of two and keeps
  // two links per slot, the chains one.
  size_t slots = std::min<size_t>(size_t{1} << params.window_log, std::max<size_t>(size, 1));
  size_t links = 1;
  if (params.parser == ParserKind::kOptimal) {
    size_t rounded = 1;
    while (rounded < slots) rounded <<= 1;
    slots = rounded;
    links = 2;
  }
  size_t heads = size_t{1} << HashLogFor(size, params.hash_log);
  return 4 * (links * slots + heads + 65536) + kBlockWorkBytes;
}

}  // namespace rq::compressor
