// The example project that the guide builds first: each of its languages gives
// every text the installer and the uninstaller show, the progress lines and
// the refusal of a too-deep folder too, so that its French installer does not
// fall back to the English built into the programs for any of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/utf8.h"
#include "config/language_keys.h"
#include "tools/mkinstaller/project/project.h"
#include "uninstaller/uninstall_texts.h"

namespace rq::test {
namespace {

namespace fs = std::filesystem;

TEST(ExampleLanguages, GiveEveryTextIncludingThoseBuiltIn) {
  const fs::path source(RQ_SOURCE_DIR);
  const Project loaded = LoadProject(source / "examples" / "hello", source / "languages");
  // (Its program is compiled into files/ by its own build: here it is missing.)
  for (const std::string& warning : loaded.warnings) EXPECT_EQ(warning.find(".lng"), std::string::npos) << warning;
  ASSERT_EQ(loaded.languages.size(), 2u);
  for (const auto& language : loaded.languages) {
    const std::string packed(language.file.bytes.begin(), language.file.bytes.end());
    std::vector<std::string> keys;
    for (const char* key : kInstallTextKeysWithBuiltInText) keys.push_back(key);
    keys.push_back(TextToUtf8(UninstallTextKey(UninstallText::kProgressLine)));
    for (const std::string& key : keys) {
      EXPECT_NE(packed.find("\n" + key + " = "), std::string::npos) << language.identifier << " lacks " << key;
    }
  }
}

}  // namespace
}  // namespace rq::test
