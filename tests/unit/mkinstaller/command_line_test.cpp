// The built mkinstaller program: exit code 0 on success, 1 on bad input with one
// message naming the file, 2 on bad usage, 3 on a fault of the builder.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/unit/mkinstaller/project_fixture.h"
#include "tools/mkinstaller/commands.h"
#include "tools/mkinstaller/compressor/compressor.h"

namespace rq::test {
namespace {

// Checks mkinstaller from its command line: exit codes, the text on stderr and stdout, and the
// files left behind. Most tests set up a ProjectFixture, start the built program through the shell
// with its output sent to files in the fixture's Out() folder, and then read those files back.
// Runs in one fixture reuse the same capture file, so each result is read into memory before the
// next run starts. Two tests call the builder's functions in process instead, with string streams
// in a CommandContext, to hand over exact arguments or to throw chosen exceptions.
struct Outcome {
  // Stays -1 when the shell itself did not end normally, which matches no expected code. A program
  // killed by a signal under a waiting shell gives 128 plus the signal number instead, such as 139
  // for SIGSEGV.
  int exit_code = -1;
  std::string err;
};

// Runs the program with `arguments` (already quoted for the shell).
Outcome RunProgram(const ProjectFixture& project, const std::string& arguments,
            const std::string& environment = "") {
  const std::string err_path = project.Out("stderr.txt").string();
  // `environment` stands before the program as a shell assignment, so it holds for this one
  // process only. The macro must expand to a string literal, since it is joined to its neighbours
  // at compile time.
  std::string command = environment + " '" RQ_MKINSTALLER_PATH "' " + arguments + " >/dev/null 2>'" +
                        err_path + "'";
  int status = std::system(command.c_str());
  Outcome outcome;
  // std::system returns a wait status, not the exit code: on Linux an exit code of 2 arrives as
  // 512, so it has to be unpacked before it is compared.
  outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  outcome.err = ReadBytes(err_path);
  return outcome;
}

// Single quotes keep spaces and dollar signs from the shell; the path itself must hold no single
// quote.
std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

struct Call {
  const char* name;
  std::string arguments;  // PROJECT, STUB and OUT are replaced
  int exit_code;
  const char* in_message;  // part of the one line on stderr; "" for none
};

// Holds no state, as each test makes its own ProjectFixture. The plain TESTs below share only the
// name: they derive from testing::Test, while the parameterized ones run as Calls/CommandLineTest,
// so the two kinds do not clash.
class CommandLineTest : public testing::TestWithParam<Call> {};

TEST_P(CommandLineTest, ExitCodeAndMessage) {
  ProjectFixture project;
  // Built for each row, so that GOOD names a real installer whichever row runs alone.
  project.Build(project.Out("good.exe"));
  project.Write("broken/settings.txt", "no sections here\n");
  std::string arguments = GetParam().arguments;
  // GOOD and BROKEN are replaced too. The values come already quoted, and the shell joins a quoted
  // part with what touches it: PROJECT/none.exe becomes '/tmp/x'/none.exe, still one argument.
  // Tokens are matched by case, so --stub and stub.exe are left alone.
  for (auto [token, value] : {std::pair<std::string, std::string>{"PROJECT", Quoted(project.dir())},
                              {"STUB", Quoted(project.stub())},
                              {"GOOD", Quoted(project.Out("good.exe"))},
                              {"BROKEN", Quoted(project.dir() / "broken")},
                              {"OUT", Quoted(project.Out("out.exe"))}}) {
    // Searches again from the start after each replacement, which ends only if no value contains
    // its own token. A path with one of these words in capitals would break the rows.
    for (std::size_t at; (at = arguments.find(token)) != std::string::npos;) {
      arguments.replace(at, token.size(), value);
    }
  }
  Outcome outcome = RunProgram(project, arguments);
  EXPECT_EQ(outcome.exit_code, GetParam().exit_code) << outcome.err;
  // A row without a message demands an empty stderr, so a successful command that prints even a
  // warning fails here.
  if (*GetParam().in_message == '\0') {
    EXPECT_EQ(outcome.err, "");
  } else {
    const std::string wanted = GetParam().in_message;
    // Only the text before a '*' is looked for: "/no/out.exe: the folder *" matches whatever
    // follows "the folder ". Without a '*', find gives npos and substr keeps the whole text.
    EXPECT_NE(outcome.err.find(wanted.substr(0, wanted.find('*'))), std::string::npos) << outcome.err;
    // The first newline must also be the last character: "ab\n" has size 3 and its newline at 2.
    // With an empty stderr both sides are npos and this passes, so it is the search above that
    // catches a missing message.
    EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << "one line: " << outcome.err;
  }
}

// The first field becomes the end of the test's name, so it must be unique and made of letters,
// digits or underscores. Rows that expect 1 give well-formed arguments whose files are unfit; rows
// that expect 2 fail on the arguments alone. DecompressOntoItsInput reaches good.exe by a second
// spelling, through PROJECT/.., so comparing the two paths as text would not be enough to pass it.
INSTANTIATE_TEST_SUITE_P(
    Calls, CommandLineTest,
    testing::Values(
        Call{"Help", "--help", 0, ""}, Call{"BuildHelp", "build --help", 0, ""},
        Call{"InspectHelp", "inspect --help", 0, ""}, Call{"ExtractHelp", "extract --help", 0, ""},
        Call{"CompressHelp", "compress --help", 0, ""},
        Call{"DecompressHelp", "decompress --help", 0, ""},
        Call{"Build", "build PROJECT -o OUT --stub STUB -j 3 -l 2", 0, ""},
        Call{"Inspect", "inspect GOOD", 0, ""},
        Call{"BrokenProject", "build BROKEN -o OUT --stub STUB", 1, "settings.txt"},
        Call{"StrictOnACleanProject", "build PROJECT -o OUT --stub STUB --strict", 0, ""},
        Call{"MissingStub", "build PROJECT -o OUT --stub PROJECT/none.exe", 1, "none.exe: missing"},
        Call{"InspectNoInstaller", "inspect STUB", 1, "stub.exe: not an installer"},
        Call{"InspectNoProgram", "inspect PROJECT/settings.txt", 1, "not an installer"},
        Call{"ExtractNoInstaller", "extract STUB OUT", 1, "not an installer"},
        Call{"StubThatIsNoStub", "build PROJECT -o OUT --stub PROJECT/files/bin/tool.exe", 1,
             "not an installer stub"},
        Call{"InstallerAsStub", "build PROJECT -o OUT --stub GOOD", 1, "can't be a stub"},
        Call{"IconThatIsNoIcon", "build PROJECT -o OUT --stub STUB --icon PROJECT/files/readme.txt", 1,
             "readme.txt: not an icon file"},
        Call{"HelpCommand", "help", 0, ""}, Call{"HelpForBuild", "help build", 0, ""},
        Call{"HelpForNoCommand", "help pack", 2, "no command \"pack\""},
        Call{"Version", "--version", 0, ""},
        Call{"DecompressNoStream", "decompress STUB OUT", 1, "no \"JC\" header"},
        Call{"CompressOntoItsInput", "compress GOOD GOOD", 1, "same file as the input"},
        Call{"DecompressOntoItsInput", "decompress GOOD PROJECT/../good.exe", 1,
             "same file as the input"},
        Call{"NoCommand", "", 2, "no command"},
        Call{"UnknownCommand", "pack PROJECT", 2, "unknown command \"pack\" (see \"mkinstaller --help\")"},
        Call{"NoOutput", "build PROJECT --stub STUB", 2, "-o"},
        Call{"LevelOutOfRange", "build PROJECT -o OUT --stub STUB -l 10", 2, "-l"},
        Call{"MemoryBudget", "build PROJECT -o OUT --stub STUB -j 4 --memory 64M", 0, ""},
        Call{"MemoryInGiB", "build PROJECT -o OUT --stub STUB --memory 1G", 0, ""},
        Call{"MemoryNoSize", "build PROJECT -o OUT --stub STUB --memory lots", 2, "--memory"},
        Call{"MemoryOfNothing", "build PROJECT -o OUT --stub STUB --memory 0", 2, "--memory"},
        Call{"MemoryUnknownUnit", "build PROJECT -o OUT --stub STUB --memory 3T", 2, "--memory"},
        Call{"UnknownOption", "inspect --fast GOOD", 2, "--fast"},
        Call{"MissingArgument", "extract GOOD", 2, "write mkinstaller extract INSTALLER.exe DIR"},
        Call{"FileForAProjectFolder", "build PROJECT/settings.txt -o OUT --stub STUB", 1,
             "not a project folder: name the folder that holds settings.txt"},
        Call{"OutputWithEquals", "build PROJECT --output=OUT --stub=STUB", 0, ""},
        Call{"FlagWithAValue", "build PROJECT -o OUT --stub STUB --strict=yes", 2, "--strict takes no value"},
        Call{"OutputWithoutItsOption", "build PROJECT OUT --stub STUB", 2,
             "write -o before the output file: -o "},
        Call{"NoProjectFolder", "build -o OUT --stub STUB", 2, "write the project folder after build"},
        Call{"OneInstallerTooMany", "inspect GOOD GOOD", 2, "not 2 arguments: remove"},
        Call{"UnknownOptionNamesTheKnownOnes", "build PROJECT --out OUT", 2, "its options are -o, --output"},
        Call{"HelpForHelp", "help help", 0, ""},
        Call{"HelpForHelpByOption", "help --help", 0, ""},
        Call{"VersionWithMore", "--version build", 2, "--version takes nothing after it"},
        // Named before the project is read and packed, so a broken project
        // does not hide it.
        Call{"OutputFolderMissing", "build BROKEN -o PROJECT/no/out.exe --stub STUB", 1,
             "/no/out.exe: the folder *"},
        Call{"OutputFolderIsAFile", "build PROJECT -o PROJECT/settings.txt/out.exe --stub STUB", 1,
             "settings.txt is not a folder"}),
    [](const testing::TestParamInfo<Call>& info) { return info.param.name; });

// A project with a file of two segments, built with every core and no
// budget, one thread, and budgets from ample to one piece at a time: the same
// installer each time.
TEST(CommandLineTest, BuildsTheSameBytesWhateverTheJobsAndTheMemory) {
  ProjectFixture project;
  std::string large;
  // Grows to at least 9 MiB (9437184 bytes). The numbers start over after 7919 records, about 100
  // KB, so the data has long repeats for the compressor to find.
  for (int i = 0; large.size() < 9u << 20; ++i) large += "record " + std::to_string(i % 7919) + ";\n";
  project.Write("files/data/large.dat", large);
  std::vector<uint8_t> first;
  for (const char* options : {"", "-j 1", "-j 3 --memory 1", "-j 8 --memory 100M", "-j 16 --memory 8G"}) {
    const std::filesystem::path out = project.Out("setup.exe");
    // Without this, a run that wrote nothing but returned 0 would be compared using the previous
    // run's installer and pass.
    std::filesystem::remove(out);
    // The level is fixed at 1 because it may change the stream; only the jobs and the memory may
    // differ between runs.
    const Outcome outcome = RunProgram(project, "build " + Quoted(project.dir()) + " -o " + Quoted(out) +
                                                    " --stub " + Quoted(project.stub()) + " -l 1 " + options);
    ASSERT_EQ(outcome.exit_code, 0) << options << ": " << outcome.err;
    const std::vector<uint8_t> built = FileBytes(out);
    // The first run, with neither option given, sets the bytes that the later ones must match.
    if (first.empty()) {
      first = built;
    } else {
      EXPECT_TRUE(built == first) << "\"" << options << "\" gave other bytes";
    }
  }
}

TEST(CommandLineTest, StubComesFromTheEnvironmentWhenNotGiven) {
  ProjectFixture project;
  Outcome outcome = RunProgram(project, "build " + Quoted(project.dir()) + " -o " + Quoted(project.Out("a.exe")),
                        "RQ_STUB=" + Quoted(project.stub()));
  EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
  // The fixture's own build gives the expected bytes. It writes to another name, so the output's
  // name must not find its way into the installer.
  EXPECT_EQ(FileBytes(project.Out("a.exe")), project.Build(project.Out("b.exe")));
}

TEST(CommandLineTest, StrictTurnsTheProjectCheckWarningsIntoAnError) {
  ProjectFixture project;
  // The extra key is one the project check warns about, while the project can still be built.
  project.Write("settings.txt", std::string(ProjectFixture::kSettings) + "CreateDesktopIten = 1\n");
  // Ends in "-o " so that each run adds an output of its own; the file left by the first run then
  // can't be mistaken for one written under --strict.
  const std::string build = "build " + Quoted(project.dir()) + " --stub " + Quoted(project.stub()) + " -o ";

  Outcome warned = RunProgram(project, build + Quoted(project.Out("warned.exe")));
  EXPECT_EQ(warned.exit_code, 0) << warned.err;
  EXPECT_NE(warned.err.find("warning: "), std::string::npos) << warned.err;
  EXPECT_TRUE(std::filesystem::exists(project.Out("warned.exe")));

  Outcome strict = RunProgram(project, build + Quoted(project.Out("strict.exe")) + " --strict");
  EXPECT_EQ(strict.exit_code, 1) << strict.err;
  EXPECT_NE(strict.err.find("CreateDesktopIten"), std::string::npos) << strict.err;
  EXPECT_NE(strict.err.find("--strict"), std::string::npos) << strict.err;
  // The refusal must come without leaving an installer behind, not just with a failing exit code.
  EXPECT_FALSE(std::filesystem::exists(project.Out("strict.exe")));
}

// The counterpart of RunProgram for stdout: stderr is dropped and the command has to succeed. It
// uses EXPECT because gtest's ASSERT macros can't be used in a function that returns a value.
std::string StandardOutput(const ProjectFixture& project, const std::string& arguments) {
  const std::string out_path = project.Out("stdout.txt").string();
  std::string command = "'" RQ_MKINSTALLER_PATH "' " + arguments + " >'" + out_path + "' 2>/dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0) << arguments;
  return ReadBytes(out_path);
}

// A builder copied away from the rest of the release looks for the stub
// beside itself only, and says what must stand there and where it comes from;
// the Linux builder of the source tree still takes the stub of its build.
TEST(CommandLineTest, ABuilderCopiedAloneSaysWhatMustStandBesideIt) {
  ProjectFixture project;
  // Does what RunProgram does, but for a copy of the program at a chosen place, since that place
  // decides where the stub is looked for. RQ_STUB is removed from the environment, or a value set
  // by the caller would supply the stub and hide the message.
  auto run = [&](const std::filesystem::path& program, const std::string& arguments) {
    std::filesystem::create_directories(program.parent_path());
    // The loop below copies to the same path twice, and without overwrite_existing the second copy
    // would throw.
    std::filesystem::copy_file(RQ_MKINSTALLER_PATH, program, std::filesystem::copy_options::overwrite_existing);
    const std::string err_path = project.Out("stderr.txt").string();
    const int status = std::system(("env -u RQ_STUB " + Quoted(program) + " " + arguments + " >/dev/null 2>'" +
                                    err_path + "'")
                                       .c_str());
    return Outcome{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadBytes(err_path)};
  };
  const std::filesystem::path alone = project.Out("tools/mkinstaller");
  // Both commands need the files beside the program: build and new must fail with the same
  // message, naming the folder of the copy and not the current one.
  for (const std::string& arguments :
       {"build " + Quoted(project.dir()) + " -o " + Quoted(project.Out("a.exe")), "new " + Quoted(project.Out("n"))}) {
    const Outcome outcome = run(alone, arguments);
    EXPECT_EQ(outcome.exit_code, 1) << arguments;
    EXPECT_NE(outcome.err.find("mkinstaller needs stub.exe, uninstaller.exe and the languages folder beside it (in " +
                               project.Out("tools").string() + "), as they come in the release zip"),
              std::string::npos)
        << outcome.err;
  }
  // Lays out the source tree's build: the program in tree/native finds the stub in the
  // neighbouring tree/windows, though nothing stands beside the program itself.
  std::filesystem::create_directories(project.Out("tree/windows"));
  std::filesystem::copy_file(project.stub(), project.Out("tree/windows/stub.exe"));
  const Outcome in_tree = run(project.Out("tree/native/mkinstaller"),
                              "build " + Quoted(project.dir()) + " -o " + Quoted(project.Out("t.exe")));
  EXPECT_EQ(in_tree.exit_code, 0) << in_tree.err;
}

// Windows' rule for a backslash before a quote ("C:\dir\" keeps the quote)
// gives an argument with a quote in it, which no Windows path has: said with
// the fix, before the command misreads the rest.
TEST(CommandLineTest, AQuoteKeptByATrailingBackslashIsNamedWithTheFix) {
  const struct {
    // The arguments as the program receives them, without its own name. In the first case the kept
    // quote has swallowed the rest of the line, so "-o" and the output are part of the second
    // argument; in the second case the quote is the last character and nothing was joined.
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"build", "C:\\src\\My Tool Setup\" -o C:\\out\\t.exe"},
       "mkinstaller: the argument 'C:\\src\\My Tool Setup\" -o C:\\out\\t.exe' holds a quote with more text after "
       "it: Windows reads a backslash before a closing quote (\\\") as a quote inside the argument, so the rest of "
       "the line joined it; drop the trailing backslash: \"C:\\src\\My Tool Setup\" -o C:\\out\\t.exe (see "
       "\"mkinstaller build --help\")\n"},
      {{"inspect", "C:\\out\\My Setups\""},
       "mkinstaller: the argument 'C:\\out\\My Setups\"' holds a quote at its end: Windows reads a backslash before a "
       "closing quote (\\\") as a quote inside the argument; drop the trailing backslash: \"C:\\out\\My Setups\" (see "
       "\"mkinstaller inspect --help\")\n"},
  };
  for (const auto& c : cases) {
    std::ostringstream out, err;
    // The last value turns on the check for kept quotes. It is left out in the context further
    // down, where the same arguments take the other path.
    CommandContext context{out, err, false, "", true};
    EXPECT_EQ(RunMkinstaller(c.args, context), kExitUsage);
    EXPECT_EQ(err.str(), c.message);
  }
  // Elsewhere a quote belongs to a name: the command goes on (and here finds no -o).
  std::ostringstream out, err;
  CommandContext context{out, err, false, ""};
  // The exit code is the same as with the check on, so only the message tells the two outcomes
  // apart.
  EXPECT_EQ(RunMkinstaller(cases[0].args, context), kExitUsage);
  EXPECT_NE(err.str().find("build needs -o OUT.exe"), std::string::npos) << err.str();
}

TEST(CommandLineTest, HelpAndVersionAnswerOnStandardOutput) {
  ProjectFixture project;
  struct Case {
    const char* arguments;
    const char* in_output;
  } cases[] = {
      {"help", "usage: mkinstaller COMMAND"},
      {"help build", "--icon FILE.ico"},
      {"help inspect", "whether the file is signed"},
      {"--version", "mkinstaller 1."},
  };
  for (const Case& c : cases) {
    EXPECT_NE(StandardOutput(project, c.arguments).find(c.in_output), std::string::npos)
        << c.arguments;
  }
  // Both ways of asking must print the same text. Each call reads stdout.txt before it returns, so
  // sharing that file does no harm in whichever order the two run.
  EXPECT_EQ(StandardOutput(project, "help extract"), StandardOutput(project, "extract --help"));
  EXPECT_EQ(StandardOutput(project, "help"), StandardOutput(project, "--help"));
}

TEST(CommandLineTest, CompressAndDecompressRoundTrip) {
  ProjectFixture project;
  const std::filesystem::path manual = project.dir() / "files/doc/manual.txt";
  // ASSERT stops the test here, as the next step needs the file this one writes.
  ASSERT_EQ(RunProgram(project, "compress " + Quoted(manual) + " " + Quoted(project.Out("m.jc")) + " -l 9")
                .exit_code,
            0);
  ASSERT_EQ(RunProgram(project, "decompress " + Quoted(project.Out("m.jc")) + " " + Quoted(project.Out("m.txt")))
                .exit_code,
            0);
  EXPECT_EQ(FileBytes(project.Out("m.txt")), FileBytes(manual));
  // The stream must be strictly smaller, header included, so manual.txt has to stay long and
  // repetitive enough to gain from compression.
  EXPECT_LT(std::filesystem::file_size(project.Out("m.jc")), std::filesystem::file_size(manual));
}

// The compressor refuses what it is never meant to be given with the C++
// library's logic errors. Reaching the command line, such a refusal is the
// builder's own fault: one line that names it so, and exit code 3, instead of
// the runtime ending the program with a message of its own.
TEST(CommandLineTest, CompressorFaultIsReportedAsTheBuildersOwn) {
  const uint8_t byte = 'x';
  // Valid but for its segment size, so that this is the one thing the compressor can refuse. The
  // null input is likewise given a size of 1, because an empty input is legal.
  CompressOptions no_segments;
  no_segments.segment_size = 0;
  struct Case {
    const char* name;
    std::function<void()> fault;
    const char* in_message;
  } cases[] = {
      {"LevelOutOfRange", [&] { CompressPackStream(&byte, 1, 0); }, "compression level out of range"},
      {"NoInputBytes", [&] { CompressPackStream(nullptr, 1, 6); }, "no input bytes"},
      {"SegmentsOfNoBytes", [&] { CompressPackStream(&byte, 1, 6, no_segments); }, "segments of no bytes"},
      {"AnyOtherException", [] { throw std::runtime_error("a failure of no kind listed"); },
       "a failure of no kind listed"},
  };
  for (const Case& c : cases) {
    std::ostringstream out, err;
    CommandContext context{out, err, false, ""};
    // Each fault throws before kExitOk is returned, so the code checked below can come only from
    // how RunReportingErrors handles the exception.
    const int code = RunReportingErrors({"build"}, context, [&] {
      c.fault();
      return kExitOk;
    });
    const std::string message = err.str();
    EXPECT_EQ(code, kExitFault) << c.name;
    EXPECT_NE(message.find(c.in_message), std::string::npos) << c.name << ": " << message;
    EXPECT_NE(message.find("a fault of mkinstaller, not of the input"), std::string::npos) << c.name;
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << c.name << ": " << message;
  }
}

}  // namespace
}  // namespace rq::test
