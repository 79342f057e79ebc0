// What each compression level spends: match finder, search depth, window and
// parser.
#pragma once

#include <cstdint>

namespace rq::compressor {

enum class ParserKind { kGreedy, kLazy, kOptimal };

struct LevelParams {
  ParserKind parser;
  uint32_t window_log;   // offsets up to 2^window_log - 1
  uint32_t hash_log;     // entries of the hash head table
  uint32_t depth;        // chain steps or tree nodes per search
  uint32_t nice_length;  // a match this long is taken without further search
  uint32_t lazy_steps;   // lazy parser: positions tried ahead of a match
  uint32_t states;       // optimal parser: last-offset candidates per position
  bool try_reparse;      // optimal parser: re-parse a block for a better format or width
  uint32_t all_lengths;  // optimal parser: every match length up to this is priced,
                         // beyond it only each candidate's longest
  uint32_t insert_inside;  // fast parsers: positions inside a match entered into the
                           // finder (0: all of them)
};

// `level` from kMinLevel to kMaxLevel.
LevelParams ParamsForLevel(int level);

}  // namespace rq::compressor
