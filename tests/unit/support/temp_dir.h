// A fresh directory under the system's temporary directory for one test, removed
// with everything in it afterwards; and small helpers to put bytes in files.
#pragma once

#include <string>

#include "base/text.h"

namespace rq::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // The path of `name` inside the directory, as the core writes it ("\" separators).
  Text Join(const std::string& name) const;
  std::string PosixJoin(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

void WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);
bool Exists(const std::string& path);

}  // namespace rq::test
