#include "uninstaller/uninstall_texts.h"

#include "base/text.h"

namespace rq {
namespace {

// Each text's key and its built-in English, in the order of UninstallText,
// each ended by a zero byte. ASCII, as bytes: half the room of UTF-16 in the
// program; and one block, without a table of their addresses. A key's "*"
// stands for the prefix most of them share.
// Literals, not named arrays (aligned to 16 or 32 bytes).
constexpr const char* kMessagePrefix = "Message_Uninstall";
constexpr const char* kTexts =
    "UninstallTitle\0Uninstall\0"
    "*Confirm\0Remove the program and everything its installation created?\0"
    "*Done\0The program has been removed.\0"
    "*Partial\0"
    "Some items could not be removed. Close the programs that may use them and run the uninstaller again:\0"
    "*NoLog\0The installation log could not be read, so nothing was removed:\0"
    "*OtherFolder\0"
    "The installation log names another folder than the one it lies in (was the folder moved or renamed?), "
    "so nothing was removed:\0"
    "*Skipped\0"
    "Lines of the installation log that name something outside the installation folder and the shortcut "
    "folders, or a link, were skipped:\0"
    "*NoResult\0"
    "The removal ended without reporting its result; some items may be left. Run the uninstaller again:\0"
    "Label_Progress_Removing\0Removing: {{File}} - {{Percent}} %";

// The block's text `index`: the key of text n is 2n, its English 2n + 1.
const char* TextAt(int index) {
  const char* text = kTexts;
  for (; index > 0; --index) {
    while (*text++ != 0) {
    }
  }
  return text;
}

// Where the ASCII text `ascii` ends if it follows at `at` in `text`; npos
// when it does not.
std::size_t Follows(const Text& text, std::size_t at, const char* ascii) {
  for (; *ascii != 0; ++ascii, ++at) {
    if (at >= text.size() || text[at] != static_cast<unsigned char>(*ascii)) return Text::npos;
  }
  return at;
}

}  // namespace

Text UninstallTextKey(UninstallText which) {
  const char* key = TextAt(2 * static_cast<int>(which));
  if (*key != '*') return AsciiText(key);
  return AsciiText(kMessagePrefix) + AsciiText(key + 1);
}

Text BuiltInUninstallText(UninstallText which) { return AsciiText(TextAt(2 * static_cast<int>(which) + 1)); }

void UninstallTexts::Set(const Text& key, const Text& value) {
  for (int which = 0; which < kUninstallTextCount; ++which) {
    const char* ascii = TextAt(2 * which);
    std::size_t at = 0;
    if (*ascii == '*') {
      at = Follows(key, 0, kMessagePrefix);
      ++ascii;
    }
    if (Follows(key, at, ascii) == key.size()) texts_[which] = value;
  }
}

Text LookUpUninstallText(const UninstallTexts& texts, UninstallText which) {
  const Text& from_log = texts.Get(which);
  return ReplaceAll(from_log.empty() ? BuiltInUninstallText(which) : from_log, u"\\n", u"\r\n");
}

}  // namespace rq
