#include "matching/text_form.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace matching {

namespace {

// Writes only the last two digits of a value that must not be negative: 7 gives "07", 123 gives
// "23".
void append_two_digits(std::string& out, int v) {
  out.push_back(static_cast<char>('0' + v / 10 % 10));
  out.push_back(static_cast<char>('0' + v % 10));
}

// A 64-bit integer needs at most 20 characters with its sign, so the buffer cannot run out and the
// result code is not checked. to_chars writes no terminator, hence the end pointer.
void append_int(std::string& out, long long v) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

void append_year(std::string& out, int year) {
  // Four digits without a format call: date columns are common and long.
  if (year >= 0 && year <= 9999) {
    const char digits[4] = {
        static_cast<char>('0' + year / 1000), static_cast<char>('0' + year / 100 % 10),
        static_cast<char>('0' + year / 10 % 10), static_cast<char>('0' + year % 10)};
    out.append(digits, 4);
    return;
  }
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d", year);
  out.append(buf);
}

// Clock times pad the hour ("09:05:00") and durations do not ("9:05:00"). The fraction appears
// only when it is not zero, and then with six digits: 500 microseconds give ".000500".
void append_clock(std::string& out, int hour, int minute, int second, int microsecond,
                  bool pad_hour) {
  if (pad_hour) {
    append_two_digits(out, hour);
  } else {
    append_int(out, hour);
  }
  out.push_back(':');
  append_two_digits(out, minute);
  out.push_back(':');
  append_two_digits(out, second);
  if (microsecond != 0) {
    char buf[16];
    std::snprintf(buf, sizeof buf, ".%06d", microsecond);
    out.append(buf);
  }
}

void append_date(std::string& out, int year, int month, int day) {
  append_year(out, year);
  out.push_back('-');
  append_two_digits(out, month);
  out.push_back('-');
  append_two_digits(out, day);
}

void append_duration(std::string& out, std::int64_t us) {
  constexpr std::int64_t kDay = 86'400'000'000;
  // Whole days round down, so the clock part is always 0 to 23:59:59.999999.
  std::int64_t days = us / kDay;
  // Division truncates toward zero, so a negative duration leaves a negative remainder. For -1
  // microsecond, days is 0 and rest is -1; the correction makes them -1 and 86399999999, written
  // "-1 day, 23:59:59.999999".
  std::int64_t rest = us % kDay;
  if (rest < 0) {
    rest += kDay;
    --days;
  }
  if (days != 0) {
    append_int(out, days);
    out.append(days == 1 || days == -1 ? " day, " : " days, ");
  }
  const std::int64_t secs = rest / 1'000'000;
  append_clock(out, static_cast<int>(secs / 3600), static_cast<int>(secs / 60 % 60),
               static_cast<int>(secs % 60), static_cast<int>(rest % 1'000'000), false);
}

// The shortest digits that read back as `x` (> 0, finite), in scientific form: x is
// d1.d2d3... times 10^exp10. Written into `buf` (32 bytes).
std::string_view shortest_digits_general(double x, char* buf, int& exp10) {
  char sci_buf[64];
  const auto r = std::to_chars(sci_buf, sci_buf + sizeof sci_buf, x, std::chars_format::scientific);
  const std::string_view sci(sci_buf, static_cast<std::size_t>(r.ptr - sci_buf));
  const auto e_pos = sci.find('e');
  std::size_t count = 0;
  for (char c : sci.substr(0, e_pos)) {
    if (c != '.') buf[count++] = c;
  }
  exp10 = 0;
  std::from_chars(sci.data() + e_pos + 1 + (sci[e_pos + 1] == '+'), sci.data() + sci.size(), exp10);
  return {buf, count};
}

// The same. Most figures in a sheet are short decimals (12.5, 0.25, 1980): where x is the double
// nearest to m / 10^k for an integer m of at most 15 digits, those digits are the shortest (no
// two decimals of up to 15 digits share a double), found without the general search.
std::string_view shortest_digits(double x, char* buf, int& exp10) {
  constexpr double kPowers[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
  for (int k = 0; k < 9; ++k) {
    const double scaled = x * kPowers[k];
    if (scaled >= 1e15) break;
    const double m = std::nearbyint(scaled);
    // m and 10^k are exact doubles and division rounds correctly: m / 10^k is the double a
    // reader makes of the decimal.
    if (m == 0 || m / kPowers[k] != x) continue;
    const auto r = std::to_chars(buf, buf + 32, static_cast<long long>(m));
    const int length = static_cast<int>(r.ptr - buf);
    int count = length;
    while (count > 1 && buf[count - 1] == '0') --count;
    exp10 = length - 1 - k;
    return {buf, static_cast<std::size_t>(count)};
  }
  return shortest_digits_general(x, buf, exp10);
}

void append_real(std::string& out, double x) {
  if (std::isnan(x)) {
    out.append("nan");
    return;
  }
  if (std::isinf(x)) {
    out.append(x < 0 ? "-inf" : "inf");
    return;
  }
  if (x == 0) {
    out.append(std::signbit(x) ? "-0.0" : "0.0");
    return;
  }
  if (std::signbit(x)) out.push_back('-');
  char digit_buf[32];
  int exp10 = 0;
  const std::string_view digits = shortest_digits(std::fabs(x), digit_buf, exp10);
  const int n = static_cast<int>(digits.size());
  const int point = exp10 + 1;  // value = 0.d1d2...dn * 10^point
  if (point > -4 && point <= 16) {
    if (point <= 0) {
      out.append("0.");
      out.append(static_cast<std::size_t>(-point), '0');
      out.append(digits);
    } else if (point < n) {
      out.append(digits.substr(0, static_cast<std::size_t>(point)));
      out.push_back('.');
      out.append(digits.substr(static_cast<std::size_t>(point)));
    } else {
      out.append(digits);
      out.append(static_cast<std::size_t>(point - n), '0');
      out.append(".0");
    }
    return;
  }
  out.push_back(digits[0]);
  if (n > 1) {
    out.push_back('.');
    out.append(digits.substr(1));
  }
  out.push_back('e');
  out.push_back(exp10 < 0 ? '-' : '+');
  const int mag = exp10 < 0 ? -exp10 : exp10;
  if (mag < 10) out.push_back('0');
  append_int(out, mag);
}

// Integers, reals and booleans compare by numeric value; an integer against a real exactly
// (no rounding of the integer to a double).
bool int_equals_real(std::int64_t i, double d) {
  if (!std::isfinite(d) || d != std::trunc(d)) return false;
  // The bounds are -2^63 and 2^63, both exact as doubles. The upper one is excluded because the
  // largest int64 is 2^63 - 1, and casting a value outside the range is undefined.
  if (d < -9223372036854775808.0 || d >= 9223372036854775808.0) return false;
  // Casting the real keeps 9007199254740993 apart from 9007199254740992.0; turning the integer
  // into a double would make them equal.
  return static_cast<std::int64_t>(d) == i;
}

// Values of different groups are never equal, so the text "1" differs from the number 1. Error
// codes and formulas count as text, booleans as numbers.
enum class Group { none, text, number, datetime, date, time, duration };

Group group_of(const xlsx::CellValue& v) {
  using xlsx::overloaded;
  return xlsx::visit(
      overloaded{
          [](std::monostate) { return Group::none; }, [](const xlsx::Text&) { return Group::text; },
          [](const xlsx::ErrorCode&) { return Group::text; },
          [](const xlsx::Formula&) { return Group::text; },
          [](std::int64_t) { return Group::number; }, [](double) { return Group::number; },
          [](bool) { return Group::number; }, [](const xlsx::DateTime&) { return Group::datetime; },
          [](const xlsx::Date&) { return Group::date; },
          [](const xlsx::Time&) { return Group::time; },
          [](const xlsx::Duration&) { return Group::duration; }},
      v);
}

std::string_view text_of(const xlsx::CellValue& v) {
  if (const auto* s = xlsx::get_if<xlsx::Text>(&v)) return *s;
  if (const auto* e = xlsx::get_if<xlsx::ErrorCode>(&v)) return e->code;
  return xlsx::get<xlsx::Formula>(v).text();
}

bool numbers_equal(const xlsx::CellValue& a, const xlsx::CellValue& b) {
  const bool a_real = xlsx::holds_alternative<double>(a);
  const bool b_real = xlsx::holds_alternative<double>(b);
  auto as_int = [](const xlsx::CellValue& v) -> std::int64_t {
    if (const auto* i = xlsx::get_if<std::int64_t>(&v)) return *i;
    return xlsx::get<bool>(v) ? 1 : 0;
  };
  if (a_real && b_real) return xlsx::get<double>(a) == xlsx::get<double>(b);
  if (a_real) return int_equals_real(as_int(b), xlsx::get<double>(a));
  if (b_real) return int_equals_real(as_int(a), xlsx::get<double>(b));
  return as_int(a) == as_int(b);
}

}  // namespace

void append_text_form(std::string& out, const xlsx::CellValue& v) {
  xlsx::visit(
      [&out](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          // No text form; callers decide what an empty cell writes.
        } else if constexpr (std::is_same_v<T, xlsx::Text>) {
          out.append(x.view());
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
          append_int(out, x);
        } else if constexpr (std::is_same_v<T, double>) {
          append_real(out, x);
        } else if constexpr (std::is_same_v<T, bool>) {
          out.append(x ? "True" : "False");
        } else if constexpr (std::is_same_v<T, xlsx::DateTime>) {
          append_date(out, x.year, x.month, x.day);
          out.push_back(' ');
          append_clock(out, x.hour, x.minute, x.second, x.microsecond, true);
        } else if constexpr (std::is_same_v<T, xlsx::Date>) {
          append_date(out, x.year, x.month, x.day);
        } else if constexpr (std::is_same_v<T, xlsx::Time>) {
          append_clock(out, x.hour, x.minute, x.second, x.microsecond, true);
        } else if constexpr (std::is_same_v<T, xlsx::Duration>) {
          append_duration(out, x.microseconds);
        } else if constexpr (std::is_same_v<T, xlsx::ErrorCode>) {
          out.append(x.code.view());
        } else {
          out.append(x.text());
        }
      },
      v);
}

std::string text_form(const xlsx::CellValue& v) {
  std::string out;
  append_text_form(out, v);
  return out;
}

std::string real_text(double x) {
  std::string out;
  append_real(out, x);
  return out;
}

std::string two_decimal(double x) {
  // to_chars with a precision rounds the exact binary value, ties to even.
  char buf[512];
  // 0.125 is an exact tie and gives "0.12"; 2.675 is stored slightly below its decimal value and
  // gives "2.67". The largest double needs 313 characters, well within the buffer.
  const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, 2);
  if (r.ec != std::errc()) return real_text(x);
  return std::string(buf, r.ptr);
}

bool values_equal(const xlsx::CellValue& a, const xlsx::CellValue& b) {
  const Group ga = group_of(a);
  if (ga != group_of(b)) return false;
  switch (ga) {
    case Group::none:
      return true;
    case Group::text:
      return text_of(a) == text_of(b);
    case Group::number:
      return numbers_equal(a, b);
    // Each remaining group has one alternative. A group with several would need its own case,
    // because variant equality is false across alternatives.
    default:
      return a == b;  // same alternative, compared by value
  }
}

// 0x1F, which row_key uses as its separator, counts as white space here, so row_key tests a cell's
// text before it appends the separator.
bool is_whitespace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x85 || c == 0xA0 ||
         c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

std::string_view strip_trailing_whitespace(std::string_view text) {
  // Walks back over whole UTF-8 sequences: every white-space character is 1 to 3 bytes, and a
  // lead byte C2, E1, E2 or E3 cannot be the tail of another sequence.
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  std::size_t n = text.size();
  while (n > 0) {
    const unsigned char last = byte(n - 1);
    if (last < 0x80) {
      if (!is_whitespace(last)) break;
      n -= 1;
    } else if (n >= 2 && byte(n - 2) == 0xC2 && (last == 0x85 || last == 0xA0)) {
      n -= 2;
    } else if (n >= 3 && (byte(n - 3) & 0xF0) == 0xE0 && (byte(n - 2) & 0xC0) == 0x80 &&
               (last & 0xC0) == 0x80) {
      const char32_t c = (char32_t(byte(n - 3) & 0x0F) << 12) |
                         (char32_t(byte(n - 2) & 0x3F) << 6) | (last & 0x3F);
      // A value below 0x800 in three bytes is an overlong form: E0 82 85 would decode to 0x85, and
      // it is kept as text.
      if (c < 0x800 || !is_whitespace(c)) break;
      n -= 3;
    } else {
      // Other characters and malformed bytes end the walk and stay in the result.
      break;
    }
  }
  return text.substr(0, n);
}

}  // namespace matching
