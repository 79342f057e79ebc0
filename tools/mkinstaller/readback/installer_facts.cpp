/*
 * Derives single facts from a finished InstallerCheck or its image, without changing either.
 * Entries are matched to settings.txt by position, so entry i of a block belongs to item i of its
 * list. Absent blocks, broken entries and unreadable settings give an empty, null or zero answer
 * instead of an error.
 */
#include "tools/mkinstaller/readback/installer_facts.h"

#include <algorithm>

#include "payload/pack_format.h"
#include "tools/mkinstaller/common/build_error.h"
#include "tools/mkinstaller/pe/pe_image.h"
#include "tools/mkinstaller/project/ready_translations.h"
#include "tools/mkinstaller/project/uninstaller_choice.h"

namespace rq {

uint64_t StubPadding(const InstallerImage& image) {
  PeLayout layout;
  try {
    layout = ReadPeLayout(image.bytes);
  } catch (const BuildError&) {
    return 0;  // no padding to tell apart, then
  }
  // The first test keeps the subtractions from wrapping below zero. Sections ending at 1021 in a
  // stub of 1024 bytes give 3 if those bytes are zero; a gap of 8 or more, or a nonzero byte in
  // it, gives 0.
  if (layout.sections_end <= image.stub_size &&
      image.stub_size - layout.sections_end < 8 &&
      std::all_of(image.bytes.begin() + static_cast<std::ptrdiff_t>(layout.sections_end),
                  image.bytes.begin() + static_cast<std::ptrdiff_t>(image.stub_size),
                  [](uint8_t byte) { return byte == 0; })) {
    return image.stub_size - layout.sections_end;
  }
  return 0;
}

std::size_t EntriesWithoutChecksum(const InstallerCheck& check) {
  std::size_t count = 0;
  for (const std::vector<CheckedEntry>& block : check.blocks) {
    for (const CheckedEntry& entry : block) {
      if (!entry.has_checksum && entry.where.unpacked > 0) ++count;
    }
  }
  return count;
}

std::size_t EntryCount(const InstallerCheck& check) {
  std::size_t count = 0;
  for (const std::vector<CheckedEntry>& block : check.blocks) count += block.size();
  return count;
}

std::vector<PackedLanguage> PackedLanguages(const InstallerCheck& check) {
  std::vector<PackedLanguage> languages;
  if (check.blocks.size() <= static_cast<std::size_t>(pack::kLanguagesBlock)) return languages;
  const std::vector<CheckedEntry>& block = check.blocks[pack::kLanguagesBlock];
  // Each entry yields an item, even one that "Languages" does not reach or that failed to decode,
  // so positions in the result equal those in the block.
  for (std::size_t i = 0; i < block.size(); ++i) {
    PackedLanguage language;
    if (check.settings_readable && i < check.settings.languages.size()) language.id = check.settings.languages[i];
    if (block[i].ok) language.ready_translation = ReadyTranslationOf(block[i].content);
    languages.push_back(language);
  }
  return languages;
}

std::string UninstallerKind(const InstallerCheck& check) {
  if (check.blocks.size() <= static_cast<std::size_t>(pack::kUninstallerBlock)) return "";
  const std::vector<CheckedEntry>& block = check.blocks[pack::kUninstallerBlock];
  if (block.size() != 1 || !block[0].ok) return "";
  return IsBuiltInUninstaller(block[0].content) ? "the built-in one" : "the project's own";
}

// The pointer leads into `check`, so it must not outlive it.
const FilesLine* FilesLineOf(const InstallerCheck& check, std::size_t entry) {
  if (!check.settings_readable || entry >= check.settings.files.size()) return nullptr;
  return &check.settings.files[entry];
}

}  // namespace rq
