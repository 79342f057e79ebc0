/*
 * Both functions look up the installation directory setting at each call, so it must not change
 * between building and checking a path.
 */
#include "install/install_directory.h"

#include "base/path.h"
#include "config/settings_keys.h"

namespace rq {

Text InInstallDirectory(const Session& session, const Text& name) {
  return JoinPath(session.settings.Get(kInstallDirectoryNameKey), name);
}

bool IsFreeOfLinks(Session& session, const Text& path) {
  return !HasReparsePointBelow(session.files(), session.settings.Get(kInstallDirectoryNameKey), path);
}

}  // namespace rq
