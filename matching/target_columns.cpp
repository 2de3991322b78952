#include "matching/target_columns.h"

#include <algorithm>
#include <climits>
#include <set>

#include "matching/text_form.h"
#include "xlsx/model/cell_ref.h"
#include "xlsx/model/utf8.h"

namespace matching {

namespace {

[[noreturn]] void fail(std::string_view piece) {
  throw TargetColumnsError("不正な列指定: " + std::string(piece));
}

// The letters A to Z that the full upper-case mapping gives for `c`, or nullptr when its upper
// case is anything else. Only these characters can be part of a column.
const char* upper_ascii_letters(char32_t c) {
  static const char* const kLetters[26] = {"A", "B", "C", "D", "E", "F", "G", "H", "I",
                                           "J", "K", "L", "M", "N", "O", "P", "Q", "R",
                                           "S", "T", "U", "V", "W", "X", "Y", "Z"};
  if (c >= U'A' && c <= U'Z') return kLetters[c - U'A'];
  if (c >= U'a' && c <= U'z') return kLetters[c - U'a'];
  switch (c) {
    case 0x00DF:
      return "SS";  // sharp s
    case 0x0131:
      return "I";  // dotless i
    case 0x017F:
      return "S";  // long s
    case 0xFB00:
      return "FF";
    case 0xFB01:
      return "FI";
    case 0xFB02:
      return "FL";
    case 0xFB03:
      return "FFI";
    case 0xFB04:
      return "FFL";
    case 0xFB05:
      return "ST";
    case 0xFB06:
      return "ST";
    default:
      return nullptr;
  }
}

// Removes every run of white space that touches `sep` on either side, in one pass: the
// separators stay, the white space around them goes.
std::string squeeze_around(std::string_view text, char sep) {
  struct Piece {
    std::size_t begin, end;
    bool space;
  };
  std::vector<Piece> pieces;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t begin = pos;
    const bool space = is_whitespace(xlsx::next_code_point(text, pos));
    if (!pieces.empty() && pieces.back().space && space) {
      pieces.back().end = pos;
    } else {
      pieces.push_back({begin, pos, space});
    }
  }
  auto is_sep = [&](std::size_t k) {
    return k < pieces.size() && pieces[k].end - pieces[k].begin == 1 &&
           text[pieces[k].begin] == sep;
  };
  std::string out;
  out.reserve(text.size());
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    if (pieces[k].space && ((k > 0 && is_sep(k - 1)) || is_sep(k + 1))) continue;
    out.append(text.substr(pieces[k].begin, pieces[k].end - pieces[k].begin));
  }
  return out;
}

}  // namespace

std::pair<std::string, std::string> split_by_slash(std::string_view text) {
  const auto slash = text.find('/');
  if (slash == std::string_view::npos) return {std::string(text), std::string()};
  return {std::string(text.substr(0, slash)), std::string(text.substr(slash + 1))};
}

int col_letter_to_number(std::string_view piece) {
  // A column number has no upper bound; a piece long enough to pass the int range names a
  // column no sheet has, so it stays at INT_MAX instead of overflowing.
  long long number = 0;
  for (std::size_t pos = 0; pos < piece.size();) {
    const char* letters = upper_ascii_letters(xlsx::next_code_point(piece, pos));
    if (letters == nullptr) fail(piece);
    for (const char* l = letters; *l != '\0'; ++l) {
      number = std::min<long long>(number * 26 + (*l - 'A' + 1), INT_MAX);
    }
  }
  return static_cast<int>(number);
}

std::vector<int> parse_column_spec(std::string_view part) {
  const std::string text = squeeze_around(squeeze_around(part, ','), ':');
  std::set<int> columns;
  std::size_t start = 0;
  while (start <= text.size()) {
    auto comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    const std::string_view item = std::string_view(text).substr(start, comma - start);
    start = comma + 1;
    if (item.empty()) continue;
    const auto colon = item.find(':');
    if (colon == std::string_view::npos) {
      columns.insert(col_letter_to_number(item));
      continue;
    }
    const int first = col_letter_to_number(item.substr(0, colon));
    const int last = col_letter_to_number(item.substr(colon + 1));
    // Columns past the last one a sheet can have match no cell; a range is cut there so that a
    // long piece cannot ask for billions of numbers.
    const int lo = std::min(first, last);
    const int hi = std::max(first, last);
    for (int c = lo; c <= std::min(hi, xlsx::kMaxColumns); ++c) columns.insert(c);
  }
  return {columns.begin(), columns.end()};
}

bool set_target_columns(TargetColumns& st, std::string_view text, std::string* error) {
  auto [align_part, flag_part] = split_by_slash(text);
  st.diffstr = std::move(align_part);
  st.diffstr3 = std::move(flag_part);
  bool ok = true;
  try {
    st.diffcols = parse_column_spec(st.diffstr);
    st.diffcols2 = parse_column_spec(st.diffstr3);
  } catch (const TargetColumnsError& e) {
    if (error != nullptr) *error = e.what();
    st.diffstr.clear();
    ok = false;
  }
  st.diffstr2 = "target_columns=\"" + std::string(text) + "\"";
  return ok;
}

}  // namespace matching
