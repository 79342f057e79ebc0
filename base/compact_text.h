// A text of UTF-16 code units with the commonly used part of std::u16string's
// interface, and the library's behaviour for it: the Windows programs take it
// as their `Text` (base/text.h). The library's string costs each program about
// 3 KB of its own functions; this one is half of that, and a call costs no
// more than one to the library's.
//
// The text is a pointer and a length (16 bytes, so arrays of texts and of
// records of texts are indexed by shifts); the room is kept in front of the
// characters, in a block from the global operator new, so that running out of
// memory ends as it does for the library's containers (the Windows programs
// end the run; elsewhere std::bad_alloc). Positions past the end are refused
// with the library's std::out_of_range, lengths past the largest with its
// std::length_error. Every operation is in compact_text.cpp but reading a
// field; what no program calls is left out by the link.
#pragma once

#include <cstddef>
#include <initializer_list>

namespace rq {

class CompactText {
 public:
  using value_type = char16_t;
  using size_type = std::size_t;
  using iterator = char16_t*;
  using const_iterator = const char16_t*;

  static constexpr size_type npos = static_cast<size_type>(-1);

  CompactText() noexcept;
  CompactText(const CompactText& other);
  CompactText(CompactText&& other) noexcept;
  CompactText(const char16_t* text);  // NOLINT(google-explicit-constructor): as the library's string
  CompactText(const char16_t* text, size_type count);
  CompactText(size_type count, char16_t c);
  // So that a list in braces means its characters, as for the library's
  // string, and never a count and a character.
  CompactText(std::initializer_list<char16_t> characters);
  ~CompactText();

  CompactText& operator=(const CompactText& other);
  CompactText& operator=(CompactText&& other) noexcept;
  CompactText& operator=(const char16_t* text);
  CompactText& assign(const CompactText& other);
  CompactText& assign(const CompactText& other, size_type pos, size_type count = npos);
  CompactText& assign(const char16_t* text);
  CompactText& assign(const char16_t* text, size_type count);

  size_type size() const noexcept { return size_; }
  size_type length() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  // Always followed by a zero; an empty text with no room of its own points at
  // one shared zero, which must not be written.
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
  iterator end() noexcept { return data_ + size_; }
  const_iterator end() const noexcept { return data_ + size_; }

  void clear() noexcept;
  void reserve(size_type count);
  void resize(size_type count);
  void resize(size_type count, char16_t c);
  void push_back(char16_t c);
  void pop_back();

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
  CompactText& insert(size_type pos, size_type count, char16_t c);
  iterator insert(const_iterator at, char16_t c);
  CompactText& erase(size_type pos = 0, size_type count = npos);
  iterator erase(const_iterator at);
  iterator erase(const_iterator first, const_iterator last);
  CompactText& replace(size_type pos, size_type count, const CompactText& other);
  CompactText& replace(size_type pos, size_type count, const char16_t* text);

  CompactText substr(size_type pos = 0, size_type count = npos) const;

  size_type find(const CompactText& other, size_type pos = 0) const noexcept;
  size_type find(const char16_t* text, size_type pos = 0) const noexcept;
  size_type find(const char16_t* text, size_type pos, size_type count) const noexcept;
  size_type find(char16_t c, size_type pos = 0) const noexcept;
  size_type rfind(const CompactText& other, size_type pos = npos) const noexcept;
  size_type rfind(const char16_t* text, size_type pos = npos) const noexcept;
  size_type rfind(char16_t c, size_type pos = npos) const noexcept;
  size_type find_first_of(const CompactText& set, size_type pos = 0) const noexcept;
  size_type find_first_of(const char16_t* set, size_type pos = 0) const noexcept;
  size_type find_first_of(char16_t c, size_type pos = 0) const noexcept;
  size_type find_last_of(const CompactText& set, size_type pos = npos) const noexcept;
  size_type find_last_of(const char16_t* set, size_type pos = npos) const noexcept;
  size_type find_last_of(char16_t c, size_type pos = npos) const noexcept;
  size_type find_first_not_of(const char16_t* set, size_type pos = 0) const noexcept;
  size_type find_first_not_of(char16_t c, size_type pos = 0) const noexcept;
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
  // Puts `added` characters from `text` in place of the `removed` ones from
  // `pos` on (both already in range); `text` may point into this text. With
  // no `text`, the `added` characters are left for the caller to set.
  void Splice(size_type pos, size_type removed, const char16_t* text, size_type added);
  void SpliceFill(size_type pos, size_type removed, size_type added, char16_t c);
  void SetSize(size_type count) noexcept;
  // The first or last position from `pos` on (back from it) whose character
  // is in `set` (`wanted`) or is not.
  size_type FirstOf(const char16_t* set, size_type count, size_type pos, bool wanted) const noexcept;
  size_type LastOf(const char16_t* set, size_type count, size_type pos, bool wanted) const noexcept;

  char16_t* data_;
  size_type size_;
};

bool operator==(const CompactText& left, const CompactText& right) noexcept;
bool operator==(const CompactText& left, const char16_t* right) noexcept;
bool operator==(const char16_t* left, const CompactText& right) noexcept;
bool operator!=(const CompactText& left, const CompactText& right) noexcept;
bool operator!=(const CompactText& left, const char16_t* right) noexcept;
bool operator!=(const char16_t* left, const CompactText& right) noexcept;
bool operator<(const CompactText& left, const CompactText& right) noexcept;
bool operator>(const CompactText& left, const CompactText& right) noexcept;
bool operator<=(const CompactText& left, const CompactText& right) noexcept;
bool operator>=(const CompactText& left, const CompactText& right) noexcept;

CompactText operator+(const CompactText& left, const CompactText& right);
CompactText operator+(const CompactText& left, const char16_t* right);
CompactText operator+(const CompactText& left, char16_t right);
CompactText operator+(const char16_t* left, const CompactText& right);
CompactText operator+(char16_t left, const CompactText& right);

}  // namespace rq
