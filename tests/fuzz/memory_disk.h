// A Windows-like file system in memory for the fuzz targets: drive roots,
// directories and files under "\"-separated paths ("/" counts as "\"), file
// times, and the one sharing rule the installer relies on (an open file can't
// be removed). Thousands of runs a second, and no disk to clean up.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "base/text.h"
#include "platform/file_system.h"

namespace rq::fuzz {

// Keeps files and directories in one flat map from normalized path to node; there is no tree, and
// parenthood is worked out from the path text. Drive roots live in a separate set and have no
// node. Open hands out the address of an OpenFile record, and reads, writes and seeks go from
// handle to record to path to node, so two handles on one file share its bytes but keep their own
// positions. That lookup needs the node to stay put while a handle is open, so removal refuses
// open files and a rename rewrites the record's path.
class MemoryDisk : public FileSystem {
 public:
  struct Node {
    bool is_directory = false;
    std::vector<uint8_t> bytes;
    FileTime last_write = 0;
  };

  // Drive roots exist from the start ("C:").
  explicit MemoryDisk(std::set<Text> drives = {u"C:"}) : drives_(std::move(drives)) {}

  // Gives the one spelling used as a map key: "C:/app/" becomes "C:\app", and "C:\" becomes "C:"
  // to match the drive set. Doubled separators inside a path and "." or ".." parts stay as they
  // are.
  static Text Normal(const Text& path) {
    Text p = path;
    for (char16_t& c : p) c = c == u'/' ? u'\\' : c;
    while (p.size() > 3 && p.back() == u'\\') p.pop_back();
    if (p.size() == 3 && p[1] == u':' && p[2] == u'\\') p.pop_back();
    return p;
  }
  // "C:\app" gives "C:", while "C:" gives an empty text, which MakeDirectory and Open then refuse
  // as a parent.
  static Text Parent(const Text& normal) {
    const std::size_t at = normal.find_last_of(u'\\');
    return at == Text::npos ? Text() : normal.substr(0, at);
  }
  bool IsDirectory(const Text& normal) const {
    if (drives_.count(normal) != 0) return true;
    auto it = nodes_.find(normal);
    return it != nodes_.end() && it->second.is_directory;
  }
  // A drive root gives null here, since it has no node; IsDirectory is the test that knows both.
  const Node* Find(const Text& path) const {
    auto it = nodes_.find(Normal(path));
    return it == nodes_.end() ? nullptr : &it->second;
  }
  void PutDirectory(const Text& path) { nodes_[Normal(path)].is_directory = true; }
  // Sets up a file without checking its parent. Open still refuses the file until the parent
  // directory exists too.
  void PutFile(const Text& path, std::vector<uint8_t> bytes, FileTime time = kCreatedTime) {
    Node& n = nodes_[Normal(path)];
    n.is_directory = false;
    n.bytes = std::move(bytes);
    n.last_write = time;
  }
  const std::map<Text, Node>& nodes() const { return nodes_; }
  // Counts open files only; held directories never enter the map.
  int open_count() const { return static_cast<int>(open_.size()); }

  // The time a file gets when it is created or written.
  static constexpr FileTime kCreatedTime = 133000000000000000ull;

  Handle Open(const Text& path, unsigned access, unsigned, Disposition disposition, unsigned) override {
    const Text p = Normal(path);
    if (p.empty() || IsDirectory(p) || !IsDirectory(Parent(p))) return nullptr;
    auto it = nodes_.find(p);
    const bool exists = it != nodes_.end();
    if (!exists && (disposition == Disposition::kOpenExisting || disposition == Disposition::kTruncateExisting)) {
      return nullptr;
    }
    // Without write access just the two dispositions that leave existing bytes alone pass. The
    // test comes before the node is looked up with [], so a refused open creates nothing.
    if ((access & kAccessWrite) == 0 && disposition != Disposition::kOpenExisting &&
        disposition != Disposition::kOpenAlways) {
      return nullptr;
    }
    // Inserts an empty file when none exists, which is how kOpenAlways creates one.
    Node& n = nodes_[p];
    if (!exists) n.last_write = kCreatedTime;
    if (disposition == Disposition::kCreateAlways || disposition == Disposition::kTruncateExisting) {
      n.bytes.clear();
      n.last_write = kCreatedTime;
    }
    auto file = std::make_unique<OpenFile>();
    file->path = p;
    file->access = access;
    // The record's heap address is the handle, so it must be taken before the pointer moves into
    // the map.
    Handle h = file.get();
    open_[h] = std::move(file);
    return h;
  }
  bool Read(Handle file, void* data, uint32_t size, uint32_t* done) override {
    *done = 0;
    OpenFile* f = Get(file);
    if (f == nullptr || (f->access & kAccessRead) == 0) return false;
    const std::vector<uint8_t>& bytes = nodes_[f->path].bytes;
    // At or past the end a read succeeds with zero bytes; failure is kept for a bad handle or
    // missing read access.
    if (f->position >= bytes.size()) return true;
    // With 10 bytes in the file and the position at 8, a request for 4 returns 2.
    const uint64_t n = std::min<uint64_t>(size, bytes.size() - f->position);
    if (n != 0) std::memcpy(data, bytes.data() + f->position, n);
    f->position += n;
    *done = static_cast<uint32_t>(n);
    return true;
  }
  bool Write(Handle file, const void* data, uint32_t size, uint32_t* done) override {
    *done = 0;
    OpenFile* f = Get(file);
    if (f == nullptr || (f->access & kAccessWrite) == 0) return false;
    Node& n = nodes_[f->path];
    // A write after a seek past the end fills the gap with zeros: 4 bytes at position 10 of a
    // 3-byte file make it 14 long, with bytes 3 to 9 zero.
    if (f->position + size > n.bytes.size()) n.bytes.resize(f->position + size);
    if (size != 0) std::memcpy(n.bytes.data() + f->position, data, size);
    f->position += size;
    // Overwrites a time set earlier, so SetLastWriteTime has to follow the last write to stick.
    n.last_write = kCreatedTime;
    *done = size;
    return true;
  }
  // Positions past the end are allowed; one before the start returns -1 and leaves the position
  // alone. In a 10-byte file, -4 from the end gives 6.
  int64_t Seek(Handle file, int64_t offset, SeekFrom from) override {
    OpenFile* f = Get(file);
    if (f == nullptr) return -1;
    int64_t base = 0;
    if (from == SeekFrom::kCurrent) base = static_cast<int64_t>(f->position);
    if (from == SeekFrom::kEnd) base = static_cast<int64_t>(nodes_[f->path].bytes.size());
    const int64_t to = base + offset;
    if (to < 0) return -1;
    f->position = static_cast<uint64_t>(to);
    return to;
  }
  int64_t Size(Handle file) override {
    OpenFile* f = Get(file);
    return f == nullptr ? -1 : static_cast<int64_t>(nodes_[f->path].bytes.size());
  }
  bool SetLastWriteTime(Handle file, FileTime time) override {
    OpenFile* f = Get(file);
    if (f == nullptr || (f->access & kAccessWrite) == 0) return false;
    nodes_[f->path].last_write = time;
    return true;
  }
  // Erasing by key frees the record and does nothing for a handle that isn't in the map.
  void Close(Handle file) override { open_.erase(file); }

  bool RemoveFile(const Text& path) {
    const Text p = Normal(path);
    auto it = nodes_.find(p);
    if (it == nodes_.end() || it->second.is_directory) return false;
    for (const auto& [h, f] : open_) {
      if (f->path == p) return false;  // held open without delete sharing
    }
    nodes_.erase(it);
    return true;
  }
  // Makes one level only: "C:\a\b" fails until "C:\a" exists, and an existing file or directory of
  // that name also fails.
  bool MakeDirectory(const Text& path) override {
    const Text p = Normal(path);
    if (p.empty() || drives_.count(p) != 0 || nodes_.count(p) != 0 || !IsDirectory(Parent(p))) return false;
    nodes_[p].is_directory = true;
    return true;
  }
  bool RemoveEmptyDirectory(const Text& path) {
    const Text p = Normal(path);
    auto it = nodes_.find(p);
    if (it == nodes_.end() || !it->second.is_directory || HasChildren(p)) return false;
    nodes_.erase(it);
    return true;
  }
  // Looks up one exact path; wildcards are refused, and a drive root isn't found because it has no
  // node.
  bool FindFirst(const Text& path, FoundEntry* found) override {
    const Text p = Normal(path);
    if (p.find_first_of(u"*?") != Text::npos) return false;
    auto it = nodes_.find(p);
    if (it == nodes_.end()) return false;
    found->name = p.substr(p.find_last_of(u'\\') + 1);
    found->is_directory = it->second.is_directory;
    found->size = static_cast<int64_t>(it->second.bytes.size());
    found->last_write = it->second.last_write;
    return true;
  }
  bool List(const Text& pattern, std::vector<FoundEntry>* entries) override {
    entries->clear();
    // Only the directory part of the pattern counts. The last component is dropped unmatched, so
    // "C:\app\*" and "C:\app\*.txt" list the same entries.
    const Text dir = Parent(Normal(pattern));
    if (!IsDirectory(dir)) return false;
    entries->push_back({u".", true, 0, 0});
    entries->push_back({u"..", true, 0, 0});
    for (const auto& [p, n] : nodes_) {
      if (Parent(p) != dir) continue;
      // Skips the directory and its separator: for "C:\app", 6 characters long, "C:\app\x.txt" is
      // cut from 7 to "x.txt".
      entries->push_back({p.substr(dir.size() + 1), n.is_directory, static_cast<int64_t>(n.bytes.size()),
                          n.last_write});
    }
    return true;
  }
  uint32_t Attributes(const Text& path) override {
    const Text p = Normal(path);
    if (IsDirectory(p)) return kAttributeDirectory;
    return nodes_.count(p) != 0 ? 0x80 : kAttributesInvalid;
  }
  bool IsReparsePoint(const Text&) override { return false; }  // no links on this disk
  // A held directory needs no state here: the handle is a token that Close ignores.
  Handle HoldDirectory(const Text& path) override { return IsDirectory(Normal(path)) ? &held_directory_ : nullptr; }
  unsigned DriveType(const Text& root) override {
    return drives_.count(Normal(root)) != 0 ? kDriveFixed : kDriveNoRootDir;
  }
  // No links here: below a held root a path lies where it is named.
  Handle HoldRoot(const Text& root) override { return HoldDirectory(root); }
  // The held handle isn't consulted; PartBelow decides from the two paths, and the flag then picks
  // which kind of node may go.
  bool RemoveBelow(Handle, const Text& root_path, const Text& path, unsigned flags) override {
    Text part;
    if (!PartBelow(root_path, path, &part)) return false;
    return (flags & kRemoveFolder) != 0 ? RemoveEmptyDirectory(path) : RemoveFile(path);
  }
  Handle OpenBelow(Handle, const Text& root_path, const Text& path, unsigned access, unsigned share,
                   Disposition disposition) override {
    Text part;
    return PartBelow(root_path, path, &part) ? Open(path, access, share, disposition, kFlagNone) : nullptr;
  }
  bool MakeDirectoryBelow(Handle, const Text& root_path, const Text& path) override {
    Text part;
    return PartBelow(root_path, path, &part) && MakeDirectory(path);
  }
  // The file must be open through this handle and still lie at `from`. An existing file at the
  // target is replaced, a directory there is not.
  bool RenameBelow(Handle, const Text& root_path, Handle file, const Text& from, const Text& to) override {
    Text part;
    OpenFile* f = Get(file);
    const Text t = Normal(to);
    if (f == nullptr || f->path != Normal(from) || !PartBelow(root_path, to, &part) || IsDirectory(t) ||
        !IsDirectory(Parent(t))) {
      return false;
    }
    for (const auto& [h, other] : open_) {
      // Another handle on either path would be left pointing at a node that is gone or swapped, so
      // the rename is refused.
      if (h != file && (other->path == f->path || other->path == t)) return false;
    }
    // Moved out before the erase, so that renaming a file to its own path keeps its contents.
    Node moved = std::move(nodes_[f->path]);
    nodes_.erase(f->path);
    nodes_[t] = std::move(moved);
    // Without this the handle's next read or write would recreate an empty node at the old path
    // through nodes_[].
    f->path = t;
    return true;
  }

 private:
  // Holds the path rather than a pointer to the node, so a rename has just this text to update.
  struct OpenFile {
    Text path;
    unsigned access = 0;
    uint64_t position = 0;
  };
  OpenFile* Get(Handle h) {
    auto it = open_.find(h);
    return it == open_.end() ? nullptr : it->second.get();
  }
  bool HasChildren(const Text& dir) const {
    for (const auto& [p, n] : nodes_) {
      if (Parent(p) == dir) return true;
    }
    return false;
  }

  std::set<Text> drives_;
  std::map<Text, Node> nodes_;
  std::map<Handle, std::unique_ptr<OpenFile>> open_;
  // Only its address matters: it is the shared, non-null token for held directories.
  char held_directory_ = 0;
};

}  // namespace rq::fuzz
