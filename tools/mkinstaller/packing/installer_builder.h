// Puts an installer together: the stub, then four payload blocks (each a 32-bit
// length and a pack archive: settings, languages, files, uninstaller), then the
// 32-bit trailer that gives the payload's length.
#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tools/mkinstaller/packing/pack_writer.h"
#include "tools/mkinstaller/project/files_section.h"

namespace rq {

struct BuildOptions {
  std::filesystem::path project_dir;
  std::filesystem::path output;
  std::filesystem::path stub;
  std::filesystem::path icon;  // an .ico for the setup file; empty: the stub's own
  std::filesystem::path uninstaller;  // empty: the project's own, else the built-in one beside the stub
  int level = 6;
  unsigned jobs = 1;
  uint64_t memory = 0;  // what the packing may plan to hold at once; 0 for no limit
  bool progress = false;  // draw a progress bar on `err`
  bool strict = false;    // a project that draws warnings is refused
  DateRule dates;         // how a generated "[files]" section dates the files
  // A report to write after the build (by the caller): refused, as the output
  // is, when it is one of the build's inputs or the output itself.
  std::filesystem::path report;
};

// What a finished build leaves for its report: the project's warnings, the
// time each step took, in seconds, and (with a report asked for) the bytes
// written.
struct BuildRecord {
  std::vector<std::string> warnings;
  std::vector<uint8_t> installer;
  double check_seconds = 0;
  double pack_seconds = 0;
  double write_seconds = 0;
};

// The stub, zero bytes that make the whole a multiple of 8 bytes long, the
// payload and its trailer. Signing tools append their certificate table on an
// 8-byte boundary: with the length already a multiple of 8 they add no padding
// of their own, and the trailer stays right in front of the table, where the
// installer looks for it. Throws BuildError when the payload would reach 2 GiB
// (the trailer is read as a signed 32-bit number).
std::vector<uint8_t> AssembleInstaller(const std::vector<uint8_t>& stub,
                                       const std::vector<std::vector<PackedEntry>>& blocks);

// Reads and checks the project, packs it and writes the installer; reports on
// `out`, warnings on `err`. Throws BuildError.
void BuildInstaller(const BuildOptions& options, std::ostream& out, std::ostream& err,
                    BuildRecord* record = nullptr);

}  // namespace rq
