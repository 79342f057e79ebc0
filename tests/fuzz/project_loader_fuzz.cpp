// Arbitrary bytes as a project folder through the builder's project reader.
// The input holds settings.txt, two language files and a few files for files/,
// separated by the byte 0x1E. A project is refused with a BuildError or read;
// one that is read must pack into an installer that the builder's own check
// verifies, with one entry per language and per "[files]" line, each holding
// exactly the bytes of its source; and the same installer read apart from the
// builder (the trailer, the four blocks, each archive walked as the stub's
// reader must walk it) must hold the same bytes.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "tests/fuzz/archive_model.h"
#include "tests/fuzz/scratch_dir.h"
#include "tools/mkinstaller/common/build_error.h"
#include "tools/mkinstaller/common/byte_io.h"
#include "tools/mkinstaller/packing/installer_builder.h"
#include "tools/mkinstaller/packing/installer_image.h"
#include "tools/mkinstaller/packing/pack_writer.h"
#include "tools/mkinstaller/project/project.h"
#include "tools/mkinstaller/readback/installer_check.h"

namespace fs = std::filesystem;

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}


// Where the parts after the language files go below files/.
const char* const kFileNames[] = {"app.exe", "docs/readme.txt", "docs/more/deep.bin", "data.dat"};

std::vector<std::vector<uint8_t>> Parts(const uint8_t* data, size_t size) {
  std::vector<std::vector<uint8_t>> parts(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0x1E && parts.size() < 7) {
      parts.emplace_back();
    } else {
      parts.back().push_back(data[i]);
    }
  }
  return parts;
}

// The installer's layout by hand: the last four bytes give the payload's
// length, which ends right before them; the payload is four blocks, each its
// length and a pack archive, one after the other up to the trailer.
std::vector<std::vector<rq::fuzz::ExpectedEntry>> ReadLayout(const std::vector<uint8_t>& image) {
  std::vector<std::vector<rq::fuzz::ExpectedEntry>> blocks;
  Check(image.size() >= 4);
  const uint32_t payload = rq::fuzz::Load32(image.data() + image.size() - 4);
  Check(payload <= image.size() - 4);
  size_t at = image.size() - 4 - payload;
  for (int b = 0; b < 4; ++b) {
    Check(image.size() - 4 - at >= 4);
    const uint32_t length = rq::fuzz::Load32(image.data() + at);
    at += 4;
    Check(length <= image.size() - 4 - at);
    blocks.emplace_back();
    Check(rq::fuzz::ModelArchive(image.data() + at, length, 1u << 26, &blocks.back()));
    at += length;
  }
  Check(at == image.size() - 4);
  return blocks;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::vector<uint8_t>> parts = Parts(data, size);
  const fs::path dir = rq::fuzz::ScratchDir() / "project";
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir / "lang", ec);
  fs::create_directories(dir / "files", ec);
  rq::WriteFileBytes(dir / "settings.txt", parts[0]);
  if (parts.size() > 1) rq::WriteFileBytes(dir / "lang" / "en.lng", parts[1]);
  if (parts.size() > 2) rq::WriteFileBytes(dir / "lang" / "fr.lng", parts[2]);
  for (size_t i = 3; i < parts.size(); ++i) {
    const fs::path target = dir / "files" / kFileNames[i - 3];
    fs::create_directories(target.parent_path(), ec);
    rq::WriteFileBytes(target, parts[i]);
  }
  const std::vector<uint8_t> uninstaller = {'M', 'Z', ' ', 'u', 'n'};
  rq::WriteFileBytes(dir / "uninstaller.exe", uninstaller);

  // A ready translation of English, from which a project's own en.lng gets
  // the uninstaller's texts it lacks (fr.lng has none to draw on).
  const fs::path ready = rq::fuzz::ScratchDir() / "ready";
  if (!fs::exists(ready / "en.lng", ec)) {
    fs::create_directories(ready, ec);
    const std::string text =
        "; ready\r\n[header]\r\nLanguage = English\r\n\r\n[install]\r\nInstallTitle = {{ApplicationTitle}} Setup\r\n"
        "\r\n[uninstall]\r\nUninstallTitle = {{ApplicationTitle}} Removal\r\nMessage_UninstallDone = Removed.\r\n"
        "Message_UninstallNoResult = {{ApplicationTitle}}: no result.\r\n";
    rq::WriteFileBytes(ready / "en.lng", std::vector<uint8_t>(text.begin(), text.end()));
  }

  rq::Project project;
  try {
    project = rq::LoadProject(dir, ready);
  } catch (const rq::BuildError&) {
    return 0;
  }

  // Whatever encoding the project's text files came in, the stub gets UTF-8.
  auto utf8 = [](const std::vector<uint8_t>& bytes) {
    return rq::IsValidUtf8(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  };
  Check(utf8(project.settings));
  for (const rq::ProjectLanguage& language : project.languages) Check(utf8(language.file.bytes));

  // Packed as the builder packs (at its quickest level) and read back.
  std::vector<std::vector<rq::PackedEntry>> blocks(4);
  std::vector<std::vector<std::vector<uint8_t>>> sources(4);
  auto add = [&](int block, std::vector<uint8_t> bytes) {
    blocks[block].push_back(rq::PackEntry(bytes.data(), bytes.size(), 1));
    sources[block].push_back(std::move(bytes));
  };
  add(0, project.settings);
  for (const rq::ProjectLanguage& language : project.languages) add(1, language.file.bytes);
  for (const rq::ProjectEntryFile& file : project.files) {
    std::vector<uint8_t> bytes = rq::ReadFileBytes(file.source);
    Check(bytes.size() == file.size);
    add(2, std::move(bytes));
  }
  add(3, rq::ReadFileBytes(project.uninstaller));
  const std::vector<uint8_t> stub = {'M', 'Z', 's', 't', 'u', 'b'};
  const std::vector<uint8_t> image = rq::AssembleInstaller(stub, blocks);
  const std::vector<std::vector<rq::fuzz::ExpectedEntry>> read = ReadLayout(image);
  for (size_t b = 0; b < 4; ++b) {
    Check(read[b].size() == sources[b].size());
    for (size_t i = 0; i < sources[b].size(); ++i) Check(read[b][i].present && read[b][i].bytes == sources[b][i]);
  }
  const rq::InstallerCheck check = rq::CheckInstaller(rq::ParseInstallerImage(image));
  Check(check.problems.empty());
  Check(check.settings.languages.size() == project.languages.size());
  Check(check.settings.files.size() == project.files.size());
  for (size_t b = 0; b < 4; ++b) {
    Check(check.blocks[b].size() == sources[b].size());
    for (size_t i = 0; i < sources[b].size(); ++i) Check(check.blocks[b][i].content == sources[b][i]);
  }
  for (size_t i = 0; i < project.files.size(); ++i) {
    Check(check.settings.files[i].path == project.files[i].relative_path);
  }
  return 0;
}
