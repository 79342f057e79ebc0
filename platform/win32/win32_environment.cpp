/*
 * Wraps the system's clock, paths, variables and time conversions, copying each result into the
 * core's own types. The path and variable calls show failure as an empty Text, the two time
 * conversions as false with the output left untouched.
 */
#include "platform/win32/win32_environment.h"

#include "base/path.h"
#include "platform/win32/wide.h"

namespace rq {
namespace {

DateFields FieldsOf(const SYSTEMTIME& st) {
  DateFields f;
  f.year = st.wYear;
  f.month = st.wMonth;
  f.day = st.wDay;
  f.hour = st.wHour;
  f.minute = st.wMinute;
  f.second = st.wSecond;
  return f;
}

}  // namespace

uint32_t Win32RemovalEnvironment::TickCount() { return GetTickCount(); }

DateFields Win32Environment::LocalTime() {
  SYSTEMTIME st;
  GetLocalTime(&st);
  return FieldsOf(st);
}

Text Win32RemovalEnvironment::TempPath() {
  wchar_t buffer[kMaxPath + 1];
  DWORD n = GetTempPathW(kMaxPath, buffer);
  return (n == 0 || n > kMaxPath) ? Text() : FromWide(buffer, n);
}

// Every Windows this program runs on (7 and later) has the call.
bool Win32Environment::LongPathName(const Text& path, Text* long_path) {
  wchar_t buffer[kMaxPath + 1];
  DWORD n = GetLongPathNameW(Wide(path), buffer, kMaxPath);
  *long_path = (n == 0 || n > kMaxPath) ? Text() : FromWide(buffer, n);
  // True even when the lookup failed, for instance on a path that does not exist: the caller
  // learns that from an empty `long_path`.
  return true;
}

Text Win32RemovalEnvironment::ModulePath() {
  wchar_t buffer[kMaxPath];
  DWORD n = GetModuleFileNameW(nullptr, buffer, kMaxPath);
  // A path cut to fit returns the full buffer size, so n == kMaxPath is refused as well.
  return (n == 0 || n >= kMaxPath) ? Text() : FromWide(buffer, n);
}

Text Win32RemovalEnvironment::Variable(const Text& name) {
  wchar_t small[kMaxPath];
  DWORD n = GetEnvironmentVariableW(Wide(name), small, kMaxPath);
  if (n == 0) return Text();
  if (n < kMaxPath) return FromWide(small, n);
  Text value(n, u'\0');  // n includes the terminator when the buffer was too small
  DWORD got = GetEnvironmentVariableW(Wide(name), reinterpret_cast<wchar_t*>(&value[0]), n);
  // A value that grew between the two calls gives got >= n and is dropped; otherwise this cuts off
  // the terminator's place.
  value.resize(got < n ? got : 0);
  return value;
}

bool Win32Environment::FileTimeToLocalFields(FileTime time, DateFields* fields) {
  FILETIME utc;
  FILETIME local;
  SYSTEMTIME st;
  utc.dwLowDateTime = static_cast<DWORD>(time);
  utc.dwHighDateTime = static_cast<DWORD>(time >> 32);
  // This conversion and its inverse below use the daylight saving in force now, not at the date
  // converted, so while that setting lasts they undo each other to the second.
  if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &st)) return false;
  *fields = FieldsOf(st);
  return true;
}

bool Win32Environment::LocalFieldsToFileTime(const DateFields& fields, FileTime* time) {
  SYSTEMTIME st = {};
  st.wYear = static_cast<WORD>(fields.year);
  st.wMonth = static_cast<WORD>(fields.month);
  st.wDay = static_cast<WORD>(fields.day);
  st.wHour = static_cast<WORD>(fields.hour);
  st.wMinute = static_cast<WORD>(fields.minute);
  st.wSecond = static_cast<WORD>(fields.second);
  FILETIME local;
  FILETIME utc;
  if (!SystemTimeToFileTime(&st, &local) || !LocalFileTimeToFileTime(&local, &utc)) return false;
  *time = (static_cast<FileTime>(utc.dwHighDateTime) << 32) | utc.dwLowDateTime;
  return true;
}

}  // namespace rq
