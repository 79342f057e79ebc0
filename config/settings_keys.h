// The keys of settings.txt, each spelt once. The installer reads every key by
// one of these names and the builder checks a project's keys against the same
// lists, so the two cannot disagree, and a misspelt name does not compile.
// Keys are ASCII, kept as bytes: half the room of UTF-16 (StringMap looks
// them up as they stand).
#pragma once

namespace rq {

constexpr const char* kApplicationTitleKey = "ApplicationTitle";
constexpr const char* kExecutableFileNameKey = "ExecutableFileName";
constexpr const char* kInstallDirectoryNameKey = "InstallDirectoryName";
constexpr const char* kCheckForNewDirectoryKey = "InstallDirectory_CheckForNew";
constexpr const char* kCheckForEmptyDirectoryKey = "InstallDirectory_CheckForEmpty";
constexpr const char* kLanguagesKey = "Languages";
constexpr const char* kInstallForAllUsersKey = "InstallForAllUsers";
constexpr const char* kCreateStartMenuEntryKey = "CreateStartMenuEntry";
constexpr const char* kStartMenuFolderNameKey = "StartMenuFolderName";
constexpr const char* kCreateDesktopItemKey = "CreateDesktopItem";
constexpr const char* kDesktopItemKey = "DesktopItem";
// Followed by 0, 1, ... without gaps: "StartMenuItem_0", "StartMenuItem_1".
constexpr const char* kStartMenuItemKeyPrefix = "StartMenuItem_";

// Read by the builder alone, for the setup file's version resource; the
// installer carries them and ignores them.
constexpr const char* kProductVersionKey = "ProductVersion";
constexpr const char* kCompanyNameKey = "CompanyName";

// Read by no one, yet common in settings files.
constexpr const char* kInstallerFileNameKey = "InstallerFileName";

// The keys the installer reads, but for the numbered start menu items.
constexpr const char* kInstallerSettingKeys[] = {
    kApplicationTitleKey,       kExecutableFileNameKey,  kInstallDirectoryNameKey, kCheckForNewDirectoryKey,
    kCheckForEmptyDirectoryKey, kLanguagesKey,           kInstallForAllUsersKey,   kCreateStartMenuEntryKey,
    kStartMenuFolderNameKey,    kCreateDesktopItemKey,   kDesktopItemKey,
};
constexpr const char* kBuilderSettingKeys[] = {kProductVersionKey, kCompanyNameKey};
constexpr const char* kCarriedSettingKeys[] = {kInstallerFileNameKey};

}  // namespace rq
