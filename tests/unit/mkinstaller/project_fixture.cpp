/*
 * Writes a small but complete project to disk and builds installers from it, so that a test can
 * start from input known to work and change only what it is about. The constructor lays out
 * settings, two languages, three files, an uninstaller and, outside the project, the stub. A test
 * then alters the project through Write and Remove before it calls Build, which returns the
 * installer's bytes, or BuildMessage, which returns the reason for a refusal.
 */
#include "tests/unit/mkinstaller/project_fixture.h"

#include <algorithm>
#include <sstream>

#include "base/utf8.h"
#include "config/language_keys.h"
#include "tests/unit/mkinstaller/tiny_stub.h"
#include "tools/mkinstaller/common/build_error.h"
#include "tools/mkinstaller/common/byte_io.h"
#include "uninstaller/uninstall_texts.h"

namespace rq::test {

namespace fs = std::filesystem;

// Tests replace `en  de ` and the first `Sample Tool` by searching for exactly this text, spaces
// included; if it changes, `find` fails and `replace` throws.
const char ProjectFixture::kSettings[] =
    "[settings]\n"
    "ApplicationTitle = Sample Tool\n"
    "ExecutableFileName = bin\\tool.exe\n"
    "InstallDirectoryName = Sample Tool\n"
    "Languages = en  de \n"
    "CreateStartMenuEntry = 1\n"
    "StartMenuItem_0 = Sample Tool\tbin\\tool.exe\tbin\\tool.exe\t0\n";

std::string OtherLanguageTexts(const std::string& section, const std::vector<std::string>& except) {
  std::vector<std::string> keys;
  if (section == "install") {
    for (const char* key : kInstallTextKeys) keys.push_back(key);
  } else {
    // Relies on the texts being numbered from 0 without gaps and on kNoResult being the last: a
    // text added after it would not be written.
    for (int text = 0; text <= static_cast<int>(UninstallText::kNoResult); ++text) {
      keys.push_back(TextToUtf8(UninstallTextKey(static_cast<UninstallText>(text))));
    }
  }
  std::string lines;
  for (const std::string& key : keys) {
    if (std::find(except.begin(), except.end(), key) == except.end()) lines += key + " = t\r\n";
  }
  return lines;
}

ProjectFixture::ProjectFixture() {
  Write("settings.txt", kSettings);
  Write("lang/en.lng", "[header]\r\nLanguage = English\r\n\r\n[install]\r\nInstallTitle = {{ApplicationTitle}} Setup\r\n" +
                           OtherLanguageTexts("install", {"InstallTitle"}) +
                           "\r\n[uninstall]\r\nUninstallTitle = {{ApplicationTitle}} Removal\r\n" +
                           OtherLanguageTexts("uninstall", {"UninstallTitle"}));
  Write("lang/de.lng", "[header]\r\nLanguage = Deutsch\r\n\r\n[install]\r\nInstallTitle = Einrichtung\r\n" +
                           OtherLanguageTexts("install", {"InstallTitle"}) +
                           "\r\n[uninstall]\r\nUninstallTitle = {{ApplicationTitle}} entfernen\r\n" +
                           OtherLanguageTexts("uninstall", {"UninstallTitle"}));
  Write("files/bin/tool.exe", Pseudorandom(5000, 7));
  std::string text;
  for (int i = 0; i < 400; ++i) text += "line " + std::to_string(i % 37) + " of the manual\n";
  Write("files/doc/manual.txt", text);
  Write("files/readme.txt", "Read me.\n");
  TinyStubOptions program;  // a 64-bit GUI program that is no stub
  program.marker = false;
  const std::vector<uint8_t> uninstaller = TinyStub(program);
  Write("uninstaller.exe", std::string(uninstaller.begin(), uninstaller.end()));
  const std::vector<uint8_t> stub_bytes = TinyStub();
  WriteBytes(stub().string(), std::string(stub_bytes.begin(), stub_bytes.end()));
}

// Creates the missing folders of the path first; a leading `..` reaches the folder of the stub.
void ProjectFixture::Write(const std::string& relative, const std::string& bytes) const {
  fs::path path = dir() / relative;
  fs::create_directories(path.parent_path());
  WriteBytes(path.string(), bytes);
}

// Takes a folder with all its content as well as a file; a path that does not exist is no error.
void ProjectFixture::Remove(const std::string& relative) const { fs::remove_all(dir() / relative); }

std::vector<uint8_t> ProjectFixture::Build(const fs::path& output, unsigned jobs,
                                           fs::path project) const {
  BuildOptions options;
  options.project_dir = project.empty() ? dir() : project;
  options.output = output;
  options.stub = stub();
  options.level = 6;
  options.jobs = jobs;
  std::ostringstream out, err;
  BuildInstaller(options, out, err);
  return FileBytes(output);
}

// Empty when the build succeeds, so a test that expects a refusal must check the text; exceptions
// other than BuildError pass through.
std::string ProjectFixture::BuildMessage() const {
  try {
    Build(Out("refused.exe"));
  } catch (const BuildError& error) {
    return error.what();
  }
  return "";
}

std::vector<uint8_t> FileBytes(const fs::path& path) {
  std::string bytes = ReadBytes(path.string());
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

std::string Pseudorandom(std::size_t size, uint32_t seed) {
  std::string out(size, '\0');
  // The shifts below turn a zero state into zero again; adding 1 keeps seed 0 from starting there.
  uint32_t x = seed * 2654435761u + 1;
  for (char& c : out) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x >> 24);
  }
  return out;
}

}  // namespace rq::test
