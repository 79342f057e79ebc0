// Arbitrary bytes as settings.txt through the settings loader, then the setting
// readers that later steps apply to what it stored. A model reads the same
// bytes line by line and predicts the result and every key and value stored:
// the keys it loaded hold their last values, every other key seen anywhere in
// the file reads as empty.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "config/settings.h"
#include "config/syntax.h"
#include "config/text_file.h"
#include "platform/posix/posix_file_system.h"
#include "tests/fuzz/fuzz_input_file.h"
#include "tests/fuzz/line_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static rq::fuzz::InputFile input("settings.txt");
  input.Write(data, size);

  rq::PosixFileSystem fs;
  const rq::Text path = input.TextPath();
  rq::SettingsStore store;
  bool loaded = rq::LoadSettings(fs, path, store);
  // Nothing can be loaded from a file too short to hold the header line.
  if (loaded && size < 10) abort();

  const std::string bytes(reinterpret_cast<const char*>(data), size);
  size_t pos = 0;
  const bool found = rq::fuzz::ModelFindSection(bytes, &pos, u"settings", true);
  if (loaded != found) abort();
  std::map<rq::Text, rq::Text> model;
  while (found && pos < bytes.size()) {
    rq::Text key, value;
    if (!rq::fuzz::ModelKeyValue(rq::fuzz::ModelLine(bytes, &pos), &key, &value)) break;
    if (!key.empty()) model[key] = value;
  }
  for (const auto& [key, value] : model) {
    if (store.Get(key) != value) abort();
  }
  for (size_t at = 0; at < bytes.size();) {
    rq::Text key, value;
    if (!rq::fuzz::ModelKeyValue(rq::fuzz::ModelLine(bytes, &at), &key, &value) || key.empty()) continue;
    if (model.count(key) == 0 && !store.Get(key).empty()) abort();
  }

  std::vector<rq::Text> languages;
  rq::SplitText(store.Get(u"Languages"), u" ", &languages);
  for (const rq::Text& id : languages) {
    if (id.empty() || id.find(u' ') != rq::Text::npos) abort();
  }
  for (int i = 0; i < 4; ++i) {
    rq::ParseShortcutSpec(store.Get(u"StartMenuItem_" + rq::IntegerToText(i)));
  }
  rq::ParseShortcutSpec(store.Get(u"DesktopItem"));
  store.ReadFlag(u"InstallForAllUsers");
  int64_t n = rq::ParseInteger(store.Get(u"InstallDirectory_CheckForNew"));
  if (rq::ParseInteger(rq::IntegerToText(n)) != n) abort();

  // The file list is read again from the same file later on.
  rq::TextFile file = rq::TextFile::OpenFileForReading(fs, path);
  if (rq::FindSection(file, u"files", true)) {
    for (size_t guard = 0; guard <= size && !file.AtEndOfFile(); ++guard) {
      rq::Text line = file.ReadTextLine();
      if (rq::TrimSpaces(line).empty()) break;
      rq::ParseFileEntry(line);
    }
  }
  return 0;
}
