// Arbitrary bytes as settings.txt through the settings loader, then the setting
// readers that later steps apply to what it stored.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "config/settings.h"
#include "config/syntax.h"
#include "config/text_file.h"
#include "platform/posix/posix_file_system.h"

namespace {

std::string g_dir;
std::string g_file;

void RemoveTempDir() {
  unlink(g_file.c_str());
  rmdir(g_dir.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/rq_settings_loader_fuzz_XXXXXX";
  if (mkdtemp(pattern) == nullptr) abort();
  g_dir = pattern;
  g_file = g_dir + "/settings.txt";
  atexit(RemoveTempDir);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A fresh file each time: rewriting one in place makes the file system
  // flush it on close, which costs milliseconds per input.
  unlink(g_file.c_str());
  FILE* out = std::fopen(g_file.c_str(), "wb");
  if (out == nullptr) abort();
  if (size > 0) std::fwrite(data, 1, size, out);
  std::fclose(out);

  rq::PosixFileSystem fs;
  rq::Text path = rq::Utf8ToText(g_file);
  rq::SettingsStore store;
  bool loaded = rq::LoadSettings(fs, path, store);
  // Nothing can be loaded from a file too short to hold the header line.
  if (loaded && size < 10) abort();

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
