// A program's resource section read as a list, and written back: a new section
// of the size the resources need, with the section table, the resource data
// directory and the image size made to fit. The program's other sections are
// left where they are; only base relocations may follow the resource section,
// and they move up behind it.
#pragma once

#include <string>
#include <vector>

#include "tools/mkinstaller/pe/pe_image.h"
#include "tools/mkinstaller/pe/resource_tree.h"

namespace rq {

struct ProgramResources {
  PeLayout layout;
  std::size_t section = 0;  // index of the resource section in layout.sections
  std::vector<Resource> resources;
};

// Throws BuildError, starting with `shown`, when `program` is no Windows
// program or its resources can't be read.
ProgramResources ReadProgramResources(const Bytes& program, const std::string& shown);

// `program` with `resources` in place of the ones `read` found. Throws
// BuildError when the layout does not allow it (a section other than the base
// relocations behind the resource section, data behind the last section).
Bytes ReplaceResources(const Bytes& program, const ProgramResources& read,
                       const std::vector<Resource>& resources, const std::string& shown);

}  // namespace rq
