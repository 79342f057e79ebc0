/*
 * Makes a uniquely named directory and deletes its tree on destruction. Join gives the core's form
 * of a path, while the free functions take the POSIX form.
 */
#include "tests/unit/support/temp_dir.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/utf8.h"

namespace rq::test {

TempDir::TempDir() {
  std::string base = std::filesystem::temp_directory_path().string() + "/rq_test_XXXXXX";
  // mkdtemp writes the final name into the buffer it is given. On failure it returns null, path_
  // stays empty and the destructor has nothing to remove.
  char* made = mkdtemp(base.data());
  path_ = made != nullptr ? made : "";
}

TempDir::~TempDir() {
  std::error_code ignored;
  if (path_.empty()) return;
  // Read-only files made by a test must not stop the clean-up.
  for (auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
    chmod(entry.path().c_str(), 0755);
  }
  std::filesystem::remove_all(path_, ignored);
}

Text TempDir::Join(const std::string& name) const {
  Text out = Utf8ToText(path_);
  out.push_back(u'\\');
  // Separators change in the name alone: "a/b" is appended as "\a\b", and the slashes of path_
  // stay.
  for (char16_t c : Utf8ToText(name)) out.push_back(c == u'/' ? u'\\' : c);
  return out;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

}  // namespace rq::test
