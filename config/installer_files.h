// The files the installer makes for itself, named in one place: the steps that
// write them and the builder, which keeps a project's files clear of them, read
// the same names.
#pragma once

#include "base/text.h"

namespace rq {

// Each name is aligned as its characters need (alignas): the compiler would
// otherwise place every array of 32 bytes or more on a 32-byte boundary,
// padding the stub's constants for nothing.
// The work directory under the temporary directory: this prefix and the tick count.
alignas(2) inline constexpr char16_t kWorkDirectoryPrefix[] = u"rq_installer_temp_";
// In the work directory: block 1's first entry, and each language's file.
alignas(2) inline constexpr char16_t kSettingsFileName[] = u"settings.txt";
alignas(2) inline constexpr char16_t kLanguageFileExtension[] = u".lng";
// The copy of a payload block being read: in the work directory for blocks 1,
// 2 and 4, in the installation directory for block 3 (the files).
alignas(2) inline constexpr char16_t kPackCopyName[] = u"temp.pack";
// The new file of a large entry, beside its target until it replaces it: the
// target's name, this middle, the tick count, this suffix.
alignas(2) inline constexpr char16_t kPartialFileMiddle[] = u".rq";
alignas(2) inline constexpr char16_t kPartialFileSuffix[] = u".part";

// The name part of `file_name` up to its first ".", spaces trimmed: the base of
// the uninstaller's and the installation log's names.
Text ExecutableBaseName(const Text& file_name);

// In the installation directory, both named after "ExecutableFileName": its
// base name and these endings.
inline constexpr const char16_t* kInstallLogEnding = u"_install_log.txt";
inline constexpr const char16_t* kUninstallerEnding = u"_uninstall.exe";
Text InstallLogName(const Text& executable_file_name);
Text UninstallerName(const Text& executable_file_name);

}  // namespace rq
