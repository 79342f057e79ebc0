// How long the uninstaller takes to read and plan a large installation log:
// a log of N entries (default 100,000: a folder per 20 files, every path in
// the installation folder, and one record per 10,000 lines) is made in memory,
// then read and planned as the uninstaller does before it removes anything.
// Prints the time of each step and the plan's size.
//
//   build/native/bench/uninstall_plan_bench [ENTRIES]
#include <stdio.h>
#include <stdlib.h>

#include <chrono>
#include <string>

#include "tools/mkinstaller/memory_files/memory_file_system.h"
#include "uninstaller/known_roots.h"
#include "uninstaller/removal_plan.h"
#include "uninstaller/removal_scope.h"
#include "uninstaller/uninstall_log.h"

namespace {

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string LogOf(long entries) {
  std::string log = "\xEF\xBB\xBF[uninstall]\r\nUninstallTitle = Removal\r\n\r\n";
  for (long i = 0; i < entries; ++i) {
    if (i % 10000 == 0) log += (i == 0 ? "" : "\r\n") + std::string("[2024-01-01_00:00:00]\r\n");
    const std::string folder = "C:\\Program Files\\App\\part" + std::to_string(i / 20 % 500) + "\\sub" +
                               std::to_string(i / 20) + "\\";
    if (i % 20 == 0) {
      log += "CreatedPath\t" + folder + "\r\n";
    } else {
      log += "CreatedFile\t" + folder + "file" + std::to_string(i) + ".dat\r\n";
    }
  }
  return log + "\r\n";
}

}  // namespace

int main(int argc, char** argv) {
  const long entries = argc > 1 ? atol(argv[1]) : 100000;
  const rq::Text path = u"C:\\Program Files\\App\\App_install_log.txt";
  const std::string bytes = LogOf(entries);
  rq::MemoryFileSystem files;
  files.AddFile(path, std::vector<uint8_t>(bytes.begin(), bytes.end()));
  auto start = std::chrono::steady_clock::now();
  rq::UninstallLog log;
  if (!rq::ReadUninstallLog(files, path, &log)) return 1;
  const double read_seconds = SecondsSince(start);

  start = std::chrono::steady_clock::now();
  const rq::RemovalScope scope(u"C:\\Program Files\\App", {u"C:\\Menu\\Programs"});
  const rq::RemovalPlan plan =
      rq::PlanRemoval(log, u"C:\\Program Files\\App\\App_uninstall.exe", scope, rq::KnownRoots());
  const double plan_seconds = SecondsSince(start);

  printf("%ld entries (%zu bytes): read %.3f s, planned %.3f s: %zu files, %zu folders, %d skipped\n", entries,
         bytes.size(), read_seconds, plan_seconds, plan.files.size(), plan.directories.size(), plan.skipped);
  return 0;
}
