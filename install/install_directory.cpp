#include "install/install_directory.h"

#include "base/path.h"
#include "config/settings_keys.h"

namespace rq {

Text InInstallDirectory(const Session& session, const Text& name) {
  return JoinPath(session.ChosenInstallDirectory(), name);
}

const RootFolder& InstallRoot(Session& session) {
  if (!session.install_root.IsHeld()) {
    session.install_root = RootFolder(session.files(), session.ChosenInstallDirectory());
  }
  return session.install_root;
}

bool IsFreeOfLinks(Session& session, const Text& path) {
  return !HasReparsePointBelow(session.files(), session.ChosenInstallDirectory(), path);
}

}  // namespace rq
