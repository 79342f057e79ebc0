// How the time to read one long line grows with its length: a file of one line
// of N MiB (no line end) is written into a temporary folder and read back with
// TextFile::ReadTextLine, as the stub and the builder read settings and
// language files. A time that doubles with the length is linear; one that
// quadruples is the length squared.
//
//   line_reading [MIB...]      (default: 4 8 16 64)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "base/utf8.h"
#include "config/text_file.h"
#include "platform/posix/posix_file_system.h"

int main(int argc, char** argv) {
  std::vector<long> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::strtol(argv[i], nullptr, 10));
  if (sizes.empty()) sizes = {4, 8, 16, 64};

  char folder[] = "/tmp/rq_line_reading_XXXXXX";
  if (mkdtemp(folder) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string path = std::string(folder) + "/line.txt";
  rq::PosixFileSystem files;
  std::printf("| line length | read time | MiB/s |\n|---|---|---|\n");
  int status = 0;
  for (long mib : sizes) {
    const std::size_t length = static_cast<std::size_t>(mib) << 20;
    {
      std::ofstream out(path, std::ios::binary);
      const std::string chunk(1 << 20, 'a');
      for (long i = 0; i < mib; ++i) out << chunk;
    }
    const auto start = std::chrono::steady_clock::now();
    rq::TextFile file = rq::TextFile::OpenFileForReading(files, rq::Utf8ToText(path));
    const rq::Text line = file.ReadTextLine();
    file.CloseFile();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (line.size() != length) {
      std::fprintf(stderr, "read %zu characters of %zu\n", line.size(), length);
      status = 1;
    }
    std::printf("| %ld MiB | %.3f s | %.0f |\n", mib, seconds, static_cast<double>(mib) / seconds);
  }
  std::remove(path.c_str());
  rmdir(folder);
  return status;
}
