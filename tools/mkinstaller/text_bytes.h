// Byte-level text helpers for files the builder packs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rq {

// Every LF that has no CR before it becomes CR LF; everything else stays.
std::vector<uint8_t> ToCrLf(const std::vector<uint8_t>& bytes);

// The 1-based number of the line that starts at `position`, counting line ends as
// the installer's line reader does: CR LF, a lone CR, LF and a zero byte.
int LineNumberAt(const std::vector<uint8_t>& bytes, std::size_t position);

bool IsValidUtf8(const std::string& bytes);
bool IsPlainAscii(const std::u16string& text);

bool StartsWithUtf8Mark(const std::vector<uint8_t>& bytes);

}  // namespace rq
