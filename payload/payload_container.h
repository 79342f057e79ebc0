// The payload at the end of the installer file: four blocks, each a 32-bit
// length and a pack archive, and a 32-bit trailer giving the payload's length.
#pragma once

#include <cstdint>

#include "base/progress.h"
#include "base/text.h"
#include "platform/file_system.h"
#include "platform/root_folder.h"

namespace rq {

// Positions the installer file on the length field of the first block. Returns
// where the installer's content ends: the file's end, or the start of a
// signature's certificate table appended behind the trailer.
int64_t LocatePayload(FileSystem& files, FileSystem::Handle installer);

// Copies the next block's bytes into `target_path`, replacing any such file.
// `end` is what LocatePayload returned: nothing at or after it is read. False
// when the block is empty or can't be read and written whole; given
// `empty_block`, it tells the first case (a length of 0) from the others. A
// long copy tells `progress` (when given) after every chunk that it is still
// at work, without counting its bytes. Given `kept`, the target is not closed
// but handed over, open for reading and writing and shared only for reading,
// whenever it was created (also when the copy came up short), so that nobody
// can change it before it is read. Given `root`, the target is opened through
// it, and only where it is named below that folder (RootFolder::Open).
bool CopyPayloadBlock(FileSystem& files, FileSystem::Handle installer, int64_t end,
                      const Text& target_path, bool* empty_block = nullptr, Progress* progress = nullptr,
                      FileHandle* kept = nullptr, const RootFolder* root = nullptr);

// Moves past the next block without reading it (no further than `end`); false
// when there is no whole block.
bool SkipPayloadBlock(FileSystem& files, FileSystem::Handle installer, int64_t end);

}  // namespace rq
