#include "tools/mkinstaller/relative_path_check.h"

namespace rq {

std::string CheckRelativePath(const std::string& path) {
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
      if (--depth < 0) return "the path climbs out of the installation directory with \"..\"";
    } else if (!part.empty() && part != ".") {
      ++depth;
    }
    start = end + 1;
  }
  return std::string();
}

bool IsPlainFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("/\\:") == std::string::npos;
}

}  // namespace rq
