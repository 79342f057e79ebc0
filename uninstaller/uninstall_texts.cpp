#include "uninstaller/uninstall_texts.h"

#include "base/text.h"
#include "config/language_keys.h"

namespace rq {
namespace {

struct TextEntry {
  const char16_t* key;
  const char16_t* english;
};

constexpr TextEntry kTexts[] = {
    {u"UninstallTitle", u"Uninstall"},
    {u"Message_UninstallConfirm", u"Remove the program and everything its installation created?"},
    {u"Message_UninstallDone", u"The program has been removed."},
    {u"Message_UninstallPartial",
     u"Some items could not be removed. Close the programs that may use them and run the uninstaller again:"},
    {u"Message_UninstallNoLog", u"The installation log could not be read, so nothing was removed:"},
    {u"Message_UninstallOtherFolder",
     u"The installation log names another folder than the one it lies in (was the folder moved or renamed?), "
     u"so nothing was removed:"},
    {u"Message_UninstallSkipped",
     u"Lines of the installation log that name something outside the installation folder and the shortcut "
     u"folders, or a link, were skipped:"},
    {u"Message_UninstallNoResult",
     u"The removal ended without reporting its result; some items may be left. Run the uninstaller again:"},
    {kRemovalProgressLineKey, kBuiltInRemovalProgressLine},
};

}  // namespace

const char16_t* UninstallTextKey(UninstallText which) { return kTexts[static_cast<int>(which)].key; }

const char16_t* BuiltInUninstallText(UninstallText which) { return kTexts[static_cast<int>(which)].english; }

Text LookUpUninstallText(const StringMap& texts, UninstallText which) {
  const Text key = UninstallTextKey(which);
  const Text& from_log = texts.Get(key);
  const Text text = from_log.empty() ? Text(BuiltInUninstallText(which)) : from_log;
  return ReplaceAll(text, u"\\n", u"\r\n");
}

}  // namespace rq
