/*
 * Finds the known key that an unknown one most likely meant and words the message about it.
 * AdviseOnKey has BareKey cut unseen characters off both edges, then measures the rest against the
 * candidates with EditDistance and keeps the closest if it is close enough. UnknownKeyText needs
 * the same key that the advice was made for, since it cuts the edges again to quote the bare form.
 */
#include "tools/mkinstaller/checks/key_advice.h"

#include <algorithm>
#include <cstdio>

#include "base/utf8.h"
#include "tools/mkinstaller/memory_files/text_bytes.h"

namespace rq {

namespace {

// One row of the table is enough: after pass i, row[j] is the cost of turning the first i bytes of
// `a` into the first j of `b`. "Titel" and "Title" are 2 apart, as swapped letters cost two
// changes.
std::size_t EditDistance(const std::string& a, const std::string& b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      // The old value is the next column's diagonal, so it is saved before being overwritten.
      std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// A character that shows as blank, or not at all, but is not the space that
// the installer trims; empty when `c` is none.
std::string InvisibleName(char16_t c) {
  if (c == u'\t') return "a tab";
  if (c == 0x00A0) return "a no-break space (U+00A0)";
  if (c == 0xFEFF) return "a byte-order mark (U+FEFF)";
  if (c == 0x200B) return "a zero-width space (U+200B)";
  if (c == 0x3000 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F || c == 0x1680) {
    char code[8];
    std::snprintf(code, sizeof code, "%04X", static_cast<unsigned>(c));
    return std::string("a space character (U+") + code + ")";
  }
  if (c < 0x20) return "a control character";
  return std::string();
}

// The key with its invisible edges cut off; `described` says what was cut.
std::string BareKey(const std::string& key, std::string* described) {
  Text text = Utf8ToText(key);
  std::string at_end, at_start;
  // An ordinary space stops the cut. The whole run goes, but only its outermost character is
  // described.
  while (!text.empty() && !InvisibleName(text.back()).empty()) {
    if (at_end.empty()) at_end = InvisibleName(text.back());
    text.pop_back();
  }
  std::size_t first = 0;
  while (first < text.size() && !InvisibleName(text[first]).empty()) {
    if (at_start.empty()) at_start = InvisibleName(text[first]);
    ++first;
  }
  // `described` must come in empty, because the start's text is appended to whatever it holds.
  if (!at_end.empty()) *described = at_end + " at its end";
  if (!at_start.empty()) *described += (described->empty() ? "" : " and ") + at_start + " at its start";
  return TextToUtf8(text.substr(first));
}

}  // namespace

KeyAdvice AdviseOnKey(const std::string& key, const std::vector<std::string>& known) {
  KeyAdvice advice;
  const std::string bare = BareKey(key, &advice.invisible);
  std::size_t best_distance = 0;
  for (const std::string& candidate : known) {
    // Letter case counts as a near miss, since the installer compares keys exactly.
    std::size_t distance = LowerAscii(candidate) == LowerAscii(bare) ? 0 : EditDistance(candidate, bare);
    // On a tie the earlier candidate stays.
    if (advice.nearest.empty() || distance < best_distance) {
      advice.nearest = candidate;
      best_distance = distance;
    }
  }
  // Keys of up to 14 bytes may be 2 edits off, one of 20 bytes 4.
  const std::size_t allowed = std::max<std::size_t>(2, bare.size() / 5);
  if (best_distance > allowed) advice.nearest.clear();
  return advice;
}

std::string UnknownKeyText(const std::string& key, const KeyAdvice& advice, const std::string& reader) {
  if (!advice.invisible.empty()) {
    std::string described;
    const std::string bare = BareKey(key, &described);
    std::string text = "unknown key \"" + bare + "\" with " + advice.invisible + ", which is not trimmed, so " +
                       reader + " never reads it: remove it";
    // If the bare key is already the known one, removing the character is enough.
    if (!advice.nearest.empty() && advice.nearest != bare) text += ", and write \"" + advice.nearest + "\"?";
    return text;
  }
  return "unknown key \"" + key + "\"; " + reader + " never reads it" +
         (advice.nearest.empty() ? std::string() : "; write \"" + advice.nearest + "\"?");
}

}  // namespace rq
