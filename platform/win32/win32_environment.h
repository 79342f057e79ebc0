// The Windows clock, folders and variables: the tick count, the local time and
// its conversions of file times, the temporary folder, long path names, this
// program's own file and the environment, each through its Win32 call.
#pragma once

#include "platform/environment.h"

namespace rq {

class Win32Environment : public Environment {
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
