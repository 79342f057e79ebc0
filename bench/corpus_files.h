// The files a benchmark runs on, named on its command line one by one or
// listed in a file one path a line (--list FILE, # starts a comment line). A
// missing file is skipped with a note.
#pragma once

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace rq::bench {

struct CorpusFile {
  std::string path;
  std::vector<uint8_t> data;
};

inline bool LoadCorpusFile(const std::string& path, std::vector<CorpusFile>& files) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "note: %s is missing, skipped\n", path.c_str());
    return false;
  }
  files.push_back({path, std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>())});
  return true;
}

// Takes argv[*i], and the list's name after it for --list, as corpus files.
inline void TakeCorpusArgument(int argc, char** argv, int* i, std::vector<CorpusFile>& files) {
  const std::string arg = argv[*i];
  if (arg == "--list" && *i + 1 < argc) {
    std::ifstream list(argv[++*i]);
    for (std::string line; std::getline(list, line);) {
      if (!line.empty() && line[0] != '#') LoadCorpusFile(line, files);
    }
  } else {
    LoadCorpusFile(arg, files);
  }
}

}  // namespace rq::bench
