#include "uninstaller/uninstaller_copy.h"

#include <cstring>
#include <memory>

#include "base/path.h"
#include "config/syntax.h"
#include "config/text_file.h"
#include "platform/root_folder.h"
#include "uninstaller/path_rules.h"
#include "uninstaller/removal.h"

namespace rq {
namespace {

static_assert(std::char_traits<char16_t>::length(kCopyFolderPrefix) == kCopyFolderPrefixLength);

// A program file is small; anything larger than this is not ours.
constexpr int64_t kMaxProgramSize = 64 * 1024 * 1024;

// The whole file, in a block of its size (not a vector: the program then
// needs no code to grow one); `*size` its bytes.
bool ReadWhole(FileSystem& files, FileSystem::Handle file, std::unique_ptr<uint8_t[]>* bytes, uint32_t* size) {
  const int64_t length = files.Size(file);
  if (length <= 0 || length > kMaxProgramSize) return false;
  *size = static_cast<uint32_t>(length);
  bytes->reset(new uint8_t[*size]);
  uint32_t done = 0;
  return files.Read(file, bytes->get(), *size, &done) && done == *size;
}

// The copy's file `name` in `folder`: a literal appended, where JoinPath
// would first make a text of it at each call.
Text InFolder(const Text& folder, const char16_t* name) {
  Text path = folder;
  path += u'\\';
  path += name;
  return path;
}

bool StartsWithPrefix(const Text& name) {
  return name.size() > kCopyFolderPrefixLength && StartsWithIgnoringCase(name, kCopyFolderPrefix);
}

// The files a copy's folder may hold besides the program, then the folder
// (once it is empty), each checked below `root`.
void RemoveRestOfCopy(const RootFolder& root, const Text& folder) {
  root.Remove(InFolder(folder, kCopyResultName));
  root.Remove(InFolder(folder, kCopyResultTakenName));
  root.Remove(folder, kRemoveFolder);
}

}  // namespace

bool UninstallerCopy::Make(const Text& temp, const Text& program) {
  std::unique_ptr<uint8_t[]> bytes;
  uint32_t size = 0;
  {
    FileHandle own(files_, files_.Open(program, kAccessRead, kShareRead, Disposition::kOpenExisting, kFlagNone));
    if (!own.IsOpen() || !ReadWhole(files_, own.Get(), &bytes, &size)) return false;
  }
  for (int attempt = 0; attempt < 3; ++attempt) {
    // The prefix and a random number in 16 hexadecimal digits.
    folder_ = temp;
    folder_ += kCopyFolderPrefix;
    const uint64_t number = processes_.RandomNumber();
    for (int shift = 60; shift >= 0; shift -= 4) {
      const unsigned digit = (number >> shift) & 0xF;
      folder_.push_back(static_cast<char16_t>(digit < 10 ? u'0' + digit : u'a' + digit - 10));
    }
    if (!files_.MakePrivateDirectory(folder_)) continue;  // taken, or no temporary folder
    folder_held_ = FileHandle(files_, files_.HoldDirectory(folder_));
    if (folder_held_.IsOpen() && WriteAndHold(InFolder(folder_, kCopyProgramName), bytes.get(), size)) {
      return true;
    }
    Remove();
  }
  folder_.clear();
  return false;
}

// Written with no sharing, then held open for reading, shared only for
// reading: from then on nobody can write, rename or delete it. Between the
// two opens someone could have; so it is read back through the held handle
// and compared.
bool UninstallerCopy::WriteAndHold(const Text& program, const uint8_t* bytes, uint32_t size) {
  program_ = program;
  {
    FileHandle out(files_, files_.Open(program, kAccessWrite, kShareNone, Disposition::kCreateAlways, kFlagNone));
    uint32_t done = 0;
    if (!out.IsOpen() || !files_.Write(out.Get(), bytes, size, &done) || done != size) return false;
  }
  held_ = FileHandle(files_, files_.Open(program, kAccessRead, kShareRead, Disposition::kOpenExisting, kFlagNone));
  std::unique_ptr<uint8_t[]> again;
  uint32_t again_size = 0;
  if (!held_.IsOpen() || !ReadWhole(files_, held_.Get(), &again, &again_size) || again_size != size ||
      std::memcmp(again.get(), bytes, size) != 0) {
    held_.Close();
    return false;
  }
  return true;
}

// The folder is taken as the root while it is still held: nothing put in its
// place after that is removed.
void UninstallerCopy::Remove() {
  const RootFolder root(files_, folder_);
  Release();
  if (folder_.empty()) return;
  if (!program_.empty()) root.Remove(program_);
  RemoveRestOfCopy(root, folder_);
}

bool IsUninstallerCopy(const Text& temp, const Text& program) {
  const Text folder = ParentDirectory(program);
  const Text name = folder.substr(folder.find_last_of(u"\\/") + 1);
  return !temp.empty() && SamePath(ParentDirectory(folder), temp) && StartsWithPrefix(name) &&
         SamePath(program, InFolder(folder, kCopyProgramName));
}

void RemoveEarlierCopies(FileSystem& files, const Text& temp) {
  std::vector<FoundEntry> entries;
  if (temp.empty() || !files.List(temp + u"*.*", &entries)) return;
  // Every removal is checked below the temporary folder: a copy's folder that
  // is a link, or becomes one between two removals, loses nothing behind it.
  const RootFolder root(files, temp);
  for (const FoundEntry& entry : entries) {
    if (!StartsWithPrefix(entry.name)) continue;
    const Text path = temp + entry.name;
    if (!entry.is_directory) {
      if (EndsWithIgnoringCase(entry.name, u".exe")) root.Remove(path);
      continue;
    }
    // The program first: while a copy runs, its file can't go, and its
    // folder stays as it is.
    const Text program = InFolder(path, kCopyProgramName);
    if (!root.Remove(program) && PathExists(files, program)) continue;
    RemoveRestOfCopy(root, path);
  }
}

}  // namespace rq
