#include "tools/mkinstaller/checks/relative_path_check.h"

#include <cstdio>
#include <vector>

#include "base/device_name.h"
#include "base/utf8.h"
#include "config/files_target.h"
#include "config/installer_files.h"
#include "tools/mkinstaller/memory_files/text_bytes.h"

namespace rq {

namespace {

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

// What keeps Windows from holding `name`, one part of a path, as a file or
// folder name; empty when nothing does.
std::string CheckWindowsName(const std::string& name) {
  const std::string quoted = "the name \"" + name + "\"";
  for (char c : name) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20) {
      char code[8];
      std::snprintf(code, sizeof code, "0x%02X", byte);
      return "the name holds the control character " + std::string(code) +
             ", which Windows does not allow in names";
    }
    if (std::string("<>:\"|?*").find(c) != std::string::npos) {
      return quoted + " holds \"" + std::string(1, c) + "\", which Windows does not allow in names";
    }
  }
  // Windows drops these from the end of a name, so the file would install
  // under another name than the log gives.
  if (name.back() == ' ') return quoted + " ends with a space, which Windows drops";
  if (name.back() == '.') return quoted + " ends with \".\", which Windows drops";
  if (IsDeviceName(Utf8ToText(name))) {
    return quoted + " is a device name on Windows (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to "
           "LPT9, also with a superscript \u00b9, \u00b2 or \u00b3 for the digit, with or "
           "without an extension), so no file can have it";
  }
  return std::string();
}

}  // namespace

std::string CheckInstallerFileCollision(const std::string& path,
                                        const std::string& executable_file_name) {
  const std::vector<std::string> parts = ResolvedParts(path);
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

// The installer's own rule for where a "[files]" path may lead, in words.
// Parts that Windows can't hold were named before, more precisely.
std::string TargetProblem(FilesTargetFault fault) {
  switch (fault) {
    case FilesTargetFault::kNone: break;
    case FilesTargetFault::kEmpty: return "the path is empty";
    case FilesTargetFault::kRooted: return "the path is absolute";
    case FilesTargetFault::kDrive: return "the path is absolute (it names a drive)";
    case FilesTargetFault::kEmptyPart: return "the path has an empty part (two separators in a row)";
    case FilesTargetFault::kCurrentPart: return "the path has a \".\" part, which the installer refuses";
    case FilesTargetFault::kParentPart:
      return "the path climbs out of its folder with \"..\", which the installer refuses (also where "
             "it would stay inside the installation directory)";
    case FilesTargetFault::kDotsPart: return "the path has a part of only dots and spaces";
    case FilesTargetFault::kStreamColon: return "the path holds \":\"";
    case FilesTargetFault::kDeviceName: return "the path names a device";
  }
  return std::string();
}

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
  // The installer writes the entry to the path itself: a path whose last part is
  // no name ("sub\", "sub\.", "sub\..") is a folder, which it can't write.
  const std::size_t cut = path.find_last_of("/\\");
  const std::string last = cut == std::string::npos ? path : path.substr(cut + 1);
  if (last.empty() || last == "." || last == "..") return "the path names a folder, not a file";

  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find_first_of("/\\", start);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(start, end - start);
    if (!part.empty() && part != "." && part != "..") {
      std::string problem = CheckWindowsName(part);
      if (!problem.empty()) return problem;
    }
    start = end + 1;
  }
  return TargetProblem(CheckFilesTarget(Utf8ToText(path)));
}

bool IsPlainFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("/\\:") == std::string::npos;
}

std::string CheckLanguageIdentifier(const std::string& identifier) {
  if (!IsPlainFileName(identifier)) return "can't be a file name";
  std::string problem = CheckWindowsName(identifier + ".lng");
  return problem.empty() ? problem : "can't be a file name: " + problem;
}

}  // namespace rq
