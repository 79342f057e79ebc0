#include "tools/mkinstaller/packing/installer_builder.h"

#include <cstdio>
#include <string>

#include "payload/pack_format.h"
#include "tools/mkinstaller/common/build_error.h"
#include "tools/mkinstaller/common/byte_io.h"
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

std::string Percent(uint64_t part, uint64_t whole) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f%%", whole == 0 ? 100.0 : 100.0 * part / whole);
  return text;
}

}  // namespace

std::vector<uint8_t> AssembleInstaller(const std::vector<uint8_t>& stub,
                                       const std::vector<std::vector<PackedEntry>>& blocks) {
  uint64_t payload_size = 0;
  for (const std::vector<PackedEntry>& block : blocks) {
    payload_size += pack::kLengthFieldSize;
    for (const PackedEntry& entry : block) payload_size += pack::kEntryHeaderSize + entry.data.size();
  }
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
    uint32_t length = 0;
    for (const PackedEntry& entry : block) {
      length += pack::kEntryHeaderSize + static_cast<uint32_t>(entry.data.size());
    }
    AppendLittle32(installer, length);
    for (const PackedEntry& entry : block) AppendPackEntry(entry, &installer);
  }
  AppendLittle32(installer, static_cast<uint32_t>(payload_size));
  return installer;
}

void BuildInstaller(const BuildOptions& options, std::ostream& out, std::ostream& err) {
  Project project = LoadProject(options.project_dir, ReadyTranslationsDir(options.stub));
  for (const std::string& warning : project.warnings) {
    err << "mkinstaller: warning: " << warning << '\n';
  }
  if (options.strict && !project.warnings.empty()) {
    throw BuildError(std::to_string(project.warnings.size()) + " warning" +
                     (project.warnings.size() == 1 ? "" : "s") +
                     " under --strict; nothing was written");
  }
  for (const std::string& note : project.notes) out << note << '\n';
  if (project.files_section_generated) {
    out << "settings.txt has no \"[files]\" section: generated one from files/ ("
        << project.files.size() << " files)\n";
  }

  StubBranding branding;
  branding.icon = options.icon;
  branding.version = project.version;
  const PreparedStub stub = PrepareStub(ReadFileBytes(options.stub), options.stub, branding);
  const UninstallerChoice uninstaller = ChooseUninstaller(options.uninstaller, project.uninstaller, options.stub);
  out << "uninstaller: " << Shown(uninstaller.path) << " (" << uninstaller.why << ")\n";

  std::vector<fs::path> inputs = {options.project_dir / "settings.txt", options.stub,
                                  uninstaller.path};
  if (!options.icon.empty()) inputs.push_back(options.icon);
  for (const ProjectLanguage& language : project.languages) inputs.push_back(language.source);
  for (const ProjectEntryFile& file : project.files) inputs.push_back(file.source);
  RefuseOutputThatIsAnInput(options.output, inputs);

  // Every entry of the four blocks, in payload order.
  std::vector<PackJob> jobs;
  std::vector<int> block_of;
  jobs.push_back({"settings.txt", project.settings, {}, 0});
  block_of.push_back(0);
  for (const ProjectLanguage& language : project.languages) {
    jobs.push_back({Shown(language.source), language.file.bytes, {}, 0});
    block_of.push_back(1);
  }
  for (const ProjectEntryFile& file : project.files) {
    jobs.push_back({Shown(file.source), {}, file.source, file.size});
    block_of.push_back(2);
  }
  jobs.push_back({Shown(uninstaller.path), {}, uninstaller.path, uninstaller.size});
  block_of.push_back(3);

  uint64_t total = 0;
  for (const PackJob& job : jobs) total += job.source.empty() ? job.bytes.size() : job.expected_size;
  std::vector<PackedEntry> packed;
  {
    ProgressBar progress(err, "packing", total, options.progress);
    packed = PackAll(jobs, options.level, options.jobs, &progress);
  }

  std::vector<std::vector<PackedEntry>> blocks(pack::kBlockCount);
  for (std::size_t i = 0; i < packed.size(); ++i) blocks[block_of[i]].push_back(std::move(packed[i]));
  std::vector<uint8_t> installer = AssembleInstaller(stub.bytes, blocks);
  SetChecksum(stub, installer);
  WriteFileBytes(options.output, installer);

  uint64_t payload = 0;
  for (const std::vector<PackedEntry>& block : blocks) {
    payload += pack::kLengthFieldSize;
    for (const PackedEntry& entry : block) payload += pack::kEntryHeaderSize + entry.data.size();
  }
  out << "wrote " << Shown(options.output) << ": " << installer.size() << " bytes (stub "
      << stub.bytes.size() << ", padding " << installer.size() - stub.bytes.size() - payload - pack::kLengthFieldSize
      << ", payload " << payload << ", level " << options.level << ")\n";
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

}  // namespace rq
