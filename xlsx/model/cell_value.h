#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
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

// The kinds of value a cell holds, numbered as CellValue::index() gives them: a kind's number is
// its place in this list, -1 for a type that is no kind.
namespace value_kind {
template <class... Kinds>
struct List {
  template <class T>
  static constexpr int place() {
    int at = -1, k = 0;
    ((std::is_same_v<T, Kinds> ? at = k : 0, ++k), ...);
    return at;
  }
};
using All = List<std::monostate, Text, std::int64_t, double, bool, DateTime, Date, Time, Duration,
                 ErrorCode, Formula>;
template <class T>
inline constexpr int of = All::place<T>();
}  // namespace value_kind

// One value of a cell: no value (std::monostate), a Text, an integer, a real, a truth value, a
// date-time, date, time or duration, an error code or a formula. An empty Text is a value (an
// empty text). Texts are UTF-8.
//
// A tagged union of our own rather than a std::variant: its one-word payload and one-byte kind
// leave seven bytes of tail padding, in which a Cell keeps its column (a std::variant offers none
// for reuse), so that a cell takes two words. It converts from each kind as the variant did:
// CellValue(1) is an integer, CellValue(1.5) a real, CellValue(true) a truth value, "x" and
// std::string a Text. Read it with xlsx::get, get_if, holds_alternative and visit.
class CellValue {
 public:
  CellValue() noexcept {}
  CellValue(std::monostate) noexcept {}  // NOLINT(google-explicit-constructor)
  CellValue(Text text) noexcept : kind_(value_kind::of<Text>) {  // NOLINT
    ::new (&u_.text) Text(std::move(text));
  }
  CellValue(std::string_view text) : CellValue(Text(text)) {}    // NOLINT
  CellValue(const std::string& text) : CellValue(Text(text)) {}  // NOLINT
  CellValue(const char* text) : CellValue(Text(text)) {}         // NOLINT
  template <class Integer>
  requires(std::is_integral_v<Integer> && !std::is_same_v<Integer, bool>) CellValue(Integer n)
  noexcept : kind_(value_kind::of<std::int64_t>) {  // NOLINT
    u_.integer = static_cast<std::int64_t>(n);
  }
  template <class Real>
  requires std::is_floating_point_v<Real> CellValue(Real x)
  noexcept : kind_(value_kind::of<double>) {  // NOLINT
    u_.real = static_cast<double>(x);
  }
  // A template, so that neither a pointer nor a number converts to a truth value.
  template <class Bool>
  requires std::is_same_v<Bool, bool> CellValue(Bool b)
  noexcept : kind_(value_kind::of<bool>) {  // NOLINT
    u_.boolean = b;
  }
  CellValue(DateTime v) noexcept : kind_(value_kind::of<DateTime>) {  // NOLINT
    ::new (&u_.date_time) DateTime(v);
  }
  CellValue(Date v) noexcept : kind_(value_kind::of<Date>) { ::new (&u_.date) Date(v); }  // NOLINT
  CellValue(Time v) noexcept : kind_(value_kind::of<Time>) { ::new (&u_.time) Time(v); }  // NOLINT
  CellValue(Duration v) noexcept : kind_(value_kind::of<Duration>) {                      // NOLINT
    ::new (&u_.duration) Duration(v);
  }
  CellValue(ErrorCode v) noexcept : kind_(value_kind::of<ErrorCode>) {  // NOLINT
    ::new (&u_.error) ErrorCode(std::move(v));
  }
  CellValue(Formula v) noexcept : kind_(value_kind::of<Formula>) {  // NOLINT
    ::new (&u_.formula) Formula(std::move(v));
  }

  CellValue(const CellValue& other) noexcept { copy_from(other); }
  CellValue(CellValue&& other) noexcept { move_from(other); }
  // Assigning writes the payload and the kind only, never the bytes after them, where a Cell
  // keeps its column.
  CellValue& operator=(const CellValue& other) noexcept {
    if (this != &other) {
      destroy();
      copy_from(other);
    }
    return *this;
  }
  CellValue& operator=(CellValue&& other) noexcept {
    if (this != &other) {
      destroy();
      move_from(other);
    }
    return *this;
  }
  ~CellValue() { destroy(); }

  // The kind, numbered as std::variant numbered its alternatives: 0 no value, 1 Text, 2 integer,
  // 3 real, 4 truth value, 5 DateTime, 6 Date, 7 Time, 8 Duration, 9 ErrorCode, 10 Formula.
  std::size_t index() const noexcept { return kind_; }

  template <class T>
  bool holds() const noexcept {
    static_assert(value_kind::of<T> >= 0, "not a kind of cell value");
    return kind_ == value_kind::of<T>;
  }
  // The value as a T. REQUIRES: holds<T>().
  template <class T>
  const T& as() const noexcept {
    return const_cast<CellValue*>(this)->as<T>();
  }
  template <class T>
  T& as() noexcept {
    static_assert(value_kind::of<T> >= 0, "not a kind of cell value");
    if constexpr (std::is_same_v<T, std::monostate>) {
      static std::monostate none;  // empty: nothing to keep in the payload
      return none;
    }
    if constexpr (std::is_same_v<T, Text>) return u_.text;
    if constexpr (std::is_same_v<T, std::int64_t>) return u_.integer;
    if constexpr (std::is_same_v<T, double>) return u_.real;
    if constexpr (std::is_same_v<T, bool>) return u_.boolean;
    if constexpr (std::is_same_v<T, DateTime>) return u_.date_time;
    if constexpr (std::is_same_v<T, Date>) return u_.date;
    if constexpr (std::is_same_v<T, Time>) return u_.time;
    if constexpr (std::is_same_v<T, Duration>) return u_.duration;
    if constexpr (std::is_same_v<T, ErrorCode>) return u_.error;
    if constexpr (std::is_same_v<T, Formula>) return u_.formula;
  }

  // The type of one kind, as a value, for dispatch.
  template <class T>
  struct Kind {
    using type = T;
  };
  // Calls `f(Kind<T>{})` for the kind numbered `kind` (no value for any other number): the one
  // switch over the kinds that visiting, copying, moving, destroying and comparing share.
  template <class F>
  static decltype(auto) dispatch(std::size_t kind, F&& f) {
    switch (kind) {
      case value_kind::of<Text>:
        return f(Kind<Text>{});
      case value_kind::of<std::int64_t>:
        return f(Kind<std::int64_t>{});
      case value_kind::of<double>:
        return f(Kind<double>{});
      case value_kind::of<bool>:
        return f(Kind<bool>{});
      case value_kind::of<DateTime>:
        return f(Kind<DateTime>{});
      case value_kind::of<Date>:
        return f(Kind<Date>{});
      case value_kind::of<Time>:
        return f(Kind<Time>{});
      case value_kind::of<Duration>:
        return f(Kind<Duration>{});
      case value_kind::of<ErrorCode>:
        return f(Kind<ErrorCode>{});
      case value_kind::of<Formula>:
        return f(Kind<Formula>{});
      default:
        return f(Kind<std::monostate>{});
    }
  }

  // Same kind and equal values; reals compare as doubles do (a NaN equals nothing).
  friend bool operator==(const CellValue& a, const CellValue& b) noexcept {
    return a.kind_ == b.kind_ && dispatch(a.kind_, [&](auto kind) {
             using T = typename decltype(kind)::type;
             return a.as<T>() == b.as<T>();
           });
  }

  // The kind and the value, so that test failures show them.
  friend std::ostream& operator<<(std::ostream& out, const CellValue& v);

 private:
  union Payload {
    // Every byte set, so that copying a cell of no value reads no unset byte.
    Payload() noexcept : integer(0) {}
    ~Payload() {}
    Text text;
    std::int64_t integer;
    double real;
    bool boolean;
    DateTime date_time;
    Date date;
    Time time;
    Duration duration;
    ErrorCode error;
    Formula formula;
  };

  // REQUIRES: this holds no value (constructing, or just destroyed).
  void copy_from(const CellValue& other) noexcept {
    dispatch(other.kind_, [&](auto kind) {
      using T = typename decltype(kind)::type;
      if constexpr (!std::is_same_v<T, std::monostate>) ::new (&as<T>()) T(other.as<T>());
    });
    kind_ = other.kind_;
  }
  // The moved-from value keeps its kind, as a moved-from variant does, with an empty payload.
  void move_from(CellValue& other) noexcept {
    dispatch(other.kind_, [&](auto kind) {
      using T = typename decltype(kind)::type;
      if constexpr (!std::is_same_v<T, std::monostate>) {
        ::new (&as<T>()) T(std::move(other.as<T>()));
      }
    });
    kind_ = other.kind_;
  }
  // Leaves no value.
  void destroy() noexcept {
    dispatch(kind_, [&](auto kind) {
      using T = typename decltype(kind)::type;
      if constexpr (!std::is_trivially_destructible_v<T>) as<T>().~T();
    });
    kind_ = value_kind::of<std::monostate>;
  }

  Payload u_;
  std::uint8_t kind_ = value_kind::of<std::monostate>;
};
static_assert(sizeof(CellValue) == 16 && alignof(CellValue) == 8,
              "a value is one word and its kind");

// The access of std::variant, for a CellValue (found by argument-dependent lookup).
template <class T>
bool holds_alternative(const CellValue& v) noexcept {
  return v.holds<T>();
}
template <class T>
const T* get_if(const CellValue* v) noexcept {
  return v != nullptr && v->holds<T>() ? &v->as<T>() : nullptr;
}
template <class T>
T* get_if(CellValue* v) noexcept {
  return v != nullptr && v->holds<T>() ? &v->as<T>() : nullptr;
}
// Throws std::bad_variant_access when the value is of another kind.
template <class T>
const T& get(const CellValue& v) {
  if (!v.holds<T>()) throw std::bad_variant_access();
  return v.as<T>();
}
template <class T>
T& get(CellValue& v) {
  if (!v.holds<T>()) throw std::bad_variant_access();
  return v.as<T>();
}

// Calls `f` with the value as its kind (const T&); every call gives the same type, as with
// std::visit.
template <class F>
decltype(auto) visit(F&& f, const CellValue& v) {
  return CellValue::dispatch(v.index(), [&](auto kind) -> decltype(auto) {
    return f(v.as<typename decltype(kind)::type>());
  });
}

inline bool has_value(const CellValue& v) { return !holds_alternative<std::monostate>(v); }

// One handler per kind for visit: visit(overloaded{[](const Date&) {...}, ...}, v).
template <class... Handlers>
struct overloaded : Handlers... {
  using Handlers::operator()...;
};
// Spelled out for compilers that do not deduce an aggregate's arguments from its bases.
template <class... Handlers>
overloaded(Handlers...) -> overloaded<Handlers...>;

}  // namespace xlsx
