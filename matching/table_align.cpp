#include "matching/table_align.h"

#include <algorithm>
#include <functional>
#include <string_view>

#include "matching/target_columns.h"
#include "matching/text_form.h"

namespace matching {
namespace {

// Separates the key cells' text forms; a control character no cell text form ends with.
constexpr char key_separator = '\x1f';

std::size_t idx(int row) { return static_cast<std::size_t>(row - 1); }

// The default alignment of rows `rows1` and `rows2` (1-based, ascending) by their row texts,
// with the steps' rows put back into sheet rows.
template <class Texts>
std::vector<Step> align_rows(const Texts& l1, const Texts& l2, const std::vector<int>& rows1,
                             const std::vector<int>& rows2, double threshold,
                             const AlignProgress& progress) {
  Texts t1, t2;
  t1.reserve(rows1.size());
  t2.reserve(rows2.size());
  for (int r : rows1) t1.push_back(l1[idx(r)]);
  for (int r : rows2) t2.push_back(l2[idx(r)]);
  std::vector<Step> steps = align(t1, t2, threshold, progress);
  for (Step& s : steps) {
    if (s.left_row > 0) s.left_row = rows1[idx(s.left_row)];
    if (s.right_row > 0) s.right_row = rows2[idx(s.right_row)];
  }
  return steps;
}

// The rows after the header rows, as 1-based row numbers.
std::vector<int> body_rows(std::size_t n, int header_rows) {
  std::vector<int> rows;
  for (int r = header_rows + 1; r <= static_cast<int>(n); ++r) rows.push_back(r);
  return rows;
}

// The body rows matched by key; see align_table.
template <class Texts>
std::vector<Step> align_by_key(const Texts& l1, const Texts& l2,
                               const std::vector<std::string>& keys1,
                               const std::vector<std::string>& keys2, int header_rows,
                               double threshold) {
  const int n1 = static_cast<int>(keys1.size());
  const int n2 = static_cast<int>(keys2.size());
  // partner1[r] / partner2[r]: the row a row pairs with, 0 for none (sheet rows, index r).
  std::vector<int> partner1(static_cast<std::size_t>(n1) + 1, 0);
  std::vector<int> partner2(static_cast<std::size_t>(n2) + 1, 0);

  // The right rows of each key, chained in order (next_same), in an open-addressing table of
  // the keys' hashes: one probe per row and no allocation per key.
  std::vector<int> blank1, blank2;
  std::vector<int> next_same(static_cast<std::size_t>(n2) + 1, 0);
  struct Slot {
    std::size_t hash = 0;
    int head = 0;  // the first right row of the key not yet taken, 0 when all are
    int tail = 0;  // the last right row of the key, 0 for an empty slot
  };
  std::size_t capacity = 16;
  while (capacity < 2 * static_cast<std::size_t>(std::max(0, n2 - header_rows))) capacity *= 2;
  std::vector<Slot> slots(capacity);
  const std::hash<std::string_view> hasher;
  // The slot of `key` (from sheet `keys`), or the empty slot where it would go.
  auto slot_of = [&](const std::string& key, std::size_t hash) -> Slot& {
    for (std::size_t i = hash & (capacity - 1);; i = (i + 1) & (capacity - 1)) {
      Slot& slot = slots[i];
      if (slot.tail == 0) return slot;
      if (slot.hash == hash && keys2[idx(slot.tail)] == key) return slot;
    }
  };
  for (int r = header_rows + 1; r <= n2; ++r) {
    const std::string& key = keys2[idx(r)];
    if (key.empty()) {
      blank2.push_back(r);
      continue;
    }
    const std::size_t hash = hasher(key);
    Slot& slot = slot_of(key, hash);
    if (slot.tail == 0) {
      slot.hash = hash;
      slot.head = r;
    } else {
      next_same[static_cast<std::size_t>(slot.tail)] = r;
    }
    slot.tail = r;
  }
  for (int r = header_rows + 1; r <= n1; ++r) {
    const std::string& key = keys1[idx(r)];
    if (key.empty()) {
      blank1.push_back(r);
      continue;
    }
    Slot& slot = slot_of(key, hasher(key));
    if (slot.head == 0) continue;  // no right row with the key, or none left
    const int right = slot.head;
    slot.head = next_same[static_cast<std::size_t>(right)];
    partner1[static_cast<std::size_t>(r)] = right;
    partner2[static_cast<std::size_t>(right)] = r;
  }
  // Rows without a key pair among themselves by the default rule.
  if (!blank1.empty() && !blank2.empty()) {
    for (const Step& s : align_rows(l1, l2, blank1, blank2, threshold, {})) {
      if (s.kind != StepKind::pair) continue;
      partner1[static_cast<std::size_t>(s.left_row)] = s.right_row;
      partner2[static_cast<std::size_t>(s.right_row)] = s.left_row;
    }
  }

  std::vector<Step> steps;
  steps.reserve(static_cast<std::size_t>(std::max(n1, n2)));
  // The right rows without a partner just below right row `above`, each after the one before.
  auto right_only_below = [&](int above) {
    for (int r = above + 1; r <= n2 && partner2[static_cast<std::size_t>(r)] == 0; ++r) {
      steps.push_back({StepKind::right_only, 0, r});
    }
  };
  right_only_below(header_rows);
  for (int r = header_rows + 1; r <= n1; ++r) {
    const int right = partner1[static_cast<std::size_t>(r)];
    if (right == 0) {
      steps.push_back({StepKind::left_only, r, 0});
      continue;
    }
    steps.push_back({StepKind::pair, r, right});
    right_only_below(right);
  }
  return steps;
}

}  // namespace

std::vector<int> parse_key_columns(std::string_view text) {
  std::vector<int> columns = parse_column_spec(text);
  if (columns.empty()) throw TargetColumnsError("不正な列指定: " + std::string(text));
  return columns;
}

std::string row_key(const xlsx::Worksheet& ws, int row, const std::vector<int>& columns) {
  std::string key;
  bool blank = true;
  for (int c : columns) {
    const std::size_t start = key.size();
    const xlsx::CellValue& v = ws.value(row, c);
    if (xlsx::has_value(v)) append_text_form(key, v);
    if (!strip_trailing_whitespace(std::string_view(key).substr(start)).empty()) blank = false;
    key += key_separator;
  }
  if (blank) key.clear();
  return key;
}

long mark_moved_pairs(std::vector<Step>& steps) {
  // Patience sorting over the pairs' right rows: tails[k] is the pair (its index into `steps`)
  // that ends the best rising run of length k + 1 found so far; before[] links each run back.
  std::vector<std::size_t> tails;
  std::vector<std::ptrdiff_t> before(steps.size(), -1);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    if (steps[i].kind != StepKind::pair) continue;
    const int right = steps[i].right_row;
    auto at = std::lower_bound(tails.begin(), tails.end(), right,
                               [&](std::size_t t, int r) { return steps[t].right_row < r; });
    if (at != tails.begin()) before[i] = static_cast<std::ptrdiff_t>(*(at - 1));
    if (at == tails.end()) {
      tails.push_back(i);
    } else {
      *at = i;
    }
  }
  std::vector<bool> on_run(steps.size(), false);
  if (!tails.empty()) {
    for (auto i = static_cast<std::ptrdiff_t>(tails.back()); i >= 0;
         i = before[static_cast<std::size_t>(i)]) {
      on_run[static_cast<std::size_t>(i)] = true;
    }
  }
  long moved = 0;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    steps[i].moved = steps[i].kind == StepKind::pair && !on_run[i];
    if (steps[i].moved) ++moved;
  }
  return moved;
}

template <class Texts>
std::vector<Step> align_table(const Texts& l1, const Texts& l2,
                              const std::vector<std::string>& keys1,
                              const std::vector<std::string>& keys2, int header_rows,
                              double threshold, const AlignProgress& progress) {
  std::vector<Step> steps;
  const int n1 = static_cast<int>(l1.size());
  const int n2 = static_cast<int>(l2.size());
  for (int r = 1; r <= header_rows && (r <= n1 || r <= n2); ++r) {
    if (r <= n1 && r <= n2) {
      steps.push_back({StepKind::pair, r, r});
    } else if (r <= n1) {
      steps.push_back({StepKind::left_only, r, 0});
    } else {
      steps.push_back({StepKind::right_only, 0, r});
    }
  }
  std::vector<Step> body;
  if (keys1.empty() && keys2.empty()) {
    body = align_rows(l1, l2, body_rows(l1.size(), header_rows), body_rows(l2.size(), header_rows),
                      threshold, progress);
  } else {
    body = align_by_key(l1, l2, keys1, keys2, header_rows, threshold);
    mark_moved_pairs(body);
  }
  steps.insert(steps.end(), body.begin(), body.end());
  return steps;
}

template std::vector<Step> align_table(const std::vector<std::string>&,
                                       const std::vector<std::string>&,
                                       const std::vector<std::string>&,
                                       const std::vector<std::string>&, int, double,
                                       const AlignProgress&);
template std::vector<Step> align_table(const std::vector<xlsx::Text>&,
                                       const std::vector<xlsx::Text>&,
                                       const std::vector<std::string>&,
                                       const std::vector<std::string>&, int, double,
                                       const AlignProgress&);

}  // namespace matching
