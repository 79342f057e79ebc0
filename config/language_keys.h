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

}  // namespace rq
