#pragma once

#include <optional>

#include "xlsx/model/cell_value.h"

// Spreadsheet serial numbers: days since the workbook's epoch, the fraction being the time of day.
//
// The 1900 date system counts 1900-01-01 as day 1 and keeps the historic phantom day 1900-02-29
// as serial 60, so serials below 61 are one day off the real calendar. Serial 60 reads as
// 1900-02-28 (the phantom day does not exist); serial 0 reads as 1899-12-30. The 1904 system
// counts 1904-01-01 as day 0 and has no phantom day.
//
// Reading rounds to the millisecond, because producers store times as binary fractions of a day
// that are rarely exact (12:00:01 is stored as 0.500011574074074...).
namespace xlsx {

// The date-time of a serial. Nothing when the serial is not finite or the date falls outside the
// years 1 to 9999.
std::optional<DateTime> serial_to_date_time(double serial, bool date1904);

// The time of day of a serial in [0, 1). A fraction that rounds up to a whole day reads as
// 23:59:59.999. Nothing for a serial outside [0, 1).
std::optional<Time> serial_to_time(double serial);

// A serial read as elapsed time (days), rounded to the millisecond. Nothing when not finite or
// beyond what microseconds in 64 bits hold.
std::optional<Duration> serial_to_duration(double serial);

// The serial of a date-time, date, time of day or elapsed time, exact to the microsecond as far as
// a double allows. Dates before the epoch give negative serials.
double date_time_to_serial(const DateTime& value, bool date1904);
double date_to_serial(const Date& value, bool date1904);
double time_to_serial(const Time& value);
double duration_to_serial(const Duration& value);

// Days from 1970-01-01 to a civil date (proleptic Gregorian), and back.
long long days_from_civil(int year, int month, int day);
Date civil_from_days(long long days);

}  // namespace xlsx
