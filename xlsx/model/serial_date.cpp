#include "xlsx/model/serial_date.h"

#include <cmath>
#include <cstdint>

namespace xlsx {
namespace {

constexpr long long kMsPerDay = 86'400'000;
constexpr long long kUsPerDay = 86'400'000'000;

// Day 0 of each system, as days since 1970-01-01. The 1900 system's real day 0 is 1899-12-30
// (1900-01-01 is serial 1 only because of the phantom 1900-02-29, handled separately).
long long epoch_days(bool date1904) {
  return date1904 ? days_from_civil(1904, 1, 1) : days_from_civil(1899, 12, 30);
}

// Serials 1 to 59 of the 1900 system sit one day later than the calendar says; the phantom day
// 60 reads as the day before the first real day after it, 1900-02-28.
long long phantom_day_shift(long long serial_day, bool date1904) {
  return (!date1904 && serial_day > 0 && serial_day < 60) ? 1 : 0;
}

// Whole days and milliseconds of the day; false when the serial is not finite or too large.
bool split_serial(double serial, long long& days, long long& ms) {
  if (!std::isfinite(serial) || std::fabs(serial) > 1e8) return false;
  double whole = std::floor(serial);
  days = static_cast<long long>(whole);
  ms = std::llround((serial - whole) * static_cast<double>(kMsPerDay));
  if (ms >= kMsPerDay) {
    ++days;
    ms -= kMsPerDay;
  }
  return true;
}

Time time_of_ms(long long ms) {
  Time t;
  t.hour = static_cast<int>(ms / 3'600'000);
  t.minute = static_cast<int>(ms / 60'000 % 60);
  t.second = static_cast<int>(ms / 1000 % 60);
  t.microsecond = static_cast<int>(ms % 1000 * 1000);
  return t;
}

double day_fraction(int hour, int minute, int second, int microsecond) {
  long long us = ((hour * 60LL + minute) * 60 + second) * 1'000'000LL + microsecond;
  return static_cast<double>(us) / static_cast<double>(kUsPerDay);
}

}  // namespace

long long days_from_civil(int year, int month, int day) {
  long long y = static_cast<long long>(year) - (month <= 2 ? 1 : 0);
  long long era = (y >= 0 ? y : y - 399) / 400;
  long long yoe = y - era * 400;
  long long doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

Date civil_from_days(long long z) {
  z += 719468;
  long long era = (z >= 0 ? z : z - 146096) / 146097;
  long long doe = z - era * 146097;
  long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long long y = yoe + era * 400;
  long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  long long mp = (5 * doy + 2) / 153;
  long long d = doy - (153 * mp + 2) / 5 + 1;
  long long m = mp < 10 ? mp + 3 : mp - 9;
  return Date{static_cast<int>(y + (m <= 2 ? 1 : 0)), static_cast<int>(m), static_cast<int>(d)};
}

std::optional<DateTime> serial_to_date_time(double serial, bool date1904) {
  long long days = 0, ms = 0;
  if (!split_serial(serial, days, ms)) return std::nullopt;
  Date d = civil_from_days(epoch_days(date1904) + days + phantom_day_shift(days, date1904));
  if (d.year < 1 || d.year > 9999) return std::nullopt;
  Time t = time_of_ms(ms);
  return DateTime{d.year, d.month, d.day, t.hour, t.minute, t.second, t.microsecond};
}

std::optional<Time> serial_to_time(double serial) {
  if (!std::isfinite(serial) || serial < 0 || serial >= 1) return std::nullopt;
  long long ms = std::llround(serial * static_cast<double>(kMsPerDay));
  if (ms >= kMsPerDay) ms = kMsPerDay - 1;
  return time_of_ms(ms);
}

std::optional<Duration> serial_to_duration(double serial) {
  if (!std::isfinite(serial) || std::fabs(serial) > 1e8) return std::nullopt;
  long long ms = std::llround(serial * static_cast<double>(kMsPerDay));
  return Duration{static_cast<std::int64_t>(ms) * 1000};
}

double date_to_serial(const Date& value, bool date1904) {
  long long days = days_from_civil(value.year, value.month, value.day) - epoch_days(date1904);
  // 1900-01-01 to 1900-02-28 (real days 2 to 60) carry serials 1 to 59; 1899-12-31 has no serial
  // of its own and gives 0.
  if (!date1904 && days > 0 && days < 61) --days;
  return static_cast<double>(days);
}

double date_time_to_serial(const DateTime& value, bool date1904) {
  return date_to_serial(Date{static_cast<int>(value.year), static_cast<int>(value.month),
                             static_cast<int>(value.day)},
                        date1904) +
         day_fraction(value.hour, value.minute, value.second, value.microsecond);
}

double time_to_serial(const Time& value) {
  return day_fraction(value.hour, value.minute, value.second, value.microsecond);
}

double duration_to_serial(const Duration& value) {
  return static_cast<double>(value.microseconds) / static_cast<double>(kUsPerDay);
}

}  // namespace xlsx
