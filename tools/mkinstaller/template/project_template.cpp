/*
 * Creates a starter installer project on disk from two tables of text lines. WriteNewProject first
 * checks the name, the program and the target folder, then makes the two subfolders, and last
 * writes settings.txt and the note, whose lines go through Filled to get the project's values. The
 * check functions report a problem as the end of a sentence, with empty text for no problem, and
 * WriteNewProject turns it into a BuildError. IsOldProjectNote takes no part in this: it
 * recognizes a note by its name and its first words.
 */
#include "tools/mkinstaller/template/project_template.h"

#include <algorithm>
#include <vector>

#include "tools/mkinstaller/common/build_error.h"
#include "tools/mkinstaller/common/byte_io.h"
#include "tools/mkinstaller/checks/relative_path_check.h"

namespace rq {

namespace fs = std::filesystem;

namespace {

// Lines of settings.txt; @NAME@, @PROGRAM@ and @LANGUAGES@ are filled in.
// No empty line inside "[settings]": the installer stops reading there.
const char* const kSettingsLines[] = {
    "; What to install and how. Lines that begin with \";\" are comments. A",
    "; setting is KEY = VALUE on one line; keys are compared with their letter",
    "; case. The section ends at the first empty line: keep the settings together.",
    "; The guide's section \"settings.txt\" describes every key.",
    "[settings]",
    "; The product's name: in the windows' titles, the messages and the shortcuts.",
    "ApplicationTitle = @NAME@",
    "; The installed program, relative to the installation folder (bin\\Tool.exe",
    "; works too). It is started when the user answers Yes at the end, and its",
    "; name up to the first \".\" names the uninstaller and the installation log.",
    "ExecutableFileName = @PROGRAM@",
    "; The folder proposed below Program Files.",
    "InstallDirectoryName = @NAME@",
    "; Flags, 1 on and 0 off: ask before creating a folder that does not exist,",
    "; and before installing into one that is not empty.",
    "InstallDirectory_CheckForNew = 1",
    "InstallDirectory_CheckForEmpty = 1",
    "; The languages offered, separated by spaces; the first one is preselected.",
    "; Each is lang/ID.lng when the project has that file, else the builder's",
    "; ready translation of that identifier. Remove those you don't want.",
    "Languages = @LANGUAGES@",
    "; Flag: shortcuts for all users (1) or for the current user (0) at first.",
    "InstallForAllUsers = 0",
    "; Flag: the Start-menu check box starts ticked.",
    "CreateStartMenuEntry = 1",
    "; The Start-menu folder of the shortcuts; may be nested (Vendor\\Product).",
    "StartMenuFolderName = @NAME@",
    "; Start-menu shortcuts, numbered from 0 without gaps: the shortcut's name,",
    "; its target and its icon file (both relative to the installation folder)",
    "; and the icon's index, separated by tab characters. The installer adds one",
    "; for the uninstaller.",
    "StartMenuItem_0 = @NAME@\t@PROGRAM@\t@PROGRAM@\t0",
    "; Flag: the desktop check box starts ticked.",
    "CreateDesktopItem = 1",
    "; The desktop shortcut, written as a Start-menu shortcut is.",
    "DesktopItem = @NAME@\t@PROGRAM@\t@PROGRAM@\t0",
    "; Read by the builder only: the setup file's version, one to four numbers",
    "; joined by dots, and the vendor shown in its properties (empty: none).",
    "ProductVersion = 1.0",
    "CompanyName =",
};

// The note beside settings.txt, not in files/: everything in files/ is
// installed, and a note there would ship with the program.
const char* const kProjectNoteLines[] = {
    "This folder is an installer project for mkinstaller:",
    "",
    "  settings.txt   what to install and how; each key is explained in it",
    "  lang           language files of your own (none are needed: the ready",
    "                 translations serve every language that \"Languages\" names)",
    "  files          the files to install, laid out as they are to be installed:",
    "                 @PROGRAM@ and whatever it needs beside it, in subfolders",
    "                 too. Everything in files is installed, and nothing else.",
    "",
    "Put the program into files, then build the installer with",
    "  mkinstaller build @DIR@ -o setup.exe --strict",
    "",
    "This note is not installed; delete it or keep it as you like.",
};

// The file written and the closing message both take the name from here, so they can't disagree.
constexpr char kNoteName[] = "ABOUT-THIS-PROJECT.txt";

// What `new` of the last release wrote into files/, where it was installed.
constexpr char kOldNoteName[] = "ABOUT-THIS-FOLDER.txt";
// Only the beginning of the note, without a line end, so the match depends neither on LF or CR LF
// nor on what follows.
constexpr char kOldNoteStart[] = "Put the files of your program into this folder, laid out as they are to be";

// Fills in the @WORD@ placeholders in one pass, so that a name that happens to
// hold such a word stays as it is.
std::string Filled(const std::string& line, const std::vector<std::pair<std::string, std::string>>& values) {
  // Text that was put in is never scanned again: with the name "@PROGRAM@", "ApplicationTitle =
  // @NAME@" becomes "ApplicationTitle = @PROGRAM@" and stays so.
  std::string text;
  for (std::size_t i = 0; i < line.size();) {
    bool replaced = false;
    // The first word that matches wins, so no word may be the beginning of a later one. Nor may a
    // word be empty: it would match everywhere without moving `i` on, and the loop would not end.
    for (const auto& [word, value] : values) {
      // Near the end of the line compare() takes just the characters that are left, so a cut-off
      // word is unequal and nothing is read past the end.
      if (line.compare(i, word.size(), word) == 0) {
        text += value;
        i += word.size();
        replaced = true;
        break;
      }
    }
    // An "@" that begins no known word is copied like any other character.
    if (!replaced) text += line[i++];
  }
  return text;
}

// A path as a command line takes it: in double quotes when it holds a space.
std::string Quoted(const std::string& path) {
  // The result goes into commands the user is to type or paste, where a bare space would split the
  // path into two arguments.
  return path.find(' ') == std::string::npos ? path : "\"" + path + "\"";
}

}  // namespace

// Checks nothing itself; WriteNewProject has checked the name and the program by the time it calls
// this. A tab in either would add a field to the shortcut lines, and a line end would break a
// setting in two.
std::string NewSettingsText(const NewProject& project) {
  std::string languages;
  // The separator goes before each identifier but the first: "en" and "de" give "en de", and no
  // languages give an empty value.
  for (const std::string& id : project.languages) languages += (languages.empty() ? "" : " ") + id;
  std::string text;
  for (const char* line : kSettingsLines) {
    text += Filled(line, {{"@NAME@", project.name}, {"@PROGRAM@", project.program}, {"@LANGUAGES@", languages}}) +
            "\r\n";
  }
  return text;
}

// Both the name and the opening words must match, so a file of the user's that merely shares the
// name is not taken for the note. A note edited further down still counts as one.
bool IsOldProjectNote(const std::string& relative_path, const std::vector<uint8_t>& bytes) {
  const std::string start = kOldNoteStart;
  // The size is compared before std::equal runs, since that reads start.size() bytes from `bytes`
  // whatever its length.
  return relative_path == kOldNoteName && bytes.size() >= start.size() &&
         std::equal(start.begin(), start.end(), bytes.begin());
}

// The result continues a sentence that begins with the name, as in: the product's name "a:b" holds
// ":", which a folder or shortcut name can't hold.
std::string CheckProductName(const std::string& name) {
  if (name.empty()) return "is empty";
  // Taken as unsigned, the bytes of a UTF-8 letter are 0x80 and above and pass; as a signed char
  // they would be negative and count as control characters.
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7F) return "holds a control character";
    if (std::string("\\/:*?\"<>|").find(static_cast<char>(c)) != std::string::npos) {
      return std::string("holds \"") + static_cast<char>(c) +
             "\", which a folder or shortcut name can't hold";
    }
  }
  // Windows drops spaces and dots at the end of a folder's name, so the folder would be called
  // something else than the settings say. front() and back() need the test for an empty name
  // above.
  if (name.front() == ' ' || name.back() == ' ' || name.back() == '.') {
    return "begins or ends with a space, or ends with \".\"";
  }
  return "";
}

// Every check comes before the first change on disk, so a refused name, program or folder leaves
// nothing behind.
void WriteNewProject(const NewProject& project, std::ostream& out) {
  const std::string name_problem = CheckProductName(project.name);
  if (!name_problem.empty()) {
    throw BuildError("the product's name \"" + project.name + "\" " + name_problem +
                     " (it names the installation folder and the shortcuts): choose another --name");
  }
  std::string program_problem = CheckRelativePath(project.program);
  // An empty program gets its own wording, whatever CheckRelativePath says of it.
  if (project.program.empty()) program_problem = "is empty";
  if (!program_problem.empty()) {
    throw BuildError("the program \"" + project.program + "\" " + program_problem +
                     ": choose another --program");
  }
  std::error_code ec;
  // The calls that take `ec` don't throw. A folder that exists but can't be examined counts as not
  // empty and is refused; if even its existence can't be determined, create_directories below
  // meets the error and reports it.
  if (fs::exists(project.dir, ec) && !(fs::is_directory(project.dir, ec) && fs::is_empty(project.dir, ec))) {
    throw BuildError(Shown(project.dir) + ": exists and is not an empty folder; a new project "
                     "goes into a new or empty one");
  }
  for (const char* sub : {"lang", "files"}) {
    // Makes project.dir too when it is missing, along with any parents; a folder that is already
    // there is no error.
    fs::create_directories(project.dir / sub, ec);
    if (ec) throw BuildError(Shown(project.dir / sub) + ": can't be created: " + ec.message());
  }
  // Kept in a variable because begin() and end() must come from the same string.
  const std::string settings = NewSettingsText(project);
  WriteFileBytes(project.dir / "settings.txt", Bytes(settings.begin(), settings.end()));
  std::string note;
  for (const char* line : kProjectNoteLines) {
    // The folder is quoted here and in the message below, as both show a complete build command.
    note += Filled(line, {{"@PROGRAM@", project.program}, {"@DIR@", Quoted(Shown(project.dir))}}) + "\r\n";
  }
  WriteFileBytes(project.dir / kNoteName, Bytes(note.begin(), note.end()));
  out << "wrote " << Shown(project.dir) << ": settings.txt for \"" << project.name << "\", files/ (empty), lang/ and "
      << kNoteName << "\n"
      << "next: put " << project.program << " and the files it needs into "
      << Shown(project.dir / "files") << ", then run\n"
      << "  mkinstaller build " << Quoted(Shown(project.dir)) << " -o setup.exe --strict\n";
}

}  // namespace rq
