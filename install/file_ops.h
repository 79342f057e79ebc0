// File-system queries whose exact answers the installation relies on: the size
// query with its two negative answers, directory chains, modification dates.
#pragma once

#include <cstdint>

#include "base/date.h"
#include "base/text.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/root_folder.h"

namespace rq {

constexpr int64_t kPathMissing = -1;
constexpr int64_t kPathIsDirectory = -2;  // a directory or an existing drive

int64_t QueryPathSize(FileSystem& files, const Text& path);
// The path with every "/" as "\", the way Windows writes it.
Text WithBackslashes(Text path);
// How the first (topmost) directory that CreatePath makes is made: plainly,
// or protected as FileSystem::MakeProtectedDirectory makes one, for the
// directories below it to inherit.
enum class TopmostNew { kPlain, kProtected };
// Creates every missing directory before the last separator of `path`. Given
// `deepest_created`, it receives the deepest directory this call created, with
// its separator (empty when it created none), also when the call fails.
bool CreatePath(FileSystem& files, const Text& path, Text* deepest_created = nullptr,
                TopmostNew topmost = TopmostNew::kPlain);
// As CreatePath, with every missing level below `root` made through it
// (RootFolder::MakeDirectory): a level swapped for a link is refused, and
// nothing is made where it leads. Levels down to the root must exist.
bool CreatePathBelow(const RootFolder& root, FileSystem& files, const Text& path, Text* deepest_created = nullptr);
// Writes all `size` bytes; false when the write fails or comes out short.
bool WriteWhole(FileSystem& files, FileSystem::Handle file, const void* data, uint32_t size);

// The file at `path` below `root`, created (or, when it can't be, an
// existing one emptied) for writing; shared only for reading.
FileSystem::Handle CreateBelowForWriting(const RootFolder& root, const Text& path);
// The existing file at `path` below `root`, open for reading, shared only for
// reading: held, nobody can change, rename or delete it.
FileSystem::Handle OpenBelowForHolding(const RootFolder& root, const Text& path);

DateValue GetFileModifiedDate(FileSystem& files, Environment& env, const Text& path);
bool SetFileModifiedDate(FileSystem& files, Environment& env, const Text& path, DateValue date);
// The same through a handle open for writing: the file just written, not
// whatever has its name by now.
bool SetFileModifiedDate(FileSystem& files, Environment& env, FileSystem::Handle file, DateValue date);

}  // namespace rq
