/*
 * Keeps the entries sorted by key with no duplicates. Find does a binary search whose result is
 * either the match or the place to insert, so its callers must compare the key themselves.
 */
#include "config/string_map.h"

#include <algorithm>

#include "config/syntax.h"

namespace rq {

std::vector<StringMap::Entry>::const_iterator StringMap::Find(const Text& key) const {
  return std::lower_bound(entries_.begin(), entries_.end(), key,
                          [](const Entry& entry, const Text& k) { return entry.key < k; });
}

// The reference points into the vector or at a shared empty text; adding a key with Set can
// invalidate it.
const Text& StringMap::Get(const Text& key) const {
  static const Text kEmpty;
  const auto found = Find(key);
  return found != entries_.end() && found->key == key ? found->value : kEmpty;
}

void StringMap::Set(const Text& key, const Text& value) {
  const auto found = Find(key);
  if (found != entries_.end() && found->key == key) {
    entries_[found - entries_.begin()].value = value;
  } else {
    entries_.insert(found, Entry{key, value});
  }
}

bool StringMap::Has(const Text& key) const {
  const auto found = Find(key);
  return found != entries_.end() && found->key == key;
}

bool StringMap::ReadFlag(const Text& key) const { return ParseInteger(Get(key)) != 0; }

}  // namespace rq
