// The piecewise decode of a large entry: the same token loop as the
// whole-buffer decode, over a source read a buffer at a time and an output
// window that moves on when it is full.
#include <cstring>

#include "payload/pack_decoder.h"
#include "payload/pack_format.h"
#include "payload/token_decoder.h"

namespace rq {
namespace {

// The source read a buffer at a time from a PackStreamSource, never more than
// the stream's length.
class PiecewiseSource final : public decoder::TokenSource {
 public:
  PiecewiseSource(PackStreamSource& from, uint32_t length, uint8_t* buffer, uint32_t size)
      : from_(from), left_(length), buffer_(buffer), size_(size) {}
  bool Begin(const uint8_t** next, const uint8_t** end) { return Load(0, next, end); }
  // Moves the bytes not yet taken to the front and reads more after them.
  bool Refill(const uint8_t** next, const uint8_t** end) override {
    if (left_ == 0) return true;  // the stream's last bytes are in already
    const uint32_t kept = static_cast<uint32_t>(*end - *next);
    std::memmove(buffer_, *next, kept);
    return Load(kept, next, end);
  }

 private:
  bool Load(uint32_t kept, const uint8_t** next, const uint8_t** end) {
    const uint32_t want = left_ < size_ - kept ? left_ : size_ - kept;
    uint32_t loaded = 0;
    while (loaded < want) {  // a source may hand out less than was asked
      uint32_t got = 0;
      if (!from_.Take(buffer_ + kept + loaded, want - loaded, &got) || got > want - loaded) return false;
      if (got == 0) {  // the source has ended before the stream's length
        left_ = loaded;
        break;
      }
      loaded += got;
    }
    left_ -= loaded;
    *next = buffer_;
    *end = buffer_ + kept + loaded;
    return true;
  }

  PackStreamSource& from_;
  uint32_t left_;
  uint8_t* buffer_;
  uint32_t size_;
};

// The output through a window that moves on when it is full: what it held is
// put out to the sink, and its last `history` bytes stay as the front of the
// next window, so that most copies find their bytes in memory. A copy that
// reaches further back gets its bytes back from the sink, which has them all.
// The window never reaches beyond the entry's size.
class WindowOutput final : public decoder::TokenOutput {
 public:
  WindowOutput(PackStreamSink& sink, uint32_t total, uint8_t* window_start, uint32_t window_size, uint32_t history)
      : sink_(sink), total_(total), window_size_(window_size), history_(history) {
    window = window_start;
    capacity = Limit();
  }

  bool MakeRoom(uint32_t* pos, uint32_t need) override { return Slide(pos) && capacity - *pos >= need; }

  // A copy whose start lies behind the window or that runs past its end, in
  // pieces that each lie in one window, from memory or read back.
  bool FarCopy(uint32_t* pos, uint64_t distance, uint64_t length) override {
    const uint64_t at = base_ + *pos;
    if (distance > at || length > total_ - at) return false;
    while (length != 0) {
      if (*pos == capacity && !Slide(pos)) return false;
      uint32_t piece = static_cast<uint32_t>(length < capacity - *pos ? length : capacity - *pos);
      if (distance > *pos) {
        // Behind the window, so before `base_`: long put out, and never in
        // this piece's own way.
        const uint64_t from = base_ + *pos - distance;
        if (base_ - from < piece) piece = static_cast<uint32_t>(base_ - from);
        if (!sink_.Get(static_cast<uint32_t>(from), window + *pos, piece)) return false;
      } else {
        decoder::CopyExact(window + *pos, static_cast<uint32_t>(distance), piece);
      }
      *pos += piece;
      length -= piece;
    }
    return true;
  }

  int64_t Complete(uint32_t pos) override {
    if (!Flush(pos)) return -1;
    const uint64_t total = base_ + pos;
    return total == total_ ? static_cast<int64_t>(total) : -1;
  }

 private:
  uint32_t Limit() const {
    const uint32_t left = total_ - base_;
    return left < window_size_ ? left : window_size_;
  }

  // Puts the window out and keeps its last `history` bytes as the next
  // window's front. The checksum takes in what it has not yet first.
  bool Slide(uint32_t* pos) {
    if (capacity < window_size_) return false;  // the window already reaches the entry's end
    if (!Flush(*pos)) return false;
    FoldTo(*pos);
    const uint32_t keep = *pos < history_ ? *pos : history_;
    std::memmove(window, window + *pos - keep, keep);
    base_ += *pos - keep;
    flushed_ = keep;
    folded -= *pos - keep;  // the bytes of a word not yet whole move with the rest
    *pos = keep;
    capacity = Limit();
    return true;
  }

  // Puts out the window's bytes below pos not yet put out.
  bool Flush(uint32_t pos) {
    const uint32_t n = pos - flushed_;
    if (n != 0 && !sink_.Put(window + flushed_, n)) return false;
    flushed_ = pos;
    return true;
  }

  PackStreamSink& sink_;
  const uint32_t total_;
  const uint32_t window_size_;
  const uint32_t history_;
  uint32_t base_ = 0;     // output position of window[0]
  uint32_t flushed_ = 0;  // window[0, flushed_) has been put out
};

}  // namespace

bool DecodePackStreamPiecewise(PackStreamSource& source, uint32_t source_length, PackStreamSink& sink,
                               uint32_t output_size, const PiecewiseBuffers& buffers) {
  // A window must keep more than a near copy reaches and the last four bytes
  // for the checksum, and leave room for a whole raw run beside its history.
  if (buffers.window == nullptr || buffers.input == nullptr || buffers.history < 16 ||
      buffers.window_size < buffers.history || buffers.window_size - buffers.history < 2 * pack::kRawRunLength ||
      buffers.input_size < 16) {
    return false;
  }
  PiecewiseSource in(source, source_length, buffers.input, buffers.input_size);
  WindowOutput out(sink, output_size, buffers.window, buffers.window_size, buffers.history);
  const uint8_t* next = nullptr;
  const uint8_t* end = nullptr;
  if (!in.Begin(&next, &end)) return false;
  return decoder::DecodeTokens(next, end, in, out) == DecodeStatus::kWhole;
}

}  // namespace rq
