#include "config/text_file.h"

#include <vector>

#include <cstring>
#include <string>
#include <utility>

#include "base/utf8.h"

namespace rq {

TextFile::TextFile(TextFile&& other) noexcept { *this = std::move(other); }

TextFile& TextFile::operator=(TextFile&& other) noexcept {
  if (this == &other) return *this;
  // This object's own pending bytes must go out through its old handle before that handle is
  // replaced.
  CloseFile();
  handle_ = std::move(other.handle_);
  std::memcpy(buffer_, other.buffer_, other.filled_);
  filled_ = other.filled_;
  consumed_ = other.consumed_;
  direction_ = other.direction_;
  held_elsewhere_ = other.held_elsewhere_;
  other.filled_ = 0;
  other.consumed_ = 0;
  other.direction_ = Direction::kNone;
  return *this;
}

TextFile TextFile::OpenFileForReading(FileSystem& files, const Text& path) {
  return Open(files, path, kAccessRead, kShareRead, Disposition::kOpenExisting);
}

TextFile TextFile::ReadingHeldFile(FileSystem& files, FileSystem::Handle handle) {
  TextFile file;
  if (handle == nullptr) return file;
  file.handle_ = FileHandle(files, handle);
  // Tells CloseFile to release the handle instead of closing it under its owner.
  file.held_elsewhere_ = true;
  file.SeekFile(0);
  return file;
}

TextFile TextFile::Owning(FileSystem& files, FileSystem::Handle handle) {
  TextFile file;
  if (handle != nullptr) file.handle_ = FileHandle(files, handle);
  return file;
}

TextFile TextFile::Open(FileSystem& files, const Text& path, unsigned access, unsigned share,
                        Disposition disposition) {
  TextFile file;
  FileSystem::Handle handle = files.Open(path, access, share, disposition, kFlagNone);
  if (handle != nullptr) file.handle_ = FileHandle(files, handle);
  return file;
}

bool TextFile::IsOpen() const { return handle_.IsOpen(); }

void TextFile::FlushPending() {
  if (direction_ == Direction::kWriting && filled_ > 0) {
    uint32_t done = 0;
    // A failed write-out is not reported; the bytes are dropped either way so
    // that the position stays what the file really holds.
    handle_.Fs()->Write(handle_.Get(), buffer_, filled_, &done);
  }
  filled_ = 0;
  consumed_ = 0;
  direction_ = Direction::kNone;
}

bool TextFile::SettleBuffer() {
  if (direction_ == Direction::kReading) {
    // With 4096 bytes read ahead and 10 consumed, the OS stands 4086 bytes too far, so the seek
    // goes back by that much. When it fails, the buffer is left untouched and still matches the
    // position.
    uint32_t unconsumed = filled_ - consumed_;
    if (unconsumed > 0 &&
        handle_.Fs()->Seek(handle_.Get(), -static_cast<int64_t>(unconsumed), SeekFrom::kCurrent) < 0) {
      return false;
    }
    filled_ = 0;
    consumed_ = 0;
    direction_ = Direction::kNone;
    return true;
  }
  FlushPending();
  return true;
}

uint32_t TextFile::ReadBytes(void* data, uint32_t size) {
  if (!IsOpen() || size == 0) return 0;
  if (direction_ == Direction::kWriting) FlushPending();
  direction_ = Direction::kReading;
  auto* out = static_cast<unsigned char*>(data);
  uint32_t total = 0;

  uint32_t available = filled_ - consumed_;
  uint32_t take = available < size ? available : size;
  std::memcpy(out, buffer_ + consumed_, take);
  consumed_ += take;
  total += take;
  uint32_t rest = size - total;
  if (rest == 0) return total;

  // The buffer is exhausted here. A large remainder skips it.
  FileSystem& fs = *handle_.Fs();
  filled_ = 0;
  consumed_ = 0;
  uint32_t done = 0;
  // With 96 bytes buffered, a request for 5000 leaves 4904, which are read straight into the
  // caller's memory. With 1000 buffered, the remaining 4000 go through a refill, which keeps any
  // surplus for the next call.
  if (rest >= kBufferSize) {
    // A read error counts as the end of the file; bytes that did arrive still count.
    fs.Read(handle_.Get(), out + total, rest, &done);
    return total + (done <= rest ? done : 0);
  }
  fs.Read(handle_.Get(), buffer_, kBufferSize, &done);
  filled_ = done <= kBufferSize ? done : 0;
  take = filled_ < rest ? filled_ : rest;
  std::memcpy(out + total, buffer_, take);
  consumed_ = take;
  return total + take;
}

uint32_t TextFile::WriteBytes(const void* data, uint32_t size) {
  if (!IsOpen() || size == 0) return 0;
  if (direction_ == Direction::kReading && !SettleBuffer()) return 0;
  direction_ = Direction::kWriting;
  const auto* in = static_cast<const unsigned char*>(data);
  // Strictly less, so pending bytes never fill the buffer completely: with 4000 pending, 95 more
  // are copied, while 96 force a write-out first.
  if (size < kBufferSize - filled_) {
    std::memcpy(buffer_ + filled_, in, size);
    filled_ += size;
    return size;
  }
  FlushPending();
  // FlushPending has set the direction to kNone; left at that, a close right after would drop the
  // bytes buffered below.
  direction_ = Direction::kWriting;
  if (size >= kBufferSize) {
    uint32_t done = 0;
    handle_.Fs()->Write(handle_.Get(), in, size, &done);
    return done <= size ? done : 0;
  }
  std::memcpy(buffer_, in, size);
  filled_ = size;
  return size;
}

bool TextFile::ReadByte(unsigned char* byte) {
  if (direction_ == Direction::kReading && consumed_ < filled_) {
    *byte = buffer_[consumed_++];
    return true;
  }
  // This refills the buffer, so the byte returned is buffer_[0] and PutBackByte can step back over
  // it.
  return ReadBytes(byte, 1) == 1;
}

// Only ever called right after ReadByte succeeded, which always leaves that byte
// in the buffer (a one-byte read never bypasses it).
void TextFile::PutBackByte() {
  if (direction_ == Direction::kReading && consumed_ > 0) --consumed_;
}

Text TextFile::ReadTextLine() {
  std::vector<char> line;
  if (!IsOpen()) return Text();
  line.reserve(kBufferSize);
  unsigned char byte = 0;
  while (ReadByte(&byte)) {
    if (byte == 0x00 || byte == 0x0A) break;
    if (byte == 0x0D) {
      // CR LF counts as one line end. Any other byte after the CR belongs to the next line and is
      // put back; at the end of the file there is nothing to put back.
      if (ReadByte(&byte) && byte != 0x0A) PutBackByte();
      break;
    }
    // The buffer doubles as it fills: a line's cost stays linear in its length,
    // where a fixed step of a few kilobytes made a line of megabytes cost its
    // length squared.
    line.push_back(static_cast<char>(byte));
  }
  // Decoded only once the line is complete, so a multi-byte character split across two buffer
  // fills comes out intact.
  return Utf8ToText(line.data(), line.size());
}

bool TextFile::AtEndOfFile() {
  unsigned char byte = 0;
  if (!IsOpen() || !ReadByte(&byte)) return true;
  PutBackByte();
  return false;
}

ByteOrderMark TextFile::SkipByteOrderMark() {
  int64_t start = FilePosition();
  if (start < 0) return ByteOrderMark::kNone;
  unsigned char b[4] = {0, 0, 0, 0};
  uint32_t got = ReadBytes(b, 4);
  ByteOrderMark kind = ByteOrderMark::kNone;
  int64_t skip = 0;
  if (got >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
    kind = ByteOrderMark::kUtf16LittleEndian, skip = 2;
  } else if (got >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
    kind = ByteOrderMark::kUtf8, skip = 3;
  } else if (got >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
    kind = ByteOrderMark::kUtf16BigEndian, skip = 2;
  } else if (got == 4 && b[0] == 0x00 && b[1] == 0x00 && b[2] == 0xFF && b[3] == 0xFE) {
    kind = ByteOrderMark::kFourByte, skip = 4;
  }
  // Gives back the bytes that were not part of the mark: after a three-byte mark at 0 the position
  // is 3, and without a mark it is start again.
  SeekFile(start + skip);
  return kind;
}

int64_t TextFile::FilePosition() {
  if (!IsOpen()) return -1;
  int64_t os = handle_.Fs()->Seek(handle_.Get(), 0, SeekFrom::kCurrent);
  if (os < 0) return -1;
  // With the OS at 4096, 4096 bytes filled and 10 consumed, the logical position is 10.
  if (direction_ == Direction::kReading) return os - static_cast<int64_t>(filled_ - consumed_);
  if (direction_ == Direction::kWriting) return os + filled_;
  return os;
}

bool TextFile::SeekFile(int64_t position) {
  if (!IsOpen() || position < 0) return false;
  if (direction_ == Direction::kWriting) FlushPending();
  // The buffer is dropped only after the OS seek has worked, so a failed seek leaves the
  // read-ahead and the position valid.
  if (handle_.Fs()->Seek(handle_.Get(), position, SeekFrom::kBegin) < 0) return false;
  filled_ = 0;
  consumed_ = 0;
  direction_ = Direction::kNone;
  return true;
}

int64_t TextFile::FileLength() {
  if (!IsOpen()) return -1;
  if (direction_ == Direction::kWriting) FlushPending();
  return handle_.Fs()->Size(handle_.Get());
}

// The count returned includes the line end: the text "ab" gives 4 when everything is written.
uint32_t TextFile::WriteTextLine(const Text& text) {
  std::vector<char> bytes = Utf8Bytes(text);
  bytes.push_back('\r');
  bytes.push_back('\n');
  // One call for the usual line; only a text of gigabytes needs more.
  constexpr std::size_t kMostPerCall = std::size_t{1} << 30;
  uint32_t total = 0;
  for (std::size_t at = 0; at < bytes.size(); at += kMostPerCall) {
    std::size_t part = bytes.size() - at < kMostPerCall ? bytes.size() - at : kMostPerCall;
    uint32_t done = WriteBytes(bytes.data() + at, static_cast<uint32_t>(part));
    total += done;
    if (done != part) break;
  }
  return total;
}

void TextFile::WriteByteOrderMark() {
  static const unsigned char kMark[3] = {0xEF, 0xBB, 0xBF};
  WriteBytes(kMark, 3);
}

void TextFile::CloseFile() {
  // Has to come before the handle is released or closed, since pending bytes can be written only
  // while it is held.
  if (IsOpen()) FlushPending();
  if (held_elsewhere_) {
    handle_.Release();
  } else {
    handle_.Close();
  }
  held_elsewhere_ = false;
  filled_ = 0;
  consumed_ = 0;
  direction_ = Direction::kNone;
}

}  // namespace rq
