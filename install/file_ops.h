// File-system queries whose exact answers the installation relies on: the size
// query with its two negative answers, directory chains, modification dates.
#pragma once

#include <cstdint>

#include "base/text.h"
#include "platform/environment.h"
#include "platform/file_system.h"

namespace rq {

// Seconds since 1970-01-01 00:00:00 on the local wall clock, no time zone.
using DateValue = int32_t;

constexpr int64_t kPathMissing = -1;
constexpr int64_t kPathIsDirectory = -2;  // a directory or an existing drive

int64_t QueryPathSize(FileSystem& files, const Text& path);
// Creates every missing directory before the last separator of `path`. Given
// `deepest_created`, it receives the deepest directory this call created, with
// its separator (empty when it created none), also when the call fails.
bool CreatePath(FileSystem& files, const Text& path, Text* deepest_created = nullptr);
DateValue GetFileModifiedDate(FileSystem& files, Environment& env, const Text& path);
bool SetFileModifiedDate(FileSystem& files, Environment& env, const Text& path, DateValue date);

DateValue DateFromFields(int year, int month, int day, int hour, int minute, int second);
DateFields FieldsFromDate(DateValue date);

}  // namespace rq
