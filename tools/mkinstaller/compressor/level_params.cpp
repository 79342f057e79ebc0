/*
 * Maps a compression level to a fixed row of search settings; a level outside the range throws
 * before the table is read.
 */
#include "tools/mkinstaller/compressor/level_params.h"

#include <stdexcept>

#include "tools/mkinstaller/compressor/compressor.h"

namespace rq::compressor {

LevelParams ParamsForLevel(int level) {
  // Rows fill LevelParams by position, so the columns must keep the order of its fields. Level 5
  // reads row 4: a lazy parser with a 2^22-byte window, 32 chain steps and up to two positions
  // tried ahead.
  static const LevelParams kTable[] = {
      // parser, window, hash, depth, nice, lazy, states, reparse, all lengths, inside
      {ParserKind::kGreedy, 18, 16, 4, 32, 0, 1, false, 0, 0},     // 1
      {ParserKind::kGreedy, 20, 17, 8, 64, 0, 1, false, 0, 0},     // 2
      {ParserKind::kLazy, 20, 17, 8, 64, 1, 1, false, 0, 0},       // 3
      {ParserKind::kLazy, 22, 18, 16, 96, 1, 1, false, 0, 0},      // 4
      {ParserKind::kLazy, 22, 18, 32, 128, 2, 1, false, 0, 0},     // 5
      {ParserKind::kOptimal, 22, 18, 8, 32, 0, 2, false, 0, 0},    // 6
      {ParserKind::kOptimal, 22, 18, 16, 64, 0, 2, false, 0, 0},   // 7
      {ParserKind::kOptimal, 23, 19, 24, 96, 0, 3, true, 0, 0},    // 8
      {ParserKind::kOptimal, 24, 20, 64, 273, 0, 4, true, 273, 0}, // 9
  };

  if (level < kMinLevel || level > kMaxLevel) throw std::invalid_argument("compression level out of range");
  return kTable[level - kMinLevel];
}

}  // namespace rq::compressor
