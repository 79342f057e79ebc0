#include "install/install_directory.h"

#include "base/path.h"

namespace rq {

Text InInstallDirectory(const Session& session, const Text& name) {
  return JoinPath(session.settings.Get(u"InstallDirectoryName"), name);
}

bool IsFreeOfLinks(Session& session, const Text& path) {
  return !HasReparsePointBelow(session.files(), session.settings.Get(u"InstallDirectoryName"), path);
}

}  // namespace rq
