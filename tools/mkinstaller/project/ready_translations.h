// The translations that come with the builder, in "languages" beside the stub:
// a project may name one in "Languages" without a file of its own in lang/.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace rq {

// The folder of ready translations that go with `stub`.
std::filesystem::path ReadyTranslationsDir(const std::filesystem::path& stub);

// The identifiers of the ready translations in `dir` (every ID.lng), English
// first and the others in byte order; none when the folder is missing.
std::vector<std::string> ListReadyTranslations(const std::filesystem::path& dir);

// The bytes packed for a ready translation: a UTF-8 byte-order mark, a comment
// line that names it as the builder's (so that `inspect` can tell) in place of
// the file's first line when that is a comment, and its text with every
// "{{ApplicationTitle}}" replaced by `title` (UTF-8), with CR LF line ends. The
// installer itself fills the name into three texts only; the translations
// hold it wherever the product is named.
std::vector<uint8_t> FillReadyTranslation(const std::string& identifier, const std::vector<uint8_t>& bytes,
                                          const std::string& title);

// `text` with every "{{ApplicationTitle}}" replaced by `title` (both UTF-8),
// left to right, the replacements not looked at again; `*count` says how many.
std::string FillProductName(const std::string& text, const std::string& title, int* count = nullptr);

// The identifier that a packed language file names as a ready translation, or
// "" for a file of the project's own.
std::string ReadyTranslationOf(const std::vector<uint8_t>& packed);

}  // namespace rq
