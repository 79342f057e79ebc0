/*
 * Answers clock, environment and module queries with POSIX calls, turning text to UTF-8 on the way
 * in and back on the way out. Both file-time conversions shift by the one bias that
 * CurrentBiasSeconds computes at each call, so a round trip matches as long as the zone's offset
 * stays the same between them.
 */
#include "platform/posix/posix_environment.h"

#include <limits.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "base/path.h"
#include "base/utf8.h"
#include "platform/posix/posix_file_system.h"
#include "platform/posix/posix_path.h"

namespace rq {
namespace {

// The local time's offset from UTC now, in seconds; applied to every date, as
// the Windows conversions apply the bias in effect now.
int64_t CurrentBiasSeconds() {
  time_t now = ::time(nullptr);
  struct tm local;
  localtime_r(&now, &local);
  // timegm reads the local fields as if they were UTC, so the difference is the offset: at UTC+2
  // it is 7200.
  return static_cast<int64_t>(timegm(&local)) - static_cast<int64_t>(now);
}

}  // namespace

uint32_t PosixEnvironment::TickCount() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Multiplied in 64 bits, then cut to 32: the count wraps to 0 after about 49.7 days.
  return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}

DateFields PosixEnvironment::LocalTime() {
  time_t now = ::time(nullptr);
  struct tm local;
  localtime_r(&now, &local);
  return FieldsFromTm(local);
}

Text PosixEnvironment::TempPath() {
  const char* dir = getenv("TMPDIR");
  std::string path = (dir != nullptr && *dir != '\0') ? dir : "/tmp";
  if (path.back() != '/') path.push_back('/');
  return Utf8ToText(path);
}

bool PosixEnvironment::LongPathName(const Text& path, Text* long_path) {
  char resolved[PATH_MAX];
  // realpath needs an existing path and also resolves symbolic links; on failure the empty result
  // with true means the call exists but failed.
  if (realpath(ToPosixPath(path).c_str(), resolved) == nullptr) {
    long_path->clear();
    return true;
  }
  std::string out = resolved;
  // Keep the final separator that the short form had.
  if (!path.empty() && IsPathSeparator(path.back()) && out.back() != '/') out.push_back('/');
  *long_path = Utf8ToText(out);
  return true;
}

Text PosixEnvironment::ModulePath() {
  char buffer[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  // readlink adds no terminating null, so the string is built from the returned length.
  if (n <= 0) return Text();
  return Utf8ToText(std::string(buffer, static_cast<std::size_t>(n)));
}

Text PosixEnvironment::Variable(const Text& name) {
  const char* value = getenv(TextToUtf8(name).c_str());
  return value == nullptr ? Text() : Utf8ToText(value);
}

bool PosixEnvironment::FileTimeToLocalFields(FileTime time, DateFields* fields) {
  // The bias is already added here, so gmtime_r must split the sum; localtime_r would apply the
  // zone twice.
  time_t t = static_cast<time_t>(UnixSecondsFromFileTime(time) + CurrentBiasSeconds());
  struct tm parts;
  if (gmtime_r(&t, &parts) == nullptr) return false;
  *fields = FieldsFromTm(parts);
  return true;
}

bool PosixEnvironment::LocalFieldsToFileTime(const DateFields& fields, FileTime* time) {
  struct tm parts = TmFromFields(fields);
  int64_t seconds = static_cast<int64_t>(timegm(&parts)) - CurrentBiasSeconds();
  // Seconds from 1970 back to 1601, where file times begin; an earlier date would be negative,
  // which the unsigned FileTime can't hold.
  if (seconds < -11644473600LL) return false;
  *time = FileTimeFromUnix(seconds, 0);
  return true;
}

}  // namespace rq
