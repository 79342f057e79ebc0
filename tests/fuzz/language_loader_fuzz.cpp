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
#include "tests/fuzz/fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static rq::fuzz::InputFile input("xx.lng");
  input.Write(data, size);

  rq::PosixFileSystem fs;
  const rq::Text path = input.TextPath();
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
