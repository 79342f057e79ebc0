// The encoding of a project's text files (settings.txt, lang/*.lng). The
// installer reads them as UTF-8 only, whatever mark they begin with. Windows
// editors also save UTF-16 with a byte-order mark (Notepad's "Unicode",
// PowerShell 5's ">"): such a file is converted. Any other bytes that are not
// UTF-8 (a file saved in the Windows code page, say) are refused, naming the
// line and the byte, since the installer would show them as "�".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rq {

struct ProjectText {
  std::vector<uint8_t> bytes;  // UTF-8; a UTF-8 byte-order mark stays where the file had one
  std::string converted_from;  // "UTF-16 little-endian" or "UTF-16 big-endian"; empty when it was UTF-8
};

// Throws BuildError naming `shown_name`, the line and the byte that is wrong.
ProjectText ReadProjectText(const std::string& shown_name, const std::vector<uint8_t>& bytes);

}  // namespace rq
