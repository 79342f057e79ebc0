// `mkinstaller new DIR`: a project to start from. settings.txt with every key,
// each explained in a comment; lang/ empty, as the ready translations serve;
// files/ empty, since all it holds is installed; beside them a note of what
// goes where.
#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace rq {

struct NewProject {
  std::filesystem::path dir;
  std::string name;      // "ApplicationTitle", the installation and Start-menu folder
  std::string program;   // "ExecutableFileName", relative to the installation folder
  std::vector<std::string> languages;  // "Languages", the first preselected
};

// The settings.txt of a new project, CR LF line ends.
std::string NewSettingsText(const NewProject& project);

// Whether a file of files/ is the note that `new` of the last release put
// there (the one it said to delete), which would be installed.
bool IsOldProjectNote(const std::string& relative_path, const std::vector<uint8_t>& bytes);

// Why `name` can't be a product's name (it names a folder and shortcuts), or "".
std::string CheckProductName(const std::string& name);

// Writes the project into `project.dir`, new or empty, and says on `out` what
// to do next. Throws BuildError, before writing anything, when the folder holds
// something or the name or program can't be used.
void WriteNewProject(const NewProject& project, std::ostream& out);

}  // namespace rq
