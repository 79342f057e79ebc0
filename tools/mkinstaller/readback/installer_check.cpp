/*
 * Decodes each entry of an installer image and holds the blocks against what settings.txt lists.
 * CheckInstaller drives the rest: it decodes settings.txt ahead of the main pass, because
 * EntryName needs the languages and file lines read from it, then runs every entry through
 * DecodeEntry and finally compares counts, names and sizes. Findings gather in check.problems
 * without stopping the pass, so one run reports them together. DecodeEntry takes stored entries as
 * they are and hands compressed ones to DecodeWithStatus, whose content buffer must already have
 * the expected size.
 */
#include "tools/mkinstaller/readback/installer_check.h"

#include <cstdio>
#include <new>

#include "payload/pack_decoder.h"
#include "payload/pack_format.h"
#include "tools/mkinstaller/common/byte_io.h"
#include "tools/mkinstaller/checks/relative_path_check.h"

namespace rq {

namespace {

std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", value);
  return text;
}

// Works from the position alone: index 0 with the first language "en" gives "lang/en.lng". The
// settings and uninstaller entries get their names even when settings.txt can't be read; the
// others are then "", which Place leaves out.
std::string EntryName(std::size_t block, std::size_t index, const InstallerCheck& check) {
  if (block == pack::kSettingsBlock) return index == 0 ? "settings.txt" : "extra entry";
  if (block == pack::kUninstallerBlock) return index == 0 ? "uninstaller.exe" : "extra entry";
  if (!check.settings_readable) return "";
  if (block == pack::kLanguagesBlock) {
    const std::vector<std::string>& ids = check.settings.languages;
    return index < ids.size() ? "lang/" + ids[index] + ".lng" : "extra entry";
  }
  const std::vector<FilesLine>& files = check.settings.files;
  if (index >= files.size()) return "extra entry";
  std::string path = files[index].path;
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return "files/" + path;
}

// Indexes count from 0 in the code and from 1 in messages, so block 0, index 2 reads "block 1
// entry 3".
std::string Place(std::size_t block, std::size_t index, const CheckedEntry& entry) {
  std::string place = "block " + std::to_string(block + 1) + " entry " + std::to_string(index + 1);
  if (!entry.name.empty()) place += " (" + entry.name + ")";
  return place + " at " + OffsetText(entry.where.offset);
}

// `what` stands between the two counts, as in: block 2 holds 3 entries, but "Languages" names 2. A
// block the image lacks is passed over here.
void CheckCount(const InstallerCheck& check, std::size_t block, std::size_t wanted,
                const std::string& what, std::vector<std::string>* problems) {
  if (block >= check.blocks.size()) return;
  std::size_t have = check.blocks[block].size();
  if (have != wanted) {
    problems->push_back("block " + std::to_string(block + 1) + " holds " + std::to_string(have) +
                        " entries, but " + what + " " + std::to_string(wanted));
  }
}

}  // namespace

bool DecodesWhole(const uint8_t* stream, uint32_t length, std::vector<uint8_t>* content) {
  return DecodeWithStatus(stream, length, content) == DecodeStatus::kWhole;
}

DecodeStatus DecodeWithStatus(const uint8_t* stream, uint32_t length, std::vector<uint8_t>* content) {
  uint8_t nothing = 0;  // the decoder wants somewhere to write, also for 0 bytes
  // data() of an empty vector may be null, so an entry of 0 bytes gets the address of `nothing`
  // while the size passed on stays 0.
  uint8_t* output = content->empty() ? &nothing : content->data();
  return DecodePackStreamStatus(stream, length, output, static_cast<uint32_t>(content->size()));
}

// A stored entry has no header to compare with, so it is copied and always succeeds. For a
// compressed one the size and header tests come before the allocation.
bool DecodeEntry(const ImageEntry& entry, std::vector<uint8_t>* content, std::string* problem) {
  if (entry.stored()) {
    content->assign(entry.data, entry.data + entry.packed);
    return true;
  }
  if (entry.unpacked > pack::kMaxEntrySize) {
    *problem = "its unpacked size " + std::to_string(entry.unpacked) +
               " is 2 GiB or more; the installer reads it as a negative number";
    return false;
  }
  // The length test must stand first: it keeps the magic bytes and the two header fields read
  // below inside the packed data.
  if (entry.packed < pack::kStreamHeaderSize || entry.data[0] != pack::kMagic0 ||
      entry.data[1] != pack::kMagic1) {
    *problem = "P differs from U, but the data are no compressed stream (no \"JC\" header)";
    return false;
  }
  uint32_t stream_size = ReadLittle32(entry.data + pack::kStreamSizeAt);
  uint32_t stored_checksum = ReadLittle32(entry.data + pack::kStreamChecksumAt);
  // The size comes from the file, so a failed allocation becomes this entry's problem and the
  // check goes on with the next one.
  try {
    content->assign(entry.unpacked, 0);
  } catch (const std::bad_alloc&) {
    *problem = "not enough memory to decode " + std::to_string(entry.unpacked) + " bytes";
    return false;
  }
  const DecodeStatus status = DecodeWithStatus(entry.data, entry.packed, content);
  // A size disagreement wins over the decoder's status: with 80 in the header and 100 in the
  // entry, the size message is given even when decoding failed too.
  if (stream_size != entry.unpacked) {
    *problem = "the stream header gives " + std::to_string(stream_size) +
               " bytes, the entry " + std::to_string(entry.unpacked);
    return false;
  }
  if (status == DecodeStatus::kWhole) return true;
  if (status == DecodeStatus::kChecksumMismatch) {
    *problem = "checksum mismatch: the stream gives " + Hex(stored_checksum) +
               ", the decoded bytes give " + Hex(PackChecksum(content->data(), entry.unpacked));
  } else {
    *problem = "the stream is malformed: it does not decode to " +
               std::to_string(entry.unpacked) + " bytes";
  }
  // Cleared only now, because the checksum message above still reads the decoded bytes.
  content->clear();
  return false;
}

InstallerCheck CheckInstaller(InstallerImage image) {
  InstallerCheck check;
  check.image = std::move(image);
  // The image's own problems go first, and ExtractInstaller quotes the first of the list.
  check.problems = check.image.problems;

  // settings.txt first: it names the entries of the other blocks.
  if (!check.image.blocks.empty() && !check.image.blocks[pack::kSettingsBlock].entries.empty()) {
    std::vector<uint8_t> settings;
    // Dropped on purpose: the loop below decodes this entry again and reports the failure with its
    // place.
    std::string ignored;
    if (DecodeEntry(check.image.blocks[pack::kSettingsBlock].entries[0], &settings, &ignored)) {
      check.settings = ReadSettingsView(settings);
      check.settings_readable = check.settings.has_settings_section;
    }
  }

  for (std::size_t b = 0; b < check.image.blocks.size(); ++b) {
    std::vector<CheckedEntry> entries;
    const std::vector<ImageEntry>& found = check.image.blocks[b].entries;
    for (std::size_t i = 0; i < found.size(); ++i) {
      CheckedEntry entry;
      entry.where = found[i];
      entry.name = EntryName(b, i, check);
      // A checksum field of 0 counts as no checksum. The length test guards the read of that
      // field.
      entry.has_checksum = !found[i].stored() && found[i].packed >= pack::kStreamHeaderSize &&
                           ReadLittle32(found[i].data + pack::kStreamChecksumAt) != 0;
      entry.ok = DecodeEntry(found[i], &entry.content, &entry.problem);
      if (!entry.ok) check.problems.push_back(Place(b, i, entry) + ": " + entry.problem);
      entries.push_back(std::move(entry));
    }
    check.blocks.push_back(std::move(entries));
  }

  CheckCount(check, pack::kSettingsBlock, 1, "the installer reads", &check.problems);
  CheckCount(check, pack::kUninstallerBlock, 1, "the installer reads", &check.problems);
  // Reported only when the entry decoded, since a broken one is already in the list.
  if (!check.blocks.empty() && !check.blocks[pack::kSettingsBlock].empty() &&
      check.blocks[pack::kSettingsBlock][0].ok && !check.settings_readable) {
    check.problems.push_back("block 1 entry 1 (settings.txt): no \"[settings]\" section");
  }
  // Without readable settings the lists are empty, and every language and file entry would look
  // surplus.
  if (check.settings_readable) {
    if (check.settings.languages.empty()) {
      check.problems.push_back("settings.txt: \"Languages\" is empty");
    }
    // Names that extract refuses and the installer could not use.
    for (const std::string& id : check.settings.languages) {
      std::string problem = CheckLanguageIdentifier(id);
      if (!problem.empty()) {
        check.problems.push_back("settings.txt: the language identifier \"" + id + "\" " + problem);
      }
    }
    for (const FilesLine& line : check.settings.files) {
      std::string problem = CheckRelativePath(line.path);
      if (!problem.empty()) {
        check.problems.push_back("settings.txt line " + std::to_string(line.line_number) + ": \"" +
                                 line.path + "\": " + problem);
      }
    }
    CheckCount(check, pack::kLanguagesBlock, check.settings.languages.size(), "\"Languages\" names",
               &check.problems);
    CheckCount(check, pack::kFilesBlock, check.settings.files.size(), "the \"[files]\" section has lines for",
               &check.problems);
    if (check.blocks.size() > pack::kFilesBlock) {
      const std::vector<CheckedEntry>& files = check.blocks[pack::kFilesBlock];
      // Entry i belongs to line i. The loop ends with the shorter list; the difference in length
      // was reported by CheckCount.
      for (std::size_t i = 0; i < files.size() && i < check.settings.files.size(); ++i) {
        const FilesLine& line = check.settings.files[i];
        if (static_cast<int64_t>(files[i].where.unpacked) != line.entry.size) {
          check.problems.push_back(Place(2, i, files[i]) + ": holds " +
                                   std::to_string(files[i].where.unpacked) +
                                   " bytes, but settings.txt line " +
                                   std::to_string(line.line_number) + " gives the size " +
                                   std::to_string(line.entry.size));
        }
      }
    }
  }
  return check;
}

}  // namespace rq
