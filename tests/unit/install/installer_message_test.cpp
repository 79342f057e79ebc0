// The installer's message box: the loaded language's title and text, or the
// platform's default caption and no text before any language is loaded.
#include <gtest/gtest.h>

#include "base/utf8.h"
#include "install/installer_message.h"
#include "tests/unit/support/fake_desktop.h"

namespace rq {
namespace {

// Each case sends one message through a fake desktop, then checks both the returned answer and
// what the desktop was asked to show. The desktop is preset to answer Yes in every case, yet a box
// with only an OK button must still return kOk. Without loaded strings the caption has to be
// absent, not an empty text, while the message text is simply empty.
TEST(InstallerMessage, CaptionAndTextComeFromTheLoadedLanguage) {
  const struct {
    const char* name;
    bool loaded;
    MessageButtons buttons;
    MessageAnswer answer;
  } cases[] = {
      {"loaded, Yes/No", true, MessageButtons::kYesNo, MessageAnswer::kYes},
      {"loaded, OK", true, MessageButtons::kOk, MessageAnswer::kOk},
      {"nothing loaded", false, MessageButtons::kOk, MessageAnswer::kOk},
  };
  for (const auto& c : cases) {
    test::FakeDesktop desktop;
    desktop.answer = MessageAnswer::kYes;
    LanguageStrings strings;
    if (c.loaded) {
      strings.Set(u"InstallTitle", u"Tool Setup");
      strings.Set(u"Message_Result_OK", u"Start it?");
    }
    EXPECT_EQ(ShowInstallerMessage(desktop, strings, "Message_Result_OK", c.buttons), c.answer) << c.name;
    // Fatal on purpose, because the next line reads the first message.
    ASSERT_EQ(desktop.messages.size(), 1u) << c.name;
    const test::FakeDesktop::Message& shown = desktop.messages[0];
    EXPECT_EQ(shown.caption.has_value(), c.loaded) << c.name;
    if (c.loaded) {
      EXPECT_EQ(*shown.caption, u"Tool Setup") << c.name;
    }
    EXPECT_EQ(shown.text, c.loaded ? Text(u"Start it?") : Text()) << c.name;
    EXPECT_EQ(shown.buttons, c.buttons) << c.name;
  }
}

}  // namespace
}  // namespace rq
