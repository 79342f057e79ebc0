// Whether a relative path from the "[files]" section can be installed: the
// installer joins it to the installation directory as it stands, so it must stay
// inside that directory, survive the line and field syntax it travels in, and be
// a name that Windows can hold.
#pragma once

#include <string>

namespace rq {

// Empty when the path (UTF-8) is fine; otherwise what is wrong, for a message.
// Every part of the path must also be a name that Windows can hold.
std::string CheckRelativePath(const std::string& path);

// Empty when the path does not name one of the files the installer writes into
// the installation directory for itself (the files block's copy, the log, the
// uninstaller; the latter two named after `executable_file_name`). Names are
// compared as Windows compares them: letter case, "." and ".." parts and
// trailing dots do not count. Otherwise which file it is, for a message.
std::string CheckInstallerFileCollision(const std::string& path,
                                        const std::string& executable_file_name);

// A name that stays in the folder it is joined to: no separator, not "." or "..".
bool IsPlainFileName(const std::string& name);

// Empty when "ID.lng", the file the installer writes for a language, is a plain
// name that Windows can hold; otherwise what is wrong, for a message.
std::string CheckLanguageIdentifier(const std::string& identifier);

}  // namespace rq
