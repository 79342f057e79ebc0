// The files step (block 3 paired with the "[files]" lines of settings.txt) on a
// disk in memory. The input draws the lines (targets from a few names, one of
// them also a directory, sizes, dates, blank lines, an early section end), the
// files already installed, and the archive's bytes. A model pairs every
// non-blank line with the next entry, applies the update rule, and predicts the
// step's result and every file afterwards; entries come from the reference
// decoder, so a wrong byte of the stub's decoder shows as a wrong file.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "install/extraction.h"
#include "install/file_ops.h"
#include "install/session.h"
#include "tests/fuzz/archive_model.h"
#include "tests/fuzz/memory_disk.h"
#include "tests/fuzz/pack_repair.h"
#include "tests/unit/support/fake_desktop.h"
#include "tests/unit/support/fake_environment.h"
#include "tests/unit/support/fake_shell.h"

namespace {

using rq::Text;
using rq::fuzz::MemoryDisk;

constexpr uint32_t kMaxUnpacked = 1u << 16;
constexpr int32_t kPackaged = 1300000000;
// The date of MemoryDisk::kCreatedTime: what a file written without a date shows.
constexpr int32_t kWrittenDate = 1655526400;

const char* const kPaths[] = {"a", "b", "d", "d/a", "d\\b", "d/e/f", "c.txt"};
constexpr int kPathCount = 7;
const int32_t kLineDates[] = {0, kPackaged, kPackaged - 1, kPackaged + 1, -5, kPackaged, kPackaged + 1, 0};
const int32_t kOldDates[] = {kPackaged - 1, kPackaged, kPackaged + 1, 0};

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

struct Input {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint8_t Byte() { return at < size ? data[at++] : 0; }
};

// Where the archive starts: after the line count, two bytes per line and two
// bytes of installed files.
size_t ArchiveOffset(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  return std::min(size, 1 + 2 * static_cast<size_t>(data[0] % 16) + 2);
}

struct Line {
  enum Kind { kBlank, kSectionEnd, kFile } kind;
  int path = 0;
  int size_mode = 0;
  uint8_t size_byte = 0;
  int32_t date = 0;
  bool spaces = false;
};

// The disk below the installation directory as the model sees it.
struct ModelNode {
  bool is_directory = false;
  std::vector<uint8_t> bytes;
  int32_t date = 0;
};

Text Target(const std::string& relative) { return u"C:\\inst\\" + rq::Utf8ToText(relative); }

}  // namespace

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t max_size);

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size, unsigned int seed) {
  size = LLVMFuzzerMutate(data, size, max_size);
  if (seed % 4 != 0) {
    const size_t at = ArchiveOffset(data, size);
    rq::fuzz::RepairPackArchive(data + at, size - at, kMaxUnpacked);
  }
  return size;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  const int line_count = in.Byte() % 16;
  std::vector<Line> lines;
  for (int i = 0; i < line_count; ++i) {
    const uint8_t a = in.Byte();
    const uint8_t b = in.Byte();
    Line line;
    if (a == 0xFF) {
      line.kind = Line::kSectionEnd;
    } else if ((a & 7) == 7) {
      line.kind = Line::kBlank;
    } else {
      line.kind = Line::kFile;
      line.path = a & 7;
      line.size_mode = (a >> 3) & 3;
      line.date = kLineDates[(a >> 5) & 7];
      line.size_byte = b >> 1;
      line.spaces = (b & 1) != 0;
    }
    lines.push_back(line);
  }
  const uint8_t installed = in.Byte();
  const uint8_t installed_dates = in.Byte();
  const size_t archive_at = ArchiveOffset(data, size);
  const uint8_t* archive = data + archive_at;
  const size_t archive_size = size - archive_at;

  std::vector<rq::fuzz::ExpectedEntry> entries;
  if (!rq::fuzz::ModelArchive(archive, archive_size, kMaxUnpacked, &entries)) return 0;

  MemoryDisk disk;
  rq::test::FakeEnvironment env;
  rq::test::FakeDesktop desktop;
  rq::test::FakeShell shell;
  rq::Platform platform{disk, env, desktop, shell};
  rq::Session session(platform);
  disk.PutDirectory(u"C:\\inst");
  disk.PutDirectory(u"C:\\work");
  session.work_directory = u"C:\\work";
  session.settings.Set(u"InstallDirectoryName", u"C:\\inst");

  // Files already there: some of the plain names, each 4 bytes with a date.
  std::map<std::string, ModelNode> model;
  for (int p = 0; p < kPathCount; ++p) {
    const std::string path = kPaths[p];
    if ((installed >> p & 1) == 0 || path.find_first_of("/\\") != std::string::npos) continue;
    ModelNode node;
    node.bytes = {'O', 'L', 'D', static_cast<uint8_t>('0' + p)};
    node.date = kOldDates[(installed_dates >> (2 * (p % 4))) & 3];
    disk.PutFile(Target(path), node.bytes);
    if (node.date != 0) Check(rq::SetFileModifiedDate(disk, env, Target(path), node.date));
    if (node.date == 0) node.date = kWrittenDate;
    model[path] = node;
  }

  // settings.txt with the lines, and the installer positioned on block 3.
  std::string settings = "[settings]\r\nLanguages = en\r\n\r\n[files]\r\n";
  std::vector<int32_t> line_sizes;
  size_t pairing = 0;
  for (const Line& line : lines) {
    int32_t line_size = 0;
    if (line.kind == Line::kBlank) {
      settings += "  \r\n";
    } else if (line.kind == Line::kSectionEnd) {
      settings += "[more]\r\n";
    } else {
      const size_t entry_size = pairing < entries.size() ? entries[pairing].bytes.size() : 0;
      switch (line.size_mode) {
        case 0: line_size = static_cast<int32_t>(entry_size); break;
        case 1: line_size = static_cast<int32_t>(entry_size) + 1; break;
        case 2: line_size = 4; break;
        default: line_size = line.size_byte; break;
      }
      ++pairing;
      settings += std::string(line.spaces ? " " : "") + kPaths[line.path] + "\t" + std::to_string(line_size) +
                  "\t" + std::to_string(line.date) + (line.spaces ? "  " : "") + "\r\n";
    }
    line_sizes.push_back(line_size);
  }
  disk.PutFile(u"C:\\work\\settings.txt", std::vector<uint8_t>(settings.begin(), settings.end()));
  Check(rq::GetFileModifiedDate(disk, env, u"C:\\work\\settings.txt") == kWrittenDate);
  // Held as the run holds the settings file it wrote: the step reads it only so.
  session.work_files.push_back(rq::Session::WorkFile{
      u"settings.txt", rq::FileHandle(disk, disk.Open(u"C:\\work\\settings.txt", rq::kAccessRead, rq::kShareRead,
                                                       rq::Disposition::kOpenExisting, 0))});
  Check(session.work_files.back().file.IsOpen());
  std::vector<uint8_t> installer;
  auto put32 = [&installer](uint32_t v) {
    for (int i = 0; i < 4; ++i) installer.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  put32(static_cast<uint32_t>(archive_size));
  installer.insert(installer.end(), archive, archive + archive_size);
  put32(19);
  const char uninstaller[] = "\x0B\0\0\0\x0B\0\0\0UNINSTALLER";
  installer.insert(installer.end(), uninstaller, uninstaller + 19);
  disk.PutFile(u"C:\\setup.exe", installer);
  session.installer_end = static_cast<int64_t>(installer.size());
  session.installer_file = rq::FileHandle(
      disk, disk.Open(u"C:\\setup.exe", rq::kAccessRead, rq::kShareRead, rq::Disposition::kOpenExisting, 0));

  // The model: each non-blank line takes the next entry, until a section line.
  bool want_ok = true;
  if (archive_size != 0) {
    size_t entry = 0;
    for (size_t i = 0; i < lines.size() && want_ok; ++i) {
      const Line& line = lines[i];
      if (line.kind == Line::kBlank) continue;
      if (line.kind == Line::kSectionEnd) break;
      std::string path = kPaths[line.path];
      for (char& c : path) c = c == '\\' ? '/' : c;
      const rq::fuzz::ExpectedEntry* e = entry < entries.size() ? &entries[entry] : nullptr;
      ++entry;
      auto it = model.find(path);
      if (it != model.end() && it->second.is_directory) {
        want_ok = false;
        break;
      }
      if (it != model.end() && static_cast<int64_t>(it->second.bytes.size()) == line_sizes[i] &&
          it->second.date >= line.date) {
        continue;  // unchanged: the entry is read and passed over
      }
      if (e == nullptr || !e->present) {
        want_ok = false;
        break;
      }
      // Missing directories above the target are made; a file in the way fails.
      for (size_t cut = path.find('/'); cut != std::string::npos && want_ok; cut = path.find('/', cut + 1)) {
        auto dir = model.find(path.substr(0, cut));
        if (dir != model.end() && !dir->second.is_directory) {
          want_ok = false;
        } else {
          model[path.substr(0, cut)].is_directory = true;
        }
      }
      if (!want_ok) break;
      ModelNode& file = model[path];
      file.bytes = e->bytes;
      file.date = line.date > 0 ? line.date : kWrittenDate;
    }
  }

  const bool ok = rq::ExtractFiles(session);
  Check(ok == want_ok);
  for (const auto& [path, node] : model) {
    const MemoryDisk::Node* real = disk.Find(Target(path));
    Check(real != nullptr);
    Check(real->is_directory == node.is_directory);
    if (node.is_directory) continue;
    Check(real->bytes == node.bytes);
    Check(rq::GetFileModifiedDate(disk, env, Target(path)) == node.date);
  }
  // Nothing else appeared below the installation directory, the pack copy
  // included, and every file the step opened is closed again.
  size_t below = 0;
  for (const auto& [path, node] : disk.nodes()) below += path.rfind(u"C:\\inst\\", 0) == 0 ? 1 : 0;
  Check(below == model.size());
  session.installer_file.Close();
  session.work_files.clear();  // the settings file the run holds, as this target opened it
  Check(disk.open_count() == 0);
  return 0;
}
