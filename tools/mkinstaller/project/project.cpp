/*
 * Turns a project folder into a checked Project, or throws BuildError at the first thing that
 * stops the build. LoadProject drives it: settings.txt is brought to UTF-8 with CR LF and parsed,
 * a "[files]" section is generated from files/ if there is none, and the result is parsed again,
 * so that written and generated lines pass through the same checks. The helpers add what need not
 * stop the build to the project's warnings and notes. The order of calls matters: CheckFilesLines
 * fills project.files, which the search for old notes and WarnAboutTargets then read, and the
 * languages are compared as a set once each of them is loaded.
 */
#include "tools/mkinstaller/project/project.h"

#include <algorithm>
#include <map>
#include <set>

#include "base/utf8.h"
#include "config/settings_keys.h"
#include "config/syntax.h"
#include "payload/pack_format.h"
#include "tools/mkinstaller/common/build_error.h"
#include "tools/mkinstaller/common/byte_io.h"
#include "tools/mkinstaller/common/host_files.h"
#include "tools/mkinstaller/project/files_section.h"
#include "tools/mkinstaller/checks/language_set_check.h"
#include "tools/mkinstaller/project/missing_uninstall_texts.h"
#include "tools/mkinstaller/template/project_template.h"
#include "tools/mkinstaller/project/ready_translations.h"
#include "tools/mkinstaller/checks/relative_path_check.h"
#include "tools/mkinstaller/checks/settings_check.h"
#include "tools/mkinstaller/project/settings_view.h"
#include "tools/mkinstaller/checks/target_clashes.h"
#include "tools/mkinstaller/project/uninstaller_choice.h"
#include "tools/mkinstaller/memory_files/text_bytes.h"
#include "tools/mkinstaller/project/text_encoding.h"

namespace rq {

namespace fs = std::filesystem;

namespace {

// Windows compares names without regard to ASCII case, and takes "/" for "\".
std::string PathKey(std::string path) {
  // Only the bytes A to Z are folded, so letters outside ASCII keep their case: "Bin/App.EXE"
  // gives "bin\app.exe", but "Ä.txt" and "ä.txt" stay two keys. The result is for comparing;
  // messages show the path as it was written.
  for (char& c : path) {
    if (c == '/') c = '\\';
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return path;
}

fs::path SourceOf(const fs::path& files_dir, const std::string& relative_path) {
  std::string posix = relative_path;
  std::replace(posix.begin(), posix.end(), '\\', '/');
  return (files_dir / host::PathFromUtf8(posix)).lexically_normal();
}

// Appends the generated section to the settings text. Line ends at the text's end are dropped
// first, so that one blank line stands before the heading however the text ended: "A = 1" and "A =
// 1" with three line ends after it give the same bytes. Each file's line brings its own "\r\n" in
// front, so the last one ends without a line end, and with no files the heading stands alone.
std::vector<uint8_t> WithFilesSection(std::vector<uint8_t> settings,
                                      const std::vector<ProjectFile>& files) {
  while (!settings.empty() && (settings.back() == '\n' || settings.back() == '\r')) {
    settings.pop_back();
  }
  std::string section = "\r\n\r\n[files]";
  for (const ProjectFile& file : files) section += "\r\n" + FilesSectionLine(file);
  settings.insert(settings.end(), section.begin(), section.end());
  return settings;
}

// `listed` holds, for a generated section, the file of each line as files/ was listed.
void CheckFilesLines(const SettingsView& view, const fs::path& settings_path, const fs::path& files_dir,
                     const std::vector<ProjectFile>& listed, Project* project) {
  const std::string executable_file_name = TextToUtf8(view.settings.Get(kExecutableFileNameKey));
  TargetClashes clashes;
  // Each line that passes adds one entry to project->files, so that list keeps the order of the
  // lines. The first problem throws, which means that one run reports one bad line.
  for (std::size_t index = 0; index < view.files.size(); ++index) {
    const FilesLine& line = view.files[index];
    std::string where = Shown(settings_path) + ":" + std::to_string(line.line_number) + ": ";
    // Worked out before the path is checked, because the messages may name it. The disk is not
    // asked about it until the path and clash checks below have passed.
    fs::path source = SourceOf(files_dir, line.path);
    // First, so that a name the installer writes for itself is named as such
    // also where Windows would drop its trailing dot.
    std::string problem = CheckInstallerFileCollision(line.path, executable_file_name);
    if (!problem.empty()) {
      // A generated line stands for a file of files/: that file is named.
      throw BuildError((project->files_section_generated ? Shown(source) + ": " : where) + "\"" +
                       line.path + "\": " + problem);
    }
    problem = CheckRelativePath(line.path);
    if (!problem.empty()) throw BuildError(where + "\"" + line.path + "\": " + problem);
    // Set by Add when one path needs as a folder what the other needs as a file, such as "data"
    // beside "data\a.txt"; it only chooses the wording. Since `clashes` grows line by line, a
    // clash is reported at the later of the two lines.
    bool with_folder = false;
    const std::string earlier = clashes.Add(line.path, &with_folder);
    if (!earlier.empty()) {
      const std::string first = project->files_section_generated ? Shown(SourceOf(files_dir, earlier)) : "\"" + earlier + "\"";
      const std::string second = project->files_section_generated ? Shown(source) : "\"" + line.path + "\"";
      throw BuildError((project->files_section_generated ? std::string() : where) + second + " and " + first +
                       (with_folder ? " need one name as a file and as a folder" : " differ only in letter case") +
                       "; Windows takes them for one place, so one of them would be lost: rename one");
    }
    // A generated line was made from the listing of files/ a moment ago: a
    // file that no longer fits it changed while the build read it, and the
    // line (which the user never wrote) is no place to point to.
    auto changed = [&](const std::string& now) {
      // Builds the error and leaves the throw to the caller. `now` is worded to stand before "
      // now", as in "missing now" or "512 bytes now".
      return BuildError(Shown(source) + ": changed while the build read it (a file of " +
                        std::to_string(line.entry.size) + " bytes when files/ was listed, " + now +
                        " now): build again once nothing writes to files/");
    };
    // "missing" only when it is: a file in a folder that can't be entered, or
    // a folder or pipe in the file's place, is named for what it is.
    std::error_code ec;
    const fs::file_status status = fs::status(source, ec);
    // Has to be tested before `ec`: status() may set the error code for a missing file too, and
    // the message would then be "can't be read" instead of "missing". As status() follows symbolic
    // links, a link whose target is gone also counts as missing, and a link to a regular file
    // passes as that file.
    if (status.type() == fs::file_type::not_found) {
      if (project->files_section_generated) throw changed("missing");
      throw BuildError(where + Shown(source) + " is missing (named by this \"[files]\" line): put the file "
                       "there, or remove the line");
    }
    if (ec) throw BuildError(where + Shown(source) + ": can't be read: " + ec.message());
    if (fs::is_directory(status)) {
      if (project->files_section_generated) throw changed("a folder");
      throw BuildError(where + Shown(source) + " is a folder; a \"[files]\" line names a file: name one "
                       "of its files, one line each");
    }
    if (!fs::is_regular_file(status)) {
      if (project->files_section_generated) throw changed("no regular file");
      throw BuildError(where + Shown(source) + " is not a regular file: put the file itself there");
    }
    host::FileFacts facts;
    std::string error;
    if (!host::ReadFileFacts(source, &facts, &error)) throw BuildError(where + Shown(source) + ": can't be read: " + error);
    const uint64_t size = facts.size;
    // The message of CheckReadable does not know the "[files]" line, so the error is thrown again
    // with the line's position in front.
    try {
      CheckReadable(source);
    } catch (const BuildError& error) {
      throw BuildError(where + error.what());
    }
    // Comes before the comparison of sizes, so that a file over the limit is told so, and not
    // asked to have its line corrected to a size that would be refused next. It also keeps the
    // cast to int64_t below exact.
    if (size > pack::kMaxEntrySize) {
      throw BuildError(where + Shown(source) + ": " + std::to_string(size) +
                       " bytes; files must stay below 2 GiB");
    }
    // For a written line giving 1000 where the file has 1024 bytes, the message asks to write
    // 1024. For a generated line the same difference means that the file changed after the
    // listing.
    if (static_cast<int64_t>(size) != line.entry.size) {
      if (project->files_section_generated) throw changed(std::to_string(size) + " bytes");
      throw BuildError(where + Shown(source) + " has " + std::to_string(size) +
                       " bytes, but the line gives the size " + std::to_string(line.entry.size) + ": write " +
                       std::to_string(size) + ", or remove the \"[files]\" section to have it generated");
    }
    // Rewritten at the same size since it was listed: its line would carry the
    // date of the bytes that are gone.
    if (project->files_section_generated && index < listed.size() && facts.stamp != listed[index].stamp) {
      throw BuildError(Shown(source) + ": changed while the build read it (written again at the same size "
                       "since files/ was listed): build again once nothing writes to files/");
    }
    project->files.push_back({line.path, source, size, facts.stamp});
  }
}

// Characters, a surrogate pair counted as one.
std::size_t CharacterCount(const Text& text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The units 0041 D83D DE00 ("A" and one character beyond U+FFFF) count as 2. A surrogate
    // without its partner counts as a character of its own, and the test of i + 1 keeps a high one
    // at the very end from reading past the text.
    const bool pair = text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                      text[i + 1] <= 0xDFFF;
    if (pair) ++i;
    ++count;
  }
  return count;
}

// "settings.txt:LINE" for a key the installer reads, "settings.txt" for one it lacks.
std::string WhereKeyStands(const fs::path& settings_path, const std::map<std::string, int>& lines,
                           const std::string& key) {
  auto line = lines.find(key);
  return Shown(settings_path) + (line == lines.end() ? "" : ":" + std::to_string(line->second));
}

// The last part of a path, as Windows compares it.
std::string FileNameKey(const std::string& path) {
  std::string key = PathKey(path);
  // Without a backslash find_last_of returns npos, and npos + 1 wraps round to 0, so the whole key
  // is returned: "bin/App.exe" and "App.exe" both give "app.exe".
  return key.substr(key.find_last_of('\\') + 1);
}

// Warns of settings that name a file the project does not install. It looks targets up in
// project->files, so it must run after CheckFilesLines. Both sides go through PathKey, so
// "Bin/App.exe" in a setting finds "bin\app.exe" among the files.
void WarnAboutTargets(const SettingsView& view, const fs::path& settings_path, Project* project) {
  std::set<std::string> installed;
  for (const ProjectEntryFile& file : project->files) installed.insert(PathKey(file.relative_path));
  const std::map<std::string, int> lines = SettingKeyLines(project->settings);
  auto check = [&](const std::string& key, const std::string& target, const std::string& use) {
    // An empty target counts as not set and is passed over.
    if (target.empty() || installed.count(PathKey(target)) != 0) return;
    // A file of that name elsewhere in the project is most likely the one meant.
    std::string instead = "add it under files/ or name one of the files";
    // Compares the last parts only, and the first match in "[files]" order wins: a target
    // "app.exe" with the file "bin\app.exe" in the project suggests writing "bin\app.exe".
    for (const ProjectEntryFile& file : project->files) {
      if (FileNameKey(file.relative_path) == FileNameKey(target)) {
        instead = "write \"" + file.relative_path + "\"?";
        break;
      }
    }
    project->warnings.push_back(WhereKeyStands(settings_path, lines, key) + ": " + key + " names \"" +
                                target + "\", which is not among the files; " + use + ": " + instead);
  };
  const SettingsStore& settings = view.settings;
  check(kExecutableFileNameKey, TextToUtf8(TrimSpaces(settings.Get(kExecutableFileNameKey))),
        "the installer could not start it after installing");
  // The numbering starts at 0 and ends at the first empty item: with items 0, 1 and 3 set, 3 is
  // not looked at.
  for (int n = 0;; ++n) {
    const std::string key = kStartMenuItemKeyPrefix + std::to_string(n);
    const Text& value = settings.Get(key.c_str());
    if (value.empty()) break;
    check(key, TextToUtf8(ParseShortcutSpec(value).target), "its shortcut would point nowhere");
  }
  const Text& desktop = settings.Get(kDesktopItemKey);
  if (!desktop.empty()) {
    check(kDesktopItemKey, TextToUtf8(ParseShortcutSpec(desktop).target),
          "its shortcut would point nowhere");
  } else if (settings.ReadFlag(kCreateDesktopItemKey)) {
    project->warnings.push_back(WhereKeyStands(settings_path, lines, kCreateDesktopItemKey) +
                                ": CreateDesktopItem is on but DesktopItem "
                                "is empty; the installation fails unless the user turns the "
                                "desktop shortcut off");
  }
}

// Collects the texts for the version resource, trimmed of spaces. The values come from the parsed
// `settings`; `settings_bytes` serves only to find the line numbers for the messages. A title or
// company name that is too long throws, and so does a version that can't be parsed.
VersionInfo ReadVersionInfo(const SettingsStore& settings, const fs::path& settings_path,
                            const std::vector<uint8_t>& settings_bytes) {
  const std::map<std::string, int> lines = SettingKeyLines(settings_bytes);
  VersionInfo info;
  info.product_name = TrimSpaces(settings.Get(kApplicationTitleKey));
  info.company_name = TrimSpaces(settings.Get(kCompanyNameKey));
  info.version_text = TrimSpaces(settings.Get(kProductVersionKey));
  // Every node of the version resource states its length in 16 bits, so the
  // whole of it stays below 64 KiB; these two texts are the only long ones.
  using NamedText = std::pair<const char*, const Text*>;
  // The pairs point into `info`, so the lengths tested are those of the trimmed texts that are
  // returned.
  for (const auto& [key, text] : {NamedText{kApplicationTitleKey, &info.product_name},
                                  NamedText{kCompanyNameKey, &info.company_name}}) {
    if (text->size() > kMaxVersionTextLength) {
      // The limit counts UTF-16 units; the author counts characters, and a
      // character beyond U+FFFF takes two units.
      const std::size_t characters = CharacterCount(*text);
      // Shown only when the two counts differ. Without it the message could give a character count
      // below the very limit it says was passed.
      const std::string units = characters == text->size()
                                    ? std::string()
                                    : " (" + std::to_string(text->size()) +
                                          " UTF-16 units: a character beyond U+FFFF counts twice)";
      throw BuildError(WhereKeyStands(settings_path, lines, key) + ": " + key + " is " +
                       std::to_string(characters) + " characters long" + units +
                       "; the setup file's version resource holds at most " +
                       std::to_string(kMaxVersionTextLength) + " units: shorten it");
    }
  }
  const std::string version = TextToUtf8(info.version_text);
  // An empty version is allowed and leaves info.version as it was constructed. Any other text is
  // judged by ParseVersionNumbers, which fills in the numbers in the same call.
  if (!version.empty() && !ParseVersionNumbers(version, info.version)) {
    throw BuildError(WhereKeyStands(settings_path, lines, kProductVersionKey) + ": ProductVersion \"" +
                     version + "\" is no version: "
                     "write one to four numbers up to 65535 joined by dots, such as 2.1 or 1.4.0.12");
  }
  return info;
}


// Meant for a text whose converted_from is not empty; both callers test that first.
std::string ConvertedNote(const fs::path& file, const ProjectText& text) {
  return Shown(file) + ": read as " + text.converted_from + " and packed as UTF-8, which the installer reads";
}

// The project's lang/ID.lng, or else the builder's ready translation of that
// identifier with the product's name filled in.
ProjectLanguage ProjectOrReadyLanguage(const fs::path& dir, const fs::path& ready_translations,
                                       const std::string& id, const SettingsStore& settings,
                                       std::vector<std::string>* notes) {
  ProjectLanguage language;
  language.identifier = id;
  std::error_code ec;
  const fs::path own = dir / "lang" / host::PathFromUtf8(id + ".lng");
  // The project's own file wins whenever it is there, and `ready` then stays false. With `ec`
  // passed, a failed query gives false instead of throwing, so a folder of that name, for
  // instance, leads on to the ready translation below.
  if (fs::is_regular_file(own, ec)) {
    language.source = own;
    // The conversion to UTF-8 has to come first: the search for the placeholder and
    // AddMissingSectionTexts both work on UTF-8 bytes. From here on `named` carries the text from
    // step to step until PrepareLanguageFile takes it.
    ProjectText text = ReadProjectText(Shown(own), ReadFileBytes(own));
    if (!text.converted_from.empty()) notes->push_back(ConvertedNote(own, text));
    // The installer itself fills the name into three texts only; written
    // anywhere else the user would see the braces.
    const std::string title = TextToUtf8(settings.Get(kApplicationTitleKey));
    int filled = 0;
    std::string named = FillProductName(std::string(text.bytes.begin(), text.bytes.end()), title, &filled);
    if (filled > 0) {
      notes->push_back(Shown(own) + ": the product's name filled in for \"{{ApplicationTitle}}\" (" +
                       std::to_string(filled) + (filled == 1 ? " place)" : " places)"));
    }
    // Texts of the installer and the built-in uninstaller that the file lacks
    // (it may be from before they were added) come from the ready translation
    // of its language. "[install]" first: its lines stand before the other's.
    const fs::path ready = ready_translations / host::PathFromUtf8(id + ".lng");
    if (!ready_translations.empty() && fs::is_regular_file(ready, ec)) {
      const std::vector<uint8_t> ready_bytes = FillReadyTranslation(id, ReadFileBytes(ready), title);
      for (const char* section : {"install", "uninstall"}) {
        // Works on `named` as the pass before left it, so the second section's texts go into a
        // file that already holds the first's. A section that lacks nothing leaves the text, the
        // notes and language.added untouched.
        AddedSectionTexts added =
            AddMissingSectionTexts(named, std::string(ready_bytes.begin(), ready_bytes.end()), section);
        if (added.keys.empty()) continue;
        std::string keys;
        for (const std::string& key : added.keys) keys += (keys.empty() ? "\"" : ", \"") + key + "\"";
        notes->push_back(Shown(own) + ": \"[" + section + "]\" lacks " + keys +
                         "; taken from the ready translation " + Shown(ready));
        named = std::move(added.text);
        language.added_from = ready;
        language.added.push_back(added.lines);
      }
    }
    language.file = PrepareLanguageFile(Shown(own), std::vector<uint8_t>(named.begin(), named.end()));
    return language;
  }
  const fs::path ready = ready_translations / host::PathFromUtf8(id + ".lng");
  if (ready_translations.empty() || !fs::is_regular_file(ready, ec)) {
    // Stays empty when the folder is missing or holds no translations. Otherwise each name brings
    // its own space: " en de" makes the message end in "; it has: en de".
    std::string offered;
    for (const std::string& name : ListReadyTranslations(ready_translations)) offered += " " + name;
    throw BuildError(Shown(own) + ": missing (the language \"" + id +
                     "\" is named by \"Languages\" in settings.txt), and the builder has no ready "
                     "translation of that name" +
                     (offered.empty() ? std::string(" (none beside the stub)") : "; it has:" + offered));
  }
  language.source = ready;
  language.ready = true;
  // Taken whole, unlike the additions above. FillReadyTranslation heads the text with a comment
  // naming the identifier, from which ReadyTranslationOf can later tell where the packed file came
  // from.
  language.file = PrepareLanguageFile(
      "the ready translation " + Shown(ready),
      FillReadyTranslation(id, ReadFileBytes(ready), TextToUtf8(settings.Get(kApplicationTitleKey))));
  return language;
}

}  // namespace

// Everything else depends on settings.txt, so it is read first. `view` is a reading of
// project.settings at one moment and has to be made again when that text changes. Warnings and
// notes are collected in the Project for the caller to show; when BuildError is thrown they are
// lost with it, which is why the message about "Languages" quotes the ones it needs.
Project LoadProject(const fs::path& dir, const fs::path& ready_translations,
                    const std::function<void()>& after_listing, const DateRule& dates) {
  Project project;
  project.dir = dir;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    throw BuildError(Shown(dir) + ": not a project folder: name the folder that holds settings.txt "
                     "(\"mkinstaller new DIR\" makes one)");
  }

  const fs::path settings_path = dir / "settings.txt";
  const fs::path files_dir = dir / "files";
  ProjectText settings_text = ReadProjectText(Shown(settings_path), ReadFileBytes(settings_path));
  if (!settings_text.converted_from.empty()) project.notes.push_back(ConvertedNote(settings_path, settings_text));
  // Converted before anything is parsed, so that the checks see the bytes that will be packed, and
  // the lines WithFilesSection adds with "\r\n" match the rest.
  project.settings = ToCrLf(settings_text.bytes);
  SettingsView view = ReadSettingsView(project.settings);
  if (!view.has_settings_section) {
    throw BuildError(Shown(settings_path) + ": no \"[settings]\" section: write \"[settings]\" on a line of "
                     "its own above the settings");
  }
  SettingsFileCheck settings_check = CheckSettingsFile(Shown(settings_path), project.settings);
  // Not moved into the project yet: the check of "Languages" below still searches these texts, and
  // strings already moved from could no longer be relied on.
  std::vector<std::string>& settings_warnings = settings_check.warnings;
  for (std::string& note : settings_check.notes) project.notes.push_back(std::move(note));
  if (view.languages.empty()) {
    // The key is often there but unread (after a blank line, in other letter
    // case): the check's word on it says why.
    std::string why;
    for (const std::string& warning : settings_warnings) {
      if (warning.find("\"Languages\"") != std::string::npos) why += " (" + warning + ")";
    }
    throw BuildError(Shown(settings_path) + ": \"Languages\" is empty; the installer needs at "
                     "least one language: write \"Languages = en\", with lang/en.lng" + why);
  }
  for (std::string& warning : settings_warnings) project.warnings.push_back(std::move(warning));

  std::vector<ProjectFile> files;
  if (!view.has_files_section) {
    // The listing notes each file's size and stamp. CheckFilesLines holds them against the disk
    // later, which is how a change made in between comes to light.
    files = ListProjectFiles(files_dir, &project.warnings, dates);
    if (after_listing) after_listing();
    project.settings = WithFilesSection(std::move(project.settings), files);
    project.files_section_generated = true;
    // The earlier view knows no file lines. Reading the generated text back with the same parser
    // gives them the form and line numbers that CheckFilesLines expects.
    view = ReadSettingsView(project.settings);
    // Guards the pairing by index in CheckFilesLines: one line lost or split in the reading would
    // set every later line against the wrong listed file.
    if (view.files.size() != files.size()) {
      throw BuildError("internal error: the generated \"[files]\" section reads back as " +
                       std::to_string(view.files.size()) + " lines instead of " +
                       std::to_string(files.size()));
    }
  }
  // Line numbers found in project.settings hold for the author's file even with a generated
  // section, because that section comes after all of the author's lines.
  project.version = ReadVersionInfo(view.settings, settings_path, project.settings);
  CheckFilesLines(view, settings_path, files_dir, files, &project);
  for (const ProjectEntryFile& file : project.files) {
    // The size is tested first, so a file of 4096 bytes or more is not read into memory for this
    // check.
    if (file.size < 4096 && IsOldProjectNote(file.relative_path, ReadFileBytes(file.source))) {
      project.warnings.push_back(Shown(file.source) + ": the note that \"mkinstaller new\" wrote; everything in "
                                 "files/ is installed, so it would be too: delete it");
    }
  }
  WarnAboutTargets(view, settings_path, &project);

  for (const std::string& id : view.languages) {
    // The installer writes "ID.lng" into its work folder; anything else would
    // land elsewhere and stay behind.
    std::string problem = CheckLanguageIdentifier(id);
    // Must pass before the identifier becomes part of the paths that ProjectOrReadyLanguage opens.
    if (!problem.empty()) {
      throw BuildError(Shown(settings_path) + ": the language identifier \"" + id +
                       "\" in \"Languages\" " + problem);
    }
    ProjectLanguage language = ProjectOrReadyLanguage(dir, ready_translations, id, view.settings, &project.notes);
    for (const std::string& warning : language.file.warnings) project.warnings.push_back(warning);
    if (language.ready) {
      project.notes.push_back("language \"" + id + "\": the builder's ready translation " +
                              Shown(language.source) + ", with the product's name filled in");
    } else if (language.file.mark_added) {
      project.notes.push_back(Shown(language.source) + ": the display name \"" +
                              language.file.display_name +
                              "\" is not plain ASCII; a UTF-8 byte-order mark was prepended so "
                              "that the installer reads it as UTF-8");
    }
    // Moved last, after the warnings and notes above have read from it.
    project.languages.push_back(std::move(language));
  }
  std::vector<LanguageFileBytes> language_files;
  for (const ProjectLanguage& language : project.languages) {
    // For a language that had nothing added, `added` is empty and added_from is an empty path.
    language_files.push_back({Shown(language.source), language.file.bytes, language.added, Shown(language.added_from)});
  }
  for (std::string& warning : CheckLanguageSet(language_files)) {
    project.warnings.push_back(std::move(warning));
  }

  // Optional: without one the builder packs the built-in uninstaller. One the
  // installed system could not run is warned of (--uninstaller refuses such).
  project.uninstaller = dir / "uninstaller.exe";
  // The path stays in the Project whether or not a file is there, so whoever uses it has to test
  // for the file again. An unsuitable program only brings a warning and leaves the path set as
  // well.
  if (fs::is_regular_file(project.uninstaller, ec)) {
    const std::string problem = UninstallerProgramProblem(ReadFileBytes(project.uninstaller));
    if (!problem.empty()) {
      project.warnings.push_back(Shown(project.uninstaller) + ": " + problem +
                                 "; the installed uninstaller could not run: put a 64-bit Windows GUI "
                                 "program there, or remove it to carry the built-in one");
    }
  }
  return project;
}

}  // namespace rq
