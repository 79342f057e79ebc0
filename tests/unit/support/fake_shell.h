// A shell whose folders a test names, and that records every shortcut it is
// asked for; it can be told to fail.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "base/utf8.h"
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
  // The bytes of every shortcut: its link file's name.
  bool CreateShellLink(const Text& target, const Text& working_directory, const Text& link_file,
                       const Text& icon_file, int icon_index, std::vector<uint8_t>* bytes) override {
    if (links_fail) return false;
    links.push_back(Link{target, working_directory, link_file, icon_file, icon_index});
    const std::string name = TextToUtf8(link_file);
    bytes->assign(name.begin(), name.end());
    return true;
  }
};

}  // namespace rq::test
