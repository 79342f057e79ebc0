// A small installer project in a temporary folder, with a tiny stub, for the
// builder's tests: settings.txt, two languages, three files, an uninstaller.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/unit/support/temp_dir.h"
#include "tools/mkinstaller/packing/installer_builder.h"

namespace rq::test {

class ProjectFixture {
 public:
  ProjectFixture();

  std::filesystem::path dir() const { return root_.path() + "/project"; }
  std::filesystem::path stub() const { return root_.path() + "/stub.exe"; }
  std::filesystem::path Out(const std::string& name) const { return root_.path() + "/" + name; }

  void Write(const std::string& relative, const std::string& bytes) const;
  void Remove(const std::string& relative) const;
  // Builds the project (or another folder) into `output`; throws BuildError.
  std::vector<uint8_t> Build(const std::filesystem::path& output, unsigned jobs = 2,
                             std::filesystem::path project = {}) const;
  // The message of the BuildError that a build throws, or "" when it succeeds.
  std::string BuildMessage() const;

  static const char kSettings[];

 private:
  TempDir root_;
};

std::vector<uint8_t> FileBytes(const std::filesystem::path& path);
// "KEY = t" lines, CR LF, for every key the installer ("install") or the
// built-in uninstaller ("uninstall") reads from that section of a language
// file, but those in `except`: the rest of a complete language file.
std::string OtherLanguageTexts(const std::string& section, const std::vector<std::string>& except);
std::string Pseudorandom(std::size_t size, uint32_t seed);

}  // namespace rq::test
