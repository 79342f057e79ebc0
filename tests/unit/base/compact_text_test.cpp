// The Windows programs' text class against the library's string: every
// operation on the same texts (empty, short, long, with zeros, with code
// units above 0x7FFF), the results and the text afterwards compared whole.
#include "base/compact_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace rq {
namespace {

// The largest size_t stands for "to the end" when passed as a count, "not found" when it comes
// back from a search, and an impossible length when given to reserve or resize, which makes the
// library's string throw length_error.
constexpr std::size_t kNpos = static_cast<std::size_t>(-1);

// A text's characters; the class's must end in a zero, as c_str() promises.
std::u16string Contents(const CompactText& text) {
  // These are EXPECT checks because gtest's ASSERT macros need a function that returns void. A
  // failure here is recorded and the text is still returned, so the comparison in the calling test
  // runs as well.
  EXPECT_EQ(text.c_str()[text.size()], u'\0');
  EXPECT_EQ(text.data(), text.c_str());
  EXPECT_EQ(text.empty(), text.size() == 0);
  // The iterator distance is signed while size() is not, so the size is cast to keep the
  // comparison between equal types.
  EXPECT_EQ(text.end() - text.begin(), static_cast<std::ptrdiff_t>(text.size()));
  // Built from pointer and count, since a text may hold zeros of its own: from c_str() alone, the
  // five units of a, 0, b, 0, c would come out as just "a" and a lost tail would go unnoticed.
  return std::u16string(text.data(), text.size());
}
// The counterpart for the library's string lets Outcome and the tests call Contents without
// knowing which type they hold. Nothing is checked here, as this side is the yardstick.
std::u16string Contents(const std::u16string& text) { return text; }

// Turns a result into text so that every operation can return one type. Where size_t has 64 bits,
// kNpos becomes -1 in this cast, so a comparison result of -1 also reads "npos"; both types pass
// through here, so equal results still give equal texts.
std::u16string Show(long long number) {
  if (number == static_cast<long long>(kNpos)) return u"npos";
  const std::string digits = std::to_string(number);
  // Widens each digit from char to char16_t, which is enough because to_string gives only ASCII
  // digits and a minus sign.
  return std::u16string(digits.begin(), digits.end());
}
// Iterator differences are long on some platforms and long long on others. Without an exact
// overload for long, the call would be ambiguous between the other integer versions.
std::u16string Show(long number) { return Show(static_cast<long long>(number)); }
std::u16string Show(std::size_t number) { return Show(static_cast<long long>(number)); }
std::u16string Show(int number) { return Show(static_cast<long long>(number)); }
// A raw character pointer handed to Show would land here and read "true", because pointer to bool
// is a standard conversion and wins over building a string. Wrap characters in a text before
// showing them.
std::u16string Show(bool value) { return value ? u"true" : u"false"; }
// The brackets set a text apart from numbers joined to it and make an empty one visible: offset 3
// followed by the text abcbca reads "3[abcbca]", and an empty text reads "[]".
std::u16string Show(const CompactText& text) { return u"[" + Contents(text) + u"]"; }
std::u16string Show(const std::u16string& text) { return u"[" + text + u"]"; }

// One operation, written once for both types: its result, or the refusal it
// raised, then the text it worked on.
struct Operation {
  // Used only in the trace of a failing comparison, so it should tell one operation from the next.
  const char* name;
  // Takes the text by non-const reference, as many operations change it and the changed text is
  // part of what gets compared.
  std::function<std::u16string(CompactText&)> on_compact;
  std::function<std::u16string(std::u16string&)> on_library;
};

// Runs one body on one text and describes what happened as a single string, so one comparison
// covers result, refusal and side effects. For example, finding "ca" in abcabca gives "2 |
// abcabca", while appending a part from past the end to "a" gives "out_of_range | a".
template <class Text, class Body>
std::u16string Outcome(Body body, Text& text) {
  std::u16string result;
  try {
    // If the body throws, this assignment doesn't happen and anything the body had already worked
    // out is dropped. A body that joins several calls therefore reports only the refusal, even
    // when the earlier calls succeeded.
    result = body(text);
  } catch (const std::out_of_range&) {
    // Only the two refusals the library's string makes for bad positions and lengths are turned
    // into text. Any other exception leaves Outcome and fails the test instead of being compared.
    result = u"out_of_range";
  } catch (const std::length_error&) {
    result = u"length_error";
  }
  // The text is read after a refusal too, so an operation that throws must also leave its text as
  // the library leaves its own.
  return result + u" | " + Contents(text);
}

// Takes one generic lambda and wraps it twice; its auto& parameter is instantiated once for each
// type, so both sides run the same source. A body must therefore compile for CompactText and for
// std::u16string alike.
template <class Body>
Operation Op(const char* name, Body body) {
  // Both wrappers hold the body by value, since they live on in the static list long after this
  // function's parameter is gone.
  return {name, [body](CompactText& text) { return Outcome(body, text); },
          [body](std::u16string& text) { return Outcome(body, text); }};
}

// Inside a body, decltype(t) is a reference type because the parameter is auto&. Stripping the
// reference gives the plain class, so that a body can make further texts of the type under test.
template <class Text>
using TextOf = std::decay_t<Text>;

// The list is built on the first call and shared afterwards. Positions are mostly fractions of
// t.size(), so a body fits every start text; since the empty text is one of them, a body must
// check for it before calling back(), front() or pop_back(). Many bodies pass the text to itself,
// because an implementation that moves or overwrites its units before reading the argument would
// go wrong there: inserting abcabcab into itself at 4 must give abcaabcabcabbcab.
const std::vector<Operation>& Operations() {
  static const std::vector<Operation> operations = {
      // Making and assigning.
      Op("copy", [](auto& t) { TextOf<decltype(t)> copy(t); return Show(copy); }),
      Op("move", [](auto& t) { TextOf<decltype(t)> moved(std::move(t)); return Show(moved); }),
      Op("from characters up to a zero", [](auto& t) { return Show(TextOf<decltype(t)>(t.c_str())); }),
      Op("from pointer and count", [](auto& t) { return Show(TextOf<decltype(t)>(t.data(), t.size())); }),
      Op("count of a character", [](auto& t) { return Show(TextOf<decltype(t)>(t.size() + 1, u'x')); }),
      Op("no copies of a character", [](auto& t) { return Show(TextOf<decltype(t)>(0, u'x')); }),
      Op("list in braces", [](auto& t) { return Show(TextOf<decltype(t)>{0xDC00, 0xD800, u'\0'}); }),
      Op("empty", [](auto& t) { return Show(TextOf<decltype(t)>()); }),
      Op("assign copy", [](auto& t) { TextOf<decltype(t)> other(u"zz"); other = t; return Show(other); }),
      Op("assign to itself", [](auto& t) { auto& same = t; t = same; return Show(t); }),
      Op("assign by move", [](auto& t) {
        // The target already owns storage before the move, so the assignment has to deal with that
        // block as well as take over the new contents.
        TextOf<decltype(t)> other(u"a text long enough for a block of its own");
        other = std::move(t);
        // Shows only the target; what the move left in t is added by Outcome and must match the
        // library's moved-from string.
        return Show(other);
      }),
      Op("move into a text", [](auto& t) { TextOf<decltype(t)> other(u"zz"); t = std::move(other); return Show(other); }),
      Op("assign characters", [](auto& t) { t = u"new"; return Show(t); }),
      Op("assign its own tail", [](auto& t) { t = t.c_str() + (t.empty() ? 0 : 1); return Show(t); }),
      Op("assign text", [](auto& t) { TextOf<decltype(t)> other(u"zz"); other.assign(t); return Show(other); }),
      Op("assign itself", [](auto& t) { auto& same = t; t.assign(same); return Show(t); }),
      Op("assign part", [](auto& t) { TextOf<decltype(t)> other(u"zz"); other.assign(t, t.size() / 2, 3); return Show(other); }),
      Op("assign own part", [](auto& t) { t.assign(t, t.size() / 3, kNpos); return Show(t); }),
      Op("assign part past the end", [](auto& t) { t.assign(TextOf<decltype(t)>(u"ab"), 3, 1); return Show(t); }),
      Op("assign characters up to a zero", [](auto& t) { t.assign(u"new"); return Show(t); }),
      Op("assign own counted characters", [](auto& t) { t.assign(t.data() + t.size() / 2, t.size() - t.size() / 2); return Show(t); }),
      // Reading.
      Op("back", [](auto& t) { return t.empty() ? u"-" : Show(static_cast<int>(t.back())); }),
      Op("front and length", [](auto& t) { return (t.empty() ? u"-" : Show(static_cast<int>(t.front()))) + Show(t.length()); }),
      Op("write through data", [](auto& t) { if (!t.empty()) t.data()[t.size() - 1] = u'W'; return Show(t); }),
      Op("index", [](auto& t) { return Show(static_cast<int>(t[t.size() / 2])) + Show(static_cast<int>(t[t.size()])); }),
      Op("write through index", [](auto& t) { if (!t.empty()) t[0] = u'Q'; return Show(t); }),
      Op("write through back", [](auto& t) { if (!t.empty()) t.back() = u'Q'; return Show(t); }),
      Op("iterate", [](auto& t) { std::u16string seen; for (char16_t c : t) seen += c; return Show(seen); }),
      // Changing size.
      Op("clear", [](auto& t) { t.clear(); return Show(t.empty()); }),
      Op("reserve less", [](auto& t) { t.reserve(0); return Show(t); }),
      Op("reserve more", [](auto& t) { t.reserve(t.size() + 300); t += u"!"; return Show(t); }),
      Op("reserve too much", [](auto& t) { t.reserve(kNpos); return Show(t); }),
      Op("resize shorter", [](auto& t) { t.resize(t.size() / 2); return Show(t); }),
      Op("resize longer", [](auto& t) { t.resize(t.size() + 20); return Show(t); }),
      Op("resize to the same", [](auto& t) { t.resize(t.size()); return Show(t); }),
      Op("resize too long", [](auto& t) { t.resize(kNpos); return Show(t); }),
      Op("resize longer with a character", [](auto& t) { t.resize(t.size() + 3, u'#'); return Show(t); }),
      Op("resize shorter with a character", [](auto& t) { t.resize(t.size() / 3, u'#'); return Show(t); }),
      Op("push back", [](auto& t) { t.push_back(u'z'); return Show(t); }),
      Op("push back many", [](auto& t) { for (int i = 0; i < 40; ++i) t.push_back(static_cast<char16_t>(u'0' + i)); return Show(t); }),
      Op("push back its own first", [](auto& t) { if (!t.empty()) t.push_back(t[0]); return Show(t); }),
      Op("pop back", [](auto& t) { if (!t.empty()) t.pop_back(); return Show(t); }),
      // Adding.
      Op("append text", [](auto& t) { t.append(TextOf<decltype(t)>(u"++")); return Show(t); }),
      Op("append itself", [](auto& t) { t.append(t); return Show(t); }),
      Op("append part", [](auto& t) { t.append(TextOf<decltype(t)>(u"abcdef"), 2, 3); return Show(t); }),
      Op("append part to the end", [](auto& t) { t.append(TextOf<decltype(t)>(u"abcdef"), 4); return Show(t); }),
      Op("append part from the end", [](auto& t) { t.append(TextOf<decltype(t)>(u"abc"), 3); return Show(t); }),
      Op("append part past the end", [](auto& t) { t.append(TextOf<decltype(t)>(u"abc"), 4); return Show(t); }),
      Op("append part of itself", [](auto& t) { t.append(t, t.size() / 2, kNpos); return Show(t); }),
      Op("append copies", [](auto& t) { t.append(3, u'-'); return Show(t); }),
      Op("append no copies", [](auto& t) { t.append(0, u'-'); return Show(t); }),
      Op("append characters", [](auto& t) { t.append(u"\\x"); return Show(t); }),
      Op("append counted characters", [](auto& t) { t.append(u"a\0b", 3); return Show(t); }),
      Op("append own counted characters", [](auto& t) { t.append(t.data() + t.size() / 2, t.size() - t.size() / 2); return Show(t); }),
      Op("add text", [](auto& t) { t += TextOf<decltype(t)>(u"\\x"); return Show(t); }),
      Op("add itself", [](auto& t) { t += t; return Show(t); }),
      Op("add characters", [](auto& t) { t += u".txt"; return Show(t); }),
      Op("add its own characters", [](auto& t) { t += t.c_str(); return Show(t); }),
      Op("add a character", [](auto& t) { t += u'\\'; return Show(t); }),
      Op("insert at the start", [](auto& t) { auto at = t.insert(t.begin(), u'<'); return Show(at - t.begin()) + Show(t); }),
      Op("insert inside", [](auto& t) { auto at = t.insert(t.begin() + t.size() / 2, u'|'); return Show(at - t.begin()) + Show(t); }),
      Op("insert at the end", [](auto& t) { auto at = t.insert(t.end(), u'>'); return Show(at - t.begin()) + Show(t); }),
      Op("insert text", [](auto& t) { t.insert(t.size() / 2, TextOf<decltype(t)>(u"[\0]", 3)); return Show(t); }),
      Op("insert itself", [](auto& t) { t.insert(t.size() / 2, t); return Show(t); }),
      Op("insert itself at the end", [](auto& t) { t.insert(t.size(), t); return Show(t); }),
      Op("insert text past the end", [](auto& t) { t.insert(t.size() + 1, TextOf<decltype(t)>(u"x")); return Show(t); }),
      Op("insert characters", [](auto& t) { t.insert(0, u"C:\\"); return Show(t); }),
      Op("insert own characters", [](auto& t) { t.insert(t.size() / 3, t.c_str() + t.size() / 2); return Show(t); }),
      Op("insert copies", [](auto& t) { t.insert(t.size() / 2, 2, u'~'); return Show(t); }),
      Op("insert copies past the end", [](auto& t) { t.insert(t.size() + 1, 2, u'~'); return Show(t); }),
      // Taking away.
      Op("erase all", [](auto& t) { t.erase(); return Show(t); }),
      Op("erase from", [](auto& t) { t.erase(t.size() / 2); return Show(t); }),
      Op("erase some", [](auto& t) { t.erase(t.size() / 3, 2); return Show(t); }),
      Op("erase more than there is", [](auto& t) { t.erase(1 < t.size() ? 1 : 0, 1000); return Show(t); }),
      Op("erase at the end", [](auto& t) { t.erase(t.size()); return Show(t); }),
      Op("erase past the end", [](auto& t) { t.erase(t.size() + 1); return Show(t); }),
      Op("erase at", [](auto& t) {
        // In an empty text the position below would be end(), which the library's string does not
        // allow to be erased.
        if (t.empty()) return Show(t);
        // Takes out the middle unit: in abcabca, 7 / 2 is 3, so the second a goes and abcbca
        // remains, with the returned iterator at offset 3.
        auto at = t.erase(t.begin() + t.size() / 2);
        // The iterator is compared as an offset from a fresh begin(), since the two types'
        // iterators point into different storage and can't be compared directly.
        return Show(at - t.begin()) + Show(t);
      }),
      Op("erase a range", [](auto& t) { auto at = t.erase(t.begin() + t.size() / 3, t.end() - t.size() / 3); return Show(at - t.begin()) + Show(t); }),
      Op("replace with text", [](auto& t) { t.replace(t.size() / 3, 2, TextOf<decltype(t)>(u"<->")); return Show(t); }),
      Op("replace with itself", [](auto& t) { t.replace(t.size() / 3, 1, t); return Show(t); }),
      Op("replace the end with itself", [](auto& t) { t.replace(t.size() / 2, kNpos, t); return Show(t); }),
      Op("replace with characters", [](auto& t) { t.replace(0, 1, u""); return Show(t); }),
      Op("replace with own characters", [](auto& t) { t.replace(0, t.size() / 2, t.c_str() + t.size() / 3); return Show(t); }),
      Op("replace past the end", [](auto& t) { t.replace(t.size() + 1, 1, u"x"); return Show(t); }),
      Op("substr whole", [](auto& t) { return Show(t.substr()); }),
      Op("substr from", [](auto& t) { return Show(t.substr(t.size() / 2)); }),
      Op("substr some", [](auto& t) { return Show(t.substr(t.size() / 3, 4)); }),
      Op("substr at the end", [](auto& t) { return Show(t.substr(t.size(), 3)); }),
      Op("substr past the end", [](auto& t) { return Show(t.substr(t.size() + 1)); }),
      // Searching.
      Op("find text", [](auto& t) { return Show(t.find(TextOf<decltype(t)>(u"ca"))); }),
      Op("find text from", [](auto& t) { return Show(t.find(TextOf<decltype(t)>(u"a"), 1)); }),
      Op("find text absent", [](auto& t) { return Show(t.find(TextOf<decltype(t)>(u"qq"))); }),
      Op("find text longer", [](auto& t) { return Show(t.find(t + u"x")); }),
      Op("find itself", [](auto& t) { return Show(t.find(t)); }),
      Op("find empty", [](auto& t) { return Show(t.find(TextOf<decltype(t)>(), t.size())); }),
      Op("find empty past the end", [](auto& t) { return Show(t.find(TextOf<decltype(t)>(), t.size() + 1)); }),
      Op("find with a zero", [](auto& t) { return Show(t.find(TextOf<decltype(t)>(u"\0b", 2))); }),
      Op("find text past the end", [](auto& t) { return Show(t.find(TextOf<decltype(t)>(u"a"), kNpos)); }),
      Op("find character", [](auto& t) { return Show(t.find(u'a')) + Show(t.find(u'a', 1)) + Show(t.find(u'\0')); }),
      Op("find character past the end", [](auto& t) { return Show(t.find(u'a', t.size())); }),
      Op("find characters", [](auto& t) { return Show(t.find(u"bc")) + Show(t.find(u"a", 2)) + Show(t.find(u"", t.size())); }),
      Op("find counted characters", [](auto& t) { return Show(t.find(u"b\0c", 0, 3)) + Show(t.find(u"cab", 1, 2)) + Show(t.find(u"x", 0, 0)); }),
      Op("rfind text", [](auto& t) {
        using T = TextOf<decltype(t)>;
        // In abcabca these give 3, 3, 7, 0 and 0: the last "ab", the last "a" starting no later
        // than 3, an empty text found at the very end, the text within itself, and a search that
        // may look only at position 0.
        return Show(t.rfind(T(u"ab"))) + Show(t.rfind(T(u"a"), 3)) + Show(t.rfind(T())) + Show(t.rfind(t)) + Show(t.rfind(T(u"a"), 0));
      }),
      Op("rfind characters", [](auto& t) { return Show(t.rfind(u"ca")) + Show(t.rfind(u"", 2)) + Show(t.rfind(u"abcabcabc")); }),
      Op("rfind character", [](auto& t) { return Show(t.rfind(u'a')) + Show(t.rfind(u'b', 2)) + Show(t.rfind(u'\0')) + Show(t.rfind(u'a', 0)); }),
      Op("find first of text", [](auto& t) {
        using T = TextOf<decltype(t)>;
        // The count of 2 makes the zero part of the set. In a, 0, b, 0, c the first search stops
        // at 1, whereas a set cut at its zero would hold only c and give 4. An empty set matches
        // nothing.
        return Show(t.find_first_of(T(u"c\0", 2))) + Show(t.find_first_of(T(), 0)) + Show(t.find_first_of(T(u"a"), 1));
      }),
      Op("find first of a character", [](auto& t) { return Show(t.find_first_of(u'b')) + Show(t.find_first_of(u'a', 1)); }),
      Op("find last of text", [](auto& t) {
        using T = TextOf<decltype(t)>;
        // For a, 0, b, 0, c this gives 3 for the second zero, npos for the empty set, and 4,
        // because the start position itself is included in the search.
        return Show(t.find_last_of(T(u"b\0", 2))) + Show(t.find_last_of(T())) + Show(t.find_last_of(T(u"c"), 4));
      }),
      Op("find first not of a character", [](auto& t) { return Show(t.find_first_not_of(u'a')) + Show(t.find_first_not_of(u'b', 1)); }),
      Op("find last not of", [](auto& t) {
        // In abcabca the results are 5, 3 and 6: the last unit that isn't a, the nearest one at or
        // before 4 that is neither b nor c, and, as an empty set excludes nothing, the last unit.
        return Show(t.find_last_not_of(u"a")) + Show(t.find_last_not_of(u"bc", 4)) + Show(t.find_last_not_of(u""));
      }),
      Op("find last not of a character", [](auto& t) { return Show(t.find_last_not_of(u'a')) + Show(t.find_last_not_of(u'c', 2)); }),
      Op("find first of", [](auto& t) { return Show(t.find_first_of(u"\\/")) + Show(t.find_first_of(u"cb", 2)); }),
      Op("find first of nothing", [](auto& t) { return Show(t.find_first_of(u"")); }),
      Op("find first of past the end", [](auto& t) { return Show(t.find_first_of(u"a", t.size())); }),
      Op("find last of", [](auto& t) { return Show(t.find_last_of(u"\\/")) + Show(t.find_last_of(u"ab", 3)); }),
      Op("find last of from the start", [](auto& t) { return Show(t.find_last_of(u"a", 0)); }),
      Op("find last of nothing", [](auto& t) { return Show(t.find_last_of(u"")); }),
      Op("find last character", [](auto& t) { return Show(t.find_last_of(u'a')) + Show(t.find_last_of(u'a', 2)); }),
      Op("find last character from the start", [](auto& t) { return Show(t.find_last_of(u'a', 0)); }),
      Op("find first not of", [](auto& t) { return Show(t.find_first_not_of(u"a")) + Show(t.find_first_not_of(u"ab", 1)); }),
      Op("find first not of nothing", [](auto& t) { return Show(t.find_first_not_of(u"")); }),
      Op("find first not of past the end", [](auto& t) { return Show(t.find_first_not_of(u"x", t.size())); }),
      // Comparing, with the library's exact results.
      Op("compare part with text", [](auto& t) {
        using T = TextOf<decltype(t)>;
        // The standard fixes only the sign of a comparison, but the numbers are compared here, so
        // CompactText must return the same magnitude as the library in use. On the empty start
        // text the second call begins past the end, and the whole operation reads out_of_range.
        return Show(t.compare(0, kNpos, T(u"abc"))) + Show(t.compare(1, 2, T(u"b"))) + Show(t.compare(0, 0, T()));
      }),
      Op("compare part with its own part", [](auto& t) { return Show(t.compare(0, 3, t, 1, 3)); }),
      Op("compare with parts", [](auto& t) {
        using T = TextOf<decltype(t)>;
        // The first call leaves out the last count, so the other text is taken from position 1 to
        // its end, "abcx". The second sets a single unit against the "b" at position 2.
        return Show(t.compare(0, kNpos, T(u"xabcx"), 1)) + Show(t.compare(1, 1, T(u"xabcx"), 2, 1));
      }),
      Op("compare past the end", [](auto& t) { return Show(t.compare(t.size() + 1, 1, t)); }),
      Op("compare with a part past the end", [](auto& t) { return Show(t.compare(0, 1, TextOf<decltype(t)>(u"ab"), 3)); }),
      Op("compare part with characters", [](auto& t) {
        // Code units must compare as unsigned: "a" comes before 0xFFFF, which a signed 16-bit
        // comparison would take for -1 and put first. The last call starts exactly at the end,
        // which is still a legal position and compares as empty.
        return Show(t.compare(0, kNpos, u"abc")) + Show(t.compare(0, 1, u"\xFFFF")) + Show(t.compare(t.size(), 0, u""));
      }),
      Op("compare part with counted characters", [](auto& t) {
        // With an explicit count, zeros are ordinary units: the first two units of a, 0, b, 0, c
        // are a proper prefix of the three given and must compare as less. The second call must
        // give 0 for every text, zeros included.
        return Show(t.compare(0, 2, u"a\0b", 3)) + Show(t.compare(0, kNpos, t.data(), t.size()));
      }),
      Op("compare characters past the end", [](auto& t) { return Show(t.compare(t.size() + 1, 0, u"")); }),
      Op("compare", [](auto& t) {
        using T = TextOf<decltype(t)>;
        // Covers a fixed text, the text itself, the empty text and the highest code unit, so that
        // both a difference in units and one in length alone decide the result.
        return Show(t.compare(T(u"abc"))) + Show(t.compare(t)) + Show(t.compare(T())) + Show(t.compare(T(u"\xFFFF")));
      }),
      Op("compare with characters", [](auto& t) { return Show(t.compare(u"a")) + Show(t.compare(u"")) + Show(t.compare(t.c_str())); }),
      Op("equal", [](auto& t) {
        using T = TextOf<decltype(t)>;
        // Comparing with a character pointer stops at its first zero. For a, 0, b, 0, c the text
        // equals the copy made from pointer and count, but not its own c_str(), which reads as
        // just "a".
        return Show(t == T(u"a")) + Show(t == t) + Show(t == T(t.data(), t.size())) + Show(t == u"a") +
               Show(t == t.c_str()) + Show(u"a" == t);
      }),
      Op("not equal", [](auto& t) {
        using T = TextOf<decltype(t)>;
        // The seven-unit literal equals one of the start texts, so this operator is seen giving
        // false against characters as well as true.
        return Show(t != T(u"a")) + Show(t != t) + Show(t != u"") + Show(t != u"abcabca") + Show(u"a" != t);
      }),
      Op("less", [](auto& t) {
        using T = TextOf<decltype(t)>;
        // Adding the literal with only a zero adds nothing, as it is read up to its first zero;
        // the fourth result is therefore false. The last is false for every start text, but would
        // turn true for "a" if units were compared as signed.
        return Show(t < T(u"b")) + Show(T(u"b") < t) + Show(t < t) + Show(t < t + u"\0") + Show(T(u"\xFFFF") < t);
      }),
      Op("order", [](auto& t) {
        using T = TextOf<decltype(t)>;
        // Comparing the text with itself separates the strict operators from the others: <= and >=
        // must hold and > must not.
        return Show(t > T(u"abc")) + Show(t <= T(u"abc")) + Show(t >= T(u"abc")) + Show(t <= t) + Show(t >= t) + Show(t > t);
      }),
      Op("sums", [](auto& t) {
        using T = TextOf<decltype(t)>;
        // Tries the text on either side of the plus sign and on both. The operands must stay as
        // they were, which shows in the text that Outcome adds after the result.
        return Show(t + T(u"+")) + Show(t + t) + Show(t + u"\\x") + Show(u"C:\\" + t) + Show(t + u'!') + Show(u'!' + t);
      }),
  };
  return operations;
}

std::vector<std::u16string> Starts() {
  std::u16string long_text;
  // Gives 150 units of abc repeated, ending in c, far beyond what fits in the string object
  // itself, so operations on it work with allocated storage.
  for (int i = 0; i < 150; ++i) long_text += static_cast<char16_t>(u'a' + i % 3);
  // The text with zeros needs its count of 5, or it would end after "a". In the last one the
  // literal is split because a and b are hexadecimal digits and would otherwise be read as part of
  // the escape before them.
  return {u"",
          u"a",
          u"abcabca",  // as long as the library keeps in the string itself
          u"abcabcab",
          u"C:\\Program Files\\Example/app.exe",
          long_text,
          std::u16string(u"a\0b\0c", 5),
          u"\xD800\xFFFF" u"ab"};
}

TEST(CompactTextTest, EveryOperationGivesWhatTheLibrarysStringGives) {
  const std::vector<std::u16string> starts = Starts();
  for (std::size_t s = 0; s < starts.size(); ++s) {
    for (const Operation& operation : Operations()) {
      // Names the operation and the index in Starts() in any failure, including one raised by the
      // checks inside Contents.
      SCOPED_TRACE(std::string(operation.name) + " on start text " + std::to_string(s));
      // Both texts are made anew for every operation, since most bodies change or empty the one
      // they get and the next must not start from the remains.
      std::u16string library = starts[s];
      // Pointer and count carry zeros over; from the pointer alone, the two sides would already
      // differ before the operation ran.
      CompactText compact(starts[s].data(), starts[s].size());
      // An EXPECT, so that one differing operation doesn't hide the others: each pair starts from
      // fresh texts and can be judged by itself.
      EXPECT_EQ(operation.on_compact(compact), operation.on_library(library));
    }
  }
}

TEST(CompactTextTest, ChangesOneAfterAnotherKeepTheSameText) {
  // The same text grown, cut and searched in one run, so that each step
  // starts from the room the steps before it left.
  CompactText compact;
  std::u16string library;
  for (int round = 0; round < 200; ++round) {
    // Cycles through a to e, a period different from those of the steps below, so that they meet
    // varying contents.
    const char16_t c = static_cast<char16_t>(u'a' + round % 5);
    compact.push_back(c);
    library.push_back(c);
    // Several steps can fall in one round, and both texts must take them in the same order. In
    // round 0 all three do: "a" is doubled to "aa", the erase empties it, and the insert leaves a
    // single zero.
    if (round % 7 == 0) {
      // Appends the text's second half, so the length grows by about half each time and the
      // storage has to be enlarged again and again.
      compact += compact.substr(compact.size() / 2);
      library += library.substr(library.size() / 2);
    }
    if (round % 11 == 0) {
      // The count may exceed what is there and is then cut to the length, as in round 0, where
      // only two units are left to remove.
      compact.erase(0, 3);
      library.erase(0, 3);
    }
    if (round % 13 == 0) {
      // The iterator is taken afresh, as growth in the steps before may have moved the storage.
      // The zeros put here stay inside the text, so a later step that measured it up to a zero
      // would lose the rest.
      compact.insert(compact.begin() + compact.size() / 3, u'\0');
      library.insert(library.begin() + library.size() / 3, u'\0');
    }
    // An ASSERT, unlike in the test above: every round builds on the one before, so after a first
    // difference all further ones would be noise.
    ASSERT_EQ(Contents(compact), library) << "round " << round;
    ASSERT_EQ(compact.find(CompactText(u"ca")), library.find(u"ca")) << "round " << round;
  }
  // By now the text is far too long to sit in the object itself, so this moves a text in allocated
  // storage.
  CompactText moved(std::move(compact));
  EXPECT_EQ(Contents(moved), library);
  // The standard promises only a valid state for a moved-from string; this test asks for more, so
  // a move in CompactText must leave its source with length 0.
  EXPECT_TRUE(compact.empty());  // NOLINT(bugprone-use-after-move): left empty, as the library leaves it
}

}  // namespace
}  // namespace rq
