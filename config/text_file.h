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
  // Any file, with the access, sharing and disposition given (the installation log).
  static TextFile Open(FileSystem& files, const Text& path, unsigned access, unsigned share,
                       Disposition disposition);

  bool IsOpen() const;
  Text ReadTextLine();
  bool AtEndOfFile();
  ByteOrderMark SkipByteOrderMark();
  int64_t FilePosition();
  bool SeekFile(int64_t position);
  int64_t FileLength();
  uint32_t WriteTextLine(const Text& text);
  void WriteByteOrderMark();
  // Raw bytes through the buffer, for callers that write their own line ends.
  uint32_t ReadBytes(void* data, uint32_t size);
  uint32_t WriteBytes(const void* data, uint32_t size);
  void CloseFile();

 private:
  // Implementation's own state: the handle, the buffer and its direction.
  struct State;
  State* state_ = nullptr;
};

}  // namespace rq
