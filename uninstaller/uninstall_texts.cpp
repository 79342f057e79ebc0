#include "uninstaller/uninstall_texts.h"

#include "base/text.h"

namespace rq {
namespace {

// ASCII, as bytes: half the room of UTF-16 in the program.
struct TextEntry {
  const char* key;
  const char* english;
};

constexpr TextEntry kTexts[] = {
    {"UninstallTitle", "Uninstall"},
    {"Message_UninstallConfirm", "Remove the program and everything its installation created?"},
    {"Message_UninstallDone", "The program has been removed."},
    {"Message_UninstallPartial",
     "Some items could not be removed. Close the programs that may use them and run the uninstaller again:"},
    {"Message_UninstallNoLog", "The installation log could not be read, so nothing was removed:"},
    {"Message_UninstallOtherFolder",
     "The installation log names another folder than the one it lies in (was the folder moved or renamed?), "
     "so nothing was removed:"},
    {"Message_UninstallSkipped",
     "Lines of the installation log that name something outside the installation folder and the shortcut "
     "folders, or a link, were skipped:"},
    {"Message_UninstallNoResult",
     "The removal ended without reporting its result; some items may be left. Run the uninstaller again:"},
    {"Label_Progress_Removing", "Removing: {{File}} - {{Percent}} %"},
};

}  // namespace

Text UninstallTextKey(UninstallText which) { return AsciiText(kTexts[static_cast<int>(which)].key); }

Text BuiltInUninstallText(UninstallText which) { return AsciiText(kTexts[static_cast<int>(which)].english); }

void UninstallTexts::Set(const Text& key, const Text& value) {
  for (int which = 0; which < kUninstallTextCount; ++which) {
    const char* ascii = kTexts[which].key;
    std::size_t i = 0;
    while (i < key.size() && ascii[i] != 0 && key[i] == static_cast<unsigned char>(ascii[i])) ++i;
    if (i == key.size() && ascii[i] == 0) texts_[which] = value;
  }
}

Text LookUpUninstallText(const UninstallTexts& texts, UninstallText which) {
  const Text& from_log = texts.Get(which);
  return ReplaceAll(from_log.empty() ? BuiltInUninstallText(which) : from_log, u"\\n", u"\r\n");
}

}  // namespace rq
