// The checks on the installation directory before the options dialog accepts
// it: it exists (created after a question, or silently), its contents are
// accepted, and a file can be written in it.
#pragma once

#include "base/text.h"
#include "install/session.h"

namespace rq {

// True when the directory may be installed into. Questions and errors are shown
// as message boxes; only No refuses. An empty text is refused silently.
bool CheckInstallDirectory(Session& session, const Text& directory);
// True when the directory holds nothing but "." and "..".
bool IsDirectoryEmpty(FileSystem& files, const Text& directory);
// True when a new file took one byte there; the file is removed again.
bool TestDirectoryWritable(FileSystem& files, Environment& env, const Text& directory);

}  // namespace rq
