// How the time to read one long line grows with its length: a file of one line
// of N MiB (no line end) is read with TextFile::ReadTextLine, as the stub reads
// settings and language files from disk and the builder from memory (the file
// is held in the builder's in-memory file system here, so that only the line
// reader is timed). A time that doubles with the length is linear; one that
// quadruples is the length squared.
//
//   line_reading [MIB...]      (default: 4 8 16 32 64)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "config/text_file.h"
#include "tools/mkinstaller/memory_files/memory_file_system.h"

int main(int argc, char** argv) {
  std::vector<long> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::strtol(argv[i], nullptr, 10));
  if (sizes.empty()) sizes = {4, 8, 16, 32, 64};

  std::printf("| line length | read time | MiB/s |\n|---|---|---|\n");
  int status = 0;
  for (long mib : sizes) {
    const std::size_t length = static_cast<std::size_t>(mib) << 20;
    rq::MemoryFileSystem files;
    files.AddFile(u"line.txt", std::vector<uint8_t>(length, 'a'));
    const auto start = std::chrono::steady_clock::now();
    rq::TextFile file = rq::TextFile::OpenFileForReading(files, u"line.txt");
    const rq::Text line = file.ReadTextLine();
    file.CloseFile();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (line.size() != length) {
      std::fprintf(stderr, "read %zu characters of %zu\n", line.size(), length);
      status = 1;
    }
    std::printf("| %ld MiB | %.3f s | %.0f |\n", mib, seconds, static_cast<double>(mib) / seconds);
  }
  return status;
}
