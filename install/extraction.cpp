#include "install/extraction.h"

#include "base/path.h"
#include "config/files_target.h"
#include "config/installer_files.h"
#include "config/settings_keys.h"
#include "config/syntax.h"
#include "config/text_file.h"
#include "install/entry_writer.h"
#include "install/install_directory.h"
#include "install/next_block.h"
#include "install/work_files.h"
#include "payload/payload_container.h"

namespace rq {
namespace {

// A "[files]" line is data: its path must stay inside the installation
// directory however Windows reads it, and reach its place through no link.
// The builder refuses such lines; the installer refuses them as well, for a
// payload made by other means.
bool IsSafeTarget(Session& session, const Text& relative_path, const Text& target) {
  return CheckFilesTarget(relative_path) == FilesTargetFault::kNone && IsFreeOfLinks(session, target);
}

// Whether `target` is the program the success question offers to start.
bool IsProgramTarget(const Session& session, const Text& target) {
  auto comparable = [](const Text& path) { return FoldAsciiCase(WithBackslashes(path)); };
  return comparable(target) == comparable(InInstallDirectory(session, session.settings.Get(kExecutableFileNameKey)));
}

}  // namespace

bool ExtractFileEntry(Session& session, const Text& target_path, int32_t size, DateValue date, FileHandle* hold) {
  FileSystem& files = session.files();
  const int64_t existing = QueryPathSize(files, target_path);
  if (existing == kPathIsDirectory) return false;
  // The builder writes 0 for "no date" and positive dates otherwise. A negative
  // date is taken as no date too: it is never set on a file, and the test below
  // compares with it as written, so an equal-sized file stands.
  const DateValue date_to_set = date > 0 ? date : 0;
  if (existing == kPathMissing) {
    return WritePackEntry(session, target_path, date_to_set, WriteWhen::kAlways, LogCreation::kAsCreated, hold);
  }
  // The program the success question starts is kept only when it is the one
  // this setup carries, byte for byte: size and date are anybody's to fake,
  // and an elevated run would start what another program put there.
  if (hold != nullptr) {
    return WritePackEntry(session, target_path, date_to_set, WriteWhen::kUnlessSameBytes, LogCreation::kNotLogged,
                          hold);
  }
  if (existing == static_cast<int64_t>(size) &&
      GetFileModifiedDate(files, session.env(), target_path) >= date) {
    // Consumed all the same, so that the following lines keep their entries. A
    // small entry is read and expanded as it always was; a large one is passed
    // over unread, as nothing looks at it.
    uint32_t consumed = 0;
    if (session.pack.NextEntryIsLarge(&consumed)) {
      session.pack.SkipPackEntry();
    } else if (session.pack.NextPackEntry() == nullptr) {
      consumed = 0;
    } else {
      consumed = static_cast<uint32_t>(session.pack.PackEntrySize());
    }
    if (session.progress != nullptr) session.progress->Advance(consumed);
    return true;
  }
  return WritePackEntry(session, target_path, date_to_set, WriteWhen::kAlways, LogCreation::kNotLogged, hold);
}

bool ExtractFiles(Session& session) {
  const Text pack_copy = InInstallDirectory(session, kPackCopyName);
  if (!IsFreeOfLinks(session, pack_copy)) {
    // Passed over unread: the uninstaller block, which follows it, is still
    // written for the roll-back.
    SkipPayloadBlock(session.files(), session.installer_file.Get(), session.installer_end);
    return false;
  }
  // Only an empty files block and a settings file without "[files]" mean an
  // installer without files. A block that can't be copied (a full drive, a
  // directory in the way), a copy that can't be opened and a settings file that
  // can't be read fail the step: its files were not installed. Whatever the
  // outcome, the copy goes: it is not recorded, so nothing else would remove it.
  NextBlock block(session, InstallRoot(session), pack_copy);
  if (!block.IsOpen()) {
    // With nothing to copy, a copy that an earlier run, ended midway, left
    // there would stay for good: no log names it.
    if (block.IsEmpty()) InstallRoot(session).Remove(pack_copy);
    return block.IsEmpty();
  }
  if (session.progress != nullptr) session.progress->Begin(session.pack.UnpackedTotal());

  TextFile settings = ReadWorkFile(session, kSettingsFileName);
  if (!settings.IsOpen()) return false;
  if (!FindSection(settings, u"files", true)) return true;
  FileEntry entry;
  while (ReadFilesEntry(settings, &entry)) {
    const Text target = InInstallDirectory(session, entry.relative_path);
    if (session.progress != nullptr) session.progress->Item(entry.relative_path);
    FileHandle* hold = IsProgramTarget(session, target) ? &session.program_hold : nullptr;
    if (!IsSafeTarget(session, entry.relative_path, target) ||
        !ExtractFileEntry(session, target, entry.size, entry.date, hold)) {
      return false;
    }
  }
  return true;
}

bool ExtractUninstaller(Session& session) {
  NextBlock block(session, WorkRoot(session), WorkPackCopyPath(session));
  if (!block.IsOpen()) return false;
  const Text uninstaller = InInstallDirectory(session, UninstallerName(session.settings.Get(kExecutableFileNameKey)));
  // Reached through a link, it is neither written nor named for the roll-back,
  // which would start whatever the link leads to.
  if (!IsFreeOfLinks(session, uninstaller)) return false;
  session.uninstaller_path = uninstaller;
  return WritePackEntry(session, uninstaller, 0, WriteWhen::kUnlessSameBytes, LogCreation::kAsCreated,
                        &session.uninstaller_hold);
}

}  // namespace rq
