// Byte-level text helpers for files the builder packs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rq {

// Every LF that has no CR before it becomes CR LF; everything else stays.
std::vector<uint8_t> ToCrLf(const std::vector<uint8_t>& bytes);

// The 1-based numbers of the lines that start at given positions, counting line
// ends as the installer's line reader does: CR LF, a lone CR, LF and a zero byte.
// Positions asked for in rising order cost one pass over the bytes in all, so a
// reader that asks at every line stays linear in the file's size.
class LineCounter {
 public:
  explicit LineCounter(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  int LineAt(std::size_t position);

 private:
  const std::vector<uint8_t>& bytes_;
  std::size_t counted_to_ = 0;  // line ends before here are in `line_`
  int line_ = 1;
};

bool IsValidUtf8(const std::string& bytes);
bool IsPlainAscii(const std::u16string& text);
// ASCII capitals in lower case; other bytes stay.
std::string LowerAscii(std::string text);

bool StartsWithUtf8Mark(const std::vector<uint8_t>& bytes);

}  // namespace rq
