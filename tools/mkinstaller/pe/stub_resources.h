// The builder's copy of the stub made into the vendor's setup program: the
// stub is checked to be ours, and gets the vendor's icon (icon group 1, which
// the dialogs use too) and a version resource. The stub file is never changed.
#pragma once

#include <filesystem>
#include <string>

#include "tools/mkinstaller/pe/version_resource.h"

namespace rq {

// The resource that marks a program as our stub: raw data named this way,
// beginning with kStubMarkerText.
inline const char16_t kStubMarkerName[] = u"RQ_INSTALLER_STUB";
inline const char kStubMarkerText[] = "rq installer stub";

// Whether `program` carries the stub's marker: the stub itself, or an
// installer made from it.
bool HasStubMarker(const Bytes& program);

struct StubBranding {
  std::filesystem::path icon;  // an .ico file; empty: keep the stub's icon
  VersionInfo version;
};

struct PreparedStub {
  Bytes bytes;
  bool has_checksum = false;  // the PE checksum must be set on the finished file
  std::size_t checksum_at = 0;
};

// Throws BuildError naming `stub_path` (or the icon file) and what is wrong.
PreparedStub PrepareStub(const Bytes& stub, const std::filesystem::path& stub_path,
                         const StubBranding& branding);

// Sets the PE checksum of a finished installer when its stub had one.
void SetChecksum(const PreparedStub& stub, Bytes& installer);

}  // namespace rq
