#include "base/compact_text.h"

#include <bits/functexcept.h>  // the library's own refusals, as its string raises them

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

namespace rq {

namespace {

using size_type = CompactText::size_type;
constexpr size_type npos = CompactText::npos;

// A text's characters are in a block from operator new that starts with its
// room (the characters it can hold besides the terminating zero), so that the
// text itself is a pointer and a length: 16 bytes, which keeps the arithmetic
// on arrays of texts and of records holding texts to shifts.
struct Block {
  size_type room;
  char16_t characters[1];
};

// The block of every text with no room of its own: room 0 and one zero, which
// nothing writes (a text with no room never stores its terminator).
Block g_no_room;

char16_t* const kNoCharacters = g_no_room.characters;

Block* BlockOf(char16_t* characters) {
  return reinterpret_cast<Block*>(reinterpret_cast<unsigned char*>(characters) - offsetof(Block, characters));
}

size_type RoomOf(const char16_t* characters) { return BlockOf(const_cast<char16_t*>(characters))->room; }

void Release(char16_t* characters) {
  if (characters != kNoCharacters) ::operator delete(BlockOf(characters));
}

// The room a text that first needs a buffer takes, so that texts built a
// character at a time start with a few copies fewer.
constexpr size_type kFirstRoom = 7;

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

// The library's order: the first differing character, as an unsigned code
// unit, decides (-1 or 1); then the shorter text comes first, by the
// difference of the lengths held in an int.
int Order(const char16_t* left, size_type left_size, const char16_t* right, size_type right_size) {
  const size_type common = left_size < right_size ? left_size : right_size;
  for (size_type i = 0; i < common; ++i) {
    if (left[i] != right[i]) return left[i] < right[i] ? -1 : 1;
  }
  const std::ptrdiff_t difference = static_cast<std::ptrdiff_t>(left_size - right_size);
  if (difference > INT32_MAX) return INT32_MAX;
  if (difference < INT32_MIN) return INT32_MIN;
  return static_cast<int>(difference);
}

void CheckPosition(size_type pos, size_type size) {
  if (pos > size) std::__throw_out_of_range("rq::CompactText: position past the end");
}

size_type Clamp(size_type count, size_type pos, size_type size) {
  return count < size - pos ? count : size - pos;
}

}  // namespace

[[gnu::noipa]] CompactText::CompactText() noexcept : data_(kNoCharacters), size_(0) {}

CompactText::CompactText(const CompactText& other) : CompactText() { Splice(0, 0, other.data_, other.size_); }

[[gnu::noipa]] CompactText::CompactText(CompactText&& other) noexcept
    : data_(other.data_), size_(other.size_) {
  other.data_ = kNoCharacters;
  other.size_ = 0;
}

CompactText::CompactText(const CompactText& other, size_type pos, size_type count) : CompactText() {
  CheckPosition(pos, other.size_);
  Splice(0, 0, other.data_ + pos, Clamp(count, pos, other.size_));
}

CompactText::CompactText(const char16_t* text) : CompactText() { Splice(0, 0, text, Length(text)); }

CompactText::CompactText(const char16_t* text, size_type count) : CompactText() { Splice(0, 0, text, count); }

CompactText::CompactText(const char16_t* first, const char16_t* last) : CompactText() {
  Splice(0, 0, first, static_cast<size_type>(last - first));
}

CompactText::CompactText(size_type count, char16_t c) : CompactText() { SpliceFill(0, 0, count, c); }

CompactText::~CompactText() { Release(data_); }

[[gnu::noipa]] CompactText& CompactText::operator=(const CompactText& other) {
  if (this != &other) Splice(0, size_, other.data_, other.size_);
  return *this;
}

[[gnu::noipa]] CompactText& CompactText::operator=(CompactText&& other) noexcept {
  // The other text ends empty, as the library's string leaves it, and a text
  // moved to itself keeps its characters.
  CompactText(static_cast<CompactText&&>(other)).swap(*this);
  return *this;
}

CompactText& CompactText::operator=(const char16_t* text) {
  Splice(0, size_, text, Length(text));
  return *this;
}

CompactText& CompactText::operator=(char16_t c) {
  Splice(0, size_, &c, 1);
  return *this;
}

size_type CompactText::capacity() const noexcept { return RoomOf(data_); }

size_type CompactText::max_size() noexcept {
  // As the library's string over the standard allocator: half of what the
  // allocator could give, less the terminator.
  return (static_cast<size_type>(PTRDIFF_MAX) / sizeof(char16_t) - 1) / 2;
}

[[gnu::noipa]] void CompactText::clear() noexcept { SetSize(0); }

void CompactText::reserve(size_type count) {
  if (count > RoomOf(data_)) {
    // The room grows as a splice grows it (refused past max_size()); the
    // characters past the length are not kept.
    const size_type size = size_;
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
  const size_type at = size_;
  Splice(at, 0, nullptr, 1);
  data_[at] = c;
}

void CompactText::pop_back() { SetSize(size_ - 1); }

void CompactText::swap(CompactText& other) noexcept {
  char16_t* data = data_;
  const size_type size = size_;
  data_ = other.data_;
  size_ = other.size_;
  other.data_ = data;
  other.size_ = size;
}

CompactText& CompactText::assign(const CompactText& other) { return *this = other; }

CompactText& CompactText::assign(const char16_t* text, size_type count) {
  Splice(0, size_, text, count);
  return *this;
}

CompactText& CompactText::assign(size_type count, char16_t c) {
  SpliceFill(0, size_, count, c);
  return *this;
}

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

CompactText& CompactText::insert(size_type pos, const CompactText& other) {
  return insert(pos, other.data_, other.size_);
}

CompactText& CompactText::insert(size_type pos, const char16_t* text) { return insert(pos, text, Length(text)); }

CompactText& CompactText::insert(size_type pos, const char16_t* text, size_type count) {
  CheckPosition(pos, size_);
  Splice(pos, 0, text, count);
  return *this;
}

CompactText& CompactText::insert(size_type pos, size_type count, char16_t c) {
  CheckPosition(pos, size_);
  SpliceFill(pos, 0, count, c);
  return *this;
}

CompactText::iterator CompactText::insert(const_iterator at, char16_t c) {
  const size_type pos = static_cast<size_type>(at - data_);
  Splice(pos, 0, &c, 1);
  return data_ + pos;
}

CompactText& CompactText::erase(size_type pos, size_type count) {
  CheckPosition(pos, size_);
  Splice(pos, Clamp(count, pos, size_), nullptr, 0);
  return *this;
}

CompactText::iterator CompactText::erase(const_iterator at) {
  const size_type pos = static_cast<size_type>(at - data_);
  Splice(pos, 1, nullptr, 0);
  return data_ + pos;
}

CompactText::iterator CompactText::erase(const_iterator first, const_iterator last) {
  const size_type pos = static_cast<size_type>(first - data_);
  Splice(pos, static_cast<size_type>(last - first), nullptr, 0);
  return data_ + pos;
}

CompactText& CompactText::replace(size_type pos, size_type count, const CompactText& other) {
  return replace(pos, count, other.data_, other.size_);
}

CompactText& CompactText::replace(size_type pos, size_type count, const char16_t* text) {
  return replace(pos, count, text, Length(text));
}

CompactText& CompactText::replace(size_type pos, size_type count, const char16_t* text, size_type text_count) {
  CheckPosition(pos, size_);
  Splice(pos, Clamp(count, pos, size_), text, text_count);
  return *this;
}

CompactText CompactText::substr(size_type pos, size_type count) const { return CompactText(*this, pos, count); }

size_type CompactText::find(const CompactText& other, size_type pos) const noexcept {
  return find(other.data_, pos, other.size_);
}

size_type CompactText::find(const char16_t* text, size_type pos) const noexcept {
  return find(text, pos, Length(text));
}

size_type CompactText::find(const char16_t* text, size_type pos, size_type count) const noexcept {
  if (count == 0) return pos <= size_ ? pos : npos;
  if (count > size_) return npos;
  for (size_type at = pos; at <= size_ - count; ++at) {
    if (data_[at] == text[0] && std::memcmp(data_ + at + 1, text + 1, (count - 1) * sizeof(char16_t)) == 0) {
      return at;
    }
  }
  return npos;
}

size_type CompactText::find(char16_t c, size_type pos) const noexcept {
  for (size_type at = pos; at < size_; ++at) {
    if (data_[at] == c) return at;
  }
  return npos;
}

size_type CompactText::rfind(const CompactText& other, size_type pos) const noexcept {
  return rfind(other.data_, pos, other.size_);
}

size_type CompactText::rfind(const char16_t* text, size_type pos) const noexcept {
  return rfind(text, pos, Length(text));
}

size_type CompactText::rfind(const char16_t* text, size_type pos, size_type count) const noexcept {
  if (count > size_) return npos;
  size_type at = size_ - count < pos ? size_ - count : pos;
  do {
    if (std::memcmp(data_ + at, text, count * sizeof(char16_t)) == 0) return at;
  } while (at-- != 0);
  return npos;
}

size_type CompactText::rfind(char16_t c, size_type pos) const noexcept { return rfind(&c, pos, 1); }

size_type CompactText::find_first_of(const CompactText& set, size_type pos) const noexcept {
  for (; set.size_ != 0 && pos < size_; ++pos) {
    if (Holds(set.data_, set.size_, data_[pos])) return pos;
  }
  return npos;
}

size_type CompactText::find_first_of(const char16_t* set, size_type pos) const noexcept {
  const size_type count = Length(set);
  for (; count != 0 && pos < size_; ++pos) {
    if (Holds(set, count, data_[pos])) return pos;
  }
  return npos;
}

size_type CompactText::find_first_of(char16_t c, size_type pos) const noexcept { return find(c, pos); }

size_type CompactText::find_last_of(const CompactText& set, size_type pos) const noexcept {
  if (size_ == 0 || set.size_ == 0) return npos;
  size_type at = pos < size_ - 1 ? pos : size_ - 1;
  do {
    if (Holds(set.data_, set.size_, data_[at])) return at;
  } while (at-- != 0);
  return npos;
}

size_type CompactText::find_last_of(const char16_t* set, size_type pos) const noexcept {
  if (size_ == 0 || set[0] == 0) return npos;
  const size_type count = Length(set);
  size_type at = pos < size_ - 1 ? pos : size_ - 1;
  do {
    if (Holds(set, count, data_[at])) return at;
  } while (at-- != 0);
  return npos;
}

size_type CompactText::find_last_of(char16_t c, size_type pos) const noexcept { return rfind(&c, pos, 1); }

size_type CompactText::find_first_not_of(const CompactText& set, size_type pos) const noexcept {
  for (; pos < size_; ++pos) {
    if (!Holds(set.data_, set.size_, data_[pos])) return pos;
  }
  return npos;
}

size_type CompactText::find_first_not_of(const char16_t* set, size_type pos) const noexcept {
  const size_type count = Length(set);
  for (; pos < size_; ++pos) {
    if (!Holds(set, count, data_[pos])) return pos;
  }
  return npos;
}

size_type CompactText::find_first_not_of(char16_t c, size_type pos) const noexcept {
  for (; pos < size_; ++pos) {
    if (data_[pos] != c) return pos;
  }
  return npos;
}

size_type CompactText::find_last_not_of(const CompactText& set, size_type pos) const noexcept {
  if (size_ == 0) return npos;
  size_type at = pos < size_ - 1 ? pos : size_ - 1;
  do {
    if (!Holds(set.data_, set.size_, data_[at])) return at;
  } while (at-- != 0);
  return npos;
}

size_type CompactText::find_last_not_of(const char16_t* set, size_type pos) const noexcept {
  if (size_ == 0) return npos;
  const size_type count = Length(set);
  size_type at = pos < size_ - 1 ? pos : size_ - 1;
  do {
    if (!Holds(set, count, data_[at])) return at;
  } while (at-- != 0);
  return npos;
}

size_type CompactText::find_last_not_of(char16_t c, size_type pos) const noexcept {
  if (size_ == 0) return npos;
  size_type at = pos < size_ - 1 ? pos : size_ - 1;
  do {
    if (data_[at] != c) return at;
  } while (at-- != 0);
  return npos;
}

int CompactText::compare(const CompactText& other) const noexcept {
  return Order(data_, size_, other.data_, other.size_);
}

int CompactText::compare(size_type pos, size_type count, const CompactText& other) const {
  CheckPosition(pos, size_);
  return Order(data_ + pos, Clamp(count, pos, size_), other.data_, other.size_);
}

int CompactText::compare(size_type pos, size_type count, const CompactText& other, size_type other_pos,
                         size_type other_count) const {
  CheckPosition(pos, size_);
  CheckPosition(other_pos, other.size_);
  return Order(data_ + pos, Clamp(count, pos, size_), other.data_ + other_pos,
               Clamp(other_count, other_pos, other.size_));
}

int CompactText::compare(const char16_t* text) const noexcept { return Order(data_, size_, text, Length(text)); }

int CompactText::compare(size_type pos, size_type count, const char16_t* text) const {
  return compare(pos, count, text, Length(text));
}

int CompactText::compare(size_type pos, size_type count, const char16_t* text, size_type text_count) const {
  CheckPosition(pos, size_);
  return Order(data_ + pos, Clamp(count, pos, size_), text, text_count);
}

void CompactText::Splice(size_type pos, size_type removed, const char16_t* text, size_type added) {
  const size_type kept = size_ - removed;
  if (added > max_size() - kept) std::__throw_length_error("rq::CompactText: too long");
  const size_type new_size = kept + added;
  size_type room = RoomOf(data_);
  char16_t* target = data_;
  // Characters from this text itself are copied from the old block into a new
  // one, so that moving the tail cannot overwrite them first.
  const bool from_here = reinterpret_cast<std::uintptr_t>(text) - reinterpret_cast<std::uintptr_t>(data_) <
                         size_ * sizeof(char16_t);
  if (new_size > room || from_here) {
    if (new_size > room) {
      room = room == 0 ? kFirstRoom : room > max_size() / 2 ? max_size() : room * 2;
      if (room < new_size) room = new_size;
    }
    Block* block = static_cast<Block*>(::operator new(offsetof(Block, characters) + (room + 1) * sizeof(char16_t)));
    block->room = room;
    target = block->characters;
    std::memcpy(target, data_, pos * sizeof(char16_t));
  }
  std::memmove(target + pos + added, data_ + pos + removed, (kept - pos) * sizeof(char16_t));
  if (text != nullptr) std::memcpy(target + pos, text, added * sizeof(char16_t));
  if (target != data_) {
    Release(data_);
    data_ = target;
  }
  SetSize(new_size);
}

void CompactText::SpliceFill(size_type pos, size_type removed, size_type added, char16_t c) {
  Splice(pos, removed, nullptr, added);
  for (char16_t* at = data_ + pos; at != data_ + pos + added; ++at) *at = c;
}

[[gnu::noipa]] void CompactText::SetSize(size_type count) noexcept {
  size_ = count;
  if (data_ != kNoCharacters) data_[count] = 0;
}

bool operator==(const CompactText& left, const CompactText& right) noexcept {
  return left.size() == right.size() && left.compare(right) == 0;
}
bool operator==(const CompactText& left, const char16_t* right) noexcept { return left.compare(right) == 0; }
bool operator==(const char16_t* left, const CompactText& right) noexcept { return right.compare(left) == 0; }
bool operator!=(const CompactText& left, const CompactText& right) noexcept { return !(left == right); }
bool operator!=(const CompactText& left, const char16_t* right) noexcept { return left.compare(right) != 0; }
bool operator!=(const char16_t* left, const CompactText& right) noexcept { return right.compare(left) != 0; }
bool operator<(const CompactText& left, const CompactText& right) noexcept { return left.compare(right) < 0; }
bool operator<(const CompactText& left, const char16_t* right) noexcept { return left.compare(right) < 0; }
bool operator<(const char16_t* left, const CompactText& right) noexcept { return right.compare(left) > 0; }
bool operator>(const CompactText& left, const CompactText& right) noexcept { return left.compare(right) > 0; }
bool operator<=(const CompactText& left, const CompactText& right) noexcept { return left.compare(right) <= 0; }
bool operator>=(const CompactText& left, const CompactText& right) noexcept { return left.compare(right) >= 0; }

// Each sum starts as a copy of its left side, which keeps the five of them
// short; a sum needs at most one more allocation for that.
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
  CompactText sum(1, left);
  sum.append(right);
  return sum;
}

}  // namespace rq
