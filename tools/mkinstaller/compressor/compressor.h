// The builder's compressor: writes one pack entry stream ("JC" header with its
// checksum, then the token words) that the stub's decoder expands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rq {

constexpr int kMinLevel = 1;
constexpr int kMaxLevel = 9;
constexpr int kDefaultLevel = 6;

// Deterministic: the same bytes and level always give the same stream.
std::vector<uint8_t> CompressPackStream(const uint8_t* data, std::size_t size, int level);

}  // namespace rq
