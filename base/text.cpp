/*
 * Small helpers that build a new string and leave their arguments untouched; trimming and case
 * folding look only at U+0020 and ASCII capitals.
 */
#include "base/text.h"

namespace rq {

Text AsciiText(const char* ascii) {
  Text text;
  for (; *ascii != 0; ++ascii) text.push_back(static_cast<char16_t>(*ascii));
  return text;
}

Text ReplaceAll(const Text& text, const Text& from, const Text& to) {
  // An empty `from` would be found at `start` again and again without moving it, so the loop would
  // never end.
  if (from.empty()) return text;
  Text out;
  std::size_t start = 0;
  for (;;) {
    std::size_t hit = text.find(from, start);
    if (hit == Text::npos) break;
    out.append(text, start, hit - start);
    out.append(to);
    // Going on behind the match keeps matches from overlapping: "aa" to "b" in "aaa" gives "ba".
    start = hit + from.size();
  }
  out.append(text, start, Text::npos);
  return out;
}

Text TrimLeadingSpaces(const Text& text) {
  std::size_t begin = 0;
  while (begin < text.size() && text[begin] == u' ') ++begin;
  return text.substr(begin);
}

Text TrimTrailingSpaces(const Text& text) {
  std::size_t end = text.size();
  while (end > 0 && text[end - 1] == u' ') --end;
  return text.substr(0, end);
}

Text TrimSpaces(const Text& text) { return TrimTrailingSpaces(TrimLeadingSpaces(text)); }

Text DirectoryPart(const Text& path) {
  const std::size_t separator = path.find_last_of(u"\\/");
  // The + 1 keeps the separator: "a/b.txt" gives "a/".
  return separator == Text::npos ? Text() : path.substr(0, separator + 1);
}

Text FoldAsciiCase(const Text& text) {
  Text out = text;
  for (char16_t& c : out) c = FoldAsciiLetter(c);
  return out;
}

}  // namespace rq
