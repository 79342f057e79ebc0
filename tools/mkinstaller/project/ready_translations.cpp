/*
 * Finds the builder's ready language files and makes the packed form of one. FillReadyTranslation
 * heads the text with a comment line naming the identifier, and ReadyTranslationOf recognises that
 * line in packed bytes, so both depend on the same constants, which have to match exactly.
 * FillProductName is the replacing step, also usable on its own for a project's own file.
 */
#include "tools/mkinstaller/project/ready_translations.h"

#include <algorithm>

#include "tools/mkinstaller/memory_files/text_bytes.h"

namespace rq {

namespace fs = std::filesystem;

namespace {

const std::string kMark = "\xEF\xBB\xBF";
const std::string kPlaceholder = "{{ApplicationTitle}}";
const std::string kCommentHead = "; ready translation \"";
const std::string kCommentTail = "\" of mkinstaller, with the product's name filled in\r\n";

}  // namespace

fs::path ReadyTranslationsDir(const fs::path& stub) { return stub.parent_path() / "languages"; }

std::vector<std::string> ListReadyTranslations(const fs::path& dir) {
  std::vector<std::string> identifiers;
  std::error_code ec;
  // An error ends the loop instead of throwing: a missing folder gives an empty list.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path name = it->path().filename();
    std::error_code type_error;
    if (name.extension() == ".lng" && it->is_regular_file(type_error)) {
      identifiers.push_back(name.stem().string());
    }
  }
  // Puts "en" first and the rest in byte order: de, en, fr becomes en, de, fr.
  std::sort(identifiers.begin(), identifiers.end(), [](const std::string& a, const std::string& b) {
    return (a == "en") != (b == "en") ? a == "en" : a < b;
  });
  return identifiers;
}

std::vector<uint8_t> FillReadyTranslation(const std::string& identifier, const std::vector<uint8_t>& bytes,
                                          const std::string& title) {
  std::string text(bytes.begin(), bytes.end());
  if (text.compare(0, kMark.size(), kMark) == 0) text.erase(0, kMark.size());
  // The mark's comment takes the place of the file's first comment line, so
  // that a warning's line number is that of the ready file itself.
  if (!text.empty() && text[0] == ';') {
    const std::size_t end = text.find('\n');
    // A file that is one comment without a line end is emptied.
    text.erase(0, end == std::string::npos ? text.size() : end + 1);
  }
  const std::string filled = kMark + kCommentHead + identifier + kCommentTail + FillProductName(text, title);
  // CR LF throughout, as the installer's loader expects its language files.
  return ToCrLf(std::vector<uint8_t>(filled.begin(), filled.end()));
}

std::string FillProductName(const std::string& text, const std::string& title, int* count) {
  std::string filled;
  int replaced = 0;
  // Searches `text`, not `filled`, so a title that itself contains the placeholder is not replaced
  // again.
  for (std::size_t from = 0;; ++replaced) {
    std::size_t at = text.find(kPlaceholder, from);
    filled.append(text, from, at == std::string::npos ? std::string::npos : at - from);
    if (at == std::string::npos) break;
    filled += title;
    from = at + kPlaceholder.size();
  }
  if (count != nullptr) *count = replaced;
  return filled;
}

std::string ReadyTranslationOf(const std::vector<uint8_t>& packed) {
  const std::string head = kMark + kCommentHead;
  // Only the first 256 bytes are searched; a comment line running past them gives an empty result.
  const std::string text(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(packed.size(), 256)));
  if (text.compare(0, head.size(), head) != 0) return "";
  const std::size_t end = text.find(kCommentTail, head.size());
  if (end == std::string::npos) return "";
  return text.substr(head.size(), end - head.size());
}

}  // namespace rq
