// What the plain and the checked file calls share: the Win32 flags of the
// core's access and sharing modes, and where an open handle really lies.
#pragma once

#include <windows.h>

#include "base/text.h"

namespace rq {

DWORD AccessFlags(unsigned access);  // kAccessRead, kAccessWrite as GENERIC_READ, GENERIC_WRITE
DWORD ShareFlags(unsigned share);    // kShareRead, ... as FILE_SHARE_READ, ...

// Where the handle really lies, links followed ("\\?\" dropped, "\\?\UNC\"
// as "\\", no trailing separator); empty when the system can't tell.
Text FinalPathOf(HANDLE handle);

}  // namespace rq
