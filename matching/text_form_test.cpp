/*
 * Pins the exact output of the text, rounding, equality and white-space functions, since row texts
 * are built from it. Most tests walk a table of inputs with expected results and print the
 * expected text or the row's index, so that a failure names its row. One test instead draws reals
 * from a seeded generator and holds `real_text` against the standard library's conversions. The
 * tests share no state and can run in any order.
 */
#include "matching/text_form.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "xlsx/model/style_table.h"

namespace matching {
namespace {

using xlsx::CellValue;

// The rows sit on both sides of each layout switch in `append_real`, which writes plain digits
// while exp10 + 1 is above -4 and at most 16. 0.0001 has exp10 -4, giving -3, and stays plain;
// 0.00001 gives -4 and turns into "1e-05". At the top, 9999999999999998.0 gives 16 and stays
// plain, while 1e16 gives 17 and takes an exponent.
TEST(RealText, ShortestDigitsLaidOutByExponent) {
  struct Case {
    double x;
    const char* text;
  };
  const Case cases[] = {
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {1.0, "1.0"},
      {0.1, "0.1"},
      {2.5, "2.5"},
      {100.0, "100.0"},
      {-12.25, "-12.25"},
      {0.0001, "0.0001"},
      {0.00001, "1e-05"},
      {1.5e-05, "1.5e-05"},
      {2.5e-07, "2.5e-07"},
      {123456.789, "123456.789"},
      {1e15, "1000000000000000.0"},
      {9999999999999998.0, "9999999999999998.0"},
      {1e16, "1e+16"},
      {12345678901234567.0, "1.2345678901234568e+16"},
      {3e100, "3e+100"},
      {1e-300, "1e-300"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {0.30000000000000004, "0.30000000000000004"},
      {std::numeric_limits<double>::quiet_NaN(), "nan"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
  };
  for (const auto& c : cases) EXPECT_EQ(real_text(c.x), c.text) << c.text;
}

// Short decimals take a quicker way to their digits than other reals: both must give the
// shortest digits that read back as the value. Checked on many short decimals and on reals of
// every magnitude, against the library's shortest form.
TEST(RealText, ShortDecimalsAndOtherRealsGiveTheShortestDigitsThatReadBack) {
  // Reduces plain and exponent layouts to bare digits so the two can be compared: "0.0012" and
  // "1.2e-03" both become "12", and "100.0" becomes "1".
  auto significant_digits = [](std::string_view text) {
    text = text.substr(0, text.find('e'));
    std::string digits;
    for (char c : text) {
      if (c >= '0' && c <= '9') digits += c;
    }
    // For zero nothing but '0' is found, so the whole string goes and both sides compare as empty.
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    return digits;
  };
  std::mt19937_64 random(20261229);
  std::vector<double> values;
  for (int i = 0; i < 20000; ++i) {
    // The random shift varies the length of m; without it nearly every m would have 14 or 15
    // digits.
    const long long m = static_cast<long long>(random() % 1000000000000000ULL) >> (random() % 50);
    // k reaches 9, one past the largest power the quick way tries, so some of these decimals fall
    // through to the general search.
    const int k = static_cast<int>(random() % 10);
    values.push_back((i % 2 ? -1.0 : 1.0) * static_cast<double>(m) / std::pow(10.0, k));
    std::uint64_t bits = random();
    double any = 0;
    std::memcpy(&any, &bits, sizeof any);
    // NaN and the infinities have no digits, and NaN would fail the read-back check because it
    // never equals itself.
    if (std::isfinite(any)) values.push_back(any);
  }
  // Values around the quick way's limits: 1e15 - 1 is the largest integer it accepts,
  // 999999999999999.9 needs 16 digits, and 1e-9 rounds to 0 at every power tried.
  for (double x : {0.1, 0.2, 0.3, 1e-9, 123.456, 1e15 - 1, 999999999999999.9, 4.35, 1.005}) {
    values.push_back(x);
  }
  for (double x : values) {
    const std::string text = real_text(x);
    // Reading back checks sign and magnitude, which the digit comparison below drops; that
    // comparison in turn catches digits beyond the shortest.
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), x) << text;
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
    EXPECT_EQ(significant_digits(text), significant_digits(std::string_view(buf, r.ptr)))
        << text << " against " << std::string_view(buf, r.ptr);
  }
}

// 0.125, 0.375, 0.625 and 0.875 are exact in binary, so they are real ties and go to the even
// digit. 0.285 and 0.995 are stored slightly below their decimal and so round down.
TEST(TwoDecimal, RoundsExactBinaryValueTiesToEven) {
  struct Case {
    double x;
    const char* text;
  };
  const Case cases[] = {{2.0 / 3.0, "0.67"},     {0.125, "0.12"}, {0.875, "0.88"}, {0.285, "0.28"},
                        {0.375, "0.38"},         {0.625, "0.62"}, {1.0, "1.00"},   {0.0, "0.00"},
                        {398.0 / 399.0, "1.00"}, {0.995, "0.99"}};
  for (const auto& c : cases) EXPECT_EQ(two_decimal(c.x), c.text) << c.text;
}

// Negative durations round down to whole days: -1 microsecond is day -1 plus 23:59:59.999999.
// Hours are padded to two digits in times but not in durations.
TEST(TextForm, EveryKind) {
  struct Case {
    CellValue v;
    const char* text;
  };
  const Case cases[] = {
      {std::string("a\nb "), "a\nb "},
      {std::int64_t{-12}, "-12"},
      {std::int64_t{0}, "0"},
      {100.0, "100.0"},
      {true, "True"},
      {false, "False"},
      {xlsx::DateTime{2024, 1, 2, 0, 0, 0, 0}, "2024-01-02 00:00:00"},
      {xlsx::DateTime{2024, 1, 2, 3, 4, 5, 120000}, "2024-01-02 03:04:05.120000"},
      {xlsx::DateTime{33, 1, 2, 3, 4, 5, 0}, "0033-01-02 03:04:05"},
      {xlsx::Date{2024, 1, 2}, "2024-01-02"},
      {xlsx::Time{3, 4, 5, 0}, "03:04:05"},
      {xlsx::Time{3, 4, 5, 6}, "03:04:05.000006"},
      {xlsx::Duration{0}, "0:00:00"},
      {xlsx::Duration{(86400LL + 7384) * 1000000}, "1 day, 2:03:04"},
      {xlsx::Duration{2 * 86400LL * 1000000}, "2 days, 0:00:00"},
      {xlsx::Duration{1500000}, "0:00:01.500000"},
      {xlsx::Duration{-1000000}, "-1 day, 23:59:59"},
      {xlsx::Duration{-1}, "-1 day, 23:59:59.999999"},
      {xlsx::Duration{-3 * 86400LL * 1000000}, "-3 days, 0:00:00"},
      {xlsx::Duration{25 * 3600LL * 1000000}, "1 day, 1:00:00"},
      {xlsx::ErrorCode{"#N/A"}, "#N/A"},
      {xlsx::Formula{"=ROW()"}, "=ROW()"},
  };
  for (const auto& c : cases) EXPECT_EQ(text_form(c.v), c.text) << c.text;
}

// 9007199254740993 is 2^53 + 1, which would round to 2^53 as a double, so its row fails if
// integers are converted before comparing. INT64_MAX against 2^63 needs the range check that
// precedes the cast.
TEST(ValuesEqual, NumbersByValueOtherKindsByKindAndValue) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    CellValue a, b;
    bool equal;
  };
  const Case cases[] = {
      {std::monostate{}, std::monostate{}, true},
      {std::monostate{}, std::string(), false},
      {std::string("x"), std::string("x"), true},
      {std::string("x"), std::string("X"), false},
      {std::string("1"), std::int64_t{1}, false},
      {std::int64_t{1}, 1.0, true},
      {std::int64_t{1}, true, true},
      {1.0, true, true},
      {std::int64_t{0}, false, true},
      {-0.0, false, true},
      {0.1 + 0.2, 0.3, false},
      {nan, nan, false},
      {std::int64_t{9007199254740993}, 9007199254740992.0, false},
      {std::int64_t{9007199254740992}, 9007199254740992.0, true},
      {std::int64_t{INT64_MIN}, -9223372036854775808.0, true},
      {std::int64_t{INT64_MAX}, 9223372036854775808.0, false},
      {xlsx::ErrorCode{"#N/A"}, std::string("#N/A"), true},
      {xlsx::DateTime{2024, 1, 2, 0, 0, 0, 0}, xlsx::Date{2024, 1, 2}, false},
      {xlsx::Date{2024, 1, 2}, xlsx::Date{2024, 1, 2}, true},
      {xlsx::Time{1, 0, 0, 0}, xlsx::Time{1, 0, 0, 1}, false},
      {xlsx::Duration{86400LL * 1000000}, xlsx::Duration{24 * 3600LL * 1000000}, true},
      {xlsx::Duration{0}, std::int64_t{0}, false},
  };
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    EXPECT_EQ(values_equal(cases[k].a, cases[k].b), cases[k].equal) << "case " << k;
    // The swapped call matters because `numbers_equal` has separate branches for a real on the
    // left and on the right.
    EXPECT_EQ(values_equal(cases[k].b, cases[k].a), cases[k].equal) << "case " << k;
  }
}

TEST(StripTrailingWhitespace, RemovesOnlyTheWhiteSpaceSetAtTheEnd) {
  struct Case {
    const char* text;
    const char* stripped;
  };
  const Case cases[] = {
      {"", ""},
      {"   ", ""},
      {" a b \t\n\r\v\f", " a b"},
      {"a\u3000\u00a0\u0085\u1680\u2000\u200a\u2028\u2029\u202f\u205f\x1c\x1f", "a"},
      {"a\u200b", "a\u200b"},  // zero-width space is not white space
      {"a\u3001", "a\u3001"},  // ideographic comma shares the lead byte of U+3000
      {"\u3000x", "\u3000x"},
      {"x\xc2", "x\xc2"},  // a stray byte stays
      {"x\x80\x80", "x\x80\x80"},
  };
  for (const auto& c : cases) EXPECT_EQ(strip_trailing_whitespace(c.text), c.stripped) << c.text;
  int count = 0;
  // Sweeps every code point, so a character added to or dropped from the set changes the count
  // even if no row above uses it.
  for (char32_t c = 0; c < 0x110000; ++c) count += is_whitespace(c) ? 1 : 0;
  EXPECT_EQ(count, 29);
}

}  // namespace
}  // namespace matching
