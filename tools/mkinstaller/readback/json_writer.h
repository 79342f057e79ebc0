// A small writer of JSON for the builder's machine-readable reports: objects,
// arrays, texts, numbers, true, false and null, indented two spaces a level.
// Texts are escaped as JSON requires; bytes that are not UTF-8 (a hostile
// file's names) become U+FFFD, so that the output is always valid JSON.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace rq {

class JsonWriter {
 public:
  explicit JsonWriter(std::ostream& out) : out_(out) {}

  void BeginObject() { Open('{'); }
  void EndObject() { Close('}'); }
  void BeginArray() { Open('['); }
  void EndArray() { Close(']'); }
  // The key of the next value inside an object.
  void Key(const std::string& key);

  void String(const std::string& text);
  void Number(uint64_t value);
  void SignedNumber(int64_t value);
  // A fraction with three decimals, such as a time in seconds.
  void Seconds(double value);
  void Bool(bool value);
  void Null();

  // Key and value in one call.
  void Field(const std::string& key, const std::string& text) { Key(key), String(text); }
  void Field(const std::string& key, const char* text) { Key(key), String(text); }
  void Field(const std::string& key, uint64_t value) { Key(key), Number(value); }
  void Flag(const std::string& key, bool value) { Key(key), Bool(value); }

  // Ends the document with a line end.
  void Finish() { out_ << '\n'; }

 private:
  void Open(char bracket);
  void Close(char bracket);
  void BeforeValue();
  void Indent();

  std::ostream& out_;
  std::vector<bool> has_members_;  // per open level
  bool after_key_ = false;
};

// `text` as a JSON string, quotes included.
std::string JsonQuoted(const std::string& text);

}  // namespace rq
