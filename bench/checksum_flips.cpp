// How often a flipped bit in a compressed stream goes unnoticed: compresses
// each file, flips bits of its tokens one at a time (every bit, or evenly spread
// ones up to --flips per file), and counts the flips that the decoder accepts
// with wrong bytes (end marker, size and checksum all pass).
//
//   checksum_flips [--level L] [--flips N] FILE...
//   checksum_flips --list corpus-file ...   (one path per line, # comments)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "payload/pack_decoder.h"
#include "payload/pack_format.h"
#include "tools/mkinstaller/compressor/compressor.h"

namespace {

using Bytes = std::vector<uint8_t>;

bool Load(const std::string& path, Bytes* data) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "note: %s is missing, skipped\n", path.c_str());
    return false;
  }
  data->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int level = rq::kDefaultLevel;
  uint64_t max_flips = 20000;
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--level" && i + 1 < argc) {
      level = std::atoi(argv[++i]);
    } else if (arg == "--flips" && i + 1 < argc) {
      max_flips = std::strtoull(argv[++i], nullptr, 10);
    } else if (arg == "--list" && i + 1 < argc) {
      std::ifstream list(argv[++i]);
      for (std::string line; std::getline(list, line);) {
        if (!line.empty() && line[0] != '#') paths.push_back(line);
      }
    } else {
      paths.push_back(arg);
    }
  }
  if (paths.empty() || max_flips == 0) {
    std::fprintf(stderr, "usage: checksum_flips [--level L] [--flips N] (--list FILE | FILE...)\n");
    return 2;
  }

  std::printf("| file | bytes | stream bytes | flips | undetected | 1 in |\n|---|---|---|---|---|---|\n");
  uint64_t all_flips = 0, all_undetected = 0;
  for (const std::string& path : paths) {
    Bytes data;
    if (!Load(path, &data) || data.empty()) continue;
    Bytes stream = rq::CompressPackStream(data.data(), data.size(), level);
    Bytes out(data.size());
    const uint64_t first = rq::pack::kStreamHeaderSize * 8, bits = stream.size() * 8 - first;
    const uint64_t step = (bits + max_flips - 1) / max_flips;
    uint64_t flips = 0, undetected = 0;
    for (uint64_t bit = first; bit < stream.size() * 8; bit += step) {
      stream[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
      ++flips;
      if (rq::DecodePackStreamWhole(stream.data(), static_cast<uint32_t>(stream.size()), out.data(),
                                    static_cast<uint32_t>(out.size())) &&
          out != data) {
        ++undetected;
      }
      stream[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
    }
    all_flips += flips;
    all_undetected += undetected;
    std::printf("| %s | %zu | %zu | %llu | %llu | %.0f |\n", path.c_str(), data.size(), stream.size(),
                static_cast<unsigned long long>(flips), static_cast<unsigned long long>(undetected),
                undetected ? static_cast<double>(flips) / undetected : 0.0);
  }
  std::printf("| all | | | %llu | %llu | %.0f |\n", static_cast<unsigned long long>(all_flips),
              static_cast<unsigned long long>(all_undetected),
              all_undetected ? static_cast<double>(all_flips) / all_undetected : 0.0);
  return 0;
}
