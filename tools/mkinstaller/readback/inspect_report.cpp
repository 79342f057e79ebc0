/*
 * Turns a finished InstallerCheck into text and a verdict. PrintInspectReport goes from the
 * outside in: file size, signature, stub and payload, then a table per block with a line from Row
 * for each entry, then what the decoded contents reveal. It decodes no entry itself; the entries'
 * results and the problem list come ready from the check, and the return value depends on that
 * list alone.
 */
#include "tools/mkinstaller/readback/inspect_report.h"

#include <algorithm>
#include <cstdio>

#include "payload/pack_format.h"
#include "tools/mkinstaller/pe/pe_image.h"
#include "tools/mkinstaller/project/ready_translations.h"
#include "tools/mkinstaller/project/uninstaller_choice.h"

namespace rq {

namespace {

std::string Row(std::size_t index, const CheckedEntry& entry) {
  const ImageEntry& e = entry.where;
  char ratio[16] = "-";
  // An empty entry keeps the "-", which also avoids dividing by zero; 250 packed bytes for 1000
  // unpacked show as 25.0%.
  if (e.unpacked > 0) std::snprintf(ratio, sizeof ratio, "%.1f%%", 100.0 * e.packed / e.unpacked);
  const char* kind = e.stored() ? "stored" : (entry.has_checksum ? "compressed" : "compressed, no checksum");
  char line[160];
  // The widths match the heading that PrintInspectReport prints above the rows. The name is added
  // outside the fixed buffer, so its length doesn't matter.
  std::snprintf(line, sizeof line, "  %4zu  %10u  %10u  %7s  %-10s  ", index + 1, e.unpacked,
                e.packed, ratio, kind);
  return line + (entry.name.empty() ? std::string("?") : entry.name) +
         (entry.ok ? "" : "  FAILED: " + entry.problem);
}

}  // namespace

bool PrintInspectReport(const std::string& shown_path, const InstallerCheck& check,
                        std::ostream& out) {
  const InstallerImage& image = check.image;
  out << shown_path << ": " << image.bytes.size() << " bytes\n";
  const CertificateTable& signature = image.signature;
  if (!signature.present) {
    out << "signature: none\n";
  } else if (signature.reaches_end) {
    out << "signature: a certificate table of " << signature.size << " bytes at offset "
        << signature.offset << " (not verified here)\n";
  } else {
    out << "signature: the header names a certificate table at offset " << signature.offset
        << " that does not end the file; read as unsigned\n";
  }
  if (!image.blocks.empty()) {
    // The builder pads the stub with up to 7 zero bytes, so that the finished
    // file's length is a multiple of 8; the stub's own size is what build says.
    PeLayout layout;
    std::string problem;
    uint64_t padding = 0;
    // The gap counts as padding when it is shorter than 8 bytes and holds nothing but zeros:
    // sections ending at 1001 in a stub of 1008 bytes give 7. Otherwise padding stays 0 and the
    // whole length is shown as the stub. The comparison with stub_size must precede the
    // subtraction and the byte range, which make no sense when the sections end beyond the stub.
    if (ReadPeLayout(image.bytes, &layout, &problem) && layout.sections_end <= image.stub_size &&
        image.stub_size - layout.sections_end < 8 &&
        std::all_of(image.bytes.begin() + static_cast<std::ptrdiff_t>(layout.sections_end),
                    image.bytes.begin() + static_cast<std::ptrdiff_t>(image.stub_size),
                    [](uint8_t byte) { return byte == 0; })) {
      padding = image.stub_size - layout.sections_end;
    }
    out << "stub: " << image.stub_size - padding << " bytes";
    if (padding != 0) out << ", then " << padding << " byte" << (padding == 1 ? "" : "s") << " of padding";
    out << "\n";
    out << "payload: " << image.trailer << " bytes at offset " << image.stub_size
        << ", trailer at offset " << image.content_end - pack::kLengthFieldSize << "\n";
  }
  std::size_t entries = 0;
  std::size_t unchecked = 0;  // bytes that no checksum guards: stored, or under 4 bytes
  // CheckInstaller adds one list per image block, in the same order, so b serves both vectors.
  for (std::size_t b = 0; b < check.blocks.size(); ++b) {
    const ImageBlock& block = image.blocks[b];
    out << "block " << b + 1 << " (" << pack::kBlockNames[b] << "): " << block.length
        << " bytes at offset " << block.offset << ", " << check.blocks[b].size()
        << (check.blocks[b].size() == 1 ? " entry\n" : " entries\n");
    if (!check.blocks[b].empty()) {
      out << "     #           U           P    ratio  kind        name\n";
    }
    for (std::size_t i = 0; i < check.blocks[b].size(); ++i) {
      out << Row(i, check.blocks[b][i]) << '\n';
      ++entries;
      // An entry that unpacks to no bytes has nothing to guard and isn't counted.
      if (!check.blocks[b][i].has_checksum && check.blocks[b][i].where.unpacked > 0) ++unchecked;
    }
  }
  // The content can be relied on when the entry is ok, so a failed uninstaller, or a block with
  // more than one entry, gets no line here.
  if (check.blocks.size() > 3 && check.blocks[3].size() == 1 && check.blocks[3][0].ok) {
    out << "uninstaller: " << (IsBuiltInUninstaller(check.blocks[3][0].content) ? "the built-in one" : "the project's own")
        << '\n';
  }
  std::string ready;
  if (check.blocks.size() > 1) {
    for (const CheckedEntry& entry : check.blocks[1]) {
      // A failed entry has no usable content to recognise, so it is left out of the list.
      const std::string id = entry.ok ? ReadyTranslationOf(entry.content) : "";
      if (!id.empty()) ready += " " + id;
    }
  }
  if (!ready.empty()) out << "languages from the builder's ready translations:" << ready << '\n';
  if (check.problems.empty()) {
    if (unchecked == 0) {
      out << "verified: all " << entries
          << " entries decode to their sizes and match their checksums\n";
    } else {
      // A flipped byte in such an entry would pass unseen: say so rather than
      // call it checked.
      out << "verified: all " << entries << " entries decode to their sizes; " << unchecked
          << (unchecked == 1 ? " of them carries no checksum (stored, or fewer than 4 bytes), so "
                                 "its bytes can't be checked\n"
                               : " of them carry no checksum (stored, or fewer than 4 bytes), so "
                                 "their bytes can't be checked\n");
    }
    return true;
  }
  out << "NOT OK: " << check.problems.size()
      << (check.problems.size() == 1 ? " problem\n" : " problems\n");
  return false;
}

}  // namespace rq
