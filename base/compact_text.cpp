/*
 * Holds UTF-16 texts in heap blocks and edits, searches and compares them. Public edits check
 * positions where the caller gives them as numbers, clamp counts, and hand the work to Splice, the
 * one place that allocates; SetSize then records the length and writes the terminator. Edits that
 * only drop characters from the end go straight to SetSize and keep the block. Searches come down
 * to a few shared loops, comparisons mostly to Order. An empty text may point at one shared static
 * block, so code that frees or writes the terminator has to tell that block apart first.
 */
#include "base/compact_text.h"

#include <bits/functexcept.h>  // the refusals the library's own string raises

#include <climits>
#include <cstdint>
#include <cstring>
#include <new>

// The link-time optimiser copies the few functions that only set the two
// fields (making, moving, assigning, emptying a text) into their callers,
// where each copy is larger than the call it replaces; GCC's `noipa` keeps
// them calls (its `noinline` does not hold for these constructors): 0.9 KB of
// the stub, 0.6 KB of the uninstaller. Clang, for the fuzz targets, has no
// `noipa`.
#if defined(__GNUC__) && !defined(__clang__)
#define RQ_KEEP_A_CALL [[gnu::noipa]]
#else
#define RQ_KEEP_A_CALL
#endif

namespace rq {

static_assert(sizeof(CompactText) == 2 * sizeof(void*), "a text is a pointer and a length");

namespace {

using size_type = CompactText::size_type;

// A text's characters follow its room (how many characters it can hold
// besides the terminating zero) in one block.
struct Block {
  size_type room;
  // Declared with one element, but Splice allocates room + 1 of them, the last for the terminator.
  char16_t characters[1];
};

// The block of every text with no room of its own: room 0 and one zero, which
// nothing writes (SetSize writes no terminator there).
Block g_no_room;

// The address also serves as a mark: comparing data_ with it tells whether a text owns a block.
char16_t* const kNoCharacters = g_no_room.characters;

// The room a text takes when it first needs one: texts built a character at a
// time are then copied a few times fewer.
constexpr size_type kFirstRoom = 7;

// As the library's string over the standard allocator: half of what the
// allocator could give, less the terminator.
constexpr size_type kMaxSize = (static_cast<size_type>(PTRDIFF_MAX) / sizeof(char16_t) - 1) / 2;

Block* BlockOf(char16_t* characters) {
  // Steps back from the characters to the start of their block. This works only for a pointer to
  // the first character, as data_ is, not for one into the middle of a text.
  return reinterpret_cast<Block*>(reinterpret_cast<unsigned char*>(characters) - offsetof(Block, characters));
}

void Release(char16_t* characters) {
  if (characters != kNoCharacters) ::operator delete(BlockOf(characters));
}

// Counts up to the first zero, so the pointer must not be null and the text must end with a zero.
size_type Length(const char16_t* text) {
  size_type length = 0;
  while (text[length] != 0) ++length;
  return length;
}

bool Holds(const char16_t* set, size_type count, char16_t c) {
  for (size_type i = 0; i < count; ++i) {
    if (set[i] == c) return true;
  }
  return false;
}

// The library's order: the first differing code unit decides (-1 or 1), then
// the shorter text comes first, by the difference of the lengths held in an int.
int Order(const char16_t* left, size_type left_size, const char16_t* right, size_type right_size) {
  const size_type common = left_size < right_size ? left_size : right_size;
  for (size_type i = 0; i < common; ++i) {
    if (left[i] != right[i]) return left[i] < right[i] ? -1 : 1;
  }
  // With equal beginnings the lengths decide: "ab" against "abcd" gives 2 - 4, which wraps as
  // unsigned and becomes -2 as signed. The limits below keep a large difference from changing its
  // sign when cut to an int.
  const std::ptrdiff_t difference = static_cast<std::ptrdiff_t>(left_size - right_size);
  if (difference > INT_MAX) return INT_MAX;
  if (difference < INT_MIN) return INT_MIN;
  return static_cast<int>(difference);
}

// A position equal to the size is accepted: it names the end, where inserting, or taking an empty
// part, is valid.
void CheckPosition(size_type pos, size_type size) {
  if (pos > size) std::__throw_out_of_range("rq::CompactText: position past the end");
}

// Where `text` last starts in `data` at or before `pos`.
size_type LastFound(const char16_t* data, size_type size, const char16_t* text, size_type count, size_type pos) {
  if (count > size) return CompactText::npos;
  // Starts at the last place where the whole of `text` still fits, or at `pos` if that is earlier:
  // "abc" in "abcabc" with pos npos starts at 6 - 3 = 3. An empty `text` matches right there, at
  // the smaller of the size and `pos`.
  size_type at = size - count < pos ? size - count : pos;
  do {
    if (std::memcmp(data + at, text, count * sizeof(char16_t)) == 0) return at;
  } while (at-- != 0);
  return CompactText::npos;
}

// `count` characters from `pos` on, no more than there are.
size_type Clamp(size_type count, size_type pos, size_type size) {
  // `pos` must already be at most `size`, or the subtraction wraps; callers run CheckPosition
  // first. Comparing with the remainder instead of adding to `pos` lets npos mean "to the end":
  // npos from 2 in a text of 5 gives 3.
  return count < size - pos ? count : size - pos;
}

}  // namespace

RQ_KEEP_A_CALL CompactText::CompactText() noexcept : data_(kNoCharacters), size_(0) {}

// The fields must be set by the default constructor first, because Splice reads the present block
// and size. Copying an empty text allocates nothing, as a size of 0 fits the shared block.
CompactText::CompactText(const CompactText& other) : CompactText() { Splice(0, 0, other.data_, other.size_); }

// Takes over the block without allocating. The other text must be pointed away from it, or both
// destructors would free the same block.
RQ_KEEP_A_CALL CompactText::CompactText(CompactText&& other) noexcept : data_(other.data_), size_(other.size_) {
  other.data_ = kNoCharacters;
  other.size_ = 0;
}

CompactText::CompactText(const char16_t* text) : CompactText() { Splice(0, 0, text, Length(text)); }

CompactText::CompactText(const char16_t* text, size_type count) : CompactText() { Splice(0, 0, text, count); }

CompactText::CompactText(size_type count, char16_t c) : CompactText() { SpliceFill(0, 0, count, c); }

CompactText::CompactText(std::initializer_list<char16_t> characters) : CompactText() {
  Splice(0, 0, characters.begin(), characters.size());
}

CompactText::~CompactText() { Release(data_); }

RQ_KEEP_A_CALL CompactText& CompactText::operator=(const CompactText& other) {
  // Replaces the whole content, so the present block is used again when its room is enough.
  if (this != &other) Splice(0, size_, other.data_, other.size_);
  return *this;
}

// The other text is left empty, as the library's string leaves it.
RQ_KEEP_A_CALL CompactText& CompactText::operator=(CompactText&& other) noexcept {
  if (this != &other) {
    Release(data_);
    data_ = other.data_;
    size_ = other.size_;
    other.data_ = kNoCharacters;
    other.size_ = 0;
  }
  return *this;
}

CompactText& CompactText::operator=(const char16_t* text) { return assign(text, Length(text)); }

CompactText& CompactText::assign(const CompactText& other) { return *this = other; }

CompactText& CompactText::assign(const CompactText& other, size_type pos, size_type count) {
  CheckPosition(pos, other.size_);
  // `other` may be this text: the range replaced reaches the end, so no tail is moved and Splice
  // can copy the part down within the block.
  return assign(other.data_ + pos, Clamp(count, pos, other.size_));
}

CompactText& CompactText::assign(const char16_t* text) { return assign(text, Length(text)); }

CompactText& CompactText::assign(const char16_t* text, size_type count) {
  Splice(0, size_, text, count);
  return *this;
}

RQ_KEEP_A_CALL void CompactText::clear() noexcept { SetSize(0); }

void CompactText::reserve(size_type count) {
  // Room is at least the size, so a count that passes this test is also above the size and `count
  // - size` below cannot wrap. Smaller requests do nothing; the block is not shrunk.
  if (count > BlockOf(data_)->room) {
    // The room grows as a splice grows it; the characters past the length are
    // not kept.
    const size_type size = size_;
    // Asking for 10 with a room of 7 gives 14, since doubling already covers it. The length is
    // `count` for a moment, until SetSize puts the old one back with its terminator.
    Splice(size, 0, nullptr, count - size);
    SetSize(size);
  }
}

void CompactText::resize(size_type count) { resize(count, u'\0'); }

void CompactText::resize(size_type count, char16_t c) {
  if (count > size_) {
    SpliceFill(size_, 0, count - size_, c);
  } else {
    SetSize(count);
  }
}

void CompactText::push_back(char16_t c) {
  // Splice changes size_, so the place of the new character is noted before the call.
  const size_type at = size_;
  Splice(at, 0, nullptr, 1);
  data_[at] = c;
}

// The text must not be empty, as size_ - 1 would wrap.
void CompactText::pop_back() { SetSize(size_ - 1); }

CompactText& CompactText::append(const CompactText& other) { return append(other.data_, other.size_); }

CompactText& CompactText::append(const CompactText& other, size_type pos, size_type count) {
  CheckPosition(pos, other.size_);
  return append(other.data_ + pos, Clamp(count, pos, other.size_));
}

CompactText& CompactText::append(const char16_t* text) { return append(text, Length(text)); }

CompactText& CompactText::append(const char16_t* text, size_type count) {
  Splice(size_, 0, text, count);
  return *this;
}

CompactText& CompactText::append(size_type count, char16_t c) {
  SpliceFill(size_, 0, count, c);
  return *this;
}

CompactText& CompactText::operator+=(const CompactText& other) { return append(other.data_, other.size_); }

CompactText& CompactText::operator+=(const char16_t* text) { return append(text, Length(text)); }

CompactText& CompactText::operator+=(char16_t c) {
  push_back(c);
  return *this;
}

CompactText& CompactText::insert(size_type pos, const CompactText& other) { return replace(pos, 0, other); }

CompactText& CompactText::insert(size_type pos, const char16_t* text) { return replace(pos, 0, text); }

CompactText& CompactText::insert(size_type pos, size_type count, char16_t c) {
  // SpliceFill and Splice check no positions, so it has to be done here.
  CheckPosition(pos, size_);
  SpliceFill(pos, 0, count, c);
  return *this;
}

CompactText::iterator CompactText::insert(const_iterator at, char16_t c) {
  // Turned into an index before the splice, which may move the characters to a new block and leave
  // `at` pointing into a freed one. The iterator returned is built from the new data_. The
  // position itself is not checked.
  const size_type pos = static_cast<size_type>(at - data_);
  Splice(pos, 0, nullptr, 1);
  data_[pos] = c;
  return data_ + pos;
}

CompactText& CompactText::erase(size_type pos, size_type count) {
  CheckPosition(pos, size_);
  // Removing characters only moves the tail down, including with a count of npos, so it needs no
  // new block.
  Splice(pos, Clamp(count, pos, size_), nullptr, 0);
  return *this;
}

CompactText::iterator CompactText::erase(const_iterator at) { return erase(at, at + 1); }

CompactText::iterator CompactText::erase(const_iterator first, const_iterator last) {
  const size_type pos = static_cast<size_type>(first - data_);
  Splice(pos, static_cast<size_type>(last - first), nullptr, 0);
  return data_ + pos;
}

CompactText& CompactText::replace(size_type pos, size_type count, const CompactText& other) {
  CheckPosition(pos, size_);
  // `other` may be this text; its pointer and length are passed by value, and Splice recognises
  // characters from its own block.
  Splice(pos, Clamp(count, pos, size_), other.data_, other.size_);
  return *this;
}

CompactText& CompactText::replace(size_type pos, size_type count, const char16_t* text) {
  CheckPosition(pos, size_);
  Splice(pos, Clamp(count, pos, size_), text, Length(text));
  return *this;
}

CompactText CompactText::substr(size_type pos, size_type count) const {
  CheckPosition(pos, size_);
  return CompactText(data_ + pos, Clamp(count, pos, size_));
}

size_type CompactText::find(const CompactText& other, size_type pos) const noexcept {
  return find(other.data_, pos, other.size_);
}

size_type CompactText::find(const char16_t* text, size_type pos) const noexcept {
  return find(text, pos, Length(text));
}

size_type CompactText::find(const char16_t* text, size_type pos, size_type count) const noexcept {
  // An empty text is found at any position up to and including the end: in a text of 3, position 3
  // gives 3 and position 4 gives npos.
  if (count == 0) return pos <= size_ ? pos : npos;
  // Must come before the loop, whose bound size_ - count would wrap for a text longer than this
  // one.
  if (count > size_) return npos;
  for (size_type at = pos; at <= size_ - count; ++at) {
    if (std::memcmp(data_ + at, text, count * sizeof(char16_t)) == 0) return at;
  }
  return npos;
}

// A single character is searched for as a set of one, which needs no terminator because the count
// is passed.
size_type CompactText::find(char16_t c, size_type pos) const noexcept { return FirstOf(&c, 1, pos, true); }

size_type CompactText::rfind(const CompactText& other, size_type pos) const noexcept {
  return LastFound(data_, size_, other.data_, other.size_, pos);
}

size_type CompactText::rfind(const char16_t* text, size_type pos) const noexcept {
  return LastFound(data_, size_, text, Length(text), pos);
}

size_type CompactText::rfind(char16_t c, size_type pos) const noexcept { return LastOf(&c, 1, pos, true); }

size_type CompactText::find_first_of(const CompactText& set, size_type pos) const noexcept {
  return FirstOf(set.data_, set.size_, pos, true);
}

size_type CompactText::find_first_of(const char16_t* set, size_type pos) const noexcept {
  return FirstOf(set, Length(set), pos, true);
}

size_type CompactText::find_first_of(char16_t c, size_type pos) const noexcept { return FirstOf(&c, 1, pos, true); }

size_type CompactText::find_last_of(const CompactText& set, size_type pos) const noexcept {
  return LastOf(set.data_, set.size_, pos, true);
}

size_type CompactText::find_last_of(const char16_t* set, size_type pos) const noexcept {
  return LastOf(set, Length(set), pos, true);
}

size_type CompactText::find_last_of(char16_t c, size_type pos) const noexcept { return LastOf(&c, 1, pos, true); }

size_type CompactText::find_first_not_of(const char16_t* set, size_type pos) const noexcept {
  return FirstOf(set, Length(set), pos, false);
}

size_type CompactText::find_first_not_of(char16_t c, size_type pos) const noexcept {
  return FirstOf(&c, 1, pos, false);
}

size_type CompactText::find_last_not_of(const char16_t* set, size_type pos) const noexcept {
  return LastOf(set, Length(set), pos, false);
}

size_type CompactText::find_last_not_of(char16_t c, size_type pos) const noexcept {
  return LastOf(&c, 1, pos, false);
}

// A `pos` at or past the end gives npos without reading. With an empty set nothing is held, so
// `wanted` finds nothing and its opposite finds `pos` itself.
size_type CompactText::FirstOf(const char16_t* set, size_type count, size_type pos, bool wanted) const noexcept {
  for (; pos < size_; ++pos) {
    if (Holds(set, count, data_[pos]) == wanted) return pos;
  }
  return npos;
}

size_type CompactText::LastOf(const char16_t* set, size_type count, size_type pos, bool wanted) const noexcept {
  // Without this, size_ - 1 below would wrap and the loop would read outside the text.
  if (size_ == 0) return npos;
  size_type at = pos < size_ - 1 ? pos : size_ - 1;
  do {
    if (Holds(set, count, data_[at]) == wanted) return at;
  } while (at-- != 0);
  return npos;
}

int CompactText::compare(const CompactText& other) const noexcept {
  return Order(data_, size_, other.data_, other.size_);
}

int CompactText::compare(size_type pos, size_type count, const CompactText& other) const {
  return compare(pos, count, other.data_, other.size_);
}

int CompactText::compare(size_type pos, size_type count, const CompactText& other, size_type other_pos,
                         size_type other_count) const {
  CheckPosition(pos, size_);
  CheckPosition(other_pos, other.size_);
  return compare(pos, count, other.data_ + other_pos, Clamp(other_count, other_pos, other.size_));
}

int CompactText::compare(const char16_t* text) const noexcept { return Order(data_, size_, text, Length(text)); }

int CompactText::compare(size_type pos, size_type count, const char16_t* text) const {
  return compare(pos, count, text, Length(text));
}

int CompactText::compare(size_type pos, size_type count, const char16_t* text, size_type text_count) const {
  // Must precede the clamp and the pointer sum below; only this text's range is checked, while
  // `text_count` is taken as given.
  CheckPosition(pos, size_);
  return Order(data_ + pos, Clamp(count, pos, size_), text, text_count);
}

void CompactText::Splice(size_type pos, size_type removed, const char16_t* text, size_type added) {
  // For "hello" with 2 characters removed at 1 and 3 added: kept is 3, new_size 6 and tail 2, so
  // "lo" moves from position 3 to 4.
  const size_type kept = size_ - removed;
  // Compared by subtraction, since kept + added could overflow before a test of the sum. It also
  // comes before any change, so a refused splice leaves the text as it was.
  if (added > kMaxSize - kept) std::__throw_length_error("rq::CompactText: too long");
  const size_type new_size = kept + added;
  const size_type tail = kept - pos;
  size_type room = BlockOf(data_)->room;
  char16_t* target = data_;
  // Characters taken from this text itself are read from the old block when
  // there is a new one; in place, they are moved after the tail has been
  // moved, which may have moved them first unless nothing follows.
  const bool from_here = reinterpret_cast<std::uintptr_t>(text) - reinterpret_cast<std::uintptr_t>(data_) <
                         size_ * sizeof(char16_t);
  // Own characters with a tail get a new block even when the room is enough. Inserting the "cd" of
  // "abcd" at 1 in place would first move "bcd" to 3, giving "abcbcd", and the source at 2 would
  // then read "cb".
  if (new_size > room || (from_here && tail != 0)) {
    if (new_size > room) {
      // Rooms go 7, 14, 28 and so on, so that repeated appends seldom copy; near the limit the
      // room becomes kMaxSize instead of doubling past it. A larger need is met exactly: from 7 to
      // a size of 40 gives 40.
      room = room == 0 ? kFirstRoom : room > kMaxSize / 2 ? kMaxSize : room * 2;
      if (room < new_size) room = new_size;
    }
    // If this throws, the text is unchanged, since neither field has been touched yet.
    Block* block = static_cast<Block*>(::operator new(offsetof(Block, characters) + (room + 1) * sizeof(char16_t)));
    block->room = room;
    target = block->characters;
    // Only a new block needs the characters before `pos`; in place they already stand where they
    // belong.
    std::memcpy(target, data_, pos * sizeof(char16_t));
  }
  // In place the two ranges can overlap, hence memmove. The tail goes before the new characters,
  // which would otherwise overwrite it.
  std::memmove(target + pos + added, data_ + pos + removed, tail * sizeof(char16_t));
  if (text != nullptr) std::memmove(target + pos, text, added * sizeof(char16_t));
  if (target != data_) {
    // Only now may the old block go: the head, the tail and perhaps `text` were read from it.
    Release(data_);
    data_ = target;
  }
  // Comes after data_ is set, so that the terminator lands in the block now in use.
  SetSize(new_size);
}

void CompactText::SpliceFill(size_type pos, size_type removed, size_type added, char16_t c) {
  Splice(pos, removed, nullptr, added);
  // data_ is read after the splice, which may have replaced the block. With `added` 0 nothing is
  // written, which keeps the shared block untouched.
  for (char16_t* at = data_ + pos; at != data_ + pos + added; ++at) *at = c;
}

// `count` must not exceed the room; the block has one place more for the zero. The shared block
// already holds its zero and is skipped.
RQ_KEEP_A_CALL void CompactText::SetSize(size_type count) noexcept {
  size_ = count;
  if (data_ != kNoCharacters) data_[count] = 0;
}

bool operator==(const CompactText& left, const CompactText& right) noexcept {
  // The sizes are compared first, so memcmp reads the same number of characters from both; zeros
  // inside a text count like other characters.
  return left.size() == right.size() && std::memcmp(left.data(), right.data(), left.size() * sizeof(char16_t)) == 0;
}
// The right side ends at its first zero, so a text of 'a', zero, 'b' differs from "a": Order
// returns 3 - 1 = 2.
bool operator==(const CompactText& left, const char16_t* right) noexcept { return left.compare(right) == 0; }
bool operator==(const char16_t* left, const CompactText& right) noexcept { return right.compare(left) == 0; }
bool operator!=(const CompactText& left, const CompactText& right) noexcept { return !(left == right); }
bool operator!=(const CompactText& left, const char16_t* right) noexcept { return left.compare(right) != 0; }
bool operator!=(const char16_t* left, const CompactText& right) noexcept { return right.compare(left) != 0; }
bool operator<(const CompactText& left, const CompactText& right) noexcept { return left.compare(right) < 0; }
bool operator>(const CompactText& left, const CompactText& right) noexcept { return left.compare(right) > 0; }
bool operator<=(const CompactText& left, const CompactText& right) noexcept { return left.compare(right) <= 0; }
bool operator>=(const CompactText& left, const CompactText& right) noexcept { return left.compare(right) >= 0; }

// Each sum starts as a copy of its left side, which keeps them short; a sum
// needs at most one allocation more for that.
CompactText operator+(const CompactText& left, const CompactText& right) {
  CompactText sum(left);
  sum.append(right);
  return sum;
}

CompactText operator+(const CompactText& left, const char16_t* right) {
  CompactText sum(left);
  sum.append(right);
  return sum;
}

CompactText operator+(const CompactText& left, char16_t right) {
  CompactText sum(left);
  sum.push_back(right);
  return sum;
}

CompactText operator+(const char16_t* left, const CompactText& right) {
  CompactText sum(left);
  sum.append(right);
  return sum;
}

CompactText operator+(char16_t left, const CompactText& right) {
  // Parentheses matter: in braces the 1 would be taken as a character and the sum would start with
  // two characters.
  CompactText sum(1, left);
  sum.append(right);
  return sum;
}

}  // namespace rq
