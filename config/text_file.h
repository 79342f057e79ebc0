// A file read and written through one 4096-byte buffer, line by line in UTF-8,
// keeping an exact logical position across reads, writes, seeks and put-backs.
#pragma once

#include <cstdint>

#include "base/text.h"
#include "platform/file_system.h"

namespace rq {

enum class ByteOrderMark { kNone, kUtf16LittleEndian, kUtf8, kUtf16BigEndian, kFourByte };

class TextFile {
 public:
  static constexpr uint32_t kBufferSize = 4096;

  TextFile() = default;
  TextFile(TextFile&&) noexcept;
  TextFile& operator=(TextFile&&) noexcept;
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  ~TextFile() { CloseFile(); }

  // An existing file for reading, shared for reading (the settings and language files).
  static TextFile OpenFileForReading(FileSystem& files, const Text& path);
  // A file that someone else holds open, read from its start; the handle stays
  // open when this reader is done with it.
  static TextFile ReadingHeldFile(FileSystem& files, FileSystem::Handle handle);
  // A file opened elsewhere (checked where it lies), owned from now on.
  static TextFile Owning(FileSystem& files, FileSystem::Handle handle);
  // Any file, with the access, sharing and disposition given (the installation log).
  static TextFile Open(FileSystem& files, const Text& path, unsigned access, unsigned share,
                       Disposition disposition);

  bool IsOpen() const;
  // The next line without its line end (LF, CR, CR LF, a zero byte or the end of
  // the file); empty text at the end of the file.
  Text ReadTextLine();
  // True when no further byte can be read here; consumes nothing.
  bool AtEndOfFile();
  ByteOrderMark SkipByteOrderMark();
  // Bytes consumed or produced from the start of the file; -1 when not open.
  int64_t FilePosition();
  // False for a negative position, a closed file or a failed seek; the position
  // then stays where it was.
  bool SeekFile(int64_t position);
  int64_t FileLength();  // -1 when not open or unknown
  uint32_t WriteTextLine(const Text& text);
  void WriteByteOrderMark();
  // Raw bytes through the buffer, for callers that write their own line ends.
  uint32_t ReadBytes(void* data, uint32_t size);
  uint32_t WriteBytes(const void* data, uint32_t size);
  void CloseFile();

 private:
  enum class Direction { kNone, kReading, kWriting };

  bool ReadByte(unsigned char* byte);
  void PutBackByte();
  // Leaves the buffer empty and the OS position equal to the logical one.
  // False when that could not be done (a failed seek back over read-ahead).
  bool SettleBuffer();
  void FlushPending();

  FileHandle handle_;
  // While reading: bytes [consumed_, filled_) are read ahead and not yet consumed.
  // While writing: bytes [0, filled_) are pending.
  unsigned char buffer_[kBufferSize];
  uint32_t filled_ = 0;
  uint32_t consumed_ = 0;
  Direction direction_ = Direction::kNone;
  bool held_elsewhere_ = false;  // closing lets go of the handle without closing it
};

}  // namespace rq
