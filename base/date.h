// Local wall-clock dates: calendar fields and the seconds count the installer
// stores them as (in "[files]" lines and on installed files).
#pragma once

#include <cstdint>
#include <ctime>

namespace rq {

// Seconds since 1970-01-01 00:00:00 on the local wall clock, no time zone.
using DateValue = int32_t;

struct DateFields {
  int year = 1970;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

DateValue DateFromFields(int year, int month, int day, int hour, int minute, int second);
DateValue DateFromFields(const DateFields& fields);
DateFields FieldsFromDate(DateValue date);

// The C library's broken-down time, whose years count from 1900 and months
// from 0, as calendar fields and back; a field the fields lack is zero.
DateFields FieldsFromTm(const std::tm& parts);
std::tm TmFromFields(const DateFields& fields);

}  // namespace rq
