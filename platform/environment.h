// Clock, environment and the installer's own module.
#pragma once

#include <cstdint>

#include "base/date.h"
#include "base/text.h"
#include "platform/file_system.h"

namespace rq {

// Calls with a body here are refused by a backend that leaves them out: the
// uninstaller's, which neither dates nor lengthens paths.
class Environment {
 public:
  virtual uint32_t TickCount() = 0;  // milliseconds since the system started
  virtual DateFields LocalTime() { return {}; }
  virtual Text TempPath() = 0;  // with its final separator, as GetTempPathW gives it
  // False when the system has no long-path call at all; otherwise true, with
  // `long_path` empty when the call failed.
  virtual bool LongPathName(const Text& /*path*/, Text* /*long_path*/) { return false; }
  virtual Text ModulePath() = 0;  // the running executable's full path
  virtual Text Variable(const Text& name) = 0;  // empty when unset

  // File time to local calendar fields and back, both with the time-zone bias
  // in effect now, so that a date set reads back unchanged.
  virtual bool FileTimeToLocalFields(FileTime /*time*/, DateFields* /*fields*/) { return false; }
  virtual bool LocalFieldsToFileTime(const DateFields& /*fields*/, FileTime* /*time*/) { return false; }

 protected:
  // Never deleted through the interface (each backend lives where its program
  // or test made it), so that no table of virtual functions holds a destructor.
  ~Environment() = default;
};

}  // namespace rq
