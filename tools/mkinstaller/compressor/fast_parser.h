// Parser of the fast levels: at each position the match with the largest
// saving over literals (greedy), optionally deferred when the next position
// offers more (lazy).
#pragma once

#include <cstddef>
#include <cstdint>

#include "tools/mkinstaller/compressor/hash_chain_finder.h"
#include "tools/mkinstaller/compressor/level_params.h"
#include "tools/mkinstaller/compressor/literal_format.h"
#include "tools/mkinstaller/compressor/token.h"

namespace rq::compressor {

class FastParser {
 public:
  FastParser(const uint8_t* data, size_t size, const LevelParams& params);

  // Enters data[0, history) into the match finder, so that the positions
  // parsed after it find matches reaching back into it, and forgets the last
  // offset (see kUnknownLastOffset). Called once, before the first block.
  void StartAfter(size_t history);

  // Parses from `start` until at least `target`; returns the position reached.
  // `format` and `offset_bits` are the costs assumed while choosing.
  size_t ParseBlock(size_t start, size_t target, const LiteralFormat& format, uint32_t offset_bits,
                    TokenList& tokens);

 private:
  struct Choice {
    Token token;
    int64_t gain;  // bits saved against coding the bytes one by one
  };

  void Search(size_t pos);
  Choice Best(size_t pos, uint32_t literal_bits, uint32_t offset_bits) const;
  void InsertUpTo(size_t end);

  const uint8_t* data_;
  size_t size_;
  LevelParams params_;
  HashChainFinder finder_;
  size_t next_insert_ = 0;
  uint32_t last_offset_ = 1;
  MatchCandidate candidates_[HashChainFinder::kMaxCandidates + 1];
  uint32_t candidate_count_ = 0;
};

// Replaces stretches of 256 single-byte tokens by raw groups where that is
// shorter.
void UseRawGroups(const uint8_t* data, size_t pos, const LiteralFormat& format, TokenList& tokens);

}  // namespace rq::compressor
