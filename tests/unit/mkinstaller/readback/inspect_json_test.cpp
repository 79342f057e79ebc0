// The JSON reports (inspect --json, build --report) read by an independent
// JSON library and held against the text report of the same file: every
// number, name and flag that both give must agree, and the JSON's own fields
// (dates, warnings, times, the signature's place) must say what was built.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <thread>

#include "tests/unit/mkinstaller/project_fixture.h"
#include "tests/unit/mkinstaller/tiny_stub.h"
#include "tests/unit/support/temp_dir.h"
#include "tools/mkinstaller/commands.h"
#include "tools/mkinstaller/common/byte_io.h"
#include "tools/mkinstaller/pe/pe_image.h"
#include "tools/mkinstaller/readback/build_report.h"
#include "tools/mkinstaller/readback/inspect_json.h"
#include "tools/mkinstaller/readback/inspect_report.h"
#include "tools/mkinstaller/readback/installer_check.h"

namespace rq::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The fixture's project with a version, a typo that draws a warning on line 8,
// a ready translation (fr) and a "[files]" section of its own dates.
const char kSettings[] =
    "[settings]\n"
    "ApplicationTitle = Sample Tool\n"
    "ExecutableFileName = bin\\tool.exe\n"
    "InstallDirectoryName = Sample Tool\n"
    "Languages = en de fr\n"
    "ProductVersion = 2.7.1\n"
    "CompanyName = Example \"Quoted\" Vendor\n"
    "CreateDesktopIten = 0\n"
    "\n"
    "[files]\n"
    "readme.txt\t9\t1300000000\n"
    "bin\\tool.exe\t5000\t0\n"
    "doc\\manual.txt\t8690\t1300000123\n";

// What one run of the command left behind: its exit code and the two texts it wrote.
struct CommandRun {
  int code = 0;
  std::string out, err;
};

// Runs the command inside the test process. The arguments start with the subcommand, without a
// program name, and the texts are copied out of the streams once the command has returned.
CommandRun Mkinstaller(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  CommandContext context{out, err};
  CommandRun run;
  run.code = RunMkinstaller(args, context);
  run.out = out.str();
  run.err = err.str();
  return run;
}

// The fixture, built with a two-image icon and a ready French translation
// beside its stub; `report` is the build's JSON report.
struct BuiltProject {
  // The fixture is declared first, so it exists before the constructor asks it for paths and is
  // destroyed after them.
  ProjectFixture project;
  fs::path setup, report;
  BuiltProject() {
    project.Write("settings.txt", kSettings);
    const Bytes icon = TinyIconFile(2, 300);
    project.Write("app.ico", std::string(icon.begin(), icon.end()));
    // The stub lies directly in the fixture's root, so this folder stands beside it. It must be
    // created first, since copy_file does not make missing folders. The translation comes from the
    // source tree, which therefore has to be there when the test runs.
    fs::create_directories(project.Out("languages"));
    fs::copy_file(fs::path(RQ_SOURCE_DIR) / "languages/fr.lng", project.Out("languages/fr.lng"));
    setup = project.Out("setup.exe");
    report = project.Out("setup.json");
    // The two threads asked for here come back in the report's "build" member, which
    // BuildReportTest compares.
    const CommandRun run = Mkinstaller({"build", project.dir().string(), "-o", setup.string(), "--stub",
                                 project.stub().string(), "--icon", (project.dir() / "app.ico").string(), "-j", "2",
                                 "--report", report.string()});
    // A constructor can't use the fatal ASSERT form, so after a failed build the test goes on and
    // fails again when it reads the files.
    EXPECT_EQ(run.code, 0) << run.err;
  }
};

std::string TextReport(const fs::path& setup) {
  std::ostringstream text;
  PrintInspectReport("setup.exe", CheckInstaller(ReadInstallerImage(setup)), text);
  return text.str();
}

// The text report's line that begins with `start`, without it.
std::string LineAfter(const std::string& text, const std::string& start) {
  // The line break in front ties the match to the beginning of a line, so the first line of the
  // text can't be found this way; the size, which stands there, is cut out separately below.
  const std::size_t at = text.find("\n" + start);
  // A readable marker is returned instead of an empty text, so the failed comparison says which
  // line was missing.
  if (at == std::string::npos) return "<no line " + start + ">";
  const std::size_t from = at + 1 + start.size();
  // On a last line without a line break the search gives npos; the length is then far too large
  // and substr simply stops at the end.
  return text.substr(from, text.find('\n', from) - from);
}

// What the JSON says of the file, checked against the text report line by line.
void ExpectAgreesWithText(const json& report, const std::string& text) {
  // Members are read with at(), which throws when one is missing, so an absent field fails the
  // test instead of passing as null.
  EXPECT_EQ(report.at("format"), 1);
  // The first line is the name, a colon and the size. In "setup.exe: 5000 bytes" the colon is at 9
  // and the line ends at 21, so 21 - 9 - 2 = 10 characters are taken from position 11, "5000
  // bytes".
  EXPECT_EQ(std::to_string(report.at("size").get<uint64_t>()) + " bytes", text.substr(text.find(": ") + 2, text.find('\n') - text.find(": ") - 2));
  std::string stub = std::to_string(report.at("stub").at("size").get<uint64_t>()) + " bytes";
  const uint64_t padding = report.at("stub").at("padding");
  if (padding != 0) stub += ", then " + std::to_string(padding) + " byte" + (padding == 1 ? "" : "s") + " of padding";
  EXPECT_EQ(LineAfter(text, "stub: "), stub);
  EXPECT_EQ(LineAfter(text, "payload: "), std::to_string(report.at("payload").at("size").get<uint64_t>()) +
                                              " bytes at offset " +
                                              std::to_string(report.at("payload").at("offset").get<uint64_t>()) +
                                              ", trailer at offset " +
                                              std::to_string(report.at("payload").at("trailer_offset").get<uint64_t>()));

  // The text puts all images on one line, so the list is joined with commas in the JSON's order,
  // each in the form "32x32 (32-bit)".
  std::string icons;
  for (const json& image : report.at("icon").at("images")) {
    icons += (icons.empty() ? "" : ", ") + std::to_string(image.at("width").get<int>()) + "x" +
             std::to_string(image.at("height").get<int>()) + " (" + std::to_string(image.at("bits").get<int>()) +
             "-bit)";
  }
  EXPECT_EQ(LineAfter(text, "icon: "), icons);
  const json& version = report.at("version");
  EXPECT_EQ(LineAfter(text, "version: "), "file " + version.at("file_version").get<std::string>() + ", product " +
                                              version.at("product_version").get<std::string>());
  // The version texts are taken from the JSON, and each must have its own line in the text report,
  // indented by two spaces.
  for (const auto& [key, value] : version.at("texts").items()) {
    EXPECT_EQ(LineAfter(text, "  " + key + ": "), value.get<std::string>()) << key;
  }

  // Every row of the text report's tables, in order: "  #  U  P  ratio  kind  name".
  const std::regex row(R"(\n +(\d+) +(\d+) +(\d+) +\S+ +(stored|compressed) +(\S+))");
  // The matches point into the text, which must outlive them; it does, as the caller holds it. The
  // ratio is matched but not captured, so the five groups are number, size, compressed size, kind
  // and path. A path with a space would be cut short, and this project has none.
  std::vector<std::smatch> rows(std::sregex_iterator(text.begin(), text.end(), row), std::sregex_iterator());
  // The rows form one flat list over all blocks, so this index is not reset between them.
  std::size_t at = 0;
  for (const json& block : report.at("blocks")) {
    EXPECT_NE(text.find("block " + std::to_string(block.at("number").get<int>()) + " (" +
                        block.at("name").get<std::string>() + "): " +
                        std::to_string(block.at("length").get<uint64_t>()) + " bytes at offset " +
                        std::to_string(block.at("offset").get<uint64_t>())),
              std::string::npos)
        << block.dump();
    for (const json& entry : block.at("entries")) {
      // Guards the index on the next line. It leaves only this helper; the calling test carries
      // on.
      ASSERT_LT(at, rows.size()) << text;
      const std::smatch& cells = rows[at++];
      EXPECT_EQ(std::stoi(cells[1]), entry.at("number").get<int>());
      EXPECT_EQ(std::stoull(cells[2]), entry.at("size").get<uint64_t>());
      EXPECT_EQ(std::stoull(cells[3]), entry.at("compressed_size").get<uint64_t>());
      EXPECT_EQ(cells[4].str(), entry.at("kind").get<std::string>());
      EXPECT_EQ(cells[5].str(), entry.at("path").get<std::string>());
      EXPECT_TRUE(entry.at("ok").get<bool>());
    }
  }
  // The loop shows that each JSON entry has a row; this shows that no row is left without an
  // entry.
  EXPECT_EQ(at, rows.size());
  EXPECT_EQ(report.at("entries").get<std::size_t>(), rows.size());
  EXPECT_NE(text.find("verified: all " + std::to_string(rows.size()) + " entries"), std::string::npos);
  EXPECT_EQ(LineAfter(text, "uninstaller: "),
            report.at("uninstaller") == "built-in" ? "the built-in one" : "the project's own");
  // A space goes before each id because the searched line start ends with the colon. With fr as
  // the only ready translation the result is " fr".
  std::string ready;
  for (const json& language : report.at("languages")) {
    if (language.at("ready_translation").get<bool>()) ready += " " + language.at("id").get<std::string>();
  }
  EXPECT_EQ(LineAfter(text, "languages from the builder's ready translations:"), ready);
}

TEST(InspectJsonTest, AgreesWithTheTextReport) {
  BuiltProject built;
  const CommandRun run = Mkinstaller({"inspect", "--json", built.setup.string()});
  // Checked before parsing, so that a failed run shows its error text instead of a parse
  // exception.
  ASSERT_EQ(run.code, 0) << run.err;
  const json report = json::parse(run.out);
  const std::string text = TextReport(built.setup);
  ExpectAgreesWithText(report, text);

  // What the text need not say, from what was built.
  EXPECT_EQ(report.at("ok"), true);
  EXPECT_TRUE(report.at("problems").empty());
  // Whole objects are compared, so an unsigned file must not carry further members such as an
  // offset.
  EXPECT_EQ(report.at("signature"), json::parse(R"({"signed": false})"));
  EXPECT_EQ(report.at("icon").at("images").size(), 2u);
  // The three parts of "2.7.1" are filled up with a zero to the four of a file version.
  EXPECT_EQ(report.at("version").at("file_version"), "2.7.1.0");
  EXPECT_EQ(report.at("version").at("texts").at("CompanyName"), "Example \"Quoted\" Vendor");
  EXPECT_EQ(report.at("version").at("texts").at("ProductName"), "Sample Tool");
  // Arrays compare in order, and this is the order of the "Languages" line: en, de, fr.
  EXPECT_EQ(report.at("languages"), json::parse(R"([{"id": "en", "ready_translation": false},
      {"id": "de", "ready_translation": false}, {"id": "fr", "ready_translation": true}])"));
  // Index 2 is block 3, the files. They stand in the order of the written "[files]" section, with
  // readme.txt first, and not sorted by name.
  const json& files = report.at("blocks").at(2).at("entries");
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files.at(0).at("path"), "files/readme.txt");
  EXPECT_EQ(files.at(0).at("date"), 1300000000);
  // A date of 0 in the settings stays the number 0; null is kept for entries that have no date,
  // such as settings.txt below.
  EXPECT_EQ(files.at(1).at("date"), 0);
  EXPECT_EQ(files.at(2).at("date"), 1300000123);
  EXPECT_TRUE(report.at("blocks").at(0).at("entries").at(0).at("date").is_null());
}

TEST(BuildReportTest, IsTheInspectReportWithWarningsAndTimes) {
  BuiltProject built;
  const json report = json::parse(ReadBytes(built.report.string()));
  const json inspected = json::parse(Mkinstaller({"inspect", "--json", built.setup.string()}).out);
  for (const auto& [key, value] : inspected.items()) {
    // The "file" member is left out of the comparison. The loop goes over what inspect gives, so
    // the build's report may have more members but none may be missing or different.
    if (key != "file") EXPECT_EQ(report.at(key), value) << key;
  }
  ExpectAgreesWithText(report, TextReport(built.setup));

  ASSERT_EQ(report.at("warnings").size(), 1u) << report.at("warnings").dump();
  const json& warning = report.at("warnings").at(0);
  EXPECT_EQ(fs::path(warning.at("file").get<std::string>()), built.project.dir() / "settings.txt");
  EXPECT_EQ(warning.at("line"), 8);
  // The misspelt key is in the file; the warning must bring up the correct spelling.
  EXPECT_NE(warning.at("text").get<std::string>().find("CreateDesktopItem"), std::string::npos) << warning;
  // Only the threads were given on the command line; the level and the strictness are what a build
  // uses when neither option is passed.
  EXPECT_EQ(report.at("build"), json::parse(R"({"level": 6, "threads": 2, "strict": false})"));
  const json& times = report.at("times");
  for (const char* step : {"check", "pack", "write", "total"}) EXPECT_GE(times.at(step).get<double>(), 0) << step;
  // The three steps can't take longer than the whole. The small allowance keeps tiny differences
  // between the separately reported figures from failing the test.
  EXPECT_GE(times.at("total").get<double>() + 0.0015,
            times.at("check").get<double>() + times.at("pack").get<double>() + times.at("write").get<double>());
}

// The report may name neither an input nor the output; a refused build
// writes no report.
TEST(BuildReportTest, RefusesToOverwriteAnInputOrTheOutput) {
  ProjectFixture project;
  const std::string settings = (project.dir() / "settings.txt").string();
  // Naming an input as the report and naming the output as the report end with different exit
  // codes, so the two refusals can be told apart.
  const std::vector<std::pair<std::string, int>> cases = {
      {settings, kExitBadInput}, {project.Out("setup.exe").string(), kExitUsage}};
  for (const auto& [report, code] : cases) {
    const CommandRun run = Mkinstaller({"build", project.dir().string(), "-o", project.Out("setup.exe").string(),
                                 "--stub", project.stub().string(), "--report", report});
    EXPECT_EQ(run.code, code) << report << ": " << run.err;
  }
  // The first case aimed the report at the settings file, so its content must still be what the
  // fixture wrote.
  EXPECT_EQ(ReadBytes(settings), ProjectFixture::kSettings);
  // The settings with the misspelt key replace the fixture's only after that comparison.
  project.Write("settings.txt", std::string(kSettings));
  const CommandRun refused = Mkinstaller({"build", project.dir().string(), "-o", project.Out("refused.exe").string(),
                                   "--stub", project.stub().string(), "--strict", "--report",
                                   project.Out("refused.json").string()});
  EXPECT_EQ(refused.code, kExitBadInput) << refused.err;
  EXPECT_FALSE(fs::exists(project.Out("refused.json")));
}

// The report's folder is looked at before the packing, as the output's is: a
// build that could not write its report has written no setup either.
TEST(BuildReportTest, AMissingReportFolderIsNamedBeforeTheSetupIsWritten) {
  ProjectFixture project;
  // The folder is deliberately not created; the space in its name also has to survive in the path.
  const fs::path report = project.Out("no such folder/setup.json");
  const CommandRun run = Mkinstaller({"build", project.dir().string(), "-o", project.Out("setup.exe").string(),
                                      "--stub", project.stub().string(), "--report", report.string()});
  EXPECT_EQ(run.code, kExitBadInput) << run.err;
  EXPECT_NE(run.err.find("does not exist: create it"), std::string::npos) << run.err;
  // The packing is announced with these words, so their absence shows that the build stopped
  // before it.
  EXPECT_EQ(run.out.find("packed on"), std::string::npos) << run.out;
  EXPECT_FALSE(fs::exists(project.Out("setup.exe")));
}

// An output that is a pipe is written into as it is; the report describes the
// bytes that went into it, which can't be read back from there.
TEST(BuildReportTest, DescribesWhatWentIntoAPipe) {
  ProjectFixture project;
  const std::string fifo = project.Out("pipe").string();
  // Without the pipe the output would become an ordinary file and the test would prove nothing, so
  // a failure stops it here.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  // The reader needs its own thread and must be started before the build: opening a pipe for
  // writing waits for a reader, and a pipe holds only a limited amount before the writer blocks.
  std::thread reader([&] {
    std::ifstream in(fifo, std::ios::binary);
    received.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  });
  const CommandRun run = Mkinstaller({"build", project.dir().string(), "-o", fifo, "--stub", project.stub().string(),
                                      "--report", project.Out("pipe.json").string()});
  // Joined before anything can leave the test, since destroying a running std::thread ends the
  // program. Only after this may the received bytes be read here.
  reader.join();
  ASSERT_EQ(run.code, 0) << run.err;
  const json report = json::parse(ReadBytes(project.Out("pipe.json").string()));
  EXPECT_EQ(report.at("ok"), true);
  EXPECT_EQ(report.at("size").get<std::size_t>(), received.size());
  EXPECT_EQ(report.at("blocks").at(2).at("entries").size(), 3u);
}

// A signature: where it sits, and whether the payload stands right before it
// (so that it covers the payload); a table that does not end the file is no
// signature the installer reads past.
TEST(InspectJsonTest, SaysWhereTheSignatureSits) {
  ProjectFixture project;
  const std::vector<uint8_t> bare = project.Build(project.Out("setup.exe"));
  // Each call signs a new copy of the same installer and returns the parsed report. The table's
  // size and the size named in the directory are separate, so that they can disagree.
  auto signed_with = [&](uint32_t table_size, uint32_t named_size) {
    std::vector<uint8_t> installer = bare;
    PeLayout layout;
    EXPECT_NO_THROW(layout = ReadPeLayout(installer));
    const std::size_t entry = layout.directories_at + 8 * kCertificateDirectory;
    // Written before the insertion, while the size is still the offset at which the table will
    // begin.
    WriteLittle32(installer.data() + entry, static_cast<uint32_t>(installer.size()));
    WriteLittle32(installer.data() + entry + 4, named_size);
    installer.insert(installer.end(), table_size, 0x5A);
    std::ostringstream out;
    PrintInspectJson("signed.exe", CheckInstaller(ParseInstallerImage(installer)), out);
    return json::parse(out.str());
  };
  const json whole = signed_with(24, 24);
  // The nested pairs make one JSON object, and the comparison covers it completely. The offset
  // equals the unsigned length because the table is appended directly behind it.
  EXPECT_EQ(whole.at("signature"), json({{"signed", true}, {"offset", bare.size()}, {"size", 24},
                                         {"ends_file", true}, {"covers_payload", true}}));
  EXPECT_EQ(whole.at("ok"), true);
  // 16 of 24 bytes are named, so 8 remain behind the table. "signed" is then false although the
  // directory does name a table.
  const json short_table = signed_with(24, 16);
  EXPECT_EQ(short_table.at("signature").at("signed"), false);
  EXPECT_EQ(short_table.at("signature").at("ends_file"), false);
  EXPECT_EQ(short_table.at("ok"), false);
  EXPECT_FALSE(short_table.at("problems").empty());
}

// A file that is no installer, and names that are not UTF-8 or hold control
// characters, still give one valid JSON object.
TEST(InspectJsonTest, StaysValidJsonForAnyInput) {
  TempDir dir;
  const std::string path = dir.PosixJoin("plain.exe");
  // The text starts like a program but has no program headers behind that.
  WriteBytes(path, "MZ not a program at all");
  const CommandRun run = Mkinstaller({"inspect", "--json", path});
  // The exit code reports the failure, yet the JSON is still written to the output in full.
  EXPECT_EQ(run.code, kExitBadInput);
  const json report = json::parse(run.out);
  EXPECT_EQ(report.at("ok"), false);
  EXPECT_TRUE(report.at("stub").is_null());
  EXPECT_TRUE(report.at("blocks").empty());
  EXPECT_NE(report.at("problems").at(0).get<std::string>().find("not an installer"), std::string::npos);

  // A file that can't be read at all: the same members, what is unknown null.
  for (const std::string& unreadable : {dir.PosixJoin("missing.exe"), dir.path()}) {
    const CommandRun none = Mkinstaller({"inspect", "--json", unreadable});
    EXPECT_EQ(none.code, kExitBadInput) << unreadable;
    const json object = json::parse(none.out);
    // The members of the readable file's report serve as the list of those that must be there, so
    // a consumer can rely on the same set in both cases.
    for (const auto& [key, value] : report.items()) EXPECT_TRUE(object.contains(key)) << unreadable << ": " << key;
    EXPECT_EQ(object.at("ok"), false);
    EXPECT_TRUE(object.at("size").is_null());
    EXPECT_TRUE(object.at("signature").is_null());
    EXPECT_EQ(object.at("problems").size(), 1u);
    EXPECT_NE(none.err.find("mkinstaller: " + unreadable + ": "), std::string::npos) << none.err;
  }

  // The literal has nine characters; the length 10 takes in its terminating zero as well, so a
  // zero byte inside a name has to survive the quoting too.
  EXPECT_EQ(json::parse(JsonQuoted(std::string("a\"b\\c\n\t\x01\x7f", 10))), std::string("a\"b\\c\n\t\x01\x7f", 10));
  // The valid two-byte character is kept, and each of the two stray bytes becomes one replacement
  // character, U+FFFD.
  EXPECT_EQ(json::parse(JsonQuoted("caf\xC3\xA9 \xFF\xFE")), "caf\xC3\xA9 \xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(BuildReportTest, SplitsWarningsIntoFileLineAndText) {
  struct Case {
    const char* warning;
    const char* file;
    int line;
    const char* text;
  };
  // The colon of a drive is not the end of the file name. A warning without a line number gets 0,
  // one without a place also gets an empty file name, and in the third case only the part before
  // the first colon and space is split off, so "a: b" stays whole.
  const Case cases[] = {
      {"settings.txt:12: \"Languges\" is never read", "settings.txt", 12, "\"Languges\" is never read"},
      {"C:\\src\\p\\lang\\de.lng: \"[install]\" lacks \"X\"", "C:\\src\\p\\lang\\de.lng", 0, "\"[install]\" lacks \"X\""},
      {"C:\\src\\p\\settings.txt:3: a: b", "C:\\src\\p\\settings.txt", 3, "a: b"},
      {"no place at all", "", 0, "no place at all"},
  };
  for (const Case& c : cases) {
    const WarningPlace place = SplitWarning(c.warning);
    EXPECT_EQ(place.file, c.file) << c.warning;
    EXPECT_EQ(place.line, c.line) << c.warning;
    EXPECT_EQ(place.text, c.text) << c.warning;
  }
}

}  // namespace
}  // namespace rq::test
