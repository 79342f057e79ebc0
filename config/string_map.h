// A map from key to text: keys compared exactly, a missing key reads as empty
// text. The settings store and the language strings are both one.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "base/text.h"

namespace rq {

class StringMap {
 public:
  // A key may be given as a literal too: the programs name most keys that
  // way, and no text is built for each look-up (nor its code at each call).
  const Text& Get(const char16_t* key) const { return Get(key, std::char_traits<char16_t>::length(key)); }
  const Text& Get(const Text& key) const { return Get(key.data(), key.size()); }
  // A key of ASCII characters given as bytes, as the installer keeps its
  // language keys: half the room of UTF-16.
  const Text& Get(const char* key) const;
  void Set(const Text& key, const Text& value);
  void Set(const char* key, const Text& value);
  bool Has(const char16_t* key) const { return Find(key, std::char_traits<char16_t>::length(key)) != entries_.end(); }
  bool Has(const Text& key) const { return Find(key.data(), key.size()) != entries_.end(); }
  // The text of the key, or null when the map lacks it.
  const Text* Lookup(const char* key) const;
  // True when the text parses to a non-zero integer.
  bool ReadFlag(const char16_t* key) const;
  bool ReadFlag(const Text& key) const;
  bool ReadFlag(const char* key) const;

 private:
  struct Entry {
    Text key;
    Text value;
  };
  const Text& Get(const char16_t* key, std::size_t length) const;
  // The first entry whose key is not below the `length` characters at `key`.
  std::vector<Entry>::const_iterator LowerBound(const char16_t* key, std::size_t length) const;
  // The entry of that key, or the end.
  std::vector<Entry>::const_iterator Find(const char16_t* key, std::size_t length) const;

  // Sorted by key and found by halving: a map holds a few hundred keys at
  // most, and this takes far less of the stub than a hash table.
  std::vector<Entry> entries_;
};

using SettingsStore = StringMap;
using LanguageStrings = StringMap;

}  // namespace rq
