/*
 * Checks the conversions between spreadsheet serials and calendar values in both directions and
 * under both date systems. Reading is pinned against known serials and against inputs that must
 * give nothing. Writing is checked by feeding its result back through reading, and by a few fixed
 * serials.
 */
#include "xlsx/model/serial_date.h"

#include <gtest/gtest.h>

namespace xlsx {
namespace {

TEST(SerialDate, ReadsBothDateSystemsAndThePhantomDay) {
  // 2024-01-02 is 45293 in the 1900 system and 43831 in the 1904 one, 1462 days apart. Of the
  // fractions, 0.0000005 of a day is 43.2 ms and reads as 43000 microseconds.
  const struct {
    double serial;
    bool date1904;
    DateTime expected;
  } cases[] = {
      {1, false, {1900, 1, 1}},
      {59, false, {1900, 2, 28}},
      {60, false, {1900, 2, 28}},  // the phantom 1900-02-29
      {61, false, {1900, 3, 1}},
      {45293, false, {2024, 1, 2}},
      {45293.5, false, {2024, 1, 2, 12}},
      {45293.000011574, false, {2024, 1, 2, 0, 0, 1}},  // rounds to the millisecond
      {45293.999999999, false, {2024, 1, 3}},           // rounds up into the next day
      {2958465.5, false, {9999, 12, 31, 12}},
      {0, true, {1904, 1, 1}},
      {43831, true, {2024, 1, 2}},
      {-1, true, {1903, 12, 31}},
      {45293.0000005, false, {2024, 1, 2, 0, 0, 0, 43000}},
      {45293.00000006, false, {2024, 1, 2, 0, 0, 0, 5000}},
  };
  for (const auto& c : cases) {
    auto got = serial_to_date_time(c.serial, c.date1904);
    // Stops the test before an empty result is dereferenced.
    ASSERT_TRUE(got.has_value()) << c.serial;
    EXPECT_EQ(*got, c.expected) << c.serial << (c.date1904 ? " 1904" : " 1900");
  }
}

TEST(SerialDate, OutOfRangeSerialsGiveNothing) {
  // 2958466 is the day after 9999-12-31, and -700000 lies before year 1.
  for (double s : {2958466.0, 1e12, -1e12, -700000.0, std::numeric_limits<double>::infinity(),
                   std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_FALSE(serial_to_date_time(s, false).has_value()) << s;
  }
  EXPECT_FALSE(serial_to_duration(1e300).has_value());
  EXPECT_FALSE(serial_to_time(1.0).has_value());
  EXPECT_FALSE(serial_to_time(-0.1).has_value());
}

TEST(SerialDate, TimesAndDurations) {
  EXPECT_EQ(*serial_to_time(0.5), (Time{12, 0, 0, 0}));
  // The fraction is 86.4 microseconds short of midnight, but a time of day has no next day to
  // round into.
  EXPECT_EQ(*serial_to_time(0.999999999), (Time{23, 59, 59, 999000}));
  // 0.1275 * 86400 = 11016 seconds, which is 3 h 3 min 36 s.
  EXPECT_EQ(*serial_to_time(0.1275), (Time{3, 3, 36, 0}));
  EXPECT_EQ(*serial_to_duration(1.5), (Duration{36LL * 3600 * 1'000'000}));
  EXPECT_EQ(*serial_to_duration(-0.25), (Duration{-6LL * 3600 * 1'000'000}));
}

TEST(SerialDate, WritingRoundTripsThroughReading) {
  // No value is finer than a millisecond, since reading rounds to that and a finer one would not
  // come back equal.
  const DateTime values[] = {{1900, 1, 1},           {1900, 2, 28, 23, 59, 59},
                             {1900, 3, 1},           {2024, 2, 29, 13, 14, 15, 678000},
                             {1950, 6, 30, 0, 0, 1}, {9999, 12, 31, 23, 59, 59, 999000}};
  for (bool date1904 : {false, true}) {
    for (const auto& v : values) {
      if (date1904 && v.year < 1904) continue;
      auto back = serial_to_date_time(date_time_to_serial(v, date1904), date1904);
      ASSERT_TRUE(back.has_value());
      EXPECT_EQ(*back, v) << v.year << "-" << v.month << "-" << v.day;
    }
  }
  EXPECT_EQ(date_to_serial(Date{1900, 1, 1}, false), 1);
  EXPECT_EQ(date_to_serial(Date{1900, 3, 1}, false), 61);
  EXPECT_EQ(date_to_serial(Date{2024, 1, 2}, false), 45293);
  EXPECT_EQ(date_to_serial(Date{1904, 1, 1}, true), 0);
  EXPECT_DOUBLE_EQ(time_to_serial(Time{18, 0, 0, 0}), 0.75);
  EXPECT_DOUBLE_EQ(duration_to_serial(Duration{36LL * 3600 * 1'000'000}), 1.5);
}

TEST(SerialDate, CivilDaysRoundTrip) {
  // Steps of 997 days land on varying days and months, from before year 1 to past 9999. Agreement
  // alone would miss an offset shared by both functions, which the 1970-01-01 check rules out.
  for (long long d = -800000; d < 3000000; d += 997) {
    Date c = civil_from_days(d);
    EXPECT_EQ(days_from_civil(c.year, c.month, c.day), d);
  }
  EXPECT_EQ(days_from_civil(1970, 1, 1), 0);
}

}  // namespace
}  // namespace xlsx
