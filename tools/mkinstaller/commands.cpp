/*
 * Turns a command line into one run of a command and an exit code. Control passes from the entry
 * point through an error-reporting wrapper to a dispatcher, which picks the command by its first
 * argument. A command splits its remaining arguments with a shared parser, answers a help request
 * before it looks at anything else, checks the arguments and leaves the packing, reading or
 * unpacking to other modules. Failures travel as exceptions: usage errors, bad input and faults of
 * the program itself each get one line on the error stream and their own exit code. The commands
 * share no changing state; streams and settings of the caller come in through the context.
 */
#include "tools/mkinstaller/commands.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <new>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "payload/pack_decoder.h"
#include "payload/pack_format.h"
#include "tools/mkinstaller/common/build_error.h"
#include "tools/mkinstaller/common/byte_io.h"
#include "tools/mkinstaller/common/host_files.h"
#include "tools/mkinstaller/compressor/compressor.h"
#include "tools/mkinstaller/packing/installer_builder.h"
#include "tools/mkinstaller/packing/output_identity.h"
#include "tools/mkinstaller/project/files_section.h"
#include "tools/mkinstaller/template/project_template.h"
#include "tools/mkinstaller/project/ready_translations.h"
#include "tools/mkinstaller/readback/build_report.h"
#include "tools/mkinstaller/readback/inspect_json.h"
#include "tools/mkinstaller/readback/inspect_report.h"
#include "tools/mkinstaller/readback/installer_check.h"
#include "tools/mkinstaller/readback/installer_extractor.h"

namespace rq {

namespace fs = std::filesystem;

namespace {

// Shown for "help" alone and for a leading --help or -h. A new command needs a line here, a branch
// in RunCommand and an entry in kCommandHelps, as none of the three is made from another.
const char kMainHelp[] =
    "usage: mkinstaller COMMAND [ARGS]\n"
    "\n"
    "Builds a Windows installer from a project folder, and reads finished ones.\n"
    "\n"
    "commands:\n"
    "  new DIR                        write a project to start from\n"
    "  build PROJECT_DIR -o OUT.exe   build an installer\n"
    "  inspect INSTALLER.exe          show the payload's layout and verify every entry\n"
    "  extract INSTALLER.exe DIR      write the project back out\n"
    "  compress IN OUT                compress one file into one raw stream\n"
    "  decompress IN OUT              expand one raw stream\n"
    "\n"
    "  help [COMMAND]                 describe mkinstaller or one command\n"
    "\n"
    "\"mkinstaller help COMMAND\" (or \"mkinstaller COMMAND --help\") describes each command;\n"
    "\"mkinstaller --version\" prints the version.\n"
    "Exit codes: 0 success, 1 bad input, 2 bad usage, 3 a fault of mkinstaller.\n";

// The two defaults described here are worked out in New: the name by FolderName, the program from
// the name.
const char kNewHelp[] =
    "usage: mkinstaller new DIR [--name NAME] [--program PROGRAM.exe]\n"
    "\n"
    "Writes a project to start from into DIR (new or empty): settings.txt with every\n"
    "key, each explained in a comment; lang/, empty, as the builder's ready\n"
    "translations serve every language that \"Languages\" names; files/, empty, since\n"
    "everything in it is installed; and beside them ABOUT-THIS-PROJECT.txt, a note of\n"
    "what goes where, which is not installed.\n"
    "\n"
    "options:\n"
    "  --name NAME            the product's name: the window titles, the installation\n"
    "                         folder and the shortcuts; default: DIR's own name\n"
    "  --program PROGRAM.exe  the program to install and to start at the end;\n"
    "                         default: NAME without spaces, with \".exe\"\n"
    "\n"
    "Put PROGRAM.exe into DIR/files, then \"mkinstaller build DIR -o setup.exe --strict\".\n";

// The option names must agree with the lists that Build gives to Parse, and the described defaults
// of stub, jobs and memory with what Build and DefaultStub choose; nothing checks the text against
// the code.
const char kBuildHelp[] =
    "usage: mkinstaller build PROJECT_DIR -o OUT.exe [--stub STUB.exe] [--icon FILE.ico]\n"
    "                         [--uninstaller UNINSTALLER.exe] [-l LEVEL] [-j JOBS]\n"
    "                         [--memory SIZE] [--strict] [--report FILE.json]\n"
    "\n"
    "PROJECT_DIR holds settings.txt, lang/ID.lng for every identifier of \"Languages\"\n"
    "that the ready translations (languages/ beside the stub) don't serve, files/ with\n"
    "the application's files, and optionally its own uninstaller.exe.\n"
    "When settings.txt has no \"[files]\" section, one is generated from files/ (sorted\n"
    "by path, sizes, and modification dates in this machine's local time). With\n"
    "SOURCE_DATE_EPOCH set (seconds since 1970, such as the commit's time) no date is\n"
    "later than it and dates are taken in UTC, so that every checkout of one commit\n"
    "builds the same installer.\n"
    "\n"
    "options:\n"
    "  -o, --output OUT.exe   the installer to write\n"
    "  --stub STUB.exe        the installer program to carry the payload; default:\n"
    "                         $RQ_STUB when set, else stub.exe beside this program,\n"
    "                         as the release zip has it (the Linux builder of the\n"
    "                         source tree also takes build/windows/stub.exe)\n"
    "  --icon FILE.ico        the setup file's icon, also shown by its dialogs;\n"
    "                         default: the stub's own\n"
    "  --uninstaller PATH     the uninstaller to carry; default: the project's\n"
    "                         uninstaller.exe when it has one, else the built-in\n"
    "                         uninstaller.exe beside the stub\n"
    "  -l, --level LEVEL      compression level, 1 (fastest) to 9 (smallest); default 6\n"
    "  -j, --jobs JOBS        threads for the pieces of every entry (one for a file\n"
    "                         of up to 8 MiB, one per 8 MiB of a larger one); default:\n"
    "                         all cores\n"
    "  --memory SIZE          what the packing may plan to hold at once, such as 2G or\n"
    "                         512M (a bare number counts MiB); default: half of this\n"
    "                         machine's memory. Fewer pieces then run side by side;\n"
    "                         one that alone needs more still runs, alone\n"
    "  --strict               refuse the project when it draws any warning\n"
    "  --report FILE.json     also write a JSON report of the build: what inspect --json\n"
    "                         gives for the output, the warnings and the time of each\n"
    "                         step (written only when the build succeeds)\n"
    "\n"
    "The project is checked before it is packed: keys the installer would never read,\n"
    "shortcut records it can't use, texts missing from a language or too long for\n"
    "their controls each draw a warning naming the file and line.\n"
    "\n"
    "The setup file gets a version resource: \"ApplicationTitle\" as product name and\n"
    "description, \"ProductVersion\" (such as 1.4.2) and \"CompanyName\" from settings.txt.\n"
    "Sign the output last: any change after signing breaks the signature.\n"
    "\n"
    "The output is the same, byte for byte, for the same inputs and level, whatever JOBS\n"
    "and SIZE.\n";

// The promise about exit code 1 is kept by Inspect, which returns it both for a file that can't be
// read and for one whose check finds problems.
const char kInspectHelp[] =
    "usage: mkinstaller inspect INSTALLER.exe [--json]\n"
    "\n"
    "Shows the stub's size, whether the file is signed, each payload block and each\n"
    "entry (unpacked size U, packed size P, ratio, stored or compressed, and the file\n"
    "it installs), says whether the uninstaller is the built-in one or the project's\n"
    "own, and verifies every entry: it must decode to U bytes and match its\n"
    "checksum. Exits with 1, naming what is wrong and where, when anything is. A\n"
    "signature is not checked here (use the signing tool's verify command). It also\n"
    "gives the setup file's icon sizes and the fields of its version resource.\n"
    "\n"
    "options:\n"
    "  --json                 print one JSON object instead, for scripts (its fields\n"
    "                         are described in the guide; \"format\" is 1)\n";

const char kExtractHelp[] =
    "usage: mkinstaller extract INSTALLER.exe DIR\n"
    "\n"
    "Writes the project back out into DIR (new or empty): settings.txt as carried,\n"
    "lang/ID.lng, files/ by the \"[files]\" paths and uninstaller.exe. The extracted\n"
    "settings.txt keeps its \"[files]\" section, so \"mkinstaller build DIR\" with the same\n"
    "stub and level (and the same --icon, when it had one) gives the same installer byte\n"
    "for byte; a signature is not carried. Files get their packaged modification dates\n"
    "back where the section gives them.\n";

// The level's range and default are spelt out in the text, while Compress takes them from
// kMinLevel, kMaxLevel and kDefaultLevel: a change to those constants has to be repeated here and
// in kBuildHelp.
const char kCompressHelp[] =
    "usage: mkinstaller compress IN OUT [-l LEVEL]\n"
    "\n"
    "Compresses the file IN into one raw stream (\"JC\" header, checksum, tokens), as a\n"
    "compressed pack entry holds it. LEVEL 1 to 9, default 6.\n";

const char kHelpHelp[] =
    "usage: mkinstaller help [COMMAND]\n"
    "\n"
    "Describes mkinstaller, or the COMMAND named (new, build, inspect, extract, compress,\n"
    "decompress, help).\n";

// Both failures named here come from the one DecodesWhole call in Decompress, so its message can't
// tell them apart.
const char kDecompressHelp[] =
    "usage: mkinstaller decompress IN OUT\n"
    "\n"
    "Expands one raw stream; its size comes from the stream's header. Exits with 1\n"
    "when the stream is malformed or fails its checksum.\n";

// Raised with every change to what the builder writes or accepts.
const char kVersionText[] = "mkinstaller 1.2\n";

// Parse asks this before it looks at a command's own options, so no command has to list --help or
// -h among them.
bool IsHelp(const std::string& arg) { return arg == "--help" || arg == "-h"; }

// Splits arguments into positional ones and options; `value_options` take a value.
struct Arguments {
  // Plain arguments in the order given, without the command's name. A lone "-" counts as one too.
  std::vector<std::string> positional;
  // Option name and value in the order given, the name as typed but without "=value". Repeats are
  // kept; the commands go through the list from the front, so the last one wins.
  std::vector<std::pair<std::string, std::string>> options;
  // Options without a value that were present. Inspect relies on the list holding nothing but
  // --json and only asks whether it is empty.
  std::vector<std::string> flags;
  // Set by --help or -h at any place where an option may stand. A command must test it before it
  // counts arguments, or "build --help" would be refused for lacking a PROJECT_DIR.
  bool help = false;
};

// "the options are -o, --output, ..." for a usage error's advice.
std::string OptionList(const std::vector<std::string>& value_options, const std::vector<std::string>& flag_options) {
  std::string list;
  // Options with a value come first, then the flags, each in the order the command listed them.
  // For inspect the result is "its options are --json".
  for (const auto* names : {&value_options, &flag_options}) {
    for (const std::string& name : *names) list += (list.empty() ? "" : ", ") + name;
  }
  return list.empty() ? "it takes no options" : "its options are " + list;
}

// A long option may carry its value after "=" ("--output=OUT.exe"), as well as
// in the next argument.
Arguments Parse(const std::vector<std::string>& args, std::size_t first,
                const std::vector<std::string>& value_options,
                const std::vector<std::string>& flag_options = {}) {
  // Callers pass 1 as `first`, since args[0] is the command's name. Options and plain arguments
  // may be mixed in any order.
  Arguments parsed;
  for (std::size_t i = first; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Reading goes on after a help request, so "build --help --bogus" is still refused for its
    // unknown option.
    if (IsHelp(arg)) {
      parsed.help = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      // Only a "--" option is split at "=": "--output=a.exe" gives the name "--output", while
      // "-o=a.exe" keeps its whole text as name and is refused as unknown. Without "=" the npos
      // makes substr take the whole argument.
      const std::size_t equals = arg.compare(0, 2, "--") == 0 ? arg.find('=') : std::string::npos;
      const std::string name = arg.substr(0, equals);
      bool known = false;
      for (const std::string& option : value_options) {
        if (name != option) continue;
        if (equals != std::string::npos) {
          // The value is everything after the first "=", so it may hold further "=" signs, and it
          // may be empty.
          parsed.options.emplace_back(option, arg.substr(equals + 1));
        } else {
          // The next argument is taken as the value whatever it looks like: in "-o -h" the "-h" is
          // the output's name and no request for help.
          if (i + 1 >= args.size()) throw UsageError(arg + " needs a value: write " + arg + " and the value after it");
          // Stepping `i` here keeps the value from being read again as an argument of its own. The
          // loop over the names goes on afterwards, so a name must stand only once in
          // `value_options`, or a second argument would be swallowed.
          parsed.options.emplace_back(option, args[++i]);
        }
        known = true;
      }
      for (const std::string& option : flag_options) {
        if (name != option) continue;
        if (equals != std::string::npos) throw UsageError(option + " takes no value: write " + option + " alone");
        parsed.flags.push_back(option);
        known = true;
      }
      // A bare "--" also ends here, as it is longer than one character and matches no option: it
      // doesn't mark the end of the options.
      if (!known) {
        throw UsageError("unknown option " + name + "; " + OptionList(value_options, flag_options));
      }
    } else {
      parsed.positional.push_back(arg);
    }
  }
  return parsed;
}

// Refuses a command given too few or too many plain arguments, naming the
// first thing to change. `what` reads "INSTALLER.exe and DIR", `usage` is the
// whole command line as it should be.
void ExpectArguments(const Arguments& parsed, std::size_t count, const std::string& command,
                     const std::string& what, const std::string& usage) {
  const std::size_t given = parsed.positional.size();
  if (given < count) throw UsageError(command + " takes " + what + ": write mkinstaller " + usage);
  // positional[count] is the first argument too many: for "extract a.exe out more" the count is 2
  // and the message asks to remove "more".
  if (given > count) {
    throw UsageError(command + " takes " + what + ", not " + std::to_string(given) + " arguments: remove \"" +
                     parsed.positional[count] + "\"");
  }
}

// Reads a whole decimal number within low to high, both included, and throws UsageError for
// anything else. `option` is the spelling the user typed, so that the message repeats it.
long ParseNumber(const std::string& option, const std::string& text, long low, long high) {
  char* end = nullptr;
  long value = std::strtol(text.c_str(), &end, 10);
  // `end` stops at the first character that is no part of the number, so "6x" and "abc" are
  // refused by the second test. A number too large for long comes back as the largest long and
  // falls to the range test, as long as `high` is smaller than that.
  if (text.empty() || *end != '\0' || value < low || value > high) {
    throw UsageError(option + " takes a number from " + std::to_string(low) + " to " +
                     std::to_string(high) + ", not \"" + text + "\"");
  }
  return value;
}

// A memory size: a number of MiB, or with K, M or G (KiB, MiB, GiB) after it.
uint64_t ParseMemorySize(const std::string& option, const std::string& text) {
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
  // Whatever follows the digits is the unit, and it must match exactly: "2g" and "2 G" leave
  // `shift` at -1 and are refused.
  const std::string unit = end == nullptr ? "" : end;
  int shift = -1;
  if (unit.empty() || unit == "M" || unit == "MiB") shift = 20;
  if (unit == "K" || unit == "KiB") shift = 10;
  if (unit == "G" || unit == "GiB") shift = 30;
  // The first character must be a digit because strtoull would skip blanks and take "-1" as a huge
  // number. `shift < 0` has to stand before the last test, which shifts by it. That test caps the
  // size at 2^50 bytes, so with G the number may be at most 2^20, and the shift below can't
  // overflow.
  if (text.empty() || text[0] < '0' || text[0] > '9' || shift < 0 || value == 0 || value > (1ull << 50) >> shift) {
    throw UsageError(option + " takes a size such as 2G, 512M or 1024 (MiB), not \"" + text + "\"");
  }
  // "2G" becomes 2 << 30 = 2147483648 bytes, and "512" without a unit 512 << 20 = 536870912.
  return static_cast<uint64_t>(value) << shift;
}

// This program's folder.
fs::path OwnFolder(const std::string& own_path) {
  fs::path own = own_path.empty() ? fs::path("mkinstaller") : host::PathFromUtf8(own_path);
  std::error_code ec;
  // canonical() follows links, so a builder started through a link looks beside the real program,
  // where the release's other files stand. It fails when the path doesn't exist; the absolute path
  // then has to do.
  fs::path resolved = fs::canonical(own, ec);
  if (ec) resolved = fs::absolute(own, ec);
  return resolved.parent_path();
}

// $RQ_STUB, else stub.exe beside this program (as the release archive has it),
// else, for a builder built in the source tree, the stub of that build.
fs::path DefaultStub(const std::string& own_path) {
  const std::string from_environment = host::EnvironmentValue("RQ_STUB");
  // The variable wins even when it names no file: Build tests that afterwards and blames the
  // variable. An empty value counts as not set.
  if (!from_environment.empty()) return host::PathFromUtf8(from_environment);
  const fs::path folder = OwnFolder(own_path);
  const fs::path beside = folder / "stub.exe";
  std::error_code ec;
  const fs::path build_tree = host::BuildTreeStub(folder);
  // When neither place has a stub to offer, the path beside the program is returned although no
  // file is there, so that the caller's message names the place where the user should put it.
  if (fs::is_regular_file(beside, ec) || build_tree.empty()) return beside;
  return build_tree;
}

// What a builder copied away from the rest of the release needs back.
std::string WhatStandsBeside(const std::string& own_path) {
  const fs::path folder = OwnFolder(own_path);
  const fs::path build_tree = host::BuildTreeStub(folder);
  // The hint about the source tree is added only when BuildTreeStub gives a path, so users of the
  // release zip don't read about a folder they don't have.
  return "mkinstaller needs stub.exe, uninstaller.exe and the languages folder beside it (in " + Shown(folder) +
         "), as they come in the release zip: unpack the whole zip and run mkinstaller from its folder, or "
         "copy those three beside it" +
         (build_tree.empty() ? std::string()
                             : " (a builder of the source tree's build also looks in " +
                                   Shown(build_tree.parent_path()) + ", where make build puts them)") +
         "; or pass --stub STUB.exe, or set RQ_STUB";
}

// Whether two paths, made absolute and normal, are spelled alike: the report
// and the output before either exists.
bool SamePath(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  // For example "out/../a.json" and "a.json" come out alike. The disk isn't asked whether two
  // differently spelled paths lead to one file.
  return fs::absolute(a, ec).lexically_normal() == fs::absolute(b, ec).lexically_normal();
}

// Fills BuildOptions from defaults, then options, then the project folder, and refuses wrong usage
// before the stub is looked for. BuildInstaller does the work; the report is made afterwards from
// the record it fills.
int Build(const std::vector<std::string>& args, CommandContext& context) {
  Arguments parsed = Parse(args, 1,
                           {"-o", "--output", "--stub", "--icon", "--uninstaller", "-l", "--level", "-j",
                            "--jobs", "--memory", "--report"},
                           {"--strict"});
  if (parsed.help) {
    context.out << kBuildHelp;
    return kExitOk;
  }
  BuildOptions options;
  options.level = kDefaultLevel;
  unsigned cores = std::thread::hardware_concurrency();
  // hardware_concurrency() may give 0 when the number of cores can't be told; one job is used
  // then.
  options.jobs = cores == 0 ? 1 : cores;
  options.memory = host::PhysicalMemoryBytes() / 2;
  bool have_stub = false;
  // Short and long spellings set the same field, so in "-l 3 --level 9" the later 9 holds. `name`
  // is handed to the number parsers as typed, for their messages.
  for (const auto& [name, value] : parsed.options) {
    if (name == "-o" || name == "--output") options.output = host::PathFromUtf8(value);
    if (name == "--stub") {
      options.stub = host::PathFromUtf8(value);
      have_stub = true;
    }
    if (name == "--icon") options.icon = host::PathFromUtf8(value);
    if (name == "--uninstaller") options.uninstaller = host::PathFromUtf8(value);
    if (name == "-l" || name == "--level") {
      options.level = static_cast<int>(ParseNumber(name, value, kMinLevel, kMaxLevel));
    }
    if (name == "-j" || name == "--jobs") {
      options.jobs = static_cast<unsigned>(ParseNumber(name, value, 1, 1024));
    }
    if (name == "--memory") options.memory = ParseMemorySize(name, value);
    if (name == "--report") options.report = host::PathFromUtf8(value);
  }
  // Each refusal names the first thing to change.
  if (parsed.positional.empty()) throw UsageError("build takes one PROJECT_DIR: write the project folder after build");
  // "build demo setup.exe" most likely lacks the -o, so the advice is "-o setup.exe". Once an
  // output is known, the second argument is simply one too many. This is why the options are read
  // before the plain arguments are counted.
  if (parsed.positional.size() > 1) {
    const std::string& second = parsed.positional[1];
    throw UsageError("build takes one PROJECT_DIR, not " + std::to_string(parsed.positional.size()) + " (\"" +
                     parsed.positional[0] + "\", \"" + second + "\", ...)" +
                     (options.output.empty() ? "; write -o before the output file: -o " + second
                                             : "; remove \"" + second + "\""));
  }
  // An empty value, as in "--output=", is caught here as well.
  if (options.output.empty()) throw UsageError("build needs -o OUT.exe: write -o and the installer to write");
  options.project_dir = host::PathFromUtf8(parsed.positional[0]);
  // A stub named with --stub isn't tested here. Only the default is, since its message has to
  // explain where the stub was expected and how to supply one.
  if (!have_stub) {
    options.stub = DefaultStub(context.own_path);
    std::error_code ec;
    if (!fs::is_regular_file(options.stub, ec)) {
      // Says which advice fits: correcting RQ_STUB when it is set, or else restoring the files
      // beside the program. In the second case the path named is stub.exe in the program's own
      // folder.
      const bool from_environment = !host::EnvironmentValue("RQ_STUB").empty();
      throw BuildError(Shown(from_environment ? options.stub : OwnFolder(context.own_path) / "stub.exe") +
                       ": missing; " +
                       (from_environment ? std::string("RQ_STUB names it: set it to the stub")
                                         : WhatStandsBeside(context.own_path)));
    }
  }
  for (const std::string& flag : parsed.flags) {
    if (flag == "--strict") options.strict = true;
  }
  // Progress is asked for only when the error stream is a terminal, which keeps it out of logs and
  // pipes.
  options.progress = context.err_is_terminal;
  // The report is written after the installer, so with one path for both it would replace the
  // installer just built. The test stands before the build so that no time is spent on it.
  if (!options.report.empty() && SamePath(options.report, options.output)) {
    throw UsageError("--report and -o name the same file: write the report elsewhere");
  }
  options.dates = DateRuleFrom(host::EnvironmentValue("SOURCE_DATE_EPOCH"));
  // A steady clock, so that setting the machine's time during a long build doesn't falsify the
  // total.
  const auto start = std::chrono::steady_clock::now();
  BuildRecord record;
  BuildInstaller(options, context.out, context.err, &record);
  if (!options.report.empty()) {
    // The report describes the finished bytes, parsed and checked again, as inspect would see
    // them. They are moved out of the record to spare a copy of the whole installer, so nothing
    // below may count on record.installer.
    InstallerCheck check = CheckInstaller(ParseInstallerImage(std::move(record.installer)));
    // Taken after the check, so the total includes reading the installer back but not writing the
    // report.
    const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::ostringstream report;
    PrintBuildReport(Shown(options.output), check, record, options, total, report);
    // The report is put together in memory first: a failure while making it leaves no half-written
    // JSON file.
    const std::string text = report.str();
    WriteFileBytes(options.report, Bytes(text.begin(), text.end()));
    context.out << "report: " << Shown(options.report) << "\n";
  }
  return kExitOk;
}

// Prints the report, or with --json one object, on the output stream and each problem on the error
// stream, so a script can parse the output as it is.
int Inspect(const std::vector<std::string>& args, CommandContext& context) {
  Arguments parsed = Parse(args, 1, {}, {"--json"});
  if (parsed.help) {
    context.out << kInspectHelp;
    return kExitOk;
  }
  ExpectArguments(parsed, 1, "inspect", "one INSTALLER.exe", "inspect INSTALLER.exe");
  fs::path path = host::PathFromUtf8(parsed.positional[0]);
  InstallerImage image;
  try {
    image = ReadInstallerImage(path);
  } catch (const BuildError& error) {
    // Without --json the error goes on to RunReportingErrors, which prints it and returns the same
    // exit code as the branch below.
    if (parsed.flags.empty()) throw;
    // A script reads one object even for a file that can't be read at all.
    const std::string what = error.what();
    // The JSON call gets the path as an argument of its own, so a message that begins with it is
    // cut: "a.exe: missing" becomes "missing". rfind with position 0 tests only the beginning. The
    // error stream still gets the full message.
    const std::string named = Shown(path) + ": ";
    PrintUnreadableInspectJson(Shown(path), what.rfind(named, 0) == 0 ? what.substr(named.size()) : what,
                               context.out);
    context.err << "mkinstaller: " << what << '\n';
    return kExitBadInput;
  }
  InstallerCheck check = CheckInstaller(std::move(image));
  // Problems decide the result for JSON; the text report replaces it with its own verdict.
  bool ok = check.problems.empty();
  if (parsed.flags.empty()) {
    ok = PrintInspectReport(Shown(path), check, context.out);
  } else {
    PrintInspectJson(Shown(path), check, context.out);
  }
  for (const std::string& problem : check.problems) {
    context.err << "mkinstaller: " << Shown(path) << ": " << problem << '\n';
  }
  return ok ? kExitOk : kExitBadInput;
}

int Extract(const std::vector<std::string>& args, CommandContext& context) {
  // With empty lists any option but help is refused, and OptionList then says that the command
  // takes none.
  Arguments parsed = Parse(args, 1, {});
  if (parsed.help) {
    context.out << kExtractHelp;
    return kExitOk;
  }
  ExpectArguments(parsed, 2, "extract", "INSTALLER.exe and DIR", "extract INSTALLER.exe DIR");
  ExtractInstaller(host::PathFromUtf8(parsed.positional[0]), host::PathFromUtf8(parsed.positional[1]),
                   context.out);
  return kExitOk;
}

// The output is written only after the whole input has been read and compressed, so a failure up
// to then leaves an existing OUT as it was.
int Compress(const std::vector<std::string>& args, CommandContext& context) {
  Arguments parsed = Parse(args, 1, {"-l", "--level"});
  if (parsed.help) {
    context.out << kCompressHelp;
    return kExitOk;
  }
  int level = kDefaultLevel;
  for (const auto& [name, value] : parsed.options) {
    // No test of the name is needed while both accepted options mean the level. Another option
    // with a value would need one, as in Build.
    level = static_cast<int>(ParseNumber(name, value, kMinLevel, kMaxLevel));
  }
  ExpectArguments(parsed, 2, "compress", "IN and OUT", "compress IN OUT");
  const fs::path in = host::PathFromUtf8(parsed.positional[0]);
  const fs::path out = host::PathFromUtf8(parsed.positional[1]);
  // Must come before the write below, which would otherwise replace the user's input when IN and
  // OUT are one file.
  RefuseOutputThatIsAnInput(out, {in});
  Bytes input = ReadFileBytes(in);
  // A stream's header keeps the unpacked size in 32 bits, which Decompress reads back, so
  // 4294967295 bytes is the most that fits.
  if (input.size() > 0xFFFFFFFFu) {
    throw BuildError(Shown(in) + ": a stream holds less than 4 GiB");
  }
  WriteFileBytes(out, CompressPackStream(input.data(), input.size(), level));
  return kExitOk;
}

int Decompress(const std::vector<std::string>& args, CommandContext& context) {
  Arguments parsed = Parse(args, 1, {});
  if (parsed.help) {
    context.out << kDecompressHelp;
    return kExitOk;
  }
  ExpectArguments(parsed, 2, "decompress", "IN and OUT", "decompress IN OUT");
  // Kept as typed for the messages; the path for file access is made from it where needed.
  const std::string& in = parsed.positional[0];
  const fs::path out = host::PathFromUtf8(parsed.positional[1]);
  RefuseOutputThatIsAnInput(out, {host::PathFromUtf8(in)});
  Bytes stream = ReadFileBytes(host::PathFromUtf8(in));
  // The length is tested first, so that the two magic bytes and the size field below are not read
  // past the end of a short file.
  if (stream.size() < pack::kStreamHeaderSize || stream[0] != pack::kMagic0 || stream[1] != pack::kMagic1) {
    throw BuildError(in + ": not a compressed stream (no \"JC\" header)");
  }
  // Keeps the cast to 32 bits in the DecodesWhole call from cutting off the length.
  if (stream.size() > 0xFFFFFFFFu) throw BuildError(in + ": too large for a stream");
  // So far this is only what the header claims. It sets the size of the buffer, and DecodesWhole
  // then has to confirm it.
  uint32_t size = ReadLittle32(stream.data() + pack::kStreamSizeAt);
  Bytes output;
  // A header may claim nearly 4 GiB whatever the file's own length. Catching the failure here
  // names the file and the size, where RunReportingErrors would say just "out of memory".
  try {
    output.assign(size, 0);
  } catch (const std::bad_alloc&) {
    throw BuildError(in + ": the header gives " + std::to_string(size) +
                     " bytes, more than this machine can hold");
  }
  // OUT is touched only after this succeeds, so a damaged stream never leaves a partly decoded
  // file.
  if (!DecodesWhole(stream.data(), static_cast<uint32_t>(stream.size()), &output)) {
    throw BuildError(in + ": the stream is malformed or fails its checksum (it does not decode to " +
                     std::to_string(size) + " bytes)");
  }
  WriteFileBytes(out, output);
  return kExitOk;
}

// The folder's own name, for a project whose name is not given.
std::string FolderName(const fs::path& dir) {
  fs::path name = dir.filename();
  // A path that ends in a separator has an empty filename(): for "demo/" the parent_path() is
  // "demo", and its filename is the name wanted.
  if (name.empty()) name = dir.parent_path().filename();
  std::error_code ec;
  if (name.empty() || name == "." || name == "..") name = fs::absolute(dir, ec).lexically_normal().filename();
  return Shown(name);
}

// Settles the name, the program and the languages before WriteNewProject is called, so a refusal
// here leaves DIR untouched.
int New(const std::vector<std::string>& args, CommandContext& context) {
  Arguments parsed = Parse(args, 1, {"--name", "--program"});
  if (parsed.help) {
    context.out << kNewHelp;
    return kExitOk;
  }
  ExpectArguments(parsed, 1, "new", "one DIR", "new DIR");
  NewProject project;
  project.dir = host::PathFromUtf8(parsed.positional[0]);
  for (const auto& [name, value] : parsed.options) {
    if (name == "--name") project.name = value;
    if (name == "--program") project.program = value;
  }
  // An empty value, as in "--name=", counts as not given. The name has to be settled first, since
  // the default program is made from it.
  if (project.name.empty()) project.name = FolderName(project.dir);
  if (project.program.empty()) {
    // Only spaces are dropped: "My App" gives "MyApp.exe". A program given with --program is used
    // as written, with nothing added.
    for (char c : project.name) {
      if (c != ' ') project.program += c;
    }
    project.program += ".exe";
  }
  // The translations are looked for by way of the default stub, so RQ_STUB decides here too,
  // although this command has no --stub option.
  const fs::path ready = ReadyTranslationsDir(DefaultStub(context.own_path));
  project.languages = ListReadyTranslations(ready);
  if (project.languages.empty()) {
    // As in Build, the advice depends on whether RQ_STUB chose the place or the program's own
    // folder did.
    throw BuildError(Shown(ready) + ": no ready translations there; " +
                     (host::EnvironmentValue("RQ_STUB").empty() ? WhatStandsBeside(context.own_path)
                                                                : std::string("set RQ_STUB to a stub that has them beside it")));
  }
  WriteNewProject(project, context.out);
  return kExitOk;
}

// Ties a command's name to its help text. Both point to constants that last as long as the
// program, so nothing is owned here.
struct CommandHelp {
  const char* name;
  const char* text;
};
// Serves two readers: Help prints the text, and RunReportingErrors uses the names to decide
// whether a usage error may point to "mkinstaller COMMAND --help". A command left out would still
// run but be undescribed in both places.
const CommandHelp kCommandHelps[] = {
    {"new", kNewHelp},           {"build", kBuildHelp},       {"inspect", kInspectHelp},       {"extract", kExtractHelp},
    {"compress", kCompressHelp}, {"decompress", kDecompressHelp}, {"help", kHelpHelp},
};

// args[0] is "help" itself, so a size of 1 means that no command was named and a size above 2 that
// there were too many.
int Help(const std::vector<std::string>& args, CommandContext& context) {
  if (args.size() == 1) {
    context.out << kMainHelp;
    return kExitOk;
  }
  if (args.size() > 2) throw UsageError("help takes at most one COMMAND: write mkinstaller help " + args[1]);
  // Makes "help --help" describe the help command instead of searching the table for a command
  // called "--help".
  if (IsHelp(args[1])) {
    context.out << kHelpHelp;
    return kExitOk;
  }
  for (const CommandHelp& help : kCommandHelps) {
    if (args[1] == help.name) {
      context.out << help.text;
      return kExitOk;
    }
  }
  throw UsageError("no command \"" + args[1] + "\" to describe");
}

// Chooses by the first argument alone and passes the whole list on, the name included, which is
// why the commands start parsing at 1.
int RunCommand(const std::vector<std::string>& args, CommandContext& context) {
  if (args.empty()) throw UsageError("no command given");
  const std::string& command = args[0];
  // Help is given whatever follows, unlike --version below, which refuses further arguments.
  if (IsHelp(command)) {
    context.out << kMainHelp;
    return kExitOk;
  }
  if (command == "--version") {
    if (args.size() > 1) throw UsageError("--version takes nothing after it: write mkinstaller --version alone");
    context.out << kVersionText;
    return kExitOk;
  }
  if (command == "help") return Help(args, context);
  if (command == "new") return New(args, context);
  if (command == "build") return Build(args, context);
  if (command == "inspect") return Inspect(args, context);
  if (command == "extract") return Extract(args, context);
  if (command == "compress") return Compress(args, context);
  if (command == "decompress") return Decompress(args, context);
  throw UsageError("unknown command \"" + command + "\"");
}

// Windows splits its command line by a rule under which a backslash before a
// quote makes the quote part of the argument: "C:\My Setup\" -o x.exe comes
// as the one argument C:\My Setup" -o x.exe. No Windows path holds a quote, so
// one in an argument is that mistake: said here, with the fix, before the
// command misreads what is left.
void RefuseQuoteSwallowedByBackslash(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    // The first quote is where the user's argument was meant to end. From C:\My Setup" -o x.exe
    // come `before` as C:\My Setup and `after` as " -o x.exe" with its leading blank, so the
    // advice can show the line as it should have been typed.
    const std::size_t quote = arg.find('"');
    if (quote == std::string::npos) continue;
    const std::string before = arg.substr(0, quote);
    const std::string after = arg.substr(quote + 1);
    throw UsageError("the argument '" + arg + "' holds a quote" +
                     (after.empty() ? std::string(" at its end") : " with more text after it") +
                     ": Windows reads a backslash before a closing quote (\\\") as a quote inside the argument" +
                     (after.empty() ? std::string() : ", so the rest of the line joined it") +
                     "; drop the trailing backslash: \"" + before + "\"" + after);
  }
}

}  // namespace

// Runs `command` and turns what it throws into one line and an exit code. The handler for
// std::exception has to stay last: bad_alloc, filesystem_error and logic_error derive from it and
// would be reported as faults if it stood above them.
int RunReportingErrors(const std::vector<std::string>& args, CommandContext& context,
                       const std::function<int()>& command) {
  try {
    return command();
  } catch (const UsageError& error) {
    // Only a command that exists has help of its own to point to.
    bool known = false;
    // "build" without a folder thus points to "mkinstaller build --help", but an unknown "biuld"
    // to "mkinstaller --help". `args` may be empty here, as a missing command is a usage error
    // too, so that is tested before args[0] is read.
    for (const CommandHelp& help : kCommandHelps) {
      known = known || (!args.empty() && args[0] == help.name);
    }
    std::string command = known ? args[0] + " " : "";
    context.err << "mkinstaller: " << error.what() << " (see \"mkinstaller " << command
                << "--help\")\n";
    return kExitUsage;
  } catch (const BuildError& error) {
    context.err << "mkinstaller: " << error.what() << '\n';
    return kExitBadInput;
  } catch (const fs::filesystem_error& error) {
    context.err << "mkinstaller: " << error.what() << '\n';
    return kExitBadInput;
  } catch (const std::bad_alloc&) {
    // Reported as bad input and not as a fault, since a large project or file can exhaust the
    // memory without any mistake in the program.
    context.err << "mkinstaller: out of memory\n";
    return kExitBadInput;
  } catch (const std::logic_error& error) {
    // The compressor's checks of its own work (and of arguments the builder
    // should never pass it): no input is to blame.
    context.err << "mkinstaller: internal fault: " << error.what()
                << "; this is a fault of mkinstaller, not of the input: please report it\n";
    return kExitFault;
  } catch (const std::exception& error) {
    // Every failure the builder expects is one of the above: whatever else
    // comes this far is its own fault too, and gets one line, not the
    // runtime's end of the program.
    context.err << "mkinstaller: internal fault: " << error.what()
                << "; this is a fault of mkinstaller, not of the input: please report it\n";
    return kExitFault;
  }
}

// Everything runs inside the wrapper, the quote check included, so that its UsageError is reported
// like the others. It must come before RunCommand, which would take the joined text for a single
// path. Other systems are left out because a quote is an ordinary character in their file names.
int RunMkinstaller(const std::vector<std::string>& args, CommandContext& context) {
  return RunReportingErrors(args, context, [&] {
    if (context.windows_command_line) RefuseQuoteSwallowedByBackslash(args);
    return RunCommand(args, context);
  });
}

}  // namespace rq
