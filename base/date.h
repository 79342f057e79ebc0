// Local wall-clock dates: calendar fields and the seconds count the installer
// stores them as (in "[files]" lines and on installed files).
#pragma once

#include <cstdint>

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
DateFields FieldsFromDate(DateValue date);

}  // namespace rq
