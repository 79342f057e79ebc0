/*
 * Turns input into tokens by weighing, at each position, the bits a match saves over coding its
 * bytes as literals. ParseBlock drives the loop: Search fills candidates_ from the finder, Best
 * prices them together with a repeat of last_offset_, and the winner joins the caller's token
 * list. The finder, next_insert_ and last_offset_ carry over between calls, so blocks must be
 * parsed in input order, each from where the previous one ended. UseRawGroups is a separate pass
 * over a finished token list.
 */
#include "tools/mkinstaller/compressor/fast_parser.h"

#include <algorithm>

#include "payload/pack_format.h"
#include "tools/mkinstaller/compressor/block_choices.h"
#include "tools/mkinstaller/compressor/token_cost.h"

namespace rq::compressor {

namespace {

// Single-byte tokens in a row, counted from the block's start or the last match, after which a
// match in 8-bit format must save at least kNoiseMinGain bits.
constexpr uint32_t kNoiseRun = 32;
constexpr int64_t kNoiseMinGain = 16;

}  // namespace

FastParser::FastParser(const uint8_t* data, size_t size, const LevelParams& params)
    : data_(data),
      size_(size),
      params_(params),
      finder_(data, size, params.window_log, params.hash_log, params.depth, params.nice_length,
              kMaxMatchLength) {}

// The parser did not choose the tokens before `history`, so it cannot tell which offset a repeat
// match would reuse there.
void FastParser::StartAfter(size_t history) {
  InsertUpTo(history);
  last_offset_ = kUnknownLastOffset;
}

void FastParser::InsertUpTo(size_t end) {
  for (; next_insert_ < end; ++next_insert_) finder_.Insert(next_insert_);
}

void FastParser::Search(size_t pos) {
  InsertUpTo(pos);
  // Must run before FindAndInsert, which enters pos in the pair table: the lookup would then meet
  // pos itself and report no match.
  MatchCandidate pair = finder_.FindPair(pos, kPairMaxOffset);
  uint32_t found = finder_.FindAndInsert(pos, candidates_ + 1);
  next_insert_ = pos + 1;
  // The most recent two-byte match goes first when it is closer or longer.
  if (pair.length >= 2 && (found == 0 || pair.offset < candidates_[1].offset)) {
    candidates_[0] = pair;
    uint32_t kept = 1;
    for (uint32_t i = 1; i <= found; ++i) {
      // Compacts in place: kept never passes i, so no candidate is overwritten before it is read.
      if (candidates_[i].length > pair.length) candidates_[kept++] = candidates_[i];
    }
    candidate_count_ = kept;
  } else {
    std::copy(candidates_ + 1, candidates_ + 1 + found, candidates_);
    candidate_count_ = found;
  }
}

FastParser::Choice FastParser::Best(size_t pos, uint32_t literal_bits, uint32_t offset_bits) const {
  // A single byte with gain 0 is the fallback, so a positive gain means a match. The strict
  // comparisons below leave ties with the repeat match, then with the earlier candidate.
  Choice best{{TokenKind::kByte, 1, 0}, 0};
  uint32_t limit = static_cast<uint32_t>(std::min<size_t>(kMaxMatchLength, size_ - pos));
  if (last_offset_ <= pos && limit >= 2) {
    uint32_t len = MatchLength(data_, pos - last_offset_, pos, limit);
    if (len >= 2) {
      int64_t gain = int64_t{len} * literal_bits - RepeatMatchBits(len);
      if (gain > best.gain) best = {{TokenKind::kRepeatMatch, len, last_offset_}, gain};
    }
  }
  for (uint32_t i = 0; i < candidate_count_; ++i) {
    const MatchCandidate& c = candidates_[i];
    if (c.offset == last_offset_) continue;
    uint32_t len = std::min(c.length, limit);
    Token token;
    uint32_t bits;
    // A near match too short for the long form is capped at the short form's maximum; the bytes
    // cut off are left to later tokens.
    if (c.offset <= pack::kShortMatchMaxOffset && len < LongMatchMinLength(c.offset)) {
      if (len < kShortMatchMinLength) continue;
      len = std::min(len, kShortMatchMaxLength);
      token = {TokenKind::kShortMatch, len, c.offset};
      bits = kShortMatchBits;
    } else {
      if (len < LongMatchMinLength(c.offset)) continue;
      token = {TokenKind::kLongMatch, len, c.offset};
      bits = LongMatchBits(c.offset, len, offset_bits);
    }
    int64_t gain = int64_t{len} * literal_bits - bits;
    if (gain > best.gain) best = {token, gain};
  }
  return best;
}

size_t FastParser::ParseBlock(size_t start, size_t target, const LiteralFormat& format,
                              uint32_t offset_bits, TokenList& tokens) {
  uint32_t literal_bits = LiteralBits(format.width);
  size_t pos = start;
  uint32_t single_run = 0;
  while (pos < target) {
    Search(pos);
    Choice choice = Best(pos, literal_bits, offset_bits);
    // Lazy: a byte now and a better match at the next position.
    for (uint32_t step = 0; step < params_.lazy_steps && choice.gain > 0 &&
                            choice.token.length < params_.nice_length && pos + 1 < size_;
         ++step) {
      uint32_t near = 0;
      uint32_t single = SingleByteBits(data_, pos, format, &near);
      // No single-byte token can code this byte in `format`, so the match cannot be put off.
      if (single == 0) break;
      Search(pos + 1);
      // Both sides of the test are savings measured from pos: with a literal and the single byte
      // at 9 bits each, a match saving 20 now gives way only to one saving 21 or more at pos + 1.
      Choice next = Best(pos + 1, literal_bits, offset_bits);
      // When the match at pos wins, pos + 1 stays inserted and is never searched.
      if (next.gain + int64_t{literal_bits} - single <= choice.gain) break;
      tokens.push_back({TokenKind::kByte, 1, near});
      ++pos;
      ++single_run;
      choice = next;
    }
    // Inside a long stretch of single bytes (noise) a small saving would only
    // break up the raw groups that code such bytes best.
    int64_t min_gain = format.width == 8 && single_run >= kNoiseRun ? kNoiseMinGain : 1;
    // In 8-bit format a match saving 12 bits is taken after 31 single bytes but passed over after
    // 32.
    if (choice.gain < min_gain) {
      uint32_t near = 0;
      SingleByteBits(data_, pos, format, &near);
      tokens.push_back({TokenKind::kByte, 1, near});
      ++pos;
      ++single_run;
      continue;
    }
    single_run = 0;
    tokens.push_back(choice.token);
    if (choice.token.kind != TokenKind::kRepeatMatch) last_offset_ = choice.token.offset;
    // With insert_inside 4 and a match of 20 bytes, pos + 1 to pos + 4 are entered and
    // next_insert_ jumps to pos + 20, so the positions between never serve as match sources. With
    // 0, they are all entered later by InsertUpTo.
    if (params_.insert_inside != 0 && choice.token.length > params_.insert_inside + 1) {
      InsertUpTo(pos + 1 + params_.insert_inside);
      next_insert_ = pos + choice.token.length;
    }
    pos += choice.token.length;
  }
  InsertUpTo(std::min(pos, size_));
  return pos;
}

void UseRawGroups(const uint8_t* data, size_t pos, const LiteralFormat& format, TokenList& tokens) {
  TokenList result;
  result.reserve(tokens.size());
  size_t run_begin = 0;  // index in result of the first single-byte token of the run
  uint64_t run_bits = 0;
  uint32_t literal_bits = LiteralBits(format.width);
  bool previous_raw = false;
  for (const Token& token : tokens) {
    if (token.kind != TokenKind::kByte) {
      result.push_back(token);
      previous_raw = token.kind == TokenKind::kRawGroup;
      run_begin = result.size();
      run_bits = 0;
      pos += token.length;
      continue;
    }
    result.push_back(token);
    run_bits += (token.offset != 0 || data[pos] == 0) ? kNearCopyBits : literal_bits;
    ++pos;
    // Groups are cut at fixed steps from the start of a run: at 256 bytes each, 600 single bytes
    // give two chances for a group and the last 88 stay as they are.
    if (result.size() - run_begin == pack::kRawRunLength) {
      uint64_t raw_bits = previous_raw ? kRawGroupNextBits : kRawGroupFirstBits;
      if (raw_bits < run_bits) {
        result.resize(run_begin);
        result.push_back({TokenKind::kRawGroup, pack::kRawRunLength, 0});
        previous_raw = true;
      } else {
        previous_raw = false;
      }
      run_begin = result.size();
      run_bits = 0;
    }
  }
  tokens.swap(result);
}

}  // namespace rq::compressor
