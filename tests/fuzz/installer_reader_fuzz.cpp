// Arbitrary bytes as a finished installer through the builder's readers, as
// "mkinstaller inspect" (text and JSON) and "extract" take an installer from
// anyone. The JSON report must parse as one object agreeing on "ok". Every
// entry's verdict and bytes are compared with the reference decoder; a
// well-formed payload must be laid out as a separate walk of the layout finds
// it; and an installer that extracts must have written exactly its entries, all
// inside the target folder.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/fuzz/archive_model.h"
#include "tests/fuzz/content_end_model.h"
#include "tests/fuzz/pack_repair.h"
#include "tests/fuzz/scratch_dir.h"
#include "tools/mkinstaller/common/build_error.h"
#include "tools/mkinstaller/common/byte_io.h"
#include "tools/mkinstaller/packing/installer_image.h"
#include "tools/mkinstaller/readback/inspect_json.h"
#include "tools/mkinstaller/readback/inspect_report.h"
#include "tools/mkinstaller/readback/installer_check.h"
#include "tools/mkinstaller/readback/installer_extractor.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kMaxUnpacked = 1u << 20;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

struct Block {
  uint64_t offset;
  uint32_t length;
};

// The four blocks as the trailer before the content's end (a signature's
// certificate table, if any, stays behind it) lays them out, or false when they
// don't fit exactly between the payload's start and the trailer.
bool WalkPayload(const uint8_t* data, size_t size, std::vector<Block>* blocks) {
  blocks->clear();
  const int64_t end = rq::fuzz::ModelContentEnd(data, static_cast<int64_t>(size));
  if (end < 4) return false;
  const uint64_t trailer_at = static_cast<uint64_t>(end) - 4;
  const uint32_t payload = rq::fuzz::Load32(data + trailer_at);
  if (payload > trailer_at) return false;
  uint64_t at = trailer_at - payload;
  for (int k = 0; k < 4; ++k) {
    if (trailer_at - at < 4) return false;
    const uint32_t length = rq::fuzz::Load32(data + at);
    if (length > trailer_at - at - 4) return false;
    blocks->push_back({at, length});
    at += 4 + static_cast<uint64_t>(length);
  }
  return at == trailer_at;
}


std::vector<uint8_t> FileBytes(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return {};
  return rq::ReadFileBytes(path);
}

}  // namespace

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t max_size);

// Three mutants in four get every entry's sizes and checksum repaired, block
// by block, so that whole installers keep coming.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size, unsigned int seed) {
  size = LLVMFuzzerMutate(data, size, max_size);
  std::vector<Block> blocks;
  if (seed % 4 != 0 && WalkPayload(data, size, &blocks)) {
    for (const Block& b : blocks) rq::fuzz::RepairPackArchive(data + b.offset + 4, b.length, kMaxUnpacked);
  }
  return size;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rq::InstallerImage image = rq::ParseInstallerImage(std::vector<uint8_t>(data, data + size));
  for (const rq::ImageBlock& block : image.blocks) {
    for (const rq::ImageEntry& entry : block.entries) {
      if (!entry.stored() && entry.unpacked > kMaxUnpacked) return 0;  // keeps each run small
    }
  }

  // A payload that fits exactly is read as laid out, entry for entry. (A file
  // whose payload has faults and that is no Windows program at all is refused
  // as "not an installer", without blocks.)
  std::vector<Block> walked;
  if (WalkPayload(data, size, &walked) && !image.blocks.empty()) {
    Check(image.blocks.size() == 4);
    for (size_t k = 0; k < 4; ++k) {
      Check(image.blocks[k].offset == walked[k].offset && image.blocks[k].length == walked[k].length);
      std::vector<rq::fuzz::ExpectedEntry> entries;
      rq::fuzz::ModelArchive(data + walked[k].offset + 4, walked[k].length, 0xFFFFFFFFu, &entries);
      // A header cut short at the block's end is no entry for the builder either.
      Check(image.blocks[k].entries.size() == entries.size() ||
            image.blocks[k].entries.size() + 1 == entries.size());
    }
  }

  const rq::InstallerCheck check = rq::CheckInstaller(std::move(image));
  for (const std::vector<rq::CheckedEntry>& block : check.blocks) {
    for (const rq::CheckedEntry& entry : block) {
      const rq::ImageEntry& e = entry.where;
      std::vector<uint8_t> expected;
      bool ok = false;
      if (e.stored()) {
        ok = true;
        expected.assign(e.data, e.data + e.packed);
      } else {
        expected.resize(e.unpacked);
        uint8_t spare = 0;
        ok = rq::reference::DecodeReference(e.data, e.packed, e.unpacked != 0 ? expected.data() : &spare,
                                            e.unpacked).whole;
      }
      Check(entry.ok == ok);
      if (ok) Check(entry.content == expected);
    }
  }

  std::ostringstream report;
  const bool verified = rq::PrintInspectReport("setup.exe", check, report);
  Check(verified == check.problems.empty());
  // The JSON report of any file is one valid object that says the same.
  std::ostringstream json_report;
  rq::PrintInspectJson("setup.exe", check, json_report);
  const nlohmann::json parsed = nlohmann::json::parse(json_report.str(), nullptr, false);
  Check(parsed.is_object() && parsed.value("ok", !verified) == verified &&
        parsed.value("format", 0) == rq::kReportFormat);
  if (!verified) return 0;
  Check(check.blocks.size() == 4 && check.blocks[0].size() == 1 && check.blocks[3].size() == 1);
  Check(check.blocks[1].size() == check.settings.languages.size());
  Check(check.blocks[2].size() == check.settings.files.size());

  // What verifies is extracted into an empty folder, or refused as a whole.
  const fs::path installer = rq::fuzz::ScratchDir() / "setup.exe";
  const fs::path out = rq::fuzz::ScratchDir() / "out";
  rq::WriteFileBytes(installer, std::vector<uint8_t>(data, data + size));
  std::ostringstream said;
  bool extracted = true;
  try {
    rq::ExtractInstaller(installer, out, said);
  } catch (const rq::BuildError&) {
    extracted = false;
  }
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(rq::fuzz::ScratchDir(), ec)) {
    // Nothing beside the installer and the target folder, whatever the names say.
    const fs::path relative = entry.path().lexically_relative(rq::fuzz::ScratchDir());
    Check(relative == "setup.exe" || *relative.begin() == "out");
  }
  if (extracted) {
    Check(FileBytes(out / "settings.txt") == check.blocks[0][0].content);
    Check(FileBytes(out / "uninstaller.exe") == check.blocks[3][0].content);
    for (size_t i = 0; i < check.settings.languages.size(); ++i) {
      Check(FileBytes(out / "lang" / (check.settings.languages[i] + ".lng")) == check.blocks[1][i].content);
    }
    for (size_t i = 0; i < check.settings.files.size(); ++i) {
      std::string path = check.settings.files[i].path;
      for (char& c : path) c = c == '\\' ? '/' : c;
      Check(FileBytes((out / "files" / path).lexically_normal()) == check.blocks[2][i].content);
    }
  } else {
    // A refusal writes nothing.
    Check(!fs::exists(out, ec));
  }
  fs::remove_all(out, ec);
  return 0;
}
