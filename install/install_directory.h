// Places inside the installation directory that the user chose.
#pragma once

#include "base/text.h"
#include "install/session.h"

namespace rq {

// `name` (a relative path, as a "[files]" line gives it) joined to the chosen
// installation directory.
Text InInstallDirectory(const Session& session, const Text& name);

// Whether `path`, built by InInstallDirectory, can be written without going
// through a link: no part of it below the installation directory is a reparse
// point (a junction or a symbolic link that someone who can write there put in
// place would take the write, and later the uninstaller's removal, to another
// folder). The directory itself was the user's choice and may be one.
bool IsFreeOfLinks(Session& session, const Text& path);

// The installation directory as the root that every write and removal of the
// installation is checked against (see platform/root_folder.h): taken at its
// first use, the log's opening at the start of the installation, and held to
// the end of the run.
const RootFolder& InstallRoot(Session& session);

}  // namespace rq
