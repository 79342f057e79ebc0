#include "uninstaller/uninstaller_main.h"

#include "config/installer_files.h"
#include "config/syntax.h"
#include "ui/progress_window.h"
#include "uninstaller/known_roots.h"
#include "uninstaller/path_rules.h"
#include "uninstaller/removal.h"
#include "uninstaller/removal_plan.h"
#include "uninstaller/removal_scope.h"
#include "uninstaller/uninstall_log.h"
#include "uninstaller/uninstall_texts.h"
#include "uninstaller/uninstaller_copy.h"
#include "uninstaller/uninstaller_arguments.h"

namespace rq {
namespace {

constexpr std::size_t kListedAtMost = 20;
// The original ends right after its copy; this only bounds a wait gone wrong.
constexpr uint32_t kOriginalEndTimeoutMs = 60000;
// The copy's reply is one digit, its exit code; room for more tells a wrong one.
constexpr uint32_t kReplyLimit = 4;

// ASCII, as bytes: half the room of UTF-16 in the program; a literal, not
// a named array, which would be aligned to 32 bytes.
constexpr const char* kUsage =
    "Removes what the installation recorded in its log, then itself.\r\n\r\n"
    "/S or --quiet:  remove without questions or messages\r\n"
    "/?:  this text\r\n\r\n"
    "Exit code: 0 everything was removed, 1 something was left, 2 no readable installation log.";

// `more` after an empty line, when there is any.
void AppendParagraph(Text* text, const Text& more) {
  if (more.empty()) return;
  *text += u"\r\n\r\n";
  *text += more;
}

// What the rewritten log keeps: the recorded items in the removal's scope
// that are still there, the uninstaller's own line among them (it stays for
// the next run, and names the folder the log belongs to).
class StillThere : public EntryFilter {
 public:
  StillThere(FileSystem& files, const RemovalScope& scope) : files_(files), scope_(scope) {}
  bool Keep(const LogEntry& entry) override {
    Text clean;
    return CleanPath(entry.path, &clean) && scope_.RootLength(ComparableOfClean(clean)) != 0 &&
           PathExists(files_, clean);
  }

 private:
  FileSystem& files_;
  const RemovalScope& scope_;
};

// What a removal acts on, planned from the log at `log_path` once it is read
// for the uninstaller `original`: the installation folder (the log's, held
// from here on), the scope, the known roots and the plan, each made in its
// place.
struct Planned {
  Planned(Platform& p, const UninstallLog& log, const Text& log_path, const Text& original)
      : folder(p.files, ParentDirectory(log_path)),
        scope(RemovalScope::OfThisMachine(p.shell, folder.path())),
        roots(KnownRoots::OfThisMachine(p.env, p.shell)),
        plan(PlanRemoval(log, original, scope, roots)) {}
  // False when the log describes another folder than the one it lies in.
  bool NamesThisFolder() const { return !plan.has_lines || plan.names_installation_folder; }

  const RootFolder folder;
  const RemovalScope scope;
  const KnownRoots roots;
  const RemovalPlan plan;
};

class Run {
 public:
  Run(Platform& platform, Processes& processes, const UninstallerArguments& arguments)
      : p_(platform), processes_(processes), args_(arguments) {}

  int Original();
  int RemovingCopy();
  int FinishingCopy();
  // The usage box unless `quiet`. The copy's switches come from its original
  // only: anything else is refused this way, as an argument the uninstaller
  // does not know.
  int Refuse(bool quiet);

 private:
  // The removal for the uninstaller `original`, from the reading of its log
  // on: through the handle `held` (the removing copy's, which asks nothing)
  // or, given none, by name (the original, which asks first and then hands
  // the removal to a copy, or carries it out itself when none can run).
  int Remove(const Text& original, FileSystem::Handle held);
  // Reads the log of the uninstaller `uninstaller`: through `held` when
  // given, else through a handle of its own, kept in log_file_.
  bool ReadLog(const Text& uninstaller, FileSystem::Handle held = nullptr);
  int ReportNoLog(const Text& uninstaller);
  // The handles given to a copy's role, of the kinds `kinds`; none unless
  // this program runs as a copy, from a copy's folder in the temporary folder.
  std::vector<Processes::Handle> GivenToCopy(const char* kinds);
  Text SkippedNote(int skipped) const;
  // Removes through a copy in the temporary folder; false when no copy
  // could be made or started (`exit_code` then stays).
  bool RemoveThroughCopy(const Text& own, int* exit_code);
  int RemoveAndReport(const Planned& planned, const Text& original, bool in_place);
  // The final box; a copy hands its result to the original before it.
  int Finish(int exit_code, UninstallText which, const Text& details);
  void Show(UninstallText which, const Text& details);
  // The box of the text `which` (and `details` after it, when given), in the
  // log's language.
  MessageAnswer Ask(UninstallText which, MessageButtons buttons, const Text* details = nullptr);

  Platform& p_;
  Processes& processes_;
  const UninstallerArguments& args_;
  Text log_path_;
  UninstallLog log_;
  // The original's log, held from its reading until the copy has it.
  FileHandle log_file_;
  // The removing copy's: where its result goes, and the original, to wait on.
  Processes::Handle reply_ = nullptr;
  Processes::Handle original_process_ = nullptr;
};

MessageAnswer Run::Ask(UninstallText which, MessageButtons buttons, const Text* details) {
  const Text caption = LookUpUninstallText(log_.texts, UninstallText::kTitle);
  Text text = LookUpUninstallText(log_.texts, which);
  if (details != nullptr) AppendParagraph(&text, *details);
  return p_.desktop.ShowMessage(&caption, text, buttons);
}

void Run::Show(UninstallText which, const Text& details) {
  if (!args_.quiet) Ask(which, MessageButtons::kOk, &details);
}

// A log without a dated record holds nothing this uninstaller could act on,
// and is treated as no log, keeping the uninstaller that belongs to it.
bool Run::ReadLog(const Text& uninstaller, FileSystem::Handle held) {
  log_path_ = LogPathForUninstaller(uninstaller);
  if (log_path_.empty()) return false;
  if (held == nullptr) {
    log_file_ = FileHandle(p_.files, p_.files.Open(log_path_, kAccessRead, kShareRead, Disposition::kOpenExisting,
                                                   kFlagNone));
    if (!log_file_.IsOpen()) return false;
    held = log_file_.Get();
  }
  return ReadUninstallLog(p_.files, log_path_, &log_, held) && log_.has_records;
}

int Run::ReportNoLog(const Text& uninstaller) {
  return Finish(kUninstallNoLog, UninstallText::kNoLog, log_path_.empty() ? uninstaller : log_path_);
}

int Run::Finish(int exit_code, UninstallText which, const Text& details) {
  if (reply_ != nullptr) {
    const char code = static_cast<char>('0' + exit_code);
    processes_.WritePipe(reply_, &code, 1);
    processes_.Release(reply_);  // the original reads up to its end
    reply_ = nullptr;
  }
  Show(which, details);
  return exit_code;
}

int Run::Refuse(bool quiet) {
  if (!quiet) {
    // (Refused before any log is read: the built-in title.)
    const Text caption = LookUpUninstallText(log_.texts, UninstallText::kTitle);
    p_.desktop.ShowMessage(&caption, AsciiText(kUsage), MessageButtons::kOk);
  }
  return kUninstallIncomplete;
}

bool Run::RemoveThroughCopy(const Text& own, int* exit_code) {
  const Text temp = p_.env.TempPath();
  if (temp.empty()) return false;
  RemoveEarlierCopies(p_.files, temp);
  UninstallerCopy copy(p_.files, processes_);
  if (!copy.Make(temp, own)) return false;
  // The copy gets the log this run read and asked about, through the handle
  // that read it, a pipe for its result, and this process to wait on: all
  // inherited, so that no other program can pose as either side.
  Processes::Handle reply = nullptr, reply_end = nullptr;
  if (!processes_.MakePipe(&reply, &reply_end)) {
    copy.Remove();
    return false;
  }
  // Texts go into lists as copies only, in the whole uninstaller: it then
  // carries one growth routine for lists of texts, not a second for moves.
  const Text remove_for = kRemoveForSwitch, quiet = kQuietSwitch;
  std::vector<Text> arguments;
  arguments.push_back(remove_for);
  arguments.push_back(own);
  if (args_.quiet) arguments.push_back(quiet);
  int ended_with = 0;
  if (!processes_.Run(copy.program(), arguments, &ended_with,
                      {log_file_.Release(), reply_end, processes_.ThisProcess()})) {
    processes_.Release(reply);
    copy.Remove();
    return false;
  }
  copy.Release();
  // The exit code alone proves nothing: a killed copy may end with 0.
  char result[kReplyLimit] = {};
  uint32_t got = 0;
  processes_.ReadPipe(reply, result, kReplyLimit, &got);
  processes_.Release(reply);
  if (got != 1 || result[0] < '0' + kUninstallComplete || result[0] > '0' + kUninstallNoLog) {
    Show(UninstallText::kNoResult, log_path_);
    *exit_code = kUninstallNoLog;
  } else {
    *exit_code = result[0] - '0';
  }
  return true;
}

Text Run::SkippedNote(int skipped) const {
  Text note;
  if (skipped != 0) {
    note = LookUpUninstallText(log_.texts, UninstallText::kSkipped);
    note += u' ';
    note += IntegerToText(skipped);
  }
  return note;
}

int Run::RemoveAndReport(const Planned& planned, const Text& original, bool in_place) {
  // A removal that takes longer than about a second shows how far it has
  // come, as the installation does; unattended, nothing is shown.
  ProgressWindowing* const shown = p_.progress_windows != nullptr ? p_.progress_windows : p_.windows;
  ProgressWindow progress(args_.quiet ? nullptr : shown, p_.env);
  progress.Start(LookUpUninstallText(log_.texts, UninstallText::kTitle),
                 LookUpUninstallText(log_.texts, UninstallText::kProgressLine), planned.folder.path());
  RemovalOutcome outcome =
      CarryOutRemoval(p_.files, processes_, planned.plan, planned.roots, planned.scope, RetryPolicy(), &progress);
  progress.Close();
  const Text skipped = SkippedNote(planned.plan.skipped + outcome.skipped);
  // Run in place, the uninstaller can't remove its own file.
  if (in_place && PathExists(p_.files, original)) outcome.left.push_back(original);

  if (outcome.left.empty()) {
    // Held until the last step has taken the folder as its root (it closes
    // the pipe given to it then), so that it can't be renamed away before.
    // (The log lies beside the original: the folder is the original's.)
    const FileHandle folder_held(p_.files, in_place ? nullptr : p_.files.HoldDirectory(planned.folder.path()));
    Finish(kUninstallComplete, UninstallText::kDone, skipped);
    // The original's file, the log and the folder go once the original has
    // ended: the last step is given the original to wait on.
    Processes::Handle taken = nullptr, taken_end = nullptr;
    if (!in_place && processes_.MakePipe(&taken, &taken_end)) {
      char nothing = 0;
      uint32_t got = 0;
      const Text finish_for = kFinishForSwitch;
      std::vector<Text> arguments;
      arguments.push_back(finish_for);
      arguments.push_back(original);
      if (processes_.Run(p_.env.ModulePath(), arguments, nullptr, {original_process_, taken_end})) {
        processes_.ReadPipe(taken, &nothing, 1, &got);
      }
      original_process_ = nullptr;
      processes_.Release(taken);
    }
    return kUninstallComplete;
  }

  StillThere still_there(p_.files, planned.scope);
  RewriteUninstallLog(p_.files, log_path_, log_, still_there, planned.folder);
  Text listed;
  for (std::size_t i = 0; i < outcome.left.size() && i < kListedAtMost; ++i) {
    if (i > 0) listed += u"\r\n";
    listed += outcome.left[i];
  }
  if (outcome.left.size() > kListedAtMost) listed += u"\r\n\u2026";
  AppendParagraph(&listed, skipped);
  return Finish(kUninstallIncomplete, UninstallText::kPartial, listed);
}

int Run::Remove(const Text& original, FileSystem::Handle held) {
  const bool read = ReadLog(original, held);
  if (held != nullptr) p_.files.Close(held);  // the rewrite of a log with items left needs it let go
  if (!read) return ReportNoLog(original);
  const Planned planned(p_, log_, log_path_, original);
  if (!planned.NamesThisFolder()) return Finish(kUninstallNoLog, UninstallText::kOtherFolder, log_path_);
  const bool in_place = held == nullptr;
  if (in_place) {
    if (!args_.quiet && Ask(UninstallText::kConfirm, MessageButtons::kYesNo) != MessageAnswer::kYes) {
      return kUninstallIncomplete;
    }
    int exit_code = kUninstallIncomplete;
    if (RemoveThroughCopy(original, &exit_code)) return exit_code;
    // Without a copy the removal runs here, and this program's own file
    // stays; the log is let go, as its rewrite needs.
    log_file_.Close();
  }
  return RemoveAndReport(planned, original, in_place);
}

int Run::Original() { return Remove(p_.env.ModulePath(), nullptr); }

std::vector<Processes::Handle> Run::GivenToCopy(const char* kinds) {
  std::vector<Processes::Handle> given = processes_.HandlesGiven(args_.handles, kinds);
  if (!IsUninstallerCopy(p_.env.TempPath(), p_.env.ModulePath())) given.clear();
  return given;
}

int Run::RemovingCopy() {
  // Started by the original only: from a copy's folder in the temporary
  // folder, with the original's log, a pipe for the result and the original
  // itself, all inherited from it. What it removes is what the original read
  // and asked about: the log is read through the original's handle, not again
  // by name.
  const std::vector<Processes::Handle> given = GivenToCopy("fpP");
  if (given.empty()) return Refuse(args_.quiet);
  reply_ = given[1];
  original_process_ = given[2];
  const int result = Remove(args_.original, given[0]);
  processes_.Release(original_process_);
  return result;
}

int Run::FinishingCopy() {
  // Started by the removing copy only, once everything recorded for this
  // uninstaller is gone, with the original to wait on and a pipe to close,
  // both inherited from it.
  const std::vector<Processes::Handle> given = GivenToCopy("Pp");
  const Text log_path = LogPathForUninstaller(args_.original);
  if (log_path.empty() || given.empty()) {
    return Refuse(true);  // the last step shows nothing, even when it refuses
  }
  // The installation folder is taken while the removing copy, which waits for
  // the pipe's end, still holds it; whatever is put in its place later, the
  // three removals below land only in it.
  const Text folder = ParentDirectory(args_.original);
  const RootFolder root(p_.files, folder);
  processes_.Release(given[1]);
  processes_.WaitForProcess(given[0], kOriginalEndTimeoutMs);
  processes_.Release(given[0]);
  // Windows may hold on to a program's file for a moment after it ended.
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (root.Remove(args_.original) || !PathExists(p_.files, args_.original)) break;
    processes_.Pause(250);
  }
  root.Remove(log_path);
  if (!folder.empty() && !KnownRoots::OfThisMachine(p_.env, p_.shell).Contains(folder)) {
    RemoveDirectoryIfEmpty(root, p_.files, folder);
  }
  return kUninstallComplete;
}

}  // namespace

Text LogPathForUninstaller(const Text& uninstaller_path) {
  if (!EndsWithIgnoringCase(uninstaller_path, kUninstallerEnding)) return Text();
  return uninstaller_path.substr(0, uninstaller_path.size() - std::char_traits<char16_t>::length(kUninstallerEnding)) +
         kInstallLogEnding;
}

int UninstallerMain(Platform& platform, Processes& processes, const std::vector<Text>& arguments) {
  const UninstallerArguments args = ParseUninstallerArguments(arguments);
  Run run(platform, processes, args);
  if (args.usage) {
    // The usage box, also for an argument the uninstaller does not know,
    // unless quiet was asked for then.
    const int refused = run.Refuse(args.unknown && args.quiet);
    return args.unknown ? refused : kUninstallComplete;
  }
  switch (args.role) {
    case UninstallerRole::kRemovingCopy: return run.RemovingCopy();
    case UninstallerRole::kFinishingCopy: return run.FinishingCopy();
    case UninstallerRole::kOriginal: break;
  }
  return run.Original();
}

}  // namespace rq
