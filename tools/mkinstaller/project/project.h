// A project folder read and checked: settings.txt, lang/ID.lng for every
// language, files/ and, optionally, uninstaller.exe. Whatever the installer could not install
// is refused here with a message naming the file or line.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tools/mkinstaller/pe/version_resource.h"
#include "tools/mkinstaller/project/files_section.h"
#include "tools/mkinstaller/checks/language_file_check.h"
#include "tools/mkinstaller/checks/language_set_check.h"

namespace rq {

struct ProjectLanguage {
  std::string identifier;
  std::filesystem::path source;
  bool ready = false;  // the builder's ready translation, not a file of the project
  PreparedLanguageFile file;
  // Lines of texts the project's file lacked, taken from the ready
  // translation `added_from`: a block in each section that lacked some.
  std::filesystem::path added_from;
  std::vector<AddedLines> added;
};

struct ProjectEntryFile {
  std::string relative_path;  // as the "[files]" line gives it
  std::filesystem::path source;
  uint64_t size = 0;
  int64_t stamp = 0;  // its modification time when checked, which the packing must find again
};

struct Project {
  std::filesystem::path dir;
  std::vector<uint8_t> settings;  // block 1's entry: CR LF line ends, "[files]" included
  bool files_section_generated = false;
  std::vector<ProjectLanguage> languages;  // in "Languages" order
  std::vector<ProjectEntryFile> files;     // in "[files]" line order
  std::filesystem::path uninstaller;  // the project's own, which may be missing
  // For the setup file's version resource: "ApplicationTitle", and the keys
  // only the builder reads, "ProductVersion" and "CompanyName".
  VersionInfo version;
  std::vector<std::string> warnings;
  std::vector<std::string> notes;
};

// Throws BuildError naming the offending file or line. A language the project
// has no lang/ID.lng for is taken from `ready_translations` (ID.lng there),
// the folder of the builder's ready translations, when it has one.
// `after_listing`, when given, runs between the listing of files/ and the
// check of each file it found: where another program may change them. A
// generated "[files]" section dates the files by `dates`.
Project LoadProject(const std::filesystem::path& dir, const std::filesystem::path& ready_translations = {},
                    const std::function<void()>& after_listing = {}, const DateRule& dates = {});

}  // namespace rq
