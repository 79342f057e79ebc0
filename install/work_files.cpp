#include "install/work_files.h"

#include <utility>
#include <vector>

#include "base/path.h"
#include "config/installer_files.h"
#include "install/file_ops.h"
#include "install/work_directory.h"

namespace rq {
namespace {

Session::WorkFile* FindWorkFile(Session& session, const Text& name) {
  const Text folded = FoldAsciiCase(name);
  for (Session::WorkFile& file : session.work_files) {
    if (FoldAsciiCase(file.name) == folded) return &file;
  }
  return nullptr;
}

}  // namespace

const RootFolder& WorkRoot(Session& session) {
  if (!session.work_root.IsHeld()) session.work_root = RootFolder(session.files(), DirectoryPart(session.work_directory));
  return session.work_root;
}

bool MakeWorkDirectory(Session& session) {
  FileSystem& files = session.files();
  if (!WorkRoot(session).IsHeld() || !CreateOneDirectory(files, session.work_directory)) return false;
  session.work_directory_hold = FileHandle(files, files.HoldDirectory(session.work_directory));
  if (session.work_directory_hold.IsOpen()) return true;
  // Whatever stands there now is not held; only an empty directory of this
  // name in the temporary folder is removed.
  session.work_root.Remove(session.work_directory, kRemoveFolder);
  return false;
}

bool WriteWorkFile(Session& session, const Text& name) {
  const uint8_t* entry = session.pack.NextPackEntry();
  if (entry == nullptr) return false;
  const uint32_t size = static_cast<uint32_t>(session.pack.PackEntrySize());
  // Held without write sharing, the earlier file would refuse this write.
  // (Nothing is added to the list before the end, so `earlier` stays valid.)
  Session::WorkFile* earlier = FindWorkFile(session, name);
  if (earlier != nullptr) earlier->file.Close();

  FileHandle file(session.files(), WorkRoot(session).Open(JoinPath(session.work_directory, name), kAccessReadWrite,
                                                           kShareRead, Disposition::kCreateAlways));
  if (!file.IsOpen()) return false;
  const bool whole = WriteWhole(session.files(), file.Get(), entry, size);
  // Named for the clean-up even when it came out short.
  if (earlier != nullptr) {
    earlier->file = std::move(file);
  } else {
    session.work_files.push_back(Session::WorkFile{name, std::move(file)});
  }
  return whole;
}

Text WorkPackCopyPath(const Session& session) { return JoinPath(session.work_directory, kPackCopyName); }

TextFile ReadWorkFile(Session& session, const Text& name) {
  Session::WorkFile* file = FindWorkFile(session, name);
  return TextFile::ReadingHeldFile(session.files(), file != nullptr ? file->file.Get() : nullptr);
}

void RemoveWorkDirectory(Session& session) {
  std::vector<Text> names;
  for (Session::WorkFile& file : session.work_files) {
    file.file.Close();
    names.push_back(file.name);
  }
  session.work_files.clear();
  // A block's copy goes with the step that read it; one that stayed goes now.
  names.push_back(kPackCopyName);
  session.work_directory_hold.Close();
  DeleteWorkDirectory(WorkRoot(session), session.work_directory, names);
}

}  // namespace rq
