// A map from key to text: keys compared exactly, a missing key reads as empty
// text. The settings store and the language strings are both one.
#pragma once

#include <unordered_map>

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
  std::unordered_map<Text, Text> values_;
};

using SettingsStore = StringMap;
using LanguageStrings = StringMap;

}  // namespace rq
