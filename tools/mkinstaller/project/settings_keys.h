// The keys of settings.txt that mean something: those the installer reads, and
// those only the builder reads. Any other key is a likely mistake.
#pragma once

namespace rq {

// "StartMenuItem_0", "StartMenuItem_1", ... are read too; they are matched by
// pattern, not listed.
inline const char* const kInstallerSettingKeys[] = {
    "ApplicationTitle",     "ExecutableFileName",   "InstallDirectoryName",
    "InstallDirectory_CheckForNew", "InstallDirectory_CheckForEmpty", "Languages",
    "InstallForAllUsers",   "CreateStartMenuEntry", "StartMenuFolderName",
    "CreateDesktopItem",    "DesktopItem",
};

// Read by the builder alone; the installer carries them and ignores them.
inline const char* const kBuilderSettingKeys[] = {
    "ProductVersion",
    "CompanyName",
};

// Read by no one, yet common in settings files: not worth a warning.
inline const char* const kCarriedSettingKeys[] = {
    "InstallerFileName",
};

}  // namespace rq
