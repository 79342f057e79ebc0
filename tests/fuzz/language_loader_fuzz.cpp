// Arbitrary bytes as a language file through the header reader and the loader
// of the install texts and uninstall lines.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "base/utf8.h"
#include "config/language.h"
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
  char pattern[] = "/tmp/rq_language_loader_fuzz_XXXXXX";
  if (mkdtemp(pattern) == nullptr) abort();
  g_dir = pattern;
  g_file = g_dir + "/xx.lng";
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
  rq::Text name = rq::ReadLanguageName(fs, path);
  if (!name.empty() && (name.back() == u' ' || name.back() == u'\t')) abort();
  rq::ReadHeaderValue(fs, path, u"install", u"InstallTitle", u"default");

  rq::SettingsStore settings;
  settings.Set(u"ApplicationTitle", u"{{ApplicationTitle}}\\n");
  rq::LanguageStrings strings;
  rq::Text uninstall;
  rq::LoadLanguageFile(fs, path, settings, strings, uninstall);
  if (!uninstall.empty() && uninstall.compare(uninstall.size() - 2, 2, u"\r\n") != 0) abort();

  // Loading the same file again gives the same texts and the same lines once more.
  const rq::Text first = uninstall;
  const rq::Text title = strings.Get(u"InstallTitle");
  rq::LoadLanguageFile(fs, path, settings, strings, uninstall);
  if (uninstall != first + first) abort();
  if (strings.Get(u"InstallTitle") != title) abort();
  return 0;
}
