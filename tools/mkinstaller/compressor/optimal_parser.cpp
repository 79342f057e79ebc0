#include "tools/mkinstaller/compressor/optimal_parser.h"

#include <algorithm>

#include "payload/pack_format.h"
#include "tools/mkinstaller/compressor/block_choices.h"
#include "tools/mkinstaller/compressor/token_cost.h"

namespace rq::compressor {

namespace {

// Inside a very long match only its ends are inserted into the tree: runs of
// one byte would otherwise cost a tree walk per byte for nothing.
constexpr uint32_t kInsertEdge = 256;

// History entered before a later segment of an entry (see StartAfter).
constexpr size_t kDenseHistory = size_t{256} << 10;
constexpr size_t kSparseStep = 4;

// The 7-bit reparse of an 8-bit block, a second full pricing of it, is tried
// only when at most one literal in this many falls outside the best 7-bit
// window: each of those then needs an escape, a match or a near copy, and with
// more of them the 8-bit parse stays the cheaper one.
constexpr uint64_t kReparseLiteralsPerOutside = 12;

}  // namespace

OptimalParser::OptimalParser(const uint8_t* data, size_t size, const LevelParams& params)
    : data_(data),
      params_(params),
      finder_(data, size, params.window_log, params.hash_log, params.depth, params.nice_length,
              kMaxMatchLength) {
  params_.states = std::clamp<uint32_t>(params_.states, 1, kMaxStates);
}

void OptimalParser::StartAfter(size_t history) {
  // A tree insert costs nearly what a search does. Far back only every
  // kSparseStep-th position goes in: a long match there is still found, at most
  // kSparseStep - 1 bytes later; the last kDenseHistory bytes go in whole.
  size_t dense_from = history > kDenseHistory ? history - kDenseHistory : 0;
  for (size_t p = 0; p < dense_from; p += kSparseStep) finder_.Insert(p);
  for (size_t p = dense_from; p < history; ++p) finder_.Insert(p);
  next_insert_ = history;
  last_offset_ = kUnknownLastOffset;
}

void OptimalParser::CollectBlock(size_t start, size_t end, BlockMatches& block) {
  size_t length = end - start;
  block.start = start;
  block.end = end;
  std::vector<uint32_t>& first = block.first;
  std::vector<MatchCandidate>& matches = block.matches;
  std::vector<BlockMatches::Forced>& forced = block.forced;
  first.assign(length + 1, 0);
  matches.clear();
  forced.clear();
  MatchCandidate found[BinaryTreeFinder::kMaxCandidates + 1];
  size_t pos = start;
  while (pos < end) {
    size_t rel = pos - start;
    first[rel] = static_cast<uint32_t>(matches.size());
    MatchCandidate pair = finder_.FindPair(pos, kPairMaxOffset);
    uint32_t count = finder_.FindAndInsert(pos, found);
    next_insert_ = pos + 1;
    uint32_t limit = static_cast<uint32_t>(std::min<size_t>(kMaxMatchLength, end - pos));

    // Merge the two-byte match (always the closest) before the tree's, keep
    // lengths strictly growing after clamping to the block.
    size_t list_begin = matches.size();
    uint32_t longest = 0;
    if (pair.length >= 2) {
      pair.length = std::min(pair.length, limit);
      matches.push_back(pair);
      longest = pair.length;
    }
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t len = std::min(found[i].length, limit);
      if (len <= longest) continue;
      if (matches.size() > list_begin && matches.back().offset == found[i].offset) {
        matches.back().length = len;
      } else {
        matches.push_back({len, found[i].offset});
      }
      longest = len;
    }

    if (longest >= params_.nice_length) {
      MatchCandidate best = matches.back();
      matches.resize(list_begin);
      forced.push_back({pos, best.length, best.offset});
      size_t stop = pos + best.length;
      for (size_t r = rel + 1; r < stop - start; ++r) first[r] = static_cast<uint32_t>(matches.size());
      for (size_t p = pos + 1; p < stop; ++p) {
        if (best.length > 2 * kInsertEdge && p >= pos + kInsertEdge && p < stop - kInsertEdge) {
          p = stop - kInsertEdge - 1;
          continue;
        }
        finder_.Insert(p);
      }
      next_insert_ = stop;
      pos = stop;
      continue;
    }
    ++pos;
  }
  first[length] = static_cast<uint32_t>(matches.size());
}

template <uint32_t states>
inline void OptimalParser::Relax(size_t target, const Node& node) {
  size_t rel = target - block_start_;
  Node* slot = &nodes_[rel * states];
  uint8_t& count = counts_[rel];
  if constexpr (states == 1) {
    if (count == 0 || node.cost < slot[0].cost) {
      slot[0] = node;
      count = 1;
    }
    return;
  }
  for (uint32_t i = 0; i < count; ++i) {
    if (slot[i].last_offset == node.last_offset) {
      if (node.cost < slot[i].cost) slot[i] = node;
      return;
    }
  }
  if (count < states) {
    slot[count++] = node;
    return;
  }
  uint32_t worst = 0;
  for (uint32_t i = 1; i < count; ++i) {
    if (slot[i].cost > slot[worst].cost) worst = i;
  }
  if (node.cost < slot[worst].cost) slot[worst] = node;
}

template <uint32_t states>
bool OptimalParser::PriceSegmentWith(size_t start, size_t seg_start, size_t seg_end, uint32_t last_offset,
                                     const LiteralFormat& format, uint32_t offset_bits) {
  const uint32_t nice = params_.nice_length;
  const uint32_t all_lengths = params_.all_lengths;
  // counts_ and nodes_ are indexed by the position relative to the block's
  // start: the segment's first position and the one just past its end.
  const size_t rel_start = seg_start - start;
  const size_t rel_end = seg_end - start;
  std::fill(counts_.begin() + rel_start, counts_.begin() + rel_end + 1, 0);
  nodes_[rel_start * states] = {0, last_offset, static_cast<uint32_t>(rel_start), 0, 0, TokenKind::kByte};
  counts_[rel_start] = 1;

  for (size_t pos = seg_start; pos < seg_end; ++pos) {
    size_t rel = pos - start;
    uint32_t count = counts_[rel];
    if (count == 0) continue;
    const uint32_t from = static_cast<uint32_t>(rel);
    const Node* here = &nodes_[rel * states];
    uint32_t limit = static_cast<uint32_t>(std::min<size_t>(kMaxMatchLength, seg_end - pos));
    uint32_t near = 0;
    uint32_t single = SingleByteBits(data_, pos, format, &near);
    uint32_t best = 0;

    for (uint32_t s = 0; s < count; ++s) {
      const uint32_t cost = here[s].cost;
      const uint32_t rep = here[s].last_offset;
      if (cost < here[best].cost) best = s;
      const uint16_t state = static_cast<uint16_t>(s);
      if (single != 0) {
        Relax<states>(pos + 1, {cost + single, rep, from, near, state, TokenKind::kByte});
      } else {
        // A byte outside the 7-bit window: switch to 8-bit literals for it
        // and for up to a few bytes after it, then back.
        uint32_t bits = cost + kEscapeBits;
        uint32_t most = std::min(limit, kMaxEscapedBytes);
        for (uint32_t l = 1; l <= most; ++l) {
          bits += EscapedByteBits(data_[pos + l - 1]);
          Relax<states>(pos + l, {bits, rep, from, 0, state, TokenKind::kEscapedBytes});
        }
      }
      if (limit >= pack::kRawRunLength) {
        Relax<states>(pos + pack::kRawRunLength,
              {cost + kRawGroupFirstBits, rep, from, 0, state, TokenKind::kRawGroup});
      }
      if (rep <= pos && limit >= 2) {
        uint32_t len = MatchLength(data_, pos - rep, pos, limit);
        uint32_t top = std::min(len, nice);
        for (uint32_t l = 2; l <= top; ++l) {
          Relax<states>(pos + l, {cost + RepeatMatchBits(l), rep, from, rep, state, TokenKind::kRepeatMatch});
        }
        if (len > top) {
          Relax<states>(pos + len, {cost + RepeatMatchBits(len), rep, from, rep, state, TokenKind::kRepeatMatch});
        }
      }
    }

    // A new offset replaces the last one, so only the cheapest path here can
    // lead to the best path through any match.
    const uint32_t cost = here[best].cost;
    const uint32_t rep = here[best].last_offset;
    const uint16_t state = static_cast<uint16_t>(best);
    uint32_t covered = 1;
    for (uint32_t i = found_->first[rel]; i < found_->first[rel + 1]; ++i) {
      const MatchCandidate& c = found_->matches[i];
      uint32_t len = std::min(c.length, limit);
      if (c.offset == rep) {
        covered = std::max(covered, len);
        continue;
      }
      uint32_t offset_part = 2 + LongOffsetBits(c.offset, offset_bits);
      uint32_t bonus = pack::LongMatchBonus(c.offset);
      for (uint32_t l = covered + 1; l <= len; ++l) {
        if (l > all_lengths && l < len) l = len;
        if (c.offset <= pack::kShortMatchMaxOffset && l <= kShortMatchMaxLength) {
          Relax<states>(pos + l, {cost + kShortMatchBits, c.offset, from, c.offset, state, TokenKind::kShortMatch});
        } else if (l >= kGammaMin + bonus) {
          Relax<states>(pos + l, {cost + offset_part + GammaBits(l - bonus), c.offset, from, c.offset, state,
                          TokenKind::kLongMatch});
        }
      }
      covered = std::max(covered, len);
    }
  }
  return counts_[rel_end] != 0;
}

bool OptimalParser::PriceSegment(size_t start, size_t seg_start, size_t seg_end, uint32_t last_offset,
                                 const LiteralFormat& format, uint32_t offset_bits) {
  switch (params_.states) {
    case 1:
      return PriceSegmentWith<1>(start, seg_start, seg_end, last_offset, format, offset_bits);
    case 2:
      return PriceSegmentWith<2>(start, seg_start, seg_end, last_offset, format, offset_bits);
    case 3:
      return PriceSegmentWith<3>(start, seg_start, seg_end, last_offset, format, offset_bits);
    default:
      return PriceSegmentWith<kMaxStates>(start, seg_start, seg_end, last_offset, format, offset_bits);
  }
}

OptimalParser::RunResult OptimalParser::Run(size_t start, size_t end, const LiteralFormat& format,
                                            uint32_t offset_bits, TokenList& tokens) {
  const uint32_t states = params_.states;
  RunResult result;
  tokens.clear();
  uint32_t rep = last_offset_;
  size_t pos = start;
  size_t next_forced = 0;
  TokenList reversed;
  while (true) {
    const Forced* forced = next_forced < found_->forced.size() ? &found_->forced[next_forced] : nullptr;
    size_t seg_end = forced ? forced->pos : end;
    if (!PriceSegment(start, pos, seg_end, rep, format, offset_bits)) return result;

    size_t rel = seg_end - start;
    const Node* here = &nodes_[rel * states];
    uint32_t pick = 0;
    uint64_t pick_bits = UINT64_MAX;
    for (uint32_t s = 0; s < counts_[rel]; ++s) {
      uint64_t bits = here[s].cost;
      if (forced) {
        bits += here[s].last_offset == forced->offset
                    ? RepeatMatchBits(forced->length)
                    : LongMatchBits(forced->offset, forced->length, offset_bits);
      }
      if (bits < pick_bits) {
        pick = s;
        pick_bits = bits;
      }
    }
    result.bits += pick_bits;
    rep = here[pick].last_offset;

    reversed.clear();
    size_t r = rel;
    uint32_t s = pick;
    while (r != pos - start) {
      const Node& node = nodes_[r * states + s];
      reversed.push_back({node.kind, static_cast<uint32_t>(r - node.from), node.offset});
      r = node.from;
      s = node.from_state;
    }
    tokens.insert(tokens.end(), reversed.rbegin(), reversed.rend());

    if (!forced) break;
    if (rep == forced->offset) {
      tokens.push_back({TokenKind::kRepeatMatch, forced->length, forced->offset});
    } else {
      tokens.push_back({TokenKind::kLongMatch, forced->length, forced->offset});
    }
    rep = forced->offset;
    pos = forced->pos + forced->length;
    ++next_forced;
  }
  result.feasible = true;
  result.last_offset = rep;
  return result;
}

void OptimalParser::ParseBlock(size_t start, size_t end, bool has_format,
                               const LiteralFormat& current_format, uint32_t current_offset_bits,
                               BlockPlan& plan) {
  CollectBlock(start, end, collected_);
  PriceBlock(collected_, has_format, current_format, current_offset_bits, plan);
}

void OptimalParser::PriceBlock(const BlockMatches& found, bool has_format,
                               const LiteralFormat& current_format, uint32_t current_offset_bits,
                               BlockPlan& plan) {
  found_ = &found;
  const size_t start = found.start;
  const size_t end = found.end;
  block_start_ = start;
  nodes_.resize((end - start + 1) * params_.states);
  counts_.resize(end - start + 1);

  auto total_bits = [&](const TokenList& tokens, const LiteralFormat& format, uint32_t offset_bits) {
    return TokenListBits(data_, start, tokens, format, offset_bits) +
           FormatChangeBits(has_format, current_format, format) +
           OffsetChangeBits(current_offset_bits, offset_bits);
  };

  ByteHistogram bytes{};
  for (size_t p = start; p < end; ++p) ++bytes[data_[p]];
  bytes[0] = 0;  // zero bytes have their own token
  LiteralFormat format = LiteralFormatFor(bytes, has_format, current_format);
  uint32_t offset_bits = current_offset_bits;

  TokenList tokens;
  RunResult run = Run(start, end, format, offset_bits, tokens);
  if (!run.feasible) {
    // Cannot happen when the window holds every byte; 8-bit literals always work.
    format = {8, 0};
    run = Run(start, end, format, offset_bits, tokens);
  }
  uint64_t bits = total_bits(tokens, format, offset_bits);

  // Parses the block again for another literal format or offset width, and
  // keeps that parse where it costs fewer bits than the one in hand.
  auto reparse_if_cheaper = [&](LiteralFormat try_format, uint32_t try_offset_bits) {
    TokenList other;
    const RunResult other_run = Run(start, end, try_format, try_offset_bits, other);
    if (!other_run.feasible) return;
    const uint64_t other_bits = total_bits(other, try_format, try_offset_bits);
    if (other_bits >= bits) return;
    tokens.swap(other);
    run = other_run;
    bits = other_bits;
    format = try_format;
    offset_bits = try_offset_bits;
  };

  if (params_.try_reparse && format.width == 8) {
    // Literals that nearly fit one window: try 7-bit literals and let the
    // other bytes go through matches, near copies or escapes to 8-bit.
    ByteHistogram literals = LiteralHistogram(data_, start, tokens);
    uint64_t literal_count = 0;
    for (uint64_t n : literals) literal_count += n;
    WindowChoice window = BestLiteralWindow(literals);
    if (literal_count > 0 && window.outside * kReparseLiteralsPerOutside <= literal_count) {
      reparse_if_cheaper({7, window.base}, offset_bits);
    }
  }

  if (format.width == 8) {
    // Without a 7-bit parse, the 8-bit one may still pay with escapes.
    TryEscapedLiterals(data_, start, has_format, current_format, offset_bits, tokens, format);
    bits = total_bits(tokens, format, offset_bits);
  }

  uint32_t better_bits = BestOffsetBits(tokens, current_offset_bits);
  if (better_bits != offset_bits) {
    uint64_t recoded = total_bits(tokens, format, better_bits);
    if (recoded < bits) {
      bits = recoded;
      offset_bits = better_bits;
    }
    if (params_.try_reparse) reparse_if_cheaper(format, better_bits);
  }

  last_offset_ = run.last_offset;
  plan.tokens.swap(tokens);
  plan.format = format;
  plan.offset_bits = offset_bits;
}

}  // namespace rq::compressor
