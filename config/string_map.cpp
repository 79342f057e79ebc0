#include "config/string_map.h"

#include "config/syntax.h"

namespace rq {

const Text& StringMap::Get(const Text& key) const {
  static const Text kEmpty;
  auto found = values_.find(key);
  return found == values_.end() ? kEmpty : found->second;
}

void StringMap::Set(const Text& key, const Text& value) { values_[key] = value; }

bool StringMap::Has(const Text& key) const { return values_.count(key) != 0; }

bool StringMap::ReadFlag(const Text& key) const { return ParseInteger(Get(key)) != 0; }

}  // namespace rq
