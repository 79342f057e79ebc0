/*
 * Writes JSON straight to the stream, keeping only a stack with one flag per open level and a mark
 * that a key was just written. Every value, key and opening bracket passes through BeforeValue,
 * which places commas and line breaks. Inside an object, Key must come before each value, and each
 * Close must match an Open.
 */
#include "tools/mkinstaller/readback/json_writer.h"

#include <cstdio>

#include "base/utf8.h"

namespace rq {

std::string JsonQuoted(const std::string& text) {
  const std::string valid =
      IsValidUtf8(text.data(), text.size()) ? text : TextToUtf8(Utf8ToText(text.data(), text.size()));
  std::string quoted = "\"";
  for (char c : valid) {
    const unsigned char byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"': quoted += "\\\""; break;
      case '\\': quoted += "\\\\"; break;
      case '\n': quoted += "\\n"; break;
      case '\r': quoted += "\\r"; break;
      case '\t': quoted += "\\t"; break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", byte);
          quoted += escape;
        } else {
          quoted += c;
        }
    }
  }
  return quoted + "\"";
}

void JsonWriter::Indent() {
  out_ << '\n';
  for (std::size_t i = 0; i < has_members_.size(); ++i) out_ << "  ";
}

// A value after its key stays on the key's line. Otherwise a comma goes before every member but
// the level's first; at the top level nothing is written.
void JsonWriter::BeforeValue() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (has_members_.empty()) return;
  if (has_members_.back()) out_ << ',';
  has_members_.back() = true;
  Indent();
}

void JsonWriter::Key(const std::string& key) {
  BeforeValue();
  out_ << JsonQuoted(key) << ": ";
  after_key_ = true;
}

void JsonWriter::Open(char bracket) {
  BeforeValue();
  out_ << bracket;
  has_members_.push_back(false);
}

void JsonWriter::Close(char bracket) {
  const bool had_members = has_members_.back();
  has_members_.pop_back();
  // The level is popped first, so the bracket lines up with its parent; an empty object stays
  // "{}".
  if (had_members) Indent();
  out_ << bracket;
}

void JsonWriter::String(const std::string& text) {
  BeforeValue();
  out_ << JsonQuoted(text);
}

void JsonWriter::Number(uint64_t value) {
  BeforeValue();
  out_ << value;
}

void JsonWriter::SignedNumber(int64_t value) {
  BeforeValue();
  out_ << value;
}

void JsonWriter::Seconds(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", value < 0 ? 0.0 : value);
  BeforeValue();
  out_ << text;
}

void JsonWriter::Bool(bool value) {
  BeforeValue();
  out_ << (value ? "true" : "false");
}

void JsonWriter::Null() {
  BeforeValue();
  out_ << "null";
}

}  // namespace rq
