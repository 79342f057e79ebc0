/*
 * Serves reads from byte vectors in a map keyed by path. Open hands out a pointer to an OpenFile
 * with a read position of its own, which Read, Seek and Size work through until Close frees it.
 * Calls that would change a file or folder report failure.
 */
#include "tools/mkinstaller/memory_files/memory_file_system.h"

#include <algorithm>
#include <cstring>

namespace rq {

void MemoryFileSystem::AddFile(const Text& path, std::vector<uint8_t> bytes) {
  // A second call with the same path replaces the bytes, also for handles already open on it.
  files_[path] = std::move(bytes);
}

FileSystem::Handle MemoryFileSystem::Open(const Text& path, unsigned access, unsigned, Disposition,
                                          unsigned) {
  if ((access & kAccessWrite) != 0) return nullptr;
  auto found = files_.find(path);
  if (found == files_.end()) return nullptr;
  // Map elements stay in place as files are added, and each OpenFile has its own allocation, so
  // neither the bytes pointer nor the handle moves when open_ grows.
  open_.push_back(std::make_unique<OpenFile>(OpenFile{&found->second, 0}));
  return open_.back().get();
}

bool MemoryFileSystem::Read(Handle file, void* data, uint32_t size, uint32_t* done) {
  auto* open = static_cast<OpenFile*>(file);
  uint64_t length = open->bytes->size();
  // Seek may have gone past the end, where the subtraction would wrap. At position 8 of 10 bytes a
  // request for 4 gets 2; at the end it gets 0 and still succeeds.
  uint64_t available = open->position < length ? length - open->position : 0;
  uint32_t count = static_cast<uint32_t>(std::min<uint64_t>(size, available));
  if (count > 0) std::memcpy(data, open->bytes->data() + open->position, count);
  open->position += count;
  *done = count;
  return true;
}

bool MemoryFileSystem::Write(Handle, const void*, uint32_t, uint32_t* done) {
  *done = 0;
  return false;
}

int64_t MemoryFileSystem::Seek(Handle file, int64_t offset, SeekFrom from) {
  auto* open = static_cast<OpenFile*>(file);
  int64_t base = 0;
  if (from == SeekFrom::kCurrent) base = static_cast<int64_t>(open->position);
  if (from == SeekFrom::kEnd) base = static_cast<int64_t>(open->bytes->size());
  int64_t target = base + offset;
  // A target before the start fails and leaves the position as it was.
  if (target < 0) return -1;
  open->position = static_cast<uint64_t>(target);
  return target;
}

int64_t MemoryFileSystem::Size(Handle file) {
  return static_cast<int64_t>(static_cast<OpenFile*>(file)->bytes->size());
}

bool MemoryFileSystem::SetLastWriteTime(Handle, FileTime) { return false; }

void MemoryFileSystem::Close(Handle file) {
  open_.erase(std::remove_if(open_.begin(), open_.end(),
                             [file](const std::unique_ptr<OpenFile>& f) { return f.get() == file; }),
              open_.end());
}

bool MemoryFileSystem::MakeDirectory(const Text&) { return false; }

bool MemoryFileSystem::FindFirst(const Text& path, FoundEntry* found) {
  auto file = files_.find(path);
  if (file == files_.end()) return false;
  // The path is matched whole, without wildcards; only the part after the last slash of either
  // kind is reported.
  std::size_t slash = path.find_last_of(u"\\/");
  found->name = slash == Text::npos ? path : path.substr(slash + 1);
  found->is_directory = false;
  found->size = static_cast<int64_t>(file->second.size());
  found->last_write = 0;
  return true;
}

bool MemoryFileSystem::List(const Text&, std::vector<FoundEntry>*) { return false; }

uint32_t MemoryFileSystem::Attributes(const Text& path) {
  return files_.count(path) != 0 ? 0x80u /* normal */ : kAttributesInvalid;
}

unsigned MemoryFileSystem::DriveType(const Text&) { return kDriveUnknown; }

}  // namespace rq
