/*
 * Puts the bytes into a MemoryFileSystem under a made-up path and reads them back through TextFile
 * to the end, giving no lines if the file does not open.
 */
#include "tools/mkinstaller/memory_files/numbered_lines.h"

#include "config/text_file.h"
#include "tools/mkinstaller/memory_files/memory_file_system.h"

namespace rq {

std::vector<Text> ReadNumberedLines(const std::vector<uint8_t>& bytes) {
  const Text path = u"project\\checked.txt";
  MemoryFileSystem files;
  files.AddFile(path, bytes);
  TextFile file = TextFile::OpenFileForReading(files, path);
  std::vector<Text> lines;
  if (!file.IsOpen()) return lines;
  file.SkipByteOrderMark();
  while (!file.AtEndOfFile()) lines.push_back(file.ReadTextLine());
  return lines;
}

}  // namespace rq
