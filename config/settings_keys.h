// The keys of settings.txt, each spelt once. The installer reads every key by
// one of these names and the builder checks a project's keys against the same
// lists, so the two cannot disagree, and a misspelt name does not compile.
#pragma once

namespace rq {

constexpr const char16_t* kApplicationTitleKey = u"ApplicationTitle";
constexpr const char16_t* kExecutableFileNameKey = u"ExecutableFileName";
constexpr const char16_t* kInstallDirectoryNameKey = u"InstallDirectoryName";
constexpr const char16_t* kCheckForNewDirectoryKey = u"InstallDirectory_CheckForNew";
constexpr const char16_t* kCheckForEmptyDirectoryKey = u"InstallDirectory_CheckForEmpty";
constexpr const char16_t* kLanguagesKey = u"Languages";
constexpr const char16_t* kInstallForAllUsersKey = u"InstallForAllUsers";
constexpr const char16_t* kCreateStartMenuEntryKey = u"CreateStartMenuEntry";
constexpr const char16_t* kStartMenuFolderNameKey = u"StartMenuFolderName";
constexpr const char16_t* kCreateDesktopItemKey = u"CreateDesktopItem";
constexpr const char16_t* kDesktopItemKey = u"DesktopItem";
// Followed by 0, 1, ... without gaps: "StartMenuItem_0", "StartMenuItem_1".
constexpr const char16_t* kStartMenuItemKeyPrefix = u"StartMenuItem_";

// Read by the builder alone, for the setup file's version resource; the
// installer carries them and ignores them.
constexpr const char16_t* kProductVersionKey = u"ProductVersion";
constexpr const char16_t* kCompanyNameKey = u"CompanyName";

// Read by no one, yet common in settings files.
constexpr const char16_t* kInstallerFileNameKey = u"InstallerFileName";

// The keys the installer reads, but for the numbered start menu items.
constexpr const char16_t* kInstallerSettingKeys[] = {
    kApplicationTitleKey,       kExecutableFileNameKey,  kInstallDirectoryNameKey, kCheckForNewDirectoryKey,
    kCheckForEmptyDirectoryKey, kLanguagesKey,           kInstallForAllUsersKey,   kCreateStartMenuEntryKey,
    kStartMenuFolderNameKey,    kCreateDesktopItemKey,   kDesktopItemKey,
};
constexpr const char16_t* kBuilderSettingKeys[] = {kProductVersionKey, kCompanyNameKey};
constexpr const char16_t* kCarriedSettingKeys[] = {kInstallerFileNameKey};

}  // namespace rq
