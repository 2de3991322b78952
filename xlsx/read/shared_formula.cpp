#include "xlsx/read/shared_formula.h"

#include <cctype>

#include "xlsx/model/cell_ref.h"
#include "xlsx/model/worksheet.h"

namespace xlsx {
namespace {

bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
// A character that continues a name: a reference never starts right after one.
bool is_name_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '.' || c == '\\' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// A cell reference "$A$1" at `pos`: its parts and its length; length 0 when there is none.
struct RefAt {
  std::size_t length = 0;
  bool col_fixed = false, row_fixed = false;
  int col = 0, row = 0;
};

RefAt reference_at(std::string_view f, std::size_t pos) {
  RefAt r;
  std::size_t i = pos;
  if (i < f.size() && f[i] == '$') {
    r.col_fixed = true;
    ++i;
  }
  const std::size_t letters = i;
  while (i < f.size() && is_upper(f[i]) && i - letters < 3) ++i;
  if (i == letters) return {};
  const std::string_view col_text = f.substr(letters, i - letters);
  if (i < f.size() && f[i] == '$') {
    r.row_fixed = true;
    ++i;
  }
  const std::size_t digits = i;
  while (i < f.size() && is_digit(f[i]) && i - digits < 7) ++i;
  if (i == digits) return {};
  // A name or a function such as LOG10( goes on past what looked like a reference.
  if (i < f.size() && (is_name_char(f[i]) || f[i] == '(')) return {};
  r.col = column_number(col_text);
  r.row = std::stoi(std::string(f.substr(digits, i - digits)));
  if (r.col < 1 || r.col > kMaxColumns || r.row < 1 || r.row > kMaxRows) return {};
  r.length = i - pos;
  return r;
}

}  // namespace

std::string shift_formula(std::string_view f, int rows, int cols) {
  std::string out;
  out.reserve(f.size() + 4);
  std::size_t i = 0;
  while (i < f.size()) {
    const char c = f[i];
    if (c == '"' || c == '\'') {
      // A text or a quoted sheet name, with its doubled quotes, is copied as it is.
      std::size_t end = i + 1;
      while (end < f.size()) {
        if (f[end] == c) {
          if (end + 1 < f.size() && f[end + 1] == c) {
            end += 2;
            continue;
          }
          break;
        }
        ++end;
      }
      end = std::min(end + 1, f.size());
      out.append(f.substr(i, end - i));
      i = end;
      continue;
    }
    if (c == '[') {
      // Structured references name columns, not cells.
      const std::size_t end = f.find(']', i);
      const std::size_t stop = end == std::string_view::npos ? f.size() : end + 1;
      out.append(f.substr(i, stop - i));
      i = stop;
      continue;
    }
    const bool starts = i == 0 || !is_name_char(f[i - 1]);
    const RefAt r = starts ? reference_at(f, i) : RefAt{};
    if (r.length == 0) {
      // Copy a whole name at once, so that no reference is found inside it.
      std::size_t end = i + 1;
      if (is_name_char(c) && c != '.') {
        while (end < f.size() && is_name_char(f[end])) ++end;
      }
      out.append(f.substr(i, end - i));
      i = end;
      continue;
    }
    const int col = r.col_fixed ? r.col : r.col + cols;
    const int row = r.row_fixed ? r.row : r.row + rows;
    if (col < 1 || col > kMaxColumns || row < 1 || row > kMaxRows) {
      out += "#REF!";
    } else {
      if (r.col_fixed) out += '$';
      out += column_letters(col);
      if (r.row_fixed) out += '$';
      out += std::to_string(row);
    }
    i += r.length;
  }
  return out;
}

}  // namespace xlsx
