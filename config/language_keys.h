// The keys of a language file's "[install]" section that the installer reads,
// each spelt once, for the builder's check of a project's language files. (The
// "[uninstall]" keys are the built-in uninstaller's, uninstaller/uninstall_texts.h.)
#pragma once

namespace rq {

constexpr const char16_t* kInstallTextKeys[] = {
    u"InstallTitle",
    u"Label_ChooseLanguage",
    u"Text_Button_Ok",
    u"Text_Button_Cancel",
    u"Label_Input_InstallDirectory",
    u"ToolTip_Button_ChooseDirectory",
    u"Heading_Dialog_ChooseInstallDirectory",
    u"Heading_ShortcutsMode",
    u"Label_Option_CurrentUser",
    u"Label_Option_AllUsers",
    u"Label_Checkbox_StartMenuEntry",
    u"Label_Input_StartMenuFolder",
    u"Label_Checkbox_DesktopShortcut",
    u"Message_NewDirectory",
    u"Message_DirectoryNotEmpty",
    u"Message_Error_CreateDirectory",
    u"Message_Error_CreateFile",
    u"Message_Result_OK",
    u"Message_Result_Error",
    u"StartMenuTitle_Uninstall",
};

// The progress window's line, "{{File}}" standing for the file at work and
// "{{Percent}}" for the share done. A language that lacks it shows the
// English text built into the programs, so the builder asks no project for it.
constexpr const char16_t kProgressLineKey[] = u"Label_Progress_Installing";
constexpr const char16_t kBuiltInProgressLine[] = u"Installing: {{File}} \u2014 {{Percent}} %";
// The built-in uninstaller's removal has one of its own in "[uninstall]"
// ("Label_Progress_Removing", uninstaller/uninstall_texts.h).

// The directory check's refusal of a folder so deep that the installation's
// paths would pass what Windows takes; built in like the line above.
constexpr const char16_t kPathTooLongKey[] = u"Message_Error_PathTooLong";
// ASCII, as bytes (AsciiText widens it): half the room of UTF-16.
constexpr char kBuiltInPathTooLong[] =
    "This folder's path is too long: its files' paths would pass 259 characters.\r\n"
    "Please choose a shorter one.";

// The "[install]" keys the installer reads that have a built-in text.
constexpr const char16_t* kInstallTextKeysWithBuiltInText[] = {kProgressLineKey, kPathTooLongKey};

}  // namespace rq
