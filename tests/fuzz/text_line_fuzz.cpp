// Arbitrary file bytes through the buffered text file, with a random schedule
// of line reads, raw reads, seeks, look-aheads, mark skips and writes drawn from
// the input's hash. A byte-array model predicts every line and every position;
// the file on disk must equal the model at the end.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "base/utf8.h"
#include "config/text_file.h"
#include "platform/posix/posix_file_system.h"
#include "tests/fuzz/line_model.h"

namespace {

using rq::fuzz::ModelLine;
using rq::fuzz::ModelMarkLength;

// Set once in LLVMFuzzerInitialize; globals, because the atexit handler takes no arguments.
std::string g_dir;
std::string g_file;

// The file goes first, since rmdir removes only an empty folder.
void RemoveTempDir() {
  unlink(g_file.c_str());
  rmdir(g_dir.c_str());
}

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "text_line_fuzz: %s\n", what);
    abort();
  }
}

// A linear congruential generator modulo 2^64. Next drops the low 33 bits, whose lowest repeat
// with short periods, and returns the upper 31. The same seed gives the same steps, so a failing
// input can be replayed.
struct Random {
  uint64_t state;
  uint32_t Next() {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<uint32_t>(state >> 33);
  }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/rq_text_line_fuzz_XXXXXX";
  Check(mkdtemp(pattern) != nullptr, "no temporary directory");
  g_dir = pattern;
  g_file = g_dir + "/f.txt";
  atexit(RemoveTempDir);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string model(reinterpret_cast<const char*>(data), size);
  {
    // A fresh file each time: rewriting one in place makes the file system
  // flush it on close, which costs milliseconds per input.
  unlink(g_file.c_str());
  FILE* out = std::fopen(g_file.c_str(), "wb");
    Check(out != nullptr, "cannot write the input file");
    if (size > 0) std::fwrite(data, 1, size, out);
    // Closing flushes the bytes to the file before TextFile opens it by path.
    std::fclose(out);
  }
  // The hash seeds the schedule; an empty input keeps the starting constant and so gets a fixed
  // schedule too.
  uint64_t hash = 1469598103934665603ULL;
  for (size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 1099511628211ULL;
  Random random{hash};

  rq::PosixFileSystem fs;
  rq::Text path = rq::Utf8ToText(g_file);
  rq::TextFile file = rq::TextFile::Open(fs, path, rq::kAccessReadWrite, rq::kShareRead,
                                         rq::Disposition::kOpenExisting);
  Check(file.IsOpen(), "cannot open the input file");

  // The model's position for reads and writes. The steps keep it at or below model.size(), which
  // compare and replace below need: they throw when it is larger.
  size_t pos = 0;
  const int steps = static_cast<int>(random.Next() % 48);
  for (int step = 0; step < steps; ++step) {
    switch (random.Next() % 10) {
      case 0:
      case 1:
      case 2: {
        rq::Text expected = ModelLine(model, &pos);
        Check(file.ReadTextLine() == expected, "line differs from the model");
        break;
      }
      case 3: {
        // The end itself is a valid target: a 5-byte model gives 0 to 5.
        size_t target = model.empty() ? 0 : random.Next() % (model.size() + 1);
        Check(file.SeekFile(static_cast<int64_t>(target)), "seek failed");
        pos = target;
        break;
      }
      case 4: {
        uint32_t want = random.Next() % 2 ? random.Next() % 16 + 1 : random.Next() % 6000 + 1;
        std::string got(want, '\0');
        uint32_t n = file.ReadBytes(got.data(), want);
        // A read that meets the end comes back short: 10 bytes in the model, pos 7 and want 16
        // give 3.
        size_t expected = pos < model.size() ? std::min<size_t>(want, model.size() - pos) : 0;
        Check(n == expected, "raw read count differs");
        Check(got.compare(0, n, model, pos, n) == 0, "raw read bytes differ");
        pos += n;
        break;
      }
      case 5:
        Check(file.AtEndOfFile() == (pos >= model.size()), "end of file differs");
        break;
      case 6: {
        size_t skip = ModelMarkLength(model, pos);
        // Gives no result to compare; the position check after the switch shows whether it moved
        // by the model's length.
        file.SkipByteOrderMark();
        pos += skip;
        break;
      }
      case 7: {
        // Bytes taken from the input itself, so that line ends appear in them.
        uint32_t want = random.Next() % 4 == 0 ? 4096 + random.Next() % 200 : random.Next() % 24 + 1;
        // About one write in four has 4096 to 4295 bytes, the rest 1 to 24.
        std::string bytes;
        for (uint32_t i = 0; i < want; ++i) {
          bytes.push_back(size > 0 ? static_cast<char>(data[random.Next() % size]) : '\n');
        }
        Check(file.WriteBytes(bytes.data(), want) == want, "write count differs");
        // A write replaces bytes in place and grows the file only by what passes the end: 10
        // bytes, pos 8 and want 5 give 13.
        if (model.size() < pos + want) model.resize(pos + want);
        model.replace(pos, want, bytes);
        pos += want;
        break;
      }
      case 8:
        Check(file.FileLength() == static_cast<int64_t>(model.size()), "length differs");
        break;
      default:
        // Offsets -1 to -100 must be refused. pos stays as it was, so the check below also catches
        // a refused seek that moved.
        Check(!file.SeekFile(-1 - static_cast<int64_t>(random.Next() % 100)), "negative seek accepted");
        break;
    }
    int64_t at = file.FilePosition();
    Check(at == static_cast<int64_t>(pos), "position differs from the model");
    Check(at <= file.FileLength(), "position beyond the end of the file");
  }

  // Read the rest line by line; every line consumes at least one byte.
  for (size_t guard = 0; guard <= model.size() && !file.AtEndOfFile(); ++guard) {
    Check(file.ReadTextLine() == ModelLine(model, &pos), "line differs from the model");
    Check(file.FilePosition() == static_cast<int64_t>(pos), "position differs from the model");
  }
  // Fails too when the guard ended the loop because the reader stopped advancing.
  Check(file.AtEndOfFile(), "no end of file after reading every line");
  Check(file.ReadTextLine().empty(), "text after the end of the file");
  Check(file.FilePosition() == static_cast<int64_t>(model.size()), "end position differs");
  // Closed before the read-back, so that writes still buffered reach the file first.
  file.CloseFile();

  std::string disk;
  {
    FILE* in = std::fopen(g_file.c_str(), "rb");
    Check(in != nullptr, "cannot read the file back");
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0) disk.append(chunk, got);
    std::fclose(in);
  }
  Check(disk == model, "file on disk differs from the model");
  return 0;
}
