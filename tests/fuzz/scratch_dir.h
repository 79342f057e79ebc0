// A private temporary folder for a fuzz target that works on whole folder
// trees (the builder's readers): one per process, removed with all it holds
// when the process ends.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace rq::fuzz {

inline const std::filesystem::path& ScratchDir() {
  static const std::filesystem::path dir = [] {
    char pattern[] = "/tmp/rq_fuzz_tree_XXXXXX";
    if (mkdtemp(pattern) == nullptr) abort();
    return std::filesystem::path(pattern);
  }();
  static const bool removed_at_exit = std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }) == 0;
  (void)removed_at_exit;
  return dir;
}

}  // namespace rq::fuzz
