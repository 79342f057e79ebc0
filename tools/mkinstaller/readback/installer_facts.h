// Facts about a checked installer that both of inspect's reports give, the
// text one and the JSON one, worked out once so that they can't disagree.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/mkinstaller/readback/installer_check.h"

namespace rq {

// The zero bytes the builder put behind the stub, so that the finished file's
// length is a multiple of 8 (up to 7); 0 when they can't be told apart.
uint64_t StubPadding(const InstallerImage& image);

// How many entries carry no checksum although they hold bytes (stored, or
// under 4 bytes): a changed byte in them would pass unseen.
std::size_t EntriesWithoutChecksum(const InstallerCheck& check);
std::size_t EntryCount(const InstallerCheck& check);

struct PackedLanguage {
  std::string id;  // from "Languages"; "" when settings.txt does not name it
  std::string ready_translation;  // the ready translation's identifier, "" for the project's own file
};
// The language block's entries, each with the identifier "Languages" gives it.
std::vector<PackedLanguage> PackedLanguages(const InstallerCheck& check);

// "the built-in one", "the project's own", or "" when the uninstaller entry is missing or broken.
std::string UninstallerKind(const InstallerCheck& check);

// The "[files]" line of a files-block entry, or nullptr.
const FilesLine* FilesLineOf(const InstallerCheck& check, std::size_t entry);

}  // namespace rq
