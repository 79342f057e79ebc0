// A shell whose folders a test names, and that records every shortcut instead
// of writing one; it can be told to fail.
#pragma once

#include <map>
#include <vector>

#include "platform/shell.h"

namespace rq::test {

class FakeShell : public Shell {
 public:
  struct Link {
    Text target;
    Text working_directory;
    Text link_file;
    Text icon_file;
    int icon_index;
  };

  std::map<int, Text> folders;
  std::vector<Link> links;
  bool links_fail = false;

  Text FolderPath(int folder) override {
    auto it = folders.find(folder);
    return it == folders.end() ? Text() : it->second;
  }
  bool CreateShellLink(const Text& target, const Text& working_directory, const Text& link_file,
                       const Text& icon_file, int icon_index) override {
    if (links_fail) return false;
    links.push_back(Link{target, working_directory, link_file, icon_file, icon_index});
    return true;
  }
};

}  // namespace rq::test
