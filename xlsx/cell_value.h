#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace xlsx {

// A calendar date-time with microseconds, as a sheet shows it (no time zone).
struct DateTime {
  int year = 1900, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0, microsecond = 0;
  friend bool operator==(const DateTime&, const DateTime&) = default;
  friend auto operator<=>(const DateTime&, const DateTime&) = default;
};

struct Date {
  int year = 1900, month = 1, day = 1;
  friend bool operator==(const Date&, const Date&) = default;
  friend auto operator<=>(const Date&, const Date&) = default;
};

struct Time {
  int hour = 0, minute = 0, second = 0, microsecond = 0;
  friend bool operator==(const Time&, const Time&) = default;
  friend auto operator<=>(const Time&, const Time&) = default;
};

// Elapsed time in whole microseconds; negative durations are allowed.
struct Duration {
  std::int64_t microseconds = 0;
  friend bool operator==(const Duration&, const Duration&) = default;
  friend auto operator<=>(const Duration&, const Duration&) = default;
};

// An error code such as "#N/A", kept as the file writes it.
struct ErrorCode {
  std::string code;
  friend bool operator==(const ErrorCode&, const ErrorCode&) = default;
};

// A formula that the system writes itself, with its leading "=" (for example "=ROW() - 4");
// the writer stores it as a formula without a cached value. The reader never yields one: it reads
// a formula cell as its cached value.
struct Formula {
  std::string text;
  friend bool operator==(const Formula&, const Formula&) = default;
};

// std::monostate is "no value". An empty std::string is a value (an empty text).
// Texts are UTF-8.
using CellValue = std::variant<std::monostate, std::string, std::int64_t, double, bool, DateTime,
                               Date, Time, Duration, ErrorCode, Formula>;

inline bool has_value(const CellValue& v) { return !std::holds_alternative<std::monostate>(v); }

// One handler per kind for std::visit: std::visit(overloaded{[](const Date&) {...}, ...}, v).
template <class... Handlers>
struct overloaded : Handlers... {
  using Handlers::operator()...;
};

}  // namespace xlsx
