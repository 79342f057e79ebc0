#include "config/string_map.h"

#include <algorithm>

#include "config/syntax.h"

namespace rq {

std::vector<StringMap::Entry>::const_iterator StringMap::LowerBound(const char16_t* key, std::size_t length) const {
  return std::lower_bound(entries_.begin(), entries_.end(), key, [length](const Entry& entry, const char16_t* k) {
    return entry.key.compare(0, Text::npos, k, length) < 0;
  });
}

std::vector<StringMap::Entry>::const_iterator StringMap::Find(const char16_t* key, std::size_t length) const {
  const auto found = LowerBound(key, length);
  return found != entries_.end() && found->key.compare(0, Text::npos, key, length) == 0 ? found : entries_.end();
}

const Text& StringMap::Get(const char16_t* key, std::size_t length) const {
  static const Text kEmpty;
  const auto found = Find(key, length);
  return found != entries_.end() ? found->value : kEmpty;
}

// Widened once here rather than at every call.
const Text& StringMap::Get(const char* key) const { return Get(AsciiText(key)); }

const Text* StringMap::Lookup(const char* key) const {
  const Text wide = AsciiText(key);
  const auto found = Find(wide.data(), wide.size());
  return found != entries_.end() ? &found->value : nullptr;
}

void StringMap::Set(const Text& key, const Text& value) {
  const auto found = LowerBound(key.data(), key.size());
  if (found != entries_.end() && found->key == key) {
    entries_[found - entries_.begin()].value = value;
  } else {
    entries_.insert(found, Entry{key, value});
  }
}

bool StringMap::ReadFlag(const char16_t* key) const { return ParseInteger(Get(key)) != 0; }

bool StringMap::ReadFlag(const Text& key) const { return ParseInteger(Get(key)) != 0; }

bool StringMap::ReadFlag(const char* key) const { return ReadFlag(AsciiText(key)); }

void StringMap::Set(const char* key, const Text& value) { Set(AsciiText(key), value); }

}  // namespace rq
