// A text of UTF-16 code units with the part of std::u16string's interface that
// the product uses, and the same behaviour for it. The Windows programs take it
// as their `Text` (base/text.h): the library's string inlines its short-text
// buffer checks, its moves and a length loop per literal into every caller,
// where this one makes a call. Only reading a field is inline.
//
// The characters are on the heap, from the global operator new, so running out
// of memory ends the same way as for the library's containers (in the Windows
// programs the run ends; elsewhere std::bad_alloc). A position past the end is
// refused as the library refuses it (std::out_of_range), and a length past
// max_size() as std::length_error.
#pragma once

#include <cstddef>
#include <iterator>

namespace rq {

class CompactText {
 public:
  using value_type = char16_t;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using reference = char16_t&;
  using const_reference = const char16_t&;
  using pointer = char16_t*;
  using const_pointer = const char16_t*;
  using iterator = char16_t*;
  using const_iterator = const char16_t*;
  using reverse_iterator = std::reverse_iterator<iterator>;
  using const_reverse_iterator = std::reverse_iterator<const_iterator>;

  static constexpr size_type npos = static_cast<size_type>(-1);

  CompactText() noexcept;
  CompactText(const CompactText& other);
  CompactText(CompactText&& other) noexcept;
  CompactText(const CompactText& other, size_type pos, size_type count = npos);
  CompactText(const char16_t* text);  // NOLINT: converts as the library's string does
  CompactText(const char16_t* text, size_type count);
  CompactText(const char16_t* first, const char16_t* last);
  CompactText(size_type count, char16_t c);
  ~CompactText();

  CompactText& operator=(const CompactText& other);
  CompactText& operator=(CompactText&& other) noexcept;
  CompactText& operator=(const char16_t* text);
  CompactText& operator=(char16_t c);

  size_type size() const noexcept { return size_; }
  size_type length() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  size_type capacity() const noexcept;
  static size_type max_size() noexcept;

  // An empty text with no room of its own points at a shared terminating zero.
  const char16_t* data() const noexcept { return data_; }
  char16_t* data() noexcept { return data_; }
  const char16_t* c_str() const noexcept { return data_; }

  char16_t& operator[](size_type pos) { return data_[pos]; }
  const char16_t& operator[](size_type pos) const { return data_[pos]; }
  char16_t& front() { return data_[0]; }
  const char16_t& front() const { return data_[0]; }
  char16_t& back() { return data_[size_ - 1]; }
  const char16_t& back() const { return data_[size_ - 1]; }

  iterator begin() noexcept { return data_; }
  const_iterator begin() const noexcept { return data_; }
  const_iterator cbegin() const noexcept { return data_; }
  iterator end() noexcept { return data_ + size_; }
  const_iterator end() const noexcept { return data_ + size_; }
  const_iterator cend() const noexcept { return data_ + size_; }
  reverse_iterator rbegin() noexcept { return reverse_iterator(end()); }
  const_reverse_iterator rbegin() const noexcept { return const_reverse_iterator(end()); }
  reverse_iterator rend() noexcept { return reverse_iterator(begin()); }
  const_reverse_iterator rend() const noexcept { return const_reverse_iterator(begin()); }

  void clear() noexcept;
  void reserve(size_type count);
  void resize(size_type count);
  void resize(size_type count, char16_t c);
  void push_back(char16_t c);
  void pop_back();
  void swap(CompactText& other) noexcept;

  CompactText& assign(const CompactText& other);
  CompactText& assign(const char16_t* text, size_type count);
  CompactText& assign(size_type count, char16_t c);

  CompactText& append(const CompactText& other);
  CompactText& append(const CompactText& other, size_type pos, size_type count = npos);
  CompactText& append(const char16_t* text);
  CompactText& append(const char16_t* text, size_type count);
  CompactText& append(size_type count, char16_t c);
  CompactText& operator+=(const CompactText& other);
  CompactText& operator+=(const char16_t* text);
  CompactText& operator+=(char16_t c);

  CompactText& insert(size_type pos, const CompactText& other);
  CompactText& insert(size_type pos, const char16_t* text);
  CompactText& insert(size_type pos, const char16_t* text, size_type count);
  CompactText& insert(size_type pos, size_type count, char16_t c);
  iterator insert(const_iterator at, char16_t c);

  CompactText& erase(size_type pos = 0, size_type count = npos);
  iterator erase(const_iterator at);
  iterator erase(const_iterator first, const_iterator last);

  CompactText& replace(size_type pos, size_type count, const CompactText& other);
  CompactText& replace(size_type pos, size_type count, const char16_t* text);
  CompactText& replace(size_type pos, size_type count, const char16_t* text, size_type text_count);

  CompactText substr(size_type pos = 0, size_type count = npos) const;

  size_type find(const CompactText& other, size_type pos = 0) const noexcept;
  size_type find(const char16_t* text, size_type pos = 0) const noexcept;
  size_type find(const char16_t* text, size_type pos, size_type count) const noexcept;
  size_type find(char16_t c, size_type pos = 0) const noexcept;
  size_type rfind(const CompactText& other, size_type pos = npos) const noexcept;
  size_type rfind(const char16_t* text, size_type pos = npos) const noexcept;
  size_type rfind(const char16_t* text, size_type pos, size_type count) const noexcept;
  size_type rfind(char16_t c, size_type pos = npos) const noexcept;
  size_type find_first_of(const CompactText& set, size_type pos = 0) const noexcept;
  size_type find_first_of(const char16_t* set, size_type pos = 0) const noexcept;
  size_type find_first_of(char16_t c, size_type pos = 0) const noexcept;
  size_type find_last_of(const CompactText& set, size_type pos = npos) const noexcept;
  size_type find_last_of(const char16_t* set, size_type pos = npos) const noexcept;
  size_type find_last_of(char16_t c, size_type pos = npos) const noexcept;
  size_type find_first_not_of(const CompactText& set, size_type pos = 0) const noexcept;
  size_type find_first_not_of(const char16_t* set, size_type pos = 0) const noexcept;
  size_type find_first_not_of(char16_t c, size_type pos = 0) const noexcept;
  size_type find_last_not_of(const CompactText& set, size_type pos = npos) const noexcept;
  size_type find_last_not_of(const char16_t* set, size_type pos = npos) const noexcept;
  size_type find_last_not_of(char16_t c, size_type pos = npos) const noexcept;

  int compare(const CompactText& other) const noexcept;
  int compare(size_type pos, size_type count, const CompactText& other) const;
  int compare(size_type pos, size_type count, const CompactText& other, size_type other_pos,
              size_type other_count = npos) const;
  int compare(const char16_t* text) const noexcept;
  int compare(size_type pos, size_type count, const char16_t* text) const;
  int compare(size_type pos, size_type count, const char16_t* text, size_type text_count) const;

 private:
  // Puts `added` characters from `text` in place of `removed` from `pos` on
  // (both already in range); `text` may point into this text, and with none
  // the `added` characters are left unset.
  void Splice(size_type pos, size_type removed, const char16_t* text, size_type added);
  // As Splice, with `added` copies of `c`.
  void SpliceFill(size_type pos, size_type removed, size_type added, char16_t c);
  void SetSize(size_type count) noexcept;

  char16_t* data_;  // after the room in a block of its own (compact_text.cpp)
  size_type size_;
};

bool operator==(const CompactText& left, const CompactText& right) noexcept;
bool operator==(const CompactText& left, const char16_t* right) noexcept;
bool operator==(const char16_t* left, const CompactText& right) noexcept;
bool operator!=(const CompactText& left, const CompactText& right) noexcept;
bool operator!=(const CompactText& left, const char16_t* right) noexcept;
bool operator!=(const char16_t* left, const CompactText& right) noexcept;
bool operator<(const CompactText& left, const CompactText& right) noexcept;
bool operator<(const CompactText& left, const char16_t* right) noexcept;
bool operator<(const char16_t* left, const CompactText& right) noexcept;
bool operator>(const CompactText& left, const CompactText& right) noexcept;
bool operator<=(const CompactText& left, const CompactText& right) noexcept;
bool operator>=(const CompactText& left, const CompactText& right) noexcept;

CompactText operator+(const CompactText& left, const CompactText& right);
CompactText operator+(const CompactText& left, const char16_t* right);
CompactText operator+(const CompactText& left, char16_t right);
CompactText operator+(const char16_t* left, const CompactText& right);
CompactText operator+(char16_t left, const CompactText& right);

inline void swap(CompactText& left, CompactText& right) noexcept { left.swap(right); }

}  // namespace rq
