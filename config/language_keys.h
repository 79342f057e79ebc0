// The keys of a language file's "[install]" section that the installer reads,
// each spelt once, for the builder's check of a project's language files. (The
// "[uninstall]" keys are the built-in uninstaller's, uninstaller/uninstall_texts.h.)
#pragma once

namespace rq {

// Each key by name, for the rooms that look its text up: a misspelt name
// does not compile. Keys are ASCII, kept as bytes: half the room of UTF-16
// (StringMap looks them up as they stand).
namespace lang {
constexpr const char* kInstallTitle = "InstallTitle";
constexpr const char* kLabelChooseLanguage = "Label_ChooseLanguage";
constexpr const char* kTextButtonOk = "Text_Button_Ok";
constexpr const char* kTextButtonCancel = "Text_Button_Cancel";
constexpr const char* kLabelInputInstallDirectory = "Label_Input_InstallDirectory";
constexpr const char* kToolTipButtonChooseDirectory = "ToolTip_Button_ChooseDirectory";
constexpr const char* kHeadingDialogChooseInstallDirectory = "Heading_Dialog_ChooseInstallDirectory";
constexpr const char* kHeadingShortcutsMode = "Heading_ShortcutsMode";
constexpr const char* kLabelOptionCurrentUser = "Label_Option_CurrentUser";
constexpr const char* kLabelOptionAllUsers = "Label_Option_AllUsers";
constexpr const char* kLabelCheckboxStartMenuEntry = "Label_Checkbox_StartMenuEntry";
constexpr const char* kLabelInputStartMenuFolder = "Label_Input_StartMenuFolder";
constexpr const char* kLabelCheckboxDesktopShortcut = "Label_Checkbox_DesktopShortcut";
constexpr const char* kMessageNewDirectory = "Message_NewDirectory";
constexpr const char* kMessageDirectoryNotEmpty = "Message_DirectoryNotEmpty";
constexpr const char* kMessageErrorCreateDirectory = "Message_Error_CreateDirectory";
constexpr const char* kMessageErrorCreateFile = "Message_Error_CreateFile";
constexpr const char* kMessageResultOK = "Message_Result_OK";
constexpr const char* kMessageResultError = "Message_Result_Error";
constexpr const char* kStartMenuTitleUninstall = "StartMenuTitle_Uninstall";
}  // namespace lang

constexpr const char* kInstallTextKeys[] = {
    lang::kInstallTitle,
    lang::kLabelChooseLanguage,
    lang::kTextButtonOk,
    lang::kTextButtonCancel,
    lang::kLabelInputInstallDirectory,
    lang::kToolTipButtonChooseDirectory,
    lang::kHeadingDialogChooseInstallDirectory,
    lang::kHeadingShortcutsMode,
    lang::kLabelOptionCurrentUser,
    lang::kLabelOptionAllUsers,
    lang::kLabelCheckboxStartMenuEntry,
    lang::kLabelInputStartMenuFolder,
    lang::kLabelCheckboxDesktopShortcut,
    lang::kMessageNewDirectory,
    lang::kMessageDirectoryNotEmpty,
    lang::kMessageErrorCreateDirectory,
    lang::kMessageErrorCreateFile,
    lang::kMessageResultOK,
    lang::kMessageResultError,
    lang::kStartMenuTitleUninstall,
};

// (The arrays are aligned as their characters need, see installer_files.h.)
// The progress window's line, "{{File}}" standing for the file at work and
// "{{Percent}}" for the share done. A language that lacks it shows the
// English text built into the programs, so the builder asks no project for it.
alignas(1) constexpr char kProgressLineKey[] = "Label_Progress_Installing";
alignas(2) constexpr const char16_t kBuiltInProgressLine[] = u"Installing: {{File}} \u2014 {{Percent}} %";
// The built-in uninstaller's removal has one of its own in "[uninstall]"
// ("Label_Progress_Removing", uninstaller/uninstall_texts.h).

// The directory check's refusal of a folder so deep that the installation's
// paths would pass what Windows takes; built in like the line above.
alignas(1) constexpr char kPathTooLongKey[] = "Message_Error_PathTooLong";
// ASCII, as bytes (AsciiText widens it): half the room of UTF-16.
alignas(1) constexpr char kBuiltInPathTooLong[] =
    "This folder's path is too long: its files' paths would pass 259 characters.\r\n"
    "Please choose a shorter one.";

// The "[install]" keys the installer reads that have a built-in text.
constexpr const char* kInstallTextKeysWithBuiltInText[] = {kProgressLineKey, kPathTooLongKey};

}  // namespace rq
