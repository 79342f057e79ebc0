// Calendar fields to DateValue and back, on the proleptic Gregorian calendar.
// The day count follows the well-known civil-from-days scheme: shift the year to
// start in March, so that the leap day is the last day of a year, and count in
// 400-year eras of 146097 days.
#include "base/date.h"

namespace rq {
namespace {

constexpr int64_t kSecondsPerDay = 86400;
constexpr int64_t kDaysPerEra = 146097;

// Division and remainder rounding towards minus infinity, for dates before 1970.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
int64_t FloorMod(int64_t a, int64_t b) { return a - FloorDiv(a, b) * b; }

// Days from 1970-01-01 to the given date; `month` is 1..12.
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
  year -= month <= 2;
  const int64_t era = FloorDiv(year, 400);
  const int64_t year_of_era = year - era * 400;                                // 0..399
  const int64_t day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * kDaysPerEra + day_of_era - 719468;  // 719468: 0000-03-01 to 1970-01-01
}

void CivilFromDays(int64_t days, DateFields* fields) {
  days += 719468;
  const int64_t era = FloorDiv(days, kDaysPerEra);
  const int64_t day_of_era = days - era * kDaysPerEra;  // 0..146096
  const int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const int64_t month_index = (5 * day_of_year + 2) / 153;  // 0 is March
  const int64_t month = month_index < 10 ? month_index + 3 : month_index - 9;
  fields->year = static_cast<int>(year_of_era + era * 400 + (month <= 2));
  fields->month = static_cast<int>(month);
  fields->day = static_cast<int>(day_of_year - (153 * month_index + 2) / 5 + 1);
}

}  // namespace

DateValue DateFromFields(int year, int month, int day, int hour, int minute, int second) {
  // A month outside 1..12 carries into the year; day, hour, minute and second
  // simply add, so every input has a defined result and no step can overflow.
  const int64_t month_zero = static_cast<int64_t>(month) - 1;
  const int64_t full_year = static_cast<int64_t>(year) + FloorDiv(month_zero, 12);
  const int64_t days = DaysFromCivil(full_year, FloorMod(month_zero, 12) + 1, 1) + (static_cast<int64_t>(day) - 1);
  const int64_t seconds = days * kSecondsPerDay + static_cast<int64_t>(hour) * 3600 +
                          static_cast<int64_t>(minute) * 60 + static_cast<int64_t>(second);
  return static_cast<DateValue>(static_cast<uint32_t>(static_cast<uint64_t>(seconds)));
}

DateValue DateFromFields(const DateFields& fields) {
  return DateFromFields(fields.year, fields.month, fields.day, fields.hour, fields.minute, fields.second);
}

DateFields FieldsFromDate(DateValue date) {
  // Negative values are the seconds before 1970 and give the matching proleptic
  // date, down to 1901-12-13 20:45:52.
  DateFields fields;
  const int64_t seconds = date;
  const int64_t second_of_day = FloorMod(seconds, kSecondsPerDay);
  CivilFromDays(FloorDiv(seconds, kSecondsPerDay), &fields);
  fields.hour = static_cast<int>(second_of_day / 3600);
  fields.minute = static_cast<int>(second_of_day / 60 % 60);
  fields.second = static_cast<int>(second_of_day % 60);
  return fields;
}

DateFields FieldsFromTm(const std::tm& parts) {
  DateFields fields;
  fields.year = parts.tm_year + 1900;
  fields.month = parts.tm_mon + 1;
  fields.day = parts.tm_mday;
  fields.hour = parts.tm_hour;
  fields.minute = parts.tm_min;
  fields.second = parts.tm_sec;
  return fields;
}

std::tm TmFromFields(const DateFields& fields) {
  std::tm parts{};
  parts.tm_year = fields.year - 1900;
  parts.tm_mon = fields.month - 1;
  parts.tm_mday = fields.day;
  parts.tm_hour = fields.hour;
  parts.tm_min = fields.minute;
  parts.tm_sec = fields.second;
  return parts;
}

}  // namespace rq
