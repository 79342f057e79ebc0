#include "install/configuration_steps.h"

#include <vector>

#include "base/device_name.h"
#include "base/path.h"
#include "config/installer_files.h"
#include "config/settings.h"
#include "config/settings_keys.h"
#include "config/syntax.h"
#include "install/next_block.h"
#include "install/work_files.h"

namespace rq {
namespace {

Text LanguageFileName(const Text& identifier) { return identifier + kLanguageFileExtension; }

// The language file is written as the identifier plus ".lng" in the work
// directory; a separator, a drive colon, "." or ".." would put it elsewhere, in
// a folder that the clean-up then leaves behind, and a device name (CON, COM1,
// ...) would write to the device and read the display name back from it, which
// can wait for good. The builder refuses such identifiers, and so does the
// installer for a payload made by other means.
// `name` is the file's name, the identifier plus ".lng".
bool IsPlainIdentifier(const Text& identifier, const Text& name) {
  return !identifier.empty() && identifier != u"." && identifier != u".." &&
         identifier.find_first_of(u"/\\:") == Text::npos && !IsDeviceName(name);
}

}  // namespace

bool ExtractSettingsBlock(Session& session) {
  NextBlock block(session, WorkRoot(session), WorkPackCopyPath(session));
  return block.IsOpen() && WriteWorkFile(session, kSettingsFileName);
}

bool LoadSettingsFile(Session& session) {
  TextFile file = ReadWorkFile(session, kSettingsFileName);
  return LoadSettings(file, session.settings);
}

bool LoadLanguageBlock(Session& session) {
  // The identifiers, separated by spaces, are taken from the list one by one
  // (the settings stay as they are while the block is read).
  const Text& list = session.settings.Get(kLanguagesKey);

  NextBlock block(session, WorkRoot(session), WorkPackCopyPath(session));
  if (!block.IsOpen()) return false;
  // Entries pair with identifiers by position; a language whose file can't be
  // written is left out, and its entry is not offered to the next one.
  for (std::size_t at = 0;;) {
    while (at < list.size() && list[at] == u' ') ++at;
    if (at == list.size()) break;
    std::size_t end = list.find(u' ', at);
    if (end == Text::npos) end = list.size();
    const Text identifier = list.substr(at, end - at);
    at = end;
    const Text name = LanguageFileName(identifier);
    if (!IsPlainIdentifier(identifier, name)) {
      session.pack.NextPackEntry();  // its entry is used up, as by a failed write
      continue;
    }
    if (WriteWorkFile(session, name)) {
      TextFile file = ReadWorkFile(session, name);
      session.languages.push_back(LanguageEntry{identifier, ReadLanguageName(file)});
    }
  }
  return true;
}

void LoadLanguage(Session& session, std::size_t position) {
  if (position >= session.languages.size()) return;
  TextFile file = ReadWorkFile(session, LanguageFileName(session.languages[position].identifier));
  LoadLanguageFile(file, session.settings, session.strings, session.uninstall_strings);
}

}  // namespace rq
