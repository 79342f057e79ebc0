// A map from key to text: keys compared exactly, a missing key reads as empty
// text. The settings store and the language strings are both one.
#pragma once

#include <vector>

#include "base/text.h"

namespace rq {

class StringMap {
 public:
  const Text& Get(const Text& key) const;
  void Set(const Text& key, const Text& value);
  bool Has(const Text& key) const;
  // True when the text parses to a non-zero integer.
  bool ReadFlag(const Text& key) const;

 private:
  struct Entry {
    Text key;
    Text value;
  };
  // The first entry whose key is not below `key`.
  std::vector<Entry>::const_iterator Find(const Text& key) const;

  // Sorted by key and found by halving: a map holds a few hundred keys at
  // most, and this takes far less of the stub than a hash table.
  std::vector<Entry> entries_;
};

using SettingsStore = StringMap;
using LanguageStrings = StringMap;

}  // namespace rq
