// "[files]" targets that Windows takes for one place: names that differ only in
// letter case, or a file where another line needs a folder. A file named twice
// in the same spelling is no clash: it installs the same bytes twice. One of them would
// be lost at the user's desk (overwritten, or the files step would fail).
#pragma once

#include <map>
#include <string>

namespace rq {

class TargetClashes {
 public:
  // Takes the next line's relative path (already checked as a path); returns
  // the earlier path it clashes with and whether the clash is with a folder of
  // that path, or "" when it clashes with none.
  std::string Add(const std::string& path, bool* with_folder);

 private:
  std::map<std::string, std::string> files_;    // key -> the path as written
  std::map<std::string, std::string> folders_;  // key of a folder -> the first path below it
};

}  // namespace rq
