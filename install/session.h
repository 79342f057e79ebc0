// The state of one run, owned by the driver and handed down by reference: two
// sessions side by side never see each other.
#pragma once

#include <cstdint>
#include <vector>

#include "base/progress.h"
#include "base/text.h"
#include "config/language.h"
#include "config/settings_keys.h"
#include "config/string_map.h"
#include "config/syntax.h"
#include "config/text_file.h"
#include "payload/pack_reader.h"
#include "platform/platform.h"
#include "platform/root_folder.h"

namespace rq {

struct Session {
  explicit Session(Platform& p) : platform(p), pack(p.files) {}
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  FileSystem& files() { return platform.files; }
  Environment& env() { return platform.env; }

  // The options dialog's five choices. The dialog writes them back into the
  // settings under their keys (before, the keys hold the project's defaults,
  // which the dialog shows: the directory as a name below Program Files), so
  // that the settings say what was chosen; every room after it asks here.
  // The directory is a full path, each flag "1" or "0".
  const Text& ChosenInstallDirectory() const { return settings.Get(kInstallDirectoryNameKey); }
  bool ChosenForAllUsers() const { return settings.ReadFlag(kInstallForAllUsersKey); }
  bool ChosenStartMenuEntry() const { return settings.ReadFlag(kCreateStartMenuEntryKey); }
  const Text& ChosenStartMenuFolder() const { return settings.Get(kStartMenuFolderNameKey); }
  bool ChosenDesktopItem() const { return settings.ReadFlag(kCreateDesktopItemKey); }

  Platform& platform;
  SettingsStore settings;
  LanguageStrings strings;
  LanguageList languages;
  Text uninstall_strings;
  PackReader pack;
  FileHandle installer_file;
  int64_t installer_end = 0;  // where its content ends: before a signature, if any
  Text work_directory;
  // Held from its creation to its removal, so that it can't be renamed or
  // replaced while the run writes into it and reads from it.
  FileHandle work_directory_hold;
  // Each file the run wrote into the work directory, by name, held open from
  // its write to the end of the run (see install/work_files.h).
  struct WorkFile {
    Text name;
    FileHandle file;
  };
  std::vector<WorkFile> work_files;
  TextFile install_log;  // open only while the installation runs
  Text uninstaller_path;
  // The uninstaller this run wrote (or found byte for byte as it would have
  // written it) and the installed program, each held open from then until the
  // report starts it, shared only for reading: nobody can overwrite, rename or
  // delete it in between, so what starts is what was written.
  FileHandle uninstaller_hold;
  FileHandle program_hold;
  // Told of the bytes written while the installation runs, when set.
  Progress* progress = nullptr;
  // Where the run's writes and removals are checked to land (see
  // platform/root_folder.h): the temporary folder, held from the work
  // directory's creation, and the installation folder, from the start of the
  // installation.
  RootFolder work_root;
  RootFolder install_root;
};

}  // namespace rq
