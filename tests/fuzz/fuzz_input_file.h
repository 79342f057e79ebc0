// The file a fuzz target hands to the code under test: one per process, in a
// private temporary directory that goes when the process ends.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "base/utf8.h"

namespace rq::fuzz {

class InputFile {
 public:
  explicit InputFile(const char* name) {
    char pattern[] = "/tmp/rq_fuzz_XXXXXX";
    if (mkdtemp(pattern) == nullptr) abort();
    dir_ = pattern;
    path_ = dir_ + "/" + name;
  }
  ~InputFile() {
    unlink(path_.c_str());
    rmdir(dir_.c_str());
  }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // The input as the whole file. A fresh file each time: rewriting one in place
  // makes the file system flush it on close, which costs milliseconds per input.
  void Write(const uint8_t* data, size_t size) {
    unlink(path_.c_str());
    FILE* out = std::fopen(path_.c_str(), "wb");
    if (out == nullptr) abort();
    if (size > 0) std::fwrite(data, 1, size, out);
    std::fclose(out);
  }
  Text TextPath() const { return Utf8ToText(path_); }

 private:
  std::string dir_;
  std::string path_;
};

}  // namespace rq::fuzz
