#include "tools/mkinstaller/checks/target_clashes.h"

#include <vector>

#include "base/utf8.h"

namespace rq {

namespace {

// Windows compares names without regard to letter case. ASCII and Latin-1
// letters are folded here; other scripts' capitals are left as they are.
char16_t FoldLetter(char16_t c) {
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c - u'A' + u'a');
  if (c >= 0x00C0 && c <= 0x00DE && c != 0x00D7) return static_cast<char16_t>(c + 0x20);
  return c;
}

// The folders of a path and the path itself as Windows compares them: "\" for
// "/", letters folded.
std::vector<std::string> Keys(const std::string& path) {
  Text key = Utf8ToText(path);
  for (char16_t& c : key) c = c == u'/' ? u'\\' : FoldLetter(c);
  std::vector<std::string> keys;
  for (std::size_t at = key.find(u'\\'); at != Text::npos; at = key.find(u'\\', at + 1)) {
    keys.push_back(TextToUtf8(key.substr(0, at)));
  }
  keys.push_back(TextToUtf8(key));
  return keys;
}

}  // namespace

std::string TargetClashes::Add(const std::string& path, bool* with_folder) {
  const std::vector<std::string> keys = Keys(path);
  const std::string& own = keys.back();
  *with_folder = false;
  auto file = files_.find(own);
  if (file != files_.end()) {
    // The same file named twice (the same spelling, either separator) installs
    // the same bytes twice: nothing is lost.
    std::string a = file->second, b = path;
    for (std::string* s : {&a, &b}) {
      for (char& c : *s) c = c == '/' ? '\\' : c;
    }
    return a == b ? std::string() : file->second;
  }
  auto folder = folders_.find(own);
  if (folder != folders_.end()) {
    *with_folder = true;
    return folder->second;
  }
  for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
    auto taken = files_.find(keys[i]);
    if (taken != files_.end()) {
      *with_folder = true;
      return taken->second;
    }
  }
  files_.emplace(own, path);
  for (std::size_t i = 0; i + 1 < keys.size(); ++i) folders_.emplace(keys[i], path);
  return std::string();
}

}  // namespace rq
