/*
 * Judges paths by their text alone, without looking at the disk, and reports trouble as a message,
 * empty when there is none. CheckInstallerFileCollision resolves the path into lower-case parts
 * before it compares anything, while CheckRelativePath works on the path as written and counts how
 * deep it goes. Neither calls the other, so a caller that wants both answers has to ask for both.
 */
#include "tools/mkinstaller/relative_path_check.h"

#include <vector>

#include "base/utf8.h"
#include "config/installer_files.h"

namespace rq {

namespace {

// The bytes of a non-ASCII UTF-8 character are all 0x80 or above, so they pass through unchanged.
std::string LowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// The parts of a path as Windows resolves them: no empty or "." parts, ".."
// taking back the part before it, trailing dots dropped, lower case.
std::vector<std::string> ResolvedParts(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find_first_of("/\\", start);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    while (!part.empty() && part.back() == '.') part.pop_back();
    parts.push_back(LowerAscii(part));
  }
  return parts;
}

}  // namespace

std::string CheckInstallerFileCollision(const std::string& path,
                                        const std::string& executable_file_name) {
  const std::vector<std::string> parts = ResolvedParts(path);
  // The installer's own files lie directly in the installation directory, so a path of two or more
  // parts can't meet them: "sub/../App." resolves to "app" and is compared, "sub/app" is not.
  if (parts.size() != 1) return std::string();
  const Text executable = Utf8ToText(executable_file_name);
  const struct {
    std::string name;
    const char* what;
  } own_files[] = {
      {TextToUtf8(kPackCopyName), "the copy of the files block it reads the files from"},
      {TextToUtf8(InstallLogName(executable)), "its installation log"},
      {TextToUtf8(UninstallerName(executable)), "its uninstaller"},
  };
  for (const auto& own : own_files) {
    if (parts[0] == LowerAscii(own.name)) {
      return "the installer writes " + std::string(own.what) + ", \"" + own.name +
             "\", under this name in the installation directory (letter case does not count)";
    }
  }
  return std::string();
}

std::string CheckRelativePath(const std::string& path) {
  // Comes first because front() and back() below need at least one character.
  if (path.empty()) return "the path is empty";
  if (path.find('\t') != std::string::npos) return "the path holds a tab";
  if (path.find('\r') != std::string::npos) return "the path holds a carriage return (CR)";
  if (path.find('\n') != std::string::npos) return "the path holds a line feed (LF)";
  // A line starting with "[" ends the section, and the installer trims spaces off
  // each line; Windows drops a file name's trailing spaces.
  if (path.front() == '[') return "the path begins with \"[\"";
  if (path.front() == ' ') return "the path begins with a space";
  if (path.back() == ' ') return "the path ends with a space";
  if (path.front() == '/' || path.front() == '\\') return "the path is absolute";
  if (path.size() >= 2 && path[1] == ':') return "the path is absolute (it names a drive)";

  int depth = 0;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find_first_of("/\\", start);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(start, end - start);
    if (part == "..") {
      // Tested at every ".." and not just at the end: "a/../../b" runs 1, 0, -1 and is refused,
      // though "b" would bring the depth back to 0.
      if (--depth < 0) return "the path climbs out of the installation directory with \"..\"";
    } else if (!part.empty() && part != ".") {
      ++depth;
    }
    start = end + 1;
  }
  return std::string();
}

bool IsPlainFileName(const std::string& name) {
  // The colon is refused as well, since Windows reads it as part of a drive or stream name.
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("/\\:") == std::string::npos;
}

}  // namespace rq
