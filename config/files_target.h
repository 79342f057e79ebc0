// The rule for the relative path of a "[files]" line. The installer joins it
// to the installation directory as it stands, so the path must name a place
// inside that directory however Windows reads it; the builder refuses what the
// installer would refuse, with the same function.
#pragma once

#include "base/text.h"

namespace rq {

enum class FilesTargetFault {
  kNone,
  kEmpty,
  kRooted,       // begins with a separator: the drive's root or a share ("\\server")
  kDrive,        // names a drive ("C:\...", or "C:..." on that drive's current folder)
  kEmptyPart,    // two separators in a row, or one at the end
  kCurrentPart,  // "."
  kParentPart,   // "..", also where it would stay inside
  kDotsPart,     // other dots and spaces only ("...", ". ."), which Windows reads as "." or ".."
  kStreamColon,  // a colon after the first part's start: an alternate data stream
  kDeviceName,   // CON, NUL, COM1, ... in any part: the device, not a file
};

FilesTargetFault CheckFilesTarget(const Text& relative_path);

}  // namespace rq
