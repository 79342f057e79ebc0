#include "tools/mkinstaller/packing/installer_builder.h"

#include <chrono>
#include <cstdio>
#include <string>

#include "payload/pack_format.h"
#include "tools/mkinstaller/common/build_error.h"
#include "tools/mkinstaller/common/byte_io.h"
#include "tools/mkinstaller/compressor/compressor.h"
#include "tools/mkinstaller/packing/output_identity.h"
#include "tools/mkinstaller/packing/parallel_packer.h"
#include "tools/mkinstaller/packing/progress_bar.h"
#include "tools/mkinstaller/pe/stub_resources.h"
#include "tools/mkinstaller/project/project.h"
#include "tools/mkinstaller/project/ready_translations.h"
#include "tools/mkinstaller/project/uninstaller_choice.h"

namespace rq {

namespace fs = std::filesystem;

namespace {

using Blocks = std::vector<std::vector<PackedEntry>>;

std::string Percent(uint64_t part, uint64_t whole) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f%%", whole == 0 ? 100.0 : 100.0 * part / whole);
  return text;
}

std::string Mebibytes(uint64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MiB", bytes / 1048576.0);
  return text;
}

// What a block's length field holds: its entries with their headers. 64 bits,
// as a block of many large entries can pass 4 GiB before the payload is refused.
uint64_t BlockLength(const std::vector<PackedEntry>& block) {
  uint64_t length = 0;
  for (const PackedEntry& entry : block) length += pack::kEntryHeaderSize + entry.data.size();
  return length;
}

// What the trailer holds: every block with its length field.
uint64_t PayloadSize(const Blocks& blocks) {
  uint64_t size = 0;
  for (const std::vector<PackedEntry>& block : blocks) size += pack::kLengthFieldSize + BlockLength(block);
  return size;
}

std::vector<uint8_t> Assemble(const std::vector<uint8_t>& stub, const Blocks& blocks, uint64_t payload_size) {
  if (payload_size > pack::kMaxPayloadSize) {
    throw BuildError("the payload would be " + std::to_string(payload_size) +
                     " bytes; it must stay below 2 GiB, since the installer reads its length "
                     "as a signed 32-bit number");
  }
  const std::size_t padding = (8 - (stub.size() + payload_size + pack::kLengthFieldSize) % 8) % 8;
  // Room for all of it from the start: a vector that grows on the last bytes
  // copies itself, holding the installer two times over beside the streams.
  std::vector<uint8_t> installer;
  installer.reserve(stub.size() + padding + payload_size + pack::kLengthFieldSize);
  installer.insert(installer.end(), stub.begin(), stub.end());
  installer.resize(installer.size() + padding, 0);
  for (const std::vector<PackedEntry>& block : blocks) {
    AppendLittle32(installer, static_cast<uint32_t>(BlockLength(block)));
    for (const PackedEntry& entry : block) AppendPackEntry(entry, &installer);
  }
  AppendLittle32(installer, static_cast<uint32_t>(payload_size));
  return installer;
}

// Reads and checks the project; its warnings go to `err`, its notes to `out`.
// Under --strict a warning refuses the build.
Project LoadProjectAndReport(const BuildOptions& options, std::ostream& out, std::ostream& err) {
  Project project = LoadProject(options.project_dir, ReadyTranslationsDir(options.stub), {}, options.dates);
  for (const std::string& warning : project.warnings) {
    err << "mkinstaller: warning: " << warning << '\n';
  }
  if (options.strict && !project.warnings.empty()) {
    throw BuildError(std::to_string(project.warnings.size()) + " warning" +
                     (project.warnings.size() == 1 ? "" : "s") +
                     " under --strict; nothing was written: change what " +
                     (project.warnings.size() == 1 ? "the warning names" : "each warning names, the first first"));
  }
  for (const std::string& note : project.notes) out << note << '\n';
  if (project.files_section_generated) {
    out << "settings.txt has no \"[files]\" section: generated one from files/ ("
        << project.files.size() << " files)\n";
  }
  return project;
}

// The stub with the project's version and, if given, the chosen icon.
PreparedStub PrepareBrandedStub(const BuildOptions& options, const Project& project) {
  StubBranding branding;
  branding.icon = options.icon;
  branding.version = project.version;
  return PrepareStub(ReadFileBytes(options.stub), options.stub, branding);
}

// Every file the build reads, none of which the output may overwrite.
std::vector<fs::path> InputsOf(const BuildOptions& options, const Project& project,
                               const UninstallerChoice& uninstaller) {
  std::vector<fs::path> inputs = {options.project_dir / "settings.txt", options.stub, uninstaller.path};
  if (!options.icon.empty()) inputs.push_back(options.icon);
  for (const ProjectLanguage& language : project.languages) inputs.push_back(language.source);
  for (const ProjectEntryFile& file : project.files) inputs.push_back(file.source);
  return inputs;
}

// Packs every entry of the four blocks, on `options.jobs` threads within
// `options.memory`, says so, and sorts the results into their blocks.
Blocks PackBlocks(const BuildOptions& options, const Project& project, const UninstallerChoice& uninstaller,
                  std::ostream& out, std::ostream& err) {
  // Every entry in payload order, and the block it goes to.
  std::vector<PackJob> jobs;
  std::vector<int> block_of;
  jobs.push_back({"settings.txt", project.settings, {}, 0, std::nullopt});
  block_of.push_back(pack::kSettingsBlock);
  for (const ProjectLanguage& language : project.languages) {
    jobs.push_back({Shown(language.source), language.file.bytes, {}, 0, std::nullopt});
    block_of.push_back(pack::kLanguagesBlock);
  }
  for (const ProjectEntryFile& file : project.files) {
    jobs.push_back({Shown(file.source), {}, file.source, file.size, file.stamp});
    block_of.push_back(pack::kFilesBlock);
  }
  // The built-in uninstaller at the best level whatever the build's: every
  // setup carries it, and it is small enough to pack in a moment.
  jobs.push_back({Shown(uninstaller.path), {}, uninstaller.path, uninstaller.size, std::nullopt,
                  uninstaller.built_in ? kMaxLevel : 0});
  block_of.push_back(pack::kUninstallerBlock);

  uint64_t total = 0;
  for (const PackJob& job : jobs) total += job.source.empty() ? job.bytes.size() : job.expected_size;
  std::vector<PackedEntry> packed;
  PackUse use;
  {
    ProgressBar progress(err, "packing", total, options.progress);
    packed = PackAll(jobs, options.level, {options.jobs, options.memory}, &progress, &use);
  }
  out << "packed on " << options.jobs << (options.jobs == 1 ? " thread" : " threads") << ", memory budget "
      << (options.memory == 0 ? std::string("none") : Mebibytes(options.memory)) << ", at most "
      << Mebibytes(use.peak) << " planned at once\n";

  Blocks blocks(pack::kBlockCount);
  for (std::size_t i = 0; i < packed.size(); ++i) blocks[block_of[i]].push_back(std::move(packed[i]));
  return blocks;
}

// The written file's sizes, then each block's entries and how well they packed.
void ReportWritten(const BuildOptions& options, std::size_t stub_size, std::size_t installer_size,
                   uint64_t payload_size, const Blocks& blocks, std::ostream& out) {
  out << "wrote " << Shown(options.output) << ": " << installer_size << " bytes (stub " << stub_size
      << ", padding " << installer_size - stub_size - payload_size - pack::kLengthFieldSize << ", payload "
      << payload_size << ", level " << options.level << ")\n";
  for (int b = 0; b < pack::kBlockCount; ++b) {
    uint64_t unpacked = 0, stored_bytes = 0;
    int compressed = 0;
    for (const PackedEntry& entry : blocks[b]) {
      unpacked += entry.unpacked_size;
      stored_bytes += entry.data.size();
      if (!entry.stored()) ++compressed;
    }
    out << "  block " << b + 1 << " (" << pack::kBlockNames[b] << "): " << blocks[b].size()
        << (blocks[b].size() == 1 ? " entry, " : " entries, ") << unpacked << " -> "
        << stored_bytes << " bytes (" << Percent(stored_bytes, unpacked) << "), " << compressed
        << " compressed\n";
  }
}

// What the setup costs besides the project's files, which every setup of it
// pays however few its files are: the stub, the uninstaller, the settings and
// language texts, and the length fields, entry headers and padding.
void ReportFixedCost(std::size_t installer_size, std::size_t stub_size, const Blocks& blocks, std::ostream& out) {
  uint64_t data[pack::kBlockCount] = {};
  for (int b = 0; b < pack::kBlockCount; ++b) {
    for (const PackedEntry& entry : blocks[b]) data[b] += entry.data.size();
  }
  const uint64_t files = data[pack::kFilesBlock];
  const uint64_t fixed = installer_size - files;
  out << "fixed cost besides the project's files: " << fixed << " bytes (stub " << stub_size << ", uninstaller "
      << data[pack::kUninstallerBlock] << ", settings " << data[pack::kSettingsBlock] << ", languages "
      << data[pack::kLanguagesBlock] << ", headers, trailer and padding "
      << fixed - stub_size - data[pack::kUninstallerBlock] - data[pack::kSettingsBlock] - data[pack::kLanguagesBlock]
      << "); the project's files " << files << " bytes\n";
}

}  // namespace

std::vector<uint8_t> AssembleInstaller(const std::vector<uint8_t>& stub, const Blocks& blocks) {
  return Assemble(stub, blocks, PayloadSize(blocks));
}

// Seconds since `start`.
double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BuildInstaller(const BuildOptions& options, std::ostream& out, std::ostream& err, BuildRecord* record) {
  BuildRecord local;
  BuildRecord& times = record == nullptr ? local : *record;
  auto step = std::chrono::steady_clock::now();
  // A missing folder or a setup still running is named now, not after the
  // packing; the report's place too, or a build would write its setup and fail.
  CheckOutputPlace(options.output);
  if (!options.report.empty()) CheckOutputPlace(options.report);
  const Project project = LoadProjectAndReport(options, out, err);
  times.warnings = project.warnings;
  const PreparedStub stub = PrepareBrandedStub(options, project);
  const UninstallerChoice uninstaller = ChooseUninstaller(options.uninstaller, project.uninstaller, options.stub);
  out << "uninstaller: " << Shown(uninstaller.path) << " (" << uninstaller.why << ")\n";
  std::vector<fs::path> inputs = InputsOf(options, project, uninstaller);
  RefuseOutputThatIsAnInput(options.output, inputs);
  if (!options.report.empty()) {
    inputs.push_back(options.output);
    RefuseOutputThatIsAnInput(options.report, inputs);
  }
  times.check_seconds = SecondsSince(step);

  step = std::chrono::steady_clock::now();
  const Blocks blocks = PackBlocks(options, project, uninstaller, out, err);
  times.pack_seconds = SecondsSince(step);
  step = std::chrono::steady_clock::now();
  const uint64_t payload_size = PayloadSize(blocks);
  std::vector<uint8_t> installer = Assemble(stub.bytes, blocks, payload_size);
  SetChecksum(stub, installer);
  WriteFileBytes(options.output, installer);
  times.write_seconds = SecondsSince(step);
  ReportWritten(options, stub.bytes.size(), installer.size(), payload_size, blocks, out);
  ReportFixedCost(installer.size(), stub.bytes.size(), blocks, out);
  // The report reads back what was written, not the output's path, which may
  // be a pipe.
  if (!options.report.empty()) times.installer = std::move(installer);
}

}  // namespace rq
