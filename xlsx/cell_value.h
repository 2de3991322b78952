#pragma once

#include <cstdint>
#include <memory>
#include <optional>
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

// The value a formula gives, as far as whoever writes the cell knows it: a text or a number.
using FormulaResult = std::variant<std::string, double>;

// A formula that the system writes itself, with its leading "=" (for example "=ROW() - 4"), and
// the value it gives when the writer of the cell knows it. The file stores that value as the
// cell's cached value, which viewers that do not calculate show; applications that calculate
// replace it. The reader never yields a formula: it reads a formula cell as its cached value.
// The parts live behind one shared pointer, so that a formula takes no more room in a cell than
// a text does (a sheet holds millions of cells) and copies of one formula share them.
class Formula {
 public:
  Formula() = default;
  explicit Formula(std::string text)
      : parts_(std::make_shared<const Parts>(Parts{std::move(text), std::nullopt})) {}
  Formula(std::string text, FormulaResult cached)
      : parts_(std::make_shared<const Parts>(Parts{std::move(text), std::move(cached)})) {}

  const std::string& text() const { return parts_ ? parts_->text : no_text(); }
  // The cached value; nullptr when the formula has none.
  const FormulaResult* cached() const {
    return parts_ && parts_->cached ? &*parts_->cached : nullptr;
  }

  friend bool operator==(const Formula& a, const Formula& b) {
    const FormulaResult* ca = a.cached();
    const FormulaResult* cb = b.cached();
    return a.text() == b.text() && (ca == nullptr) == (cb == nullptr) &&
           (ca == nullptr || *ca == *cb);
  }

 private:
  struct Parts {
    std::string text;
    std::optional<FormulaResult> cached;
  };
  static const std::string& no_text() {
    static const std::string empty;
    return empty;
  }
  std::shared_ptr<const Parts> parts_;
};

// std::monostate is "no value". An empty std::string is a value (an empty text).
// Texts are UTF-8.
using CellValue = std::variant<std::monostate, std::string, std::int64_t, double, bool, DateTime,
                               Date, Time, Duration, ErrorCode, Formula>;

inline bool has_value(const CellValue& v) { return !std::holds_alternative<std::monostate>(v); }

// A cell is the value and two 4-byte fields; a value wider than a text would make every cell of a
// sheet wider.
static_assert(sizeof(Formula) <= sizeof(std::string));

// One handler per kind for std::visit: std::visit(overloaded{[](const Date&) {...}, ...}, v).
template <class... Handlers>
struct overloaded : Handlers... {
  using Handlers::operator()...;
};

}  // namespace xlsx
