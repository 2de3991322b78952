#include "matching/value_compare.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "matching/text_form.h"
#include "xlsx/model/serial_date.h"
#include "xlsx/model/utf8.h"

namespace matching {
namespace {

// Simple case folding over the scripts a sheet mostly holds: Latin (ASCII, Latin-1, Latin
// Extended-A), Greek, Cyrillic, Armenian and the full-width Latin letters.
char32_t fold_case(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 0x20 : c;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
  // The micro sign folds to Greek small mu, where capital mu also lands (0x39C + 0x20 = 0x3BC).
  if (c == 0xB5) return 0x3BC;
  if (c >= 0x100 && c <= 0x17F) {
    // These fall outside the pairing by parity below; long s folds to s and the others stay as
    // they are.
    if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) {
      return c == 0x17F ? U's' : c;
    }
    // Pairs of capital and small letter, the capital first; they change parity at U+0139.
    const bool odd_capitals = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    // The small form of this capital lies in Latin-1, so it must be caught before the parity rule,
    // which would return 0x179.
    if (c == 0x178) return 0xFF;
    if (odd_capitals) return c % 2 == 1 ? c + 1 : c;
    return c % 2 == 0 ? c + 1 : c;
  }
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 0x20;
  // Final sigma joins the ordinary small sigma, so both match the capital 0x3A3.
  if (c == 0x3C2) return 0x3C3;
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  // Leaves out the signs and combining marks at 0x482 to 0x489, and the pair 0x4C0 and 0x4CF,
  // whose halves are not neighbours.
  if (c >= 0x460 && c <= 0x4FF && c != 0x482 && (c < 0x483 || c > 0x489) && c != 0x4C0 &&
      c != 0x4CF) {
    if (c >= 0x4C1 && c <= 0x4CE) return c % 2 == 1 ? c + 1 : c;
    return c % 2 == 0 ? c + 1 : c;
  }
  if (c == 0x4C0) return 0x4CF;
  if (c >= 0x531 && c <= 0x556) return c + 0x30;
  if (c >= 0x1E00 && c <= 0x1EFF && c != 0x1E9E && (c < 0x1E96 || c > 0x1E9F)) {
    return c % 2 == 0 ? c + 1 : c;
  }
  if (c == 0x1E9E) return 0xDF;
  if (c >= 0xFF21 && c <= 0xFF3A) return c + 0x20;  // full-width A to Z
  return c;
}

// What the options may change in a byte: an ASCII capital, ASCII white space (as is_whitespace
// has it), or the start or continuation of a character beyond ASCII.
enum ByteKind : unsigned char { upper_case = 1, white = 2, non_ascii = 4 };

constexpr std::array<unsigned char, 256> ascii_kinds() {
  std::array<unsigned char, 256> kinds{};
  for (int b = 0; b < 256; ++b) {
    if (b >= 0x80) {
      kinds[b] = non_ascii;
    } else if (b >= 'A' && b <= 'Z') {
      kinds[b] = upper_case;
    } else if ((b >= 0x09 && b <= 0x0D) || (b >= 0x1C && b <= 0x20)) {
      kinds[b] = white;
    }
  }
  return kinds;
}
constexpr std::array<unsigned char, 256> ascii_kind = ascii_kinds();

// Whether `a` and `b` are one value of one kind; the common kinds without a visit.
bool identical(const xlsx::CellValue& a, const xlsx::CellValue& b) {
  if (a.index() != b.index()) return false;
  if (const auto* t = xlsx::get_if<xlsx::Text>(&a)) return *t == *xlsx::get_if<xlsx::Text>(&b);
  if (const auto* i = xlsx::get_if<std::int64_t>(&a)) return *i == *xlsx::get_if<std::int64_t>(&b);
  if (const auto* d = xlsx::get_if<double>(&a)) return *d == *xlsx::get_if<double>(&b);
  return a == b;
}

bool is_text(const xlsx::CellValue& v) { return xlsx::holds_alternative<xlsx::Text>(v); }

// Whether the options may change a byte of `text`: an ASCII capital with ignore_case, a byte up to
// the space (white space among them) with ignore_space, or a byte beyond ASCII. Eight bytes at a
// time; a false alarm only sends the text the slow way.
bool may_change(std::string_view text, const CompareOptions& options) {
  constexpr std::uint64_t ones = 0x0101010101010101;
  constexpr std::uint64_t highs = 0x8080808080808080;
  auto check = [&](std::uint64_t x) {
    std::uint64_t hits = x;  // the bytes beyond ASCII
    const std::uint64_t low = x & ~highs;
    if (options.ignore_case) {
      // A byte's low seven bits plus 0x80 - 'A' reach the high bit from 'A' up, plus 0x80 - '['
      // from '[' up (no sum carries into the next byte): a capital reaches the one, not the other.
      hits |= (low + (0x80 - 'A') * ones) & ~(low + (0x80 - '[') * ones);
    }
    // Plus 0x80 - '!', they stay below the high bit up to the space.
    if (options.ignore_space) hits |= ~(low + (0x80 - '!') * ones);
    return (hits & highs) != 0;
  };
  std::size_t pos = 0;
  for (; pos + 8 <= text.size(); pos += 8) {
    std::uint64_t x;
    std::memcpy(&x, text.data() + pos, 8);
    if (check(x)) return true;
  }
  if (pos == text.size()) return false;
  std::uint64_t x = 0x4040404040404040;  // '@': neither a capital nor white space
  std::memcpy(&x, text.data() + pos, text.size() - pos);
  return check(x);
}

}  // namespace

bool append_normalised(std::string& out, std::string_view text, const CompareOptions& options) {
  if (!may_change(text, options)) {
    out.append(text);
    return true;
  }
  const std::size_t start = out.size();
  const unsigned char attention = static_cast<unsigned char>(
      non_ascii | (options.ignore_case ? upper_case : 0) | (options.ignore_space ? white : 0));
  const auto byte_at = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  bool pending_space = false;
  std::size_t pos = 0;
  while (pos < text.size()) {
    // A stretch of ASCII that the options leave as it is goes over whole; a lone space inside it
    // stays a space.
    std::size_t end = pos;
    while (end < text.size()) {
      const unsigned char b = byte_at(end);
      if ((ascii_kind[b] & attention) == 0) {
        ++end;
      } else if (b == ' ' && end > pos && end + 1 < text.size() &&
                 (ascii_kind[byte_at(end + 1)] & (white | non_ascii)) == 0) {
        ++end;
      } else {
        break;
      }
    }
    if (end > pos) {
      if (pending_space) {
        out.push_back(' ');
        pending_space = false;
      }
      out.append(text.substr(pos, end - pos));
      if (pos == 0 && end == text.size()) return true;
      pos = end;
      if (pos == text.size()) break;
    }
    // One character the options may change. ASCII is its own code point: neither decoded nor
    // encoded.
    const unsigned char byte = byte_at(pos);
    char32_t c = byte;
    if (byte < 0x80) {
      ++pos;
    } else {
      c = xlsx::next_code_point(text, pos);
    }
    const bool space = c < 0x80 ? (ascii_kind[c] & white) != 0 : is_whitespace(c);
    if (options.ignore_space && space) {
      // A run becomes one space, and only once something follows it.
      pending_space = out.size() > start;
      continue;
    }
    if (pending_space) {
      out.push_back(' ');
      pending_space = false;
    }
    if (options.ignore_case) c = fold_case(c);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      xlsx::append_code_point(out, c);
    }
  }
  return std::string_view(out).substr(start) == text;
}

std::optional<double> serial_of(const xlsx::CellValue& v) {
  if (const auto* i = xlsx::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
  if (const auto* d = xlsx::get_if<double>(&v)) return *d;
  if (const auto* b = xlsx::get_if<bool>(&v)) return *b ? 1.0 : 0.0;
  if (const auto* dt = xlsx::get_if<xlsx::DateTime>(&v))
    return xlsx::date_time_to_serial(*dt, false);
  if (const auto* d = xlsx::get_if<xlsx::Date>(&v)) return xlsx::date_to_serial(*d, false);
  if (const auto* t = xlsx::get_if<xlsx::Time>(&v)) return xlsx::time_to_serial(*t);
  if (const auto* u = xlsx::get_if<xlsx::Duration>(&v)) return xlsx::duration_to_serial(*u);
  return std::nullopt;
}

bool within_tolerance(double a, double b, const CompareOptions& options) {
  // Also needed for equal infinities, whose difference is NaN and would fail both tests below.
  if (a == b) return true;
  const double gap = std::fabs(a - b);
  if (options.tolerance_abs && gap <= *options.tolerance_abs) return true;
  // Scaling by the larger magnitude keeps the result independent of argument order: for 3 and 4
  // with 0.25, the gap 1 is within 0.25 * 4.
  return options.tolerance_rel &&
         gap <= *options.tolerance_rel * std::max(std::fabs(a), std::fabs(b));
}

bool same_value(const xlsx::CellValue& a, const xlsx::CellValue& b, const CompareOptions& options) {
  if (!options.loosens_equality()) return values_equal(a, b);
  // Most cells of a pair hold one value on both sides (a shared text, a number, a date): a value
  // is the same as itself under every option, and needs no serial or normalised form for that.
  if (identical(a, b)) return true;
  if (!xlsx::has_value(a) || !xlsx::has_value(b)) return xlsx::has_value(a) == xlsx::has_value(b);
  if (is_text(a) || is_text(b)) {
    if (!is_text(a) || !is_text(b)) return false;
    // Texts equal as they are, first by their shared block (the cells of one shared string).
    if (xlsx::get<xlsx::Text>(a) == xlsx::get<xlsx::Text>(b)) return true;
    const std::string_view x = xlsx::get<xlsx::Text>(a).view();
    const std::string_view y = xlsx::get<xlsx::Text>(b).view();
    if (!options.normalises_text()) return false;
    thread_local std::string nx, ny;
    nx.clear();
    ny.clear();
    append_normalised(nx, x, options);
    append_normalised(ny, y, options);
    return nx == ny;
  }
  const std::optional<double> x = serial_of(a);
  const std::optional<double> y = serial_of(b);
  if (x && y) return within_tolerance(*x, *y, options);
  if (x || y) return false;
  return values_equal(a, b);
}

}  // namespace matching
