#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "xlsx/model/text.h"

namespace xlsx {

// Dates and times are packed into one word each, so that every kind of value fits a CellValue of
// two words: sheets hold millions of them. Fields read as ints.

// A calendar date-time with microseconds, as a sheet shows it (no time zone). Years -32768 to
// 32767; the other fields in their calendar ranges. (Brace-initialising an int from a field
// needs a cast: the fields are 64-bit underneath.)
struct DateTime {
  constexpr DateTime(int year = 1900, int month = 1, int day = 1, int hour = 0, int minute = 0,
                     int second = 0, int microsecond = 0)
      : year(year),
        month(static_cast<std::uint64_t>(month)),
        day(static_cast<std::uint64_t>(day)),
        hour(static_cast<std::uint64_t>(hour)),
        minute(static_cast<std::uint64_t>(minute)),
        second(static_cast<std::uint64_t>(second)),
        microsecond(static_cast<std::uint64_t>(microsecond)) {}
  std::int64_t year : 16;
  std::uint64_t month : 4, day : 5, hour : 5, minute : 6, second : 6, microsecond : 20;
  // Ordered as the fields are, year first.
  constexpr std::int64_t key() const {
    // Fields narrower than int promote to int: the sum is built in 64 bits from the first one.
    const std::int64_t rest =
        ((((static_cast<std::int64_t>(month) * 32 + day) * 32 + hour) * 64 + minute) * 64 +
         second) *
            1048576 +
        microsecond;
    return static_cast<std::int64_t>(year) * (std::int64_t{1} << 46) + rest;
  }
  friend constexpr bool operator==(const DateTime& a, const DateTime& b) {
    return a.key() == b.key();
  }
  friend constexpr auto operator<=>(const DateTime& a, const DateTime& b) {
    return a.key() <=> b.key();
  }
};

struct Date {
  int year = 1900;
  int month : 16 = 1, day : 16 = 1;
  constexpr std::int64_t key() const { return (std::int64_t{year} * 65536 + month) * 65536 + day; }
  friend constexpr bool operator==(const Date& a, const Date& b) { return a.key() == b.key(); }
  friend constexpr auto operator<=>(const Date& a, const Date& b) { return a.key() <=> b.key(); }
};

struct Time {
  int hour : 16 = 0, minute : 8 = 0, second : 8 = 0;
  int microsecond = 0;
  constexpr std::int64_t key() const {
    return ((std::int64_t{hour} * 60 + minute) * 60 + second) * 1'000'000 + microsecond;
  }
  friend constexpr bool operator==(const Time& a, const Time& b) { return a.key() == b.key(); }
  friend constexpr auto operator<=>(const Time& a, const Time& b) { return a.key() <=> b.key(); }
};

// Elapsed time in whole microseconds; negative durations are allowed.
struct Duration {
  std::int64_t microseconds = 0;
  friend bool operator==(const Duration&, const Duration&) = default;
  friend auto operator<=>(const Duration&, const Duration&) = default;
};

// An error code such as "#N/A", kept as the file writes it.
struct ErrorCode {
  Text code;
  friend bool operator==(const ErrorCode&, const ErrorCode&) = default;
};

// The value a formula gives, as far as whoever writes the cell knows it: a text or a number.
using FormulaResult = std::variant<std::string, double>;

// A formula that the system writes itself, with its leading "=" (for example "=ROW() - 4"), and
// the value it gives when the writer of the cell knows it. The file stores that value as the
// cell's cached value, which viewers that do not calculate show; applications that calculate
// replace it. The reader never yields a formula: it reads a formula cell as its cached value.
// The parts live behind one reference-counted pointer, so that a formula takes one word in a cell
// as a text does (a sheet holds millions of cells) and copies of one formula share them.
class Formula {
 public:
  Formula() noexcept = default;
  explicit Formula(std::string text) : parts_(new Parts{{1}, std::move(text), std::nullopt}) {}
  Formula(std::string text, FormulaResult cached)
      : parts_(new Parts{{1}, std::move(text), std::move(cached)}) {}

  Formula(const Formula& other) noexcept : parts_(other.parts_) {
    if (parts_ != nullptr) parts_->refs.fetch_add(1, std::memory_order_relaxed);
  }
  Formula(Formula&& other) noexcept : parts_(other.parts_) { other.parts_ = nullptr; }
  Formula& operator=(Formula other) noexcept {
    std::swap(parts_, other.parts_);
    return *this;
  }
  ~Formula() {
    if (parts_ != nullptr && parts_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      delete parts_;
    }
  }

  const std::string& text() const { return parts_ != nullptr ? parts_->text : no_text(); }
  // The cached value; nullptr when the formula has none.
  const FormulaResult* cached() const {
    return parts_ != nullptr && parts_->cached ? &*parts_->cached : nullptr;
  }

  friend bool operator==(const Formula& a, const Formula& b) {
    const FormulaResult* ca = a.cached();
    const FormulaResult* cb = b.cached();
    return a.text() == b.text() && (ca == nullptr) == (cb == nullptr) &&
           (ca == nullptr || *ca == *cb);
  }

 private:
  struct Parts {
    std::atomic<std::uint32_t> refs;
    std::string text;
    std::optional<FormulaResult> cached;
  };
  static const std::string& no_text() {
    static const std::string empty;
    return empty;
  }
  Parts* parts_ = nullptr;
};

// std::monostate is "no value". An empty Text is a value (an empty text). Texts are UTF-8.
using CellValue = std::variant<std::monostate, Text, std::int64_t, double, bool, DateTime, Date,
                               Time, Duration, ErrorCode, Formula>;
static_assert(sizeof(CellValue) == 16, "a value is one word and its kind");

inline bool has_value(const CellValue& v) { return !std::holds_alternative<std::monostate>(v); }

// One handler per kind for std::visit: std::visit(overloaded{[](const Date&) {...}, ...}, v).
template <class... Handlers>
struct overloaded : Handlers... {
  using Handlers::operator()...;
};
// Spelled out for compilers that do not deduce an aggregate's arguments from its bases.
template <class... Handlers>
overloaded(Handlers...) -> overloaded<Handlers...>;

}  // namespace xlsx
