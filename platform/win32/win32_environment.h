// The Windows clock, folders and variables: the tick count, the local time and
// its conversions of file times, the temporary folder, long path names, this
// program's own file and the environment, each through its Win32 call.
#pragma once

#include "platform/environment.h"

namespace rq {

// What both programs call; the uninstaller's backend.
class Win32RemovalEnvironment : public Environment {
 public:
  uint32_t TickCount() override;
  Text TempPath() override;
  Text ModulePath() override;
  Text Variable(const Text& name) override;
};

// The installer's backend: all of the above, the local time and its
// conversions, and long path names.
class Win32Environment final : public Win32RemovalEnvironment {
 public:
  DateFields LocalTime() override;
  bool LongPathName(const Text& path, Text* long_path) override;
  bool FileTimeToLocalFields(FileTime time, DateFields* fields) override;
  bool LocalFieldsToFileTime(const DateFields& fields, FileTime* time) override;
};

}  // namespace rq
