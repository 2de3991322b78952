#pragma once

#include <bit>
#include <cstdint>
#include <optional>

namespace xlsx {

// A row's stored height in points, or none: an optional double in one word, since a sheet holds
// a row record for each of up to a million rows. "None" is one NaN of our own bits, which no
// height read from a file or computed takes; every other double, NaNs included, is a height and
// is written back as it was read.
class RowHeight {
 public:
  constexpr RowHeight() noexcept = default;
  constexpr RowHeight(std::nullopt_t) noexcept {}  // NOLINT(google-explicit-constructor)
  constexpr RowHeight(double points) noexcept      // NOLINT(google-explicit-constructor)
      : bits_(std::bit_cast<std::uint64_t>(points)) {}
  constexpr RowHeight(std::optional<double> points) noexcept  // NOLINT
      : bits_(points ? std::bit_cast<std::uint64_t>(*points) : none_bits) {}

  constexpr bool has_value() const noexcept { return bits_ != none_bits; }
  constexpr explicit operator bool() const noexcept { return has_value(); }
  // REQUIRES: has_value().
  constexpr double operator*() const noexcept { return std::bit_cast<double>(bits_); }
  constexpr void reset() noexcept { bits_ = none_bits; }
  constexpr operator std::optional<double>() const noexcept {  // NOLINT
    return has_value() ? std::optional<double>(**this) : std::nullopt;
  }

  // As optionals compare: both none, or both heights and equal as doubles.
  friend constexpr bool operator==(const RowHeight& a, const RowHeight& b) noexcept {
    return a.has_value() == b.has_value() && (!a.has_value() || *a == *b);
  }

 private:
  // A quiet NaN with a payload that arithmetic and text conversion do not make.
  static constexpr std::uint64_t none_bits = 0x7FF8'0000'DEAD'BEEFull;
  std::uint64_t bits_ = none_bits;
};

}  // namespace xlsx
