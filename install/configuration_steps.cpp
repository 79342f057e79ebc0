#include "install/configuration_steps.h"

#include <vector>

#include "base/device_name.h"
#include "base/path.h"
#include "config/installer_files.h"
#include "config/settings.h"
#include "config/settings_keys.h"
#include "config/syntax.h"
#include "install/entry_writer.h"
#include "payload/payload_container.h"

namespace rq {
namespace {

Text InWorkDirectory(const Session& session, const Text& name) {
  return JoinPath(session.work_directory, name);
}

Text LanguageFilePath(const Session& session, const Text& identifier) {
  return InWorkDirectory(session, identifier + kLanguageFileExtension);
}

// The language file is written as the identifier plus ".lng" in the work
// directory; a separator, a drive colon, "." or ".." would put it elsewhere, in
// a folder that the clean-up then leaves behind, and a device name (CON, COM1,
// ...) would write to the device and read the display name back from it, which
// can wait for good. The builder refuses such identifiers, and so does the
// installer for a payload made by other means.
bool IsPlainIdentifier(const Text& identifier) {
  return !identifier.empty() && identifier != u"." && identifier != u".." &&
         identifier.find_first_of(u"/\\:") == Text::npos && !IsDeviceName(identifier + kLanguageFileExtension);
}

}  // namespace

bool ExtractSettingsBlock(Session& session) {
  const Text pack_copy = InWorkDirectory(session, kPackCopyName);
  if (!CopyPayloadBlock(session.files(), session.installer_file.Get(), session.installer_end, pack_copy)) return false;
  // An archive that can't be opened yields no entry, and the write below fails.
  session.pack.OpenPack(pack_copy);
  bool written = WritePackEntry(session, InWorkDirectory(session, kSettingsFileName), 0, WriteWhen::kAlways,
                                LogCreation::kAsCreated);
  session.pack.ClosePack();
  session.files().RemoveFile(pack_copy);
  return written;
}

bool LoadSettingsFile(Session& session) {
  return LoadSettings(session.files(), InWorkDirectory(session, kSettingsFileName), session.settings);
}

bool LoadLanguageBlock(Session& session) {
  std::vector<Text> identifiers;
  SplitText(session.settings.Get(kLanguagesKey), u" ", &identifiers);

  const Text pack_copy = InWorkDirectory(session, kPackCopyName);
  if (!CopyPayloadBlock(session.files(), session.installer_file.Get(), session.installer_end, pack_copy)) return false;
  if (!session.pack.OpenPack(pack_copy)) return false;
  // Entries pair with identifiers by position; a language whose file can't be
  // written is left out, and its entry is not offered to the next one.
  for (const Text& identifier : identifiers) {
    if (!IsPlainIdentifier(identifier)) {
      session.pack.NextPackEntry();  // its entry is used up, as by a failed write
      continue;
    }
    const Text path = LanguageFilePath(session, identifier);
    if (WritePackEntry(session, path, 0, WriteWhen::kAlways, LogCreation::kAsCreated)) {
      session.languages.push_back(LanguageEntry{identifier, ReadLanguageName(session.files(), path)});
    }
  }
  session.pack.ClosePack();
  // Deleted at once: nothing reads it again, and the uninstaller block's copy
  // takes the same name later.
  session.files().RemoveFile(pack_copy);
  return true;
}

void LoadLanguage(Session& session, std::size_t position) {
  if (position >= session.languages.size()) return;
  LoadLanguageFile(session.files(), LanguageFilePath(session, session.languages[position].identifier),
                   session.settings, session.strings, session.uninstall_strings);
}

}  // namespace rq
