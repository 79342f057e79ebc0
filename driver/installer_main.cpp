#include "driver/installer_main.h"

#include "driver/program_start.h"
#include "config/installer_files.h"
#include "config/language_keys.h"
#include "install/configuration_steps.h"
#include "install/extraction.h"
#include "install/file_ops.h"
#include "install/install_log.h"
#include "install/installer_message.h"
#include "install/shortcuts.h"
#include "install/work_directory.h"
#include "install/work_files.h"
#include "payload/payload_container.h"
#include "ui/dialog_state.h"
#include "ui/language_dialog.h"
#include "ui/options_dialog.h"
#include "ui/progress_window.h"

namespace rq {
namespace {

constexpr uint32_t kNameSearchLimitMs = 1000;

// Others may read the installer while it runs, nobody may change it.
bool OpenInstallerFile(Session& session) {
  const Text path = session.env().ModulePath();
  if (path.empty()) return false;
  FileSystem& files = session.files();
  session.installer_file =
      FileHandle(files, files.Open(path, kAccessRead, kShareRead, Disposition::kOpenExisting, kFlagNone));
  return session.installer_file.IsOpen();
}

// Everything that happens with the work directory in place. The progress window
// starts its clock with the installation step.
RunOutcome RunStepsInWorkDirectory(Session& session, ProgressWindow& progress) {
  if (!ExtractSettingsBlock(session) || !LoadSettingsFile(session) || !LoadLanguageBlock(session)) {
    return RunOutcome::kFailed;
  }
  // Without a single language there is nothing the dialogs could show.
  if (session.languages.empty()) return RunOutcome::kFailed;
  // A dialog that is cancelled or closed ends the run without installing
  // anything, and silently. One whose window can't be made is a failure, which
  // the report shows (in the first language, loaded by then): the user who
  // started the installer and saw nothing at all would be left guessing.
  DialogState dialogs;
  DialogResult result = RunLanguageDialog(session, dialogs);
  if (result == DialogResult::kConfirmed) result = RunOptionsDialog(session, dialogs);
  if (result == DialogResult::kNoWindow) return RunOutcome::kFailed;
  if (result == DialogResult::kCancelled) return RunOutcome::kCancelled;
  const Text& line = session.strings.Get(kProgressLineKey);
  progress.Start(session.strings.Get(lang::kInstallTitle), line.empty() ? Text(kBuiltInProgressLine) : line);
  session.progress = &progress;
  return RunInstallation(session) ? RunOutcome::kInstalled : RunOutcome::kFailed;
}

}  // namespace

bool RunInstallation(Session& session) {
  if (!OpenInstallLog(session)) return false;
  const bool files_written = ExtractFiles(session);
  // After a failed files step the files that did get written stay, and only
  // the uninstaller can take them away again. So it is written (and recorded)
  // all the same, for the report to start it; without it a failed run would
  // leave the user with a half-filled folder and nothing to remove it with.
  // No shortcut is made then.
  const bool uninstaller_written = ExtractUninstaller(session);
  const bool installed = files_written && uninstaller_written && CreateShortcuts(session);
  CloseInstallLog(session);
  return installed;
}

RunOutcome RunUpToReport(Session& session) {
  if (!OpenInstallerFile(session)) return RunOutcome::kFailed;
  FileSystem& files = session.files();
  session.installer_end = LocatePayload(files, session.installer_file.Get());

  RunOutcome outcome = RunOutcome::kFailed;
  session.work_directory = UniqueDirectoryName(files, session.env(), TempBaseDirectory(session.env()),
                                               kWorkDirectoryPrefix, kNameSearchLimitMs);
  if (!MakeWorkDirectory(session)) {
    ShowInstallerMessage(session.platform.desktop, session.strings, lang::kMessageErrorCreateDirectory,
                         MessageButtons::kOk);
  } else {
    // Shown from about a second into the installation until just before the
    // report, which it must not stand beside.
    ProgressWindow progress(session.platform.windows, session.env());
    outcome = RunStepsInWorkDirectory(session, progress);
    session.pack.ClosePack();  // the archive must not hold a file of the directory open
    RemoveWorkDirectory(session);
    session.progress = nullptr;
    progress.Close();
  }
  session.installer_file.Close();
  return outcome;
}

void ReportOutcome(Session& session, RunOutcome outcome) {
  switch (outcome) {
    case RunOutcome::kFailed:
      ShowInstallerMessage(session.platform.desktop, session.strings, lang::kMessageResultError, MessageButtons::kOk);
      // Roll-back: the uninstaller undoes what the log records. Only the one
      // this run wrote whole (or found as it would have written it), held
      // since, is started: not one written short by a full drive, nor one
      // that someone else put or changed there, perhaps while this box was up.
      if (session.uninstaller_hold.IsOpen() && session.files().Size(session.uninstaller_hold.Get()) > 0) {
        StartProgram(session.platform.desktop, session.uninstaller_path, Text(), Text());
      }
      session.uninstaller_hold.Close();
      break;
    case RunOutcome::kInstalled:
      if (ShowInstallerMessage(session.platform.desktop, session.strings, lang::kMessageResultOK,
                               MessageButtons::kYesNo) == MessageAnswer::kYes) {
        LaunchInstalledProgram(session);
      }
      break;
    case RunOutcome::kCancelled:
      break;
  }
}

void RunAndReport(Session& session) { ReportOutcome(session, RunUpToReport(session)); }

}  // namespace rq
