/*
 * Turns attribute and cell texts into integers, reals, booleans, colours and date serials, and
 * undoes the character escapes in strings. The public parsers trim XML space first and return an
 * empty optional, rather than throwing, for text they can't read. A cell number goes down a chain:
 * integer, then real, then a check for a real beyond the range of a double. ISO texts are routed
 * by their shape to the duration parser, to the date code with its optional clock, or to the clock
 * alone. Nothing is kept between calls.
 */
#include "xlsx/read/reader_values.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "xlsx/model/serial_date.h"
#include "xlsx/model/utf8.h"

namespace xlsx {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code unit of an "_xHHHH_" escape at `pos`, or -1.
int escape_at(const std::string& s, std::size_t pos) {
  // All seven characters must lie inside the string before any is indexed, so an escape cut short
  // by the end counts as plain text.
  if (pos + 7 > s.size() || s[pos] != '_' || s[pos + 1] != 'x' || s[pos + 6] != '_') return -1;
  // Four hex digits of either case, so the result is 0 to 0xFFFF and never clashes with -1:
  // "_x000D_" gives 13.
  int v = 0;
  for (std::size_t k = pos + 2; k < pos + 6; ++k) {
    int h = hex_value(s[k]);
    if (h < 0) return -1;
    v = v * 16 + h;
  }
  return v;
}

// Reads exactly `n` digits at `pos`.
bool digits(std::string_view s, std::size_t pos, std::size_t n, int& out) {
  if (pos + n > s.size()) return false;
  out = 0;
  for (std::size_t k = pos; k < pos + n; ++k) {
    if (s[k] < '0' || s[k] > '9') return false;
    out = out * 10 + (s[k] - '0');
  }
  return true;
}

// "hh:mm[:ss[.fff...]]" from `pos` to the end (an optional trailing "Z"): the seconds of the day,
// the fraction kept whole so that rounding to the millisecond happens once, as for serials.
bool parse_clock(std::string_view s, std::size_t pos, double& seconds) {
  // The "Z" is dropped without shifting the time.
  if (!s.empty() && s.back() == 'Z') s.remove_suffix(1);
  int hour = 0, minute = 0, second = 0;
  double frac = 0;
  if (!digits(s, pos, 2, hour) || pos + 2 >= s.size() || s[pos + 2] != ':' ||
      !digits(s, pos + 3, 2, minute)) {
    return false;
  }
  pos += 5;
  if (pos < s.size()) {
    if (s[pos] != ':' || !digits(s, pos + 1, 2, second)) return false;
    pos += 3;
    if (pos < s.size()) {
      // A point must be followed by at least one digit.
      if (s[pos] != '.' || pos + 1 >= s.size()) return false;
      double scale = 0.1;
      for (std::size_t k = pos + 1; k < s.size(); ++k) {
        if (s[k] < '0' || s[k] > '9') return false;
        frac += (s[k] - '0') * scale;
        scale /= 10;
      }
    }
  }
  // Two digits can spell up to 99, so the ranges are checked here; 24:00 and a leap second of 60
  // are refused.
  if (hour >= 24 || minute >= 60 || second >= 60) return false;
  // "03:04:05.678" gives 10800 + 240 + 5 + 0.678 = 11045.678.
  seconds = hour * 3600.0 + minute * 60.0 + second + frac;
  return true;
}

// An ISO 8601 duration "PT0H11M0.000S" ("P1DT2H", a leading "-") in days.
std::optional<double> parse_iso_duration(std::string_view s) {
  bool negative = false;
  if (s.starts_with('-')) {
    negative = true;
    s.remove_prefix(1);
  }
  if (!s.starts_with('P') || s.size() < 2) return std::nullopt;
  s.remove_prefix(1);
  double seconds = 0;
  bool in_time = false, any = false;
  while (!s.empty()) {
    // The "T" may come once, and it decides what the units after it mean: "M" is minutes only
    // behind it.
    if (s[0] == 'T') {
      if (in_time) return std::nullopt;
      in_time = true;
      s.remove_prefix(1);
      continue;
    }
    std::size_t n = 0;
    while (n < s.size() && ((s[n] >= '0' && s[n] <= '9') || s[n] == '.')) ++n;
    // A unit without a number, or a number without a unit, makes the whole text unreadable.
    if (n == 0 || n == s.size()) return std::nullopt;
    double v = 0;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + n, v);
    if (ec != std::errc() || p != s.data() + n) return std::nullopt;
    const char unit = s[n];
    if (!in_time && unit == 'D') {
      seconds += v * 86400;
    } else if (!in_time && unit == 'W') {
      seconds += v * 7 * 86400;
    } else if (in_time && unit == 'H') {
      seconds += v * 3600;
    } else if (in_time && unit == 'M') {
      seconds += v * 60;
    } else if (in_time && unit == 'S') {
      seconds += v;
    } else {
      return std::nullopt;  // years and months have no fixed length in days
    }
    any = true;
    s.remove_prefix(n + 1);
  }
  // Refuses "PT", which has a designator but no amount.
  if (!any) return std::nullopt;
  // Summed in seconds, returned in days: "P1DT2H" is 86400 + 7200 = 93600 seconds, or about
  // 1.0833.
  return (negative ? -seconds : seconds) / 86400;
}

// A decimal number that std::from_chars refuses as beyond the range of a double: an infinity
// of its sign when it is too large, a zero of its sign when it is too small. Nothing otherwise.
std::optional<double> out_of_range_real(std::string_view text) {
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  double ignored = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), ignored);
  // Only a complete number that failed for its range goes on. from_chars leaves its output
  // untouched in that case, so the direction has to be worked out from the text below.
  if (ec != std::errc::result_out_of_range || end != text.data() + text.size()) {
    return std::nullopt;
  }
  std::string_view body = text;
  const bool negative = !body.empty() && body[0] == '-';
  if (negative) body.remove_prefix(1);
  // The decimal exponent of the first significant digit decides: overflow or underflow.
  long long first_digit_exponent = 0;
  bool significant = false, point = false, any_digit = false;
  std::size_t i = 0;
  for (; i < body.size(); ++i) {
    const char c = body[i];
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      any_digit = true;
      if (c != '0' && !significant) significant = true;
      // Reads the number as 0.d... times a power of ten: "123" counts up to 3, while "0.001"
      // counts down to -2 for the two zeros behind the point.
      if (significant && !point) ++first_digit_exponent;
      if (!significant && point) --first_digit_exponent;
    } else {
      break;
    }
  }
  if (!any_digit) return std::nullopt;
  long long exponent = 0;
  if (i < body.size()) {
    if (body[i] != 'e' && body[i] != 'E') return std::nullopt;
    std::string_view digits = body.substr(i + 1);
    const bool exponent_negative = !digits.empty() && digits[0] == '-';
    if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    for (char c : digits) {
      if (c < '0' || c > '9') return std::nullopt;
      // Saturates: any exponent this large settles the question alike.
      exponent = std::min(exponent * 10 + (c - '0'), 1'000'000'000LL);
    }
    if (exponent_negative) exponent = -exponent;
  }
  // With no digit but zeros the value is zero whatever the exponent says.
  if (!significant) return negative ? -0.0 : 0.0;
  // "1e400" has 1 + 400 = 401 and becomes infinity; "0.001e-400" has -2 - 400 = -402 and becomes
  // zero. The sum need not be compared with the exact limits of a double, since from_chars has
  // already found the value outside them.
  const double magnitude =
      first_digit_exponent + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  return negative ? -magnitude : magnitude;
}

}  // namespace

std::string_view trim_xml_space(std::string_view text) {
  // Every cell value passes through here, nearly always without any space to trim.
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

// Takes a whole number with an optional sign and nothing behind it. Short texts are summed by
// hand; longer ones go to from_chars, which detects overflow.
std::optional<long long> parse_integer(std::string_view text) {
  text = trim_xml_space(text);
  // from_chars does not accept a leading plus, so it is removed for both paths.
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  // Nearly every integer is short: up to 18 digits cannot overflow 64 bits.
  const bool negative = !text.empty() && text[0] == '-';
  const std::string_view digits = text.substr(negative ? 1 : 0);
  if (!digits.empty() && digits.size() <= 18) {
    long long v = 0;
    std::size_t i = 0;
    while (i < digits.size() && digits[i] >= '0' && digits[i] <= '9') {
      v = v * 10 + (digits[i++] - '0');
    }
    if (i < digits.size()) return std::nullopt;  // where from_chars would stop too
    return negative ? -v : v;
  }
  // Reached with 19 or more digits, or with none. "9223372036854775808", one past the largest
  // value, is refused here, and parse_cell_number then reads it as a real.
  long long v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || p != text.data() + text.size() || text.empty()) return std::nullopt;
  return v;
}

std::optional<double> parse_real(std::string_view text) {
  text = trim_xml_space(text);
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  double v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // A value out of range is refused like malformed text; parse_cell_number tells the two apart
  // afterwards.
  if (ec != std::errc() || p != text.data() + text.size() || text.empty()) return std::nullopt;
  return v;
}

std::optional<bool> parse_bool(std::string_view text) {
  text = trim_xml_space(text);
  if (text == "1" || text == "true") return true;
  if (text == "0" || text == "false") return false;
  return std::nullopt;
}

// The first source present wins, in the order automatic, rgb, theme, indexed. An rgb, theme or
// indexed text that can't be read yields no colour rather than falling through to the next, but an
// automatic flag that is not true does fall through.
std::optional<Color> parse_color(const char* automatic, const char* rgb, const char* theme,
                                 const char* indexed, const char* tint) {
  std::optional<Color> c;
  if (automatic != nullptr && parse_bool(automatic).value_or(false)) {
    c = Color::automatic();
  } else if (rgb != nullptr) {
    std::string_view hex = trim_xml_space(rgb);
    std::uint32_t v = 0;
    auto [p, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), v, 16);
    if (ec == std::errc() && p == hex.data() + hex.size()) {
      // The number of digits tells whether alpha is given: "FF0000" is taken as RGB, "FFFF0000" as
      // ARGB. More than 32 bits is already refused by from_chars.
      c = hex.size() <= 6 ? Color::from_rgb(v) : Color::from_argb(v);
    }
  } else if (theme != nullptr) {
    if (auto t = parse_integer(theme)) c = Color::from_theme(static_cast<int>(*t));
  } else if (indexed != nullptr) {
    if (auto i = parse_integer(indexed)) c = Color::from_indexed(static_cast<int>(*i));
  }
  if (c && tint != nullptr) {
    // An unreadable tint leaves the colour as it is.
    if (auto t = parse_real(tint)) c->tint = *t;
  }
  return c;
}

void decode_xml_escapes(std::string& text) {
  // Spares texts without a possible escape the copy.
  if (text.find("_x") == std::string::npos) return;
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    int unit = escape_at(text, i);
    if (unit < 0) {
      out.push_back(text[i++]);
      continue;
    }
    // Steps over the whole escape, so its closing underscore can't open another one:
    // "_x005F_x000D_" becomes the literal text "_x000D_".
    i += 7;
    std::uint32_t cp = static_cast<std::uint32_t>(unit);
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      int low = escape_at(text, i);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // A surrogate pair is two escapes for one character: D83D and DE00 give 0x10000 + 0xF400 +
        // 0x200 = 0x1F600.
        cp = 0x10000 + ((static_cast<std::uint32_t>(unit) - 0xD800) << 10) +
             (static_cast<std::uint32_t>(low) - 0xDC00);
        i += 7;
      } else {
        // A high half without its low half becomes the replacement character. The position stays
        // behind the first escape, so whatever follows is decoded on its own.
        cp = 0xFFFD;
      }
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      cp = 0xFFFD;
    }
    append_utf8(out, cp);
  }
  text = std::move(out);
}

std::optional<CellValue> parse_cell_number(std::string_view text) {
  text = trim_xml_space(text);
  if (text.empty()) return std::nullopt;
  // A point or an exponent makes parse_integer refuse, so the number is then a real.
  if (auto i = parse_integer(text)) return CellValue(static_cast<std::int64_t>(*i));
  // The order matters: parse_real would also accept plain integers, and would lose digits beyond
  // the 53 bits of a double.
  if (auto d = parse_real(text)) return CellValue(*d);
  if (auto d = out_of_range_real(text)) return CellValue(*d);
  return std::nullopt;
}

std::optional<double> parse_iso_serial(std::string_view s, bool date1904) {
  s = trim_xml_space(s);
  // Durations go first, as they are recognised by their first letters alone.
  if (s.starts_with('P') || s.starts_with("-P")) return parse_iso_duration(s);
  double seconds = 0;
  if (s.size() >= 10 && s[4] == '-' && s[7] == '-') {
    int year = 0, month = 0, day = 0;
    if (!digits(s, 0, 4, year) || !digits(s, 5, 2, month) || !digits(s, 8, 2, day)) {
      return std::nullopt;
    }
    // The date is turned into a day count and back to catch days the month lacks: 2023-02-30 comes
    // back as 2 March, and 2 is not 30.
    if (year < 1 || month < 1 || month > 12 || day < 1 ||
        civil_from_days(days_from_civil(year, month, day)).day != day) {
      return std::nullopt;
    }
    if (s.size() > 10) {
      if (s[10] != 'T' && s[10] != ' ') return std::nullopt;
      if (!parse_clock(s, 11, seconds)) return std::nullopt;
    }
    // Counted on the real calendar from the day before serial 1, as Excel writes these cells:
    // serial 1 is written 1899-12-31 and reads back as the 1900-01-01 it shows.
    const long long epoch = date1904 ? days_from_civil(1904, 1, 1) : days_from_civil(1899, 12, 30);
    // "2024-01-02" is day 45293 in the 1900 system, and a clock of 03:04:05.678 adds 11045.678 /
    // 86400, about 0.1278.
    return static_cast<double>(days_from_civil(year, month, day) - epoch) + seconds / 86400;
  }
  // A time without a date is just the fraction of a day: "12:00" gives 0.5, with or without a
  // leading "T".
  if (parse_clock(s, s.starts_with("T") ? 1 : 0, seconds)) return seconds / 86400;
  return std::nullopt;
}

}  // namespace xlsx
