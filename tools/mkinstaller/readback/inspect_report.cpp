/*
 * Prints the check of an installer as text for people, from the outside in: file, signature, stub
 * and resources, payload, then the blocks with a row for each entry. The decoding and comparing
 * were done before, and their results arrive in InstallerCheck. While it prints the rows,
 * PrintInspectReport counts the entries that carry bytes but no checksum, because the closing
 * verdict must be worded differently for them. Its return value follows check.problems alone.
 */
#include "tools/mkinstaller/readback/inspect_report.h"

#include <cstdio>

#include "payload/pack_format.h"
#include "tools/mkinstaller/readback/installer_facts.h"
#include "tools/mkinstaller/readback/setup_resources.h"

namespace rq {

namespace {

std::string Row(std::size_t index, const CheckedEntry& entry) {
  const ImageEntry& e = entry.where;
  // The dash stays for an empty entry, where the division would be by zero. Otherwise this is the
  // packed share of the original size: 500 bytes packed from 2000 give "25.0%".
  char ratio[16] = "-";
  if (e.unpacked > 0) std::snprintf(ratio, sizeof ratio, "%.1f%%", 100.0 * e.packed / e.unpacked);
  const char* kind = e.stored() ? "stored" : (entry.has_checksum ? "compressed" : "compressed, no checksum");
  // Holds just the columns of bounded width. The name and the problem can be of any length, so
  // they are appended as strings below and never cut off.
  char line[160];
  std::snprintf(line, sizeof line, "  %4zu  %10u  %10u  %7s  %-10s  ", index + 1, e.unpacked,
                e.packed, ratio, kind);
  return line + (entry.name.empty() ? std::string("?") : entry.name) +
         (entry.ok ? "" : "  FAILED: " + entry.problem);
}

// What Explorer shows of the setup file: its icon's sizes and its version.
void PrintResources(const SetupResources& resources, std::ostream& out) {
  // Unreadable resources end the section at once, so that they aren't reported as "none", which
  // would claim that the file was looked through.
  if (!resources.readable) {
    out << "resources: can't be read (" << resources.problem << ")\n";
    return;
  }
  if (resources.has_icon) {
    out << "icon: " << IconSizesText(resources.icons) << "\n";
  } else {
    out << "icon: none\n";
  }
  if (!resources.has_version) {
    out << "version: none\n";
    return;
  }
  out << "version: file " << resources.version.file_version << ", product " << resources.version.product_version
      << "\n";
  for (const auto& [key, value] : resources.version.texts) out << "  " << key << ": " << value << "\n";
}

}  // namespace

bool PrintInspectReport(const std::string& shown_path, const InstallerCheck& check,
                        std::ostream& out) {
  const InstallerImage& image = check.image;
  out << shown_path << ": " << image.bytes.size() << " bytes\n";
  const CertificateTable& signature = image.signature;
  // Three outcomes, not two: a table named in the header that stops short of the file's end gets
  // its own wording, and the file is treated as unsigned.
  if (!signature.present) {
    out << "signature: none\n";
  } else if (signature.reaches_end) {
    out << "signature: a certificate table of " << signature.size << " bytes at offset "
        << signature.offset << " (not verified here)\n";
  } else {
    out << "signature: the header names a certificate table at offset " << signature.offset
        << " that does not end the file; read as unsigned\n";
  }
  // With no blocks there is no known border between stub and payload, so the sizes, the resources
  // and the trailer are all skipped.
  if (!image.blocks.empty()) {
    // The builder pads the stub with up to 7 zero bytes, so that the finished
    // file's length is a multiple of 8; the stub's own size is what build says.
    const uint64_t padding = StubPadding(image);
    out << "stub: " << image.stub_size - padding << " bytes";
    if (padding != 0) out << ", then " << padding << " byte" << (padding == 1 ? "" : "s") << " of padding";
    out << "\n";
    PrintResources(ReadSetupResources(image.bytes), out);
    out << "payload: " << image.trailer << " bytes at offset " << image.stub_size
        << ", trailer at offset " << image.content_end - pack::kLengthFieldSize << "\n";
  }
  std::size_t entries = 0;
  std::size_t unchecked = 0;  // bytes that no checksum guards: stored, or under 4 bytes
  for (std::size_t b = 0; b < check.blocks.size(); ++b) {
    const ImageBlock& block = image.blocks[b];
    out << "block " << b + 1 << " (" << pack::kBlockNames[b] << "): " << block.length
        << " bytes at offset " << block.offset << ", " << check.blocks[b].size()
        << (check.blocks[b].size() == 1 ? " entry\n" : " entries\n");
    // An empty block gets its summary line but no column heads.
    if (!check.blocks[b].empty()) {
      out << "     #           U           P    ratio  kind        name\n";
    }
    for (std::size_t i = 0; i < check.blocks[b].size(); ++i) {
      out << Row(i, check.blocks[b][i]) << '\n';
      ++entries;
      // An entry of zero bytes has nothing that a checksum could guard, so it doesn't weaken the
      // verdict and isn't counted.
      if (!check.blocks[b][i].has_checksum && check.blocks[b][i].where.unpacked > 0) ++unchecked;
    }
  }
  const std::string uninstaller = UninstallerKind(check);
  if (!uninstaller.empty()) out << "uninstaller: " << uninstaller << '\n';
  // Each identifier brings its own leading space, which is why the label below ends in a colon
  // without one.
  std::string ready;
  for (const PackedLanguage& language : PackedLanguages(check)) {
    if (!language.ready_translation.empty()) ready += " " + language.ready_translation;
  }
  if (!ready.empty()) out << "languages from the builder's ready translations:" << ready << '\n';
  if (check.problems.empty()) {
    // Full verification is claimed just when no entry was counted above. With 12 entries of which
    // 1 is unchecked, the other branch says that all 12 decode and that 1 carries no checksum;
    // both count as success.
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
  // Gives the number of problems, not their texts; what went wrong with a single entry stands in
  // its row after "FAILED".
  out << "NOT OK: " << check.problems.size()
      << (check.problems.size() == 1 ? " problem\n" : " problems\n");
  return false;
}

}  // namespace rq
