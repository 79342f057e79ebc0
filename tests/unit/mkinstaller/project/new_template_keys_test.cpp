// The settings.txt that `new` writes spells its keys as text; tied here to the
// key lists of config/settings_keys.h, so that a key renamed or added there
// cannot leave the template behind, and a misspelt key in the template shows.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "base/utf8.h"
#include "config/settings_keys.h"
#include "tools/mkinstaller/template/project_template.h"

namespace rq::test {
namespace {

// The keys of the template's setting lines, in their spelling.
std::set<std::string> TemplateKeys() {
  NewProject project;
  project.name = "Sample Tool";
  project.program = "tool.exe";
  project.languages = {"en"};
  std::istringstream text(NewSettingsText(project));
  std::set<std::string> keys;
  for (std::string line; std::getline(text, line);) {
    if (line.empty() || line[0] == ';' || line[0] == '[' || line == "\r") continue;
    const std::size_t equals = line.find('=');
    EXPECT_NE(equals, std::string::npos) << "not a setting line: " << line;
    if (equals == std::string::npos) continue;
    std::string key = line.substr(0, equals);
    while (!key.empty() && key.back() == ' ') key.pop_back();
    keys.insert(key);
  }
  return keys;
}

TEST(NewTemplateKeys, TemplateSpellsEveryKeyOfTheListsAndNoOther) {
  std::set<std::string> listed;
  for (const char* key : kInstallerSettingKeys) listed.insert(key);
  for (const char* key : kBuilderSettingKeys) listed.insert(key);
  const std::string first_item = std::string(kStartMenuItemKeyPrefix) + "0";

  const std::set<std::string> in_template = TemplateKeys();
  for (const std::string& key : listed) EXPECT_EQ(in_template.count(key), 1u) << key << " is not in the template";
  EXPECT_EQ(in_template.count(first_item), 1u) << first_item << " is not in the template";
  for (const std::string& key : in_template) {
    EXPECT_TRUE(listed.count(key) == 1 || key == first_item) << key << " is in no key list";
  }
}

}  // namespace
}  // namespace rq::test
