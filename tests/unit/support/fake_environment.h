// An Environment whose clock, temporary directory, long-path call and time-zone
// bias a test sets. Date conversions use the C library's UTC calendar plus the
// bias, independent of the installer's own date arithmetic.
#pragma once

#include <time.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "platform/environment.h"

namespace rq::test {

class FakeEnvironment : public Environment {
 public:
  enum class LongPath { kNoCall, kFails, kSame, kReplace };

  // Tick counts handed out one per read; after the last one the clock goes on
  // from there by `tick_step` per read (0 stops it).
  std::vector<uint32_t> ticks{1000};
  uint32_t tick_step = 1;
  std::size_t tick_reads = 0;

  Text temp_path = u"C:\\Tmp\\";
  LongPath long_path = LongPath::kSame;
  Text long_path_result;  // what kReplace answers
  Text long_path_asked;

  int64_t bias_seconds = 0;  // local time minus UTC
  bool conversions_fail = false;

  DateFields local_time;
  Text module_path = u"C:\\Setup\\setup.exe";
  std::map<Text, Text> variables;

  uint32_t TickCount() override {
    uint32_t t;
    if (tick_reads < ticks.size()) {
      t = ticks[tick_reads];
    } else {
      const uint32_t after = static_cast<uint32_t>(tick_reads - ticks.size() + 1);
      t = ticks.empty() ? after * tick_step : ticks.back() + after * tick_step;
    }
    ++tick_reads;
    return t;
  }
  DateFields LocalTime() override { return local_time; }
  Text TempPath() override { return temp_path; }
  bool LongPathName(const Text& path, Text* result) override {
    long_path_asked = path;
    switch (long_path) {
      case LongPath::kNoCall: return false;
      case LongPath::kFails: result->clear(); return true;
      case LongPath::kSame: *result = path; return true;
      case LongPath::kReplace: *result = long_path_result; return true;
    }
    return false;
  }
  Text ModulePath() override { return module_path; }
  Text Variable(const Text& name) override {
    auto it = variables.find(name);
    return it == variables.end() ? Text() : it->second;
  }

  bool FileTimeToLocalFields(FileTime time, DateFields* fields) override {
    if (conversions_fail) return false;
    const time_t local = static_cast<time_t>(static_cast<int64_t>(time / 10000000u) - kEpochGapSeconds + bias_seconds);
    struct tm parts;
    if (gmtime_r(&local, &parts) == nullptr) return false;
    *fields = FieldsFromTm(parts);
    return true;
  }
  bool LocalFieldsToFileTime(const DateFields& fields, FileTime* time) override {
    if (conversions_fail) return false;
    struct tm parts = TmFromFields(fields);
    const int64_t utc = static_cast<int64_t>(timegm(&parts)) - bias_seconds;
    if (utc < -kEpochGapSeconds) return false;
    *time = static_cast<FileTime>(utc + kEpochGapSeconds) * 10000000u;
    return true;
  }

  // Seconds from 1601-01-01, where file times start, to 1970-01-01.
  static constexpr int64_t kEpochGapSeconds = 11644473600LL;
};

}  // namespace rq::test
