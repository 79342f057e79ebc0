// Parser of the best levels. For a block of the input it first collects the
// binary-tree matches of every position, then prices every path through the
// block with the exact bit cost of each token and keeps the cheapest. Prices
// run forward (cheapest way to reach each position) and the chosen path is
// read back from the end: a repeat match costs what the offset left by the
// path before it allows, which a price of the way to the end cannot know.
// Each position keeps a few best paths that differ in that last offset. Very
// long matches are taken as they come and split the block into segments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/mkinstaller/compressor/binary_tree_finder.h"
#include "tools/mkinstaller/compressor/level_params.h"
#include "tools/mkinstaller/compressor/literal_format.h"
#include "tools/mkinstaller/compressor/token.h"

namespace rq::compressor {

struct BlockPlan {
  TokenList tokens;
  LiteralFormat format;
  uint32_t offset_bits = 8;
};

// The matches of one block as the finder gave them, before any pricing.
// Candidates of position p are matches[first[p - start] .. first[p - start + 1]);
// a very long match is taken as it comes (forced) and splits the block.
struct BlockMatches {
  struct Forced {
    size_t pos;
    uint32_t length;
    uint32_t offset;
  };
  size_t start = 0;
  size_t end = 0;
  std::vector<uint32_t> first;
  std::vector<MatchCandidate> matches;
  std::vector<Forced> forced;
};

class OptimalParser {
 public:
  static constexpr uint32_t kMaxStates = 4;

  OptimalParser(const uint8_t* data, size_t size, const LevelParams& params);

  // Enters data[0, history) into the match finder (its far part only in
  // part), so that the positions parsed after it find matches reaching back
  // into it, and forgets the last offset (see kUnknownLastOffset). Called
  // once, before the first block.
  void StartAfter(size_t history);

  // Parses data[start, end) exactly, choosing the literal format and offset
  // width that code it best after the stream's current ones.
  void ParseBlock(size_t start, size_t end, bool has_format, const LiteralFormat& current_format,
                  uint32_t current_offset_bits, BlockPlan& plan);

  // ParseBlock in its two halves, which touch nothing in common and may run
  // on two threads, collecting the next block while the last one is priced:
  // the finder's matches of data[start, end) (blocks in order)...
  void CollectBlock(size_t start, size_t end, BlockMatches& block);
  // ...and the parse of a block from them (blocks in the same order).
  void PriceBlock(const BlockMatches& found, bool has_format, const LiteralFormat& current_format,
                  uint32_t current_offset_bits, BlockPlan& plan);

 private:
  struct Node {
    uint32_t cost;
    uint32_t last_offset;
    uint32_t from;  // position relative to the block start
    uint32_t offset;
    uint16_t from_state;
    TokenKind kind;
  };
  using Forced = BlockMatches::Forced;
  struct RunResult {
    bool feasible = false;
    uint64_t bits = 0;
    uint32_t last_offset = 1;
  };

  RunResult Run(size_t start, size_t end, const LiteralFormat& format, uint32_t offset_bits,
                TokenList& tokens);
  // Prices data[seg_start, seg_end); returns false when seg_end is unreachable.
  bool PriceSegment(size_t start, size_t seg_start, size_t seg_end, uint32_t last_offset,
                    const LiteralFormat& format, uint32_t offset_bits);
  // The same with the number of paths per position fixed at compile time.
  template <uint32_t states>
  bool PriceSegmentWith(size_t start, size_t seg_start, size_t seg_end, uint32_t last_offset,
                        const LiteralFormat& format, uint32_t offset_bits);
  template <uint32_t states>
  void Relax(size_t target, const Node& node);

  const uint8_t* data_;
  LevelParams params_;
  BinaryTreeFinder finder_;
  uint32_t last_offset_ = 1;
  size_t next_insert_ = 0;

  BlockMatches collected_;             // ParseBlock's own
  const BlockMatches* found_ = nullptr;  // the block being priced

  std::vector<Node> nodes_;
  std::vector<uint8_t> counts_;
  size_t block_start_ = 0;
};

}  // namespace rq::compressor
