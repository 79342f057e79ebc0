// A small 64-bit Windows program laid out as the linker lays out our stub:
// headers, a code section, the resource section, then the base relocations.
// The builder's tests take it as their stub; nothing runs it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/mkinstaller/pe/resource_tree.h"

namespace rq::test {

struct TinyStubOptions {
  bool marker = true;                 // the stub's marker resource
  bool section_after_relocations = false;  // a data section behind the relocations
  bool checksum = true;               // a non-zero PE checksum field
  bool relocation_into_resources = false;  // a relocation block patching the resources
  bool relocations = true;            // false: the resource section is the last
};

// Icon group 1 with one icon, a manifest-like resource and (by default) the marker.
std::vector<Resource> TinyStubResources(bool marker);

std::vector<uint8_t> TinyStub(const TinyStubOptions& options = {});

// A 16-by-16 icon file of `images` images, each of `image_size` bytes: a
// bitmap header (from 40 bytes on), then pixel bytes.
std::vector<uint8_t> TinyIconFile(int images, std::size_t image_size);

}  // namespace rq::test
