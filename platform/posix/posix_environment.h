// The clock, folders and variables of a POSIX host, where the core runs on
// Linux (its tests): dates in local time with the bias in effect now (as Windows
// converts them), TMPDIR or /tmp, this program's file from /proc/self/exe.
#pragma once

#include "platform/environment.h"

namespace rq {

class PosixEnvironment : public Environment {
 public:
  uint32_t TickCount() override;
  DateFields LocalTime() override;
  Text TempPath() override;
  bool LongPathName(const Text& path, Text* long_path) override;
  Text ModulePath() override;
  Text Variable(const Text& name) override;
  bool FileTimeToLocalFields(FileTime time, DateFields* fields) override;
  bool LocalFieldsToFileTime(const DateFields& fields, FileTime* time) override;
};

}  // namespace rq
