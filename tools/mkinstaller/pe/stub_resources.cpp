/*
 * Makes a setup program out of the stub and tells whether a program carries the stub's marker.
 * PrepareStub reads the stub's resources, refuses a stub that doesn't fit, edits a copy of the
 * resource list and puts it into a new program. Its result also records where the checksum lies
 * and whether the stub had one. SetChecksum uses that later and must come after the last change to
 * the installer, since the sum covers the whole file.
 */
#include "tools/mkinstaller/pe/stub_resources.h"

#include <algorithm>
#include <cstring>

#include "tools/mkinstaller/common/build_error.h"
#include "tools/mkinstaller/pe/icon_file.h"
#include "tools/mkinstaller/pe/resource_section.h"

namespace rq {

namespace {

constexpr uint16_t kIconGroupId = 1;
constexpr uint16_t kVersionId = 1;
constexpr uint16_t kUsEnglish = 0x0409;

// Comparing whole keys also demands an id of 0 beside the text, which is what reading leaves for a
// named resource. The language doesn't count, and more data may follow the marker text.
bool IsMarker(const Resource& resource) {
  const std::size_t length = std::strlen(kStubMarkerText);
  return resource.type == ResourceKey{kRawDataResource, {}} &&
         resource.name == ResourceKey{0, kStubMarkerName} && resource.data.size() >= length &&
         std::equal(resource.data.begin(), resource.data.begin() + length, kStubMarkerText);
}

bool IsNumbered(const Resource& resource, uint16_t type, uint16_t id) {
  return resource.type == ResourceKey{type, {}} && resource.name == ResourceKey{id, {}};
}

// Replaces icon group 1 and the icons it lists by the images of the file.
void PutIcon(const std::filesystem::path& path, std::vector<Resource>& resources) {
  const Bytes file = ReadFileBytes(path);
  const std::vector<IconImage> images = NamingTheFile(Shown(path), [&] { return ReadIconFile(file); });
  std::vector<uint16_t> old_icons;
  uint16_t language = kUsEnglish;
  for (const Resource& resource : resources) {
    if (!IsNumbered(resource, kIconGroupResource, kIconGroupId)) continue;
    language = resource.language;
    const Bytes& group = resource.data;
    // An icon's number stands at offset 12 of a 14-byte entry, and the entries follow a 6-byte
    // header. Whatever the count claims, the loop stops at the last whole entry: a group of 34
    // bytes has (34 - 6) / 14 = 2.
    const std::size_t count = group.size() >= 6 ? ReadLittle16(group.data() + 4) : 0;
    for (std::size_t i = 0; i < count && 6 + 14 * (i + 1) <= group.size(); ++i) {
      old_icons.push_back(ReadLittle16(group.data() + 6 + 14 * i + 12));
    }
  }
  resources.erase(std::remove_if(resources.begin(), resources.end(),
                                 [&](const Resource& r) {
                                   if (IsNumbered(r, kIconGroupResource, kIconGroupId)) return true;
                                   return r.type == ResourceKey{kIconResource, {}} &&
                                          r.name.text.empty() &&
                                          std::count(old_icons.begin(), old_icons.end(),
                                                     r.name.id) > 0;
                                 }),
                  resources.end());
  // Numbers no other icon uses.
  uint32_t first = 1;
  // Ends one past the highest number left: with icons 4 and 9 remaining, three images become 10,
  // 11 and 12. `first` has 32 bits, so a 65535 in use gives 65536, which is refused below, instead
  // of wrapping to 0.
  for (const Resource& r : resources) {
    if (r.type == ResourceKey{kIconResource, {}} && r.name.text.empty() && r.name.id >= first) {
      first = r.name.id + 1u;
    }
  }
  if (first + images.size() > 0xFFFF) throw BuildError(Shown(path) + ": too many images");
  for (std::size_t i = 0; i < images.size(); ++i) {
    resources.push_back({{kIconResource, {}},
                         {static_cast<uint16_t>(first + i), {}},
                         language,
                         0,
                         images[i].data});
  }
  // The group must get the same first number as the icons just added, or its entries would name
  // other icons.
  resources.push_back({{kIconGroupResource, {}},
                       {kIconGroupId, {}},
                       language,
                       0,
                       MakeIconGroup(images, static_cast<uint16_t>(first))});
}

}  // namespace

bool HasStubMarker(const Bytes& program) {
  try {
    const ProgramResources read = ReadProgramResources(program, "");
    return std::any_of(read.resources.begin(), read.resources.end(), IsMarker);
  } catch (const BuildError&) {
    return false;  // no resources that can be read: no marker either
  }
}

PreparedStub PrepareStub(const Bytes& stub, const std::filesystem::path& stub_path,
                         const StubBranding& branding) {
  const std::string shown = Shown(stub_path);
  ProgramResources read;
  try {
    read = ReadProgramResources(stub, shown);
  } catch (const BuildError& error) {
    throw BuildError(std::string(error.what()) + "; it is not an installer stub");
  }
  if (std::none_of(read.resources.begin(), read.resources.end(), IsMarker)) {
    throw BuildError(shown + ": not an installer stub (it lacks the stub's marker resource); pass "
                     "the stub.exe of this installer's build");
  }
  // Tested before the bytes after the sections, because a signature lies there too and would
  // otherwise be reported as a finished installer.
  if (read.layout.Directory(kCertificateDirectory).size != 0) {
    throw BuildError(shown + ": the stub is signed; sign the finished installer instead (a "
                     "signature must come last)");
  }
  if (read.layout.sections_end != stub.size()) {
    throw BuildError(shown + ": " + std::to_string(stub.size() - read.layout.sections_end) +
                     " bytes follow the stub's program; a finished installer can't be a stub");
  }

  std::vector<Resource> resources = read.resources;
  if (!branding.icon.empty()) PutIcon(branding.icon, resources);
  // Goes by type alone, so that no version resource of another number or language is left beside
  // the new one.
  resources.erase(std::remove_if(resources.begin(), resources.end(),
                                 [](const Resource& r) {
                                   return r.type == ResourceKey{kVersionResource, {}};
                                 }),
                  resources.end());
  resources.push_back({{kVersionResource, {}}, {kVersionId, {}}, kUsEnglish, 0,
                       MakeVersionResource(branding.version)});

  PreparedStub prepared;
  prepared.bytes = ReplaceResources(stub, read, resources, shown);
  // Found in the stub but used on the finished installer, so the checksum field must keep its
  // place in between.
  prepared.checksum_at = read.layout.checksum_at;
  prepared.has_checksum = ReadLittle32(stub.data() + read.layout.checksum_at) != 0;
  return prepared;
}

void SetChecksum(const PreparedStub& stub, Bytes& installer) {
  if (!stub.has_checksum) return;
  // Cleared so that the old value can't enter the sum. A second call on the same installer
  // therefore gives the same result.
  WriteLittle32(installer.data() + stub.checksum_at, 0);
  WriteLittle32(installer.data() + stub.checksum_at, PeChecksum(installer, stub.checksum_at));
}

}  // namespace rq
