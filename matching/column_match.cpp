/*
 * Pairs the columns of two tables in three passes (equal texts, similar texts, empty headers) and
 * merges the result into one order. Each pass claims only columns that no earlier pass took, so
 * the order of the passes decides who wins. Column numbers and unified positions count from 1,
 * which frees 0 to mean "no such column" throughout. header_texts reads a row in the form
 * match_columns takes, and the remaining functions translate a finished match into positions,
 * source lists or letters.
 */
#include "matching/column_match.h"

#include <algorithm>
#include <map>
#include <optional>

#include "matching/compare_options.h"
#include "matching/similarity.h"
#include "matching/text_form.h"
#include "matching/value_compare.h"
#include "xlsx/model/cell_ref.h"
#include "xlsx/model/utf8.h"

namespace matching {
namespace {

std::string_view trimmed(std::string_view text) {
  text = strip_trailing_whitespace(text);
  std::size_t start = 0;
  // Steps by whole code points, since a white-space character may take several bytes. `start`
  // moves only once the character is known to be white space, so it stops at the first byte of the
  // text proper.
  while (start < text.size()) {
    std::size_t next = start;
    const char32_t c = xlsx::next_code_point(text, next);
    if (!is_whitespace(c)) break;
    start = next;
  }
  return text.substr(start);
}

// Serves only the similarity pass. Equal texts are compared as given, so "ID" and "id" do not meet
// until that pass.
std::string folded(std::string_view text) {
  CompareOptions fold;
  fold.ignore_case = true;
  std::string out;
  append_normalised(out, text, fold);
  return out;
}

}  // namespace

// `col` must be 1 or more: 0 would match the first right-only column, whose left is 0.
int ColumnMatch::of_left(int col) const {
  for (std::size_t u = 0; u < columns.size(); ++u) {
    if (columns[u].left == col) return static_cast<int>(u) + 1;
  }
  return 0;
}

std::vector<int> ColumnMatch::left_sources() const {
  std::vector<int> out;
  out.reserve(columns.size());
  for (const UnifiedColumn& c : columns) out.push_back(c.left);
  return out;
}

std::vector<int> ColumnMatch::right_sources() const {
  std::vector<int> out;
  out.reserve(columns.size());
  for (const UnifiedColumn& c : columns) out.push_back(c.right);
  return out;
}

std::vector<int> ColumnMatch::one_sided() const {
  std::vector<int> out;
  for (std::size_t u = 0; u < columns.size(); ++u) {
    if (columns[u].one_sided()) out.push_back(static_cast<int>(u) + 1);
  }
  return out;
}

// A one-sided column fails the test because its 0 never equals a position; a match without columns
// counts as identity.
bool ColumnMatch::is_identity() const {
  for (std::size_t u = 0; u < columns.size(); ++u) {
    const int col = static_cast<int>(u) + 1;
    if (columns[u].left != col || columns[u].right != col) return false;
  }
  return true;
}

ColumnMatch match_columns(const std::vector<std::string>& left,
                          const std::vector<std::string>& right) {
  const int n1 = static_cast<int>(left.size());
  const int n2 = static_cast<int>(right.size());
  std::vector<int> partner_of_left(n1 + 1, 0);
  std::vector<int> partner_of_right(n2 + 1, 0);
  // Writes both directions together, because later passes check either array to see whether a
  // column is taken.
  auto pair_up = [&](int l, int r) {
    partner_of_left[l] = r;
    partner_of_right[r] = l;
  };

  // Equal texts, the k-th left column with a text pairing with the k-th right one.
  std::map<std::string_view, std::vector<int>> right_by_text;
  // Runs backwards so that back() is the lowest unclaimed column. With right texts y, x, x, x the
  // list for "x" is 4, 3, 2, and two left "x" columns take 2 and then 3.
  for (int r = n2; r >= 1; --r) {
    if (!right[r - 1].empty()) right_by_text[right[r - 1]].push_back(r);
  }
  for (int l = 1; l <= n1; ++l) {
    if (left[l - 1].empty()) continue;
    auto found = right_by_text.find(left[l - 1]);
    if (found == right_by_text.end() || found->second.empty()) continue;
    pair_up(l, found->second.back());
    found->second.pop_back();
  }

  // Similar texts among the columns left over, unless there are so many that comparing each
  // with each would take longer than the comparison itself.
  auto unpaired = [](const std::vector<std::string>& texts, const std::vector<int>& partner) {
    long n = 0;
    for (std::size_t c = 1; c < partner.size(); ++c) n += partner[c] == 0 && !texts[c - 1].empty();
    return n;
  };
  // The product bounds the number of comparisons: 1000 by 1000 still runs, 1000 by 1001 does not.
  const bool similar_pass =
      unpaired(left, partner_of_left) * unpaired(right, partner_of_right) <= similar_pairs_limit;
  // Filled on first use and kept, so each right text is folded at most once however many left
  // columns meet it.
  std::vector<std::optional<std::string>> right_folded(n2 + 1);
  for (int l = 1; similar_pass && l <= n1; ++l) {
    if (partner_of_left[l] != 0 || left[l - 1].empty()) continue;
    const std::string a = folded(left[l - 1]);
    int best = 0;
    double best_ratio = similar_header_ratio;
    for (int r = 1; r <= n2; ++r) {
      if (partner_of_right[r] != 0 || right[r - 1].empty()) continue;
      if (!right_folded[r]) right_folded[r] = folded(right[r - 1]);
      const double ratio = similarity_ratio(a, *right_folded[r]);
      // The first candidate may equal the threshold, later ones must beat the best so far. Ratios
      // 0.6, 0.6, 0.7 choose the first, keep it, then move to the third.
      if (ratio > best_ratio || (best == 0 && ratio >= best_ratio)) {
        best = r;
        best_ratio = ratio;
      }
    }
    // Claimed at once, so a later left column cannot have this right column even at a higher
    // ratio.
    if (best != 0) pair_up(l, best);
  }

  // Columns without a header text pair among themselves in order.
  int next_right = 1;
  for (int l = 1; l <= n1; ++l) {
    if (partner_of_left[l] != 0 || !left[l - 1].empty()) continue;
    // next_right never moves back: a skipped column has a partner or a text, and this pass changes
    // neither.
    while (next_right <= n2 &&
           (partner_of_right[next_right] != 0 || !right[next_right - 1].empty()))
      ++next_right;
    if (next_right > n2) break;
    pair_up(l, next_right++);
  }

  ColumnMatch match;
  for (int l = 1; l <= n1; ++l) match.columns.push_back({l, partner_of_left[l]});
  // Right-only columns, in the right sheet's order, each after its right neighbour's column.
  for (int r = 1; r <= n2; ++r) {
    if (partner_of_right[r] != 0) continue;
    auto at = match.columns.begin();
    if (r > 1) {
      // Always finds an entry, because column r - 1 was either paired or inserted in an earlier
      // round; the ++at below relies on that and on r ascending.
      at = std::find_if(match.columns.begin(), match.columns.end(),
                        [&](const UnifiedColumn& c) { return c.right == r - 1; });
      ++at;
    }
    match.columns.insert(at, UnifiedColumn{0, r});
  }
  for (const UnifiedColumn& c : match.columns) {
    // A pair shows the left sheet's wording; the right text stands in when the left has none.
    std::string name = c.left != 0 ? left[c.left - 1] : std::string();
    if (name.empty() && c.right != 0) name = right[c.right - 1];
    match.names.push_back(std::move(name));
  }
  return match;
}

std::vector<std::string> header_texts(const xlsx::Worksheet& ws, int row, int cmax) {
  std::vector<std::string> out;
  // A negative cmax would become a huge size here, hence the clamp; the loop then yields no texts.
  out.reserve(static_cast<std::size_t>(std::max(cmax, 0)));
  for (int c = 1; c <= cmax; ++c) {
    const xlsx::CellValue& v = ws.value(row, c);
    // trimmed returns a view, so the text is copied within the same expression, while any
    // temporary from text_form still lives.
    out.emplace_back(xlsx::has_value(v) ? std::string(trimmed(text_form(v))) : std::string());
  }
  return out;
}

std::vector<int> to_unified(const std::vector<int>& columns, const ColumnMatch& match) {
  // Left column -> unified position, once: a sheet may have thousands of columns.
  std::vector<int> position;
  for (std::size_t u = 0; u < match.columns.size(); ++u) {
    const int left = match.columns[u].left;
    if (left == 0) continue;
    if (static_cast<std::size_t>(left) >= position.size()) position.resize(left + 1, 0);
    position[left] = static_cast<int>(u) + 1;
  }
  std::vector<int> out;
  for (int col : columns) {
    // Rejects numbers below 1, beyond the table or without a position. A repeated column stays
    // repeated in the result.
    if (col > 0 && static_cast<std::size_t>(col) < position.size() && position[col] != 0) {
      out.push_back(position[col]);
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::string source_letters(const UnifiedColumn& c) {
  auto side = [](int col) { return col != 0 ? xlsx::column_letters(col) : std::string("—"); };
  return side(c.left) + " → " + side(c.right);
}

}  // namespace matching
