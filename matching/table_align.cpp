#include "matching/table_align.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "matching/target_columns.h"

namespace matching {
namespace {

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

// Steps ahead at which the join asks for the slots of the rows it reads in order, and for the
// chains and keys those lead to out of order.
constexpr int slot_distance = 24;
constexpr int chain_distance = 12;
constexpr int key_text_distance = 8;

// The keyed rows of a join: partner1[r] is the right row left row r pairs with, 0 for none, and
// paired2[r] whether right row r has a partner (sheet rows, index r); blank1 and blank2 are the
// rows without a key. A bit per right row stays in the cache however the right rows are met.
struct KeyPairs {
  std::vector<int> partner1;
  std::vector<bool> paired2;
  std::vector<int> blank1, blank2;
};

// The k-th left row of a key paired with the k-th right row of the key. The right rows of each
// key are chained in order (next_same) in an open-addressing table of the keys' hashes: one probe
// per row and no allocation per key. Each row asks for its slot some rows ahead, and a left row
// for the chain its slot leads to: a table of a million keys is far larger than the cache, and
// the misses then overlap. With `by_hash`, keys whose hashes meet in one slot count as one key
// and no key text is read: see keys_agree.
KeyPairs join_keys(const RowKeys& keys1, const RowKeys& keys2, int header_rows, bool by_hash) {
  const int n1 = static_cast<int>(keys1.size());
  const int n2 = static_cast<int>(keys2.size());
  KeyPairs out;
  out.partner1.assign(static_cast<std::size_t>(n1) + 1, 0);
  out.paired2.assign(static_cast<std::size_t>(n2) + 1, false);
  std::vector<int> next_same(static_cast<std::size_t>(n2) + 1, 0);
  // Eight bytes a slot, twice as many slots as keys. The slot's place comes from the hash's low
  // bits and `check` holds its high ones, so two keys meet in one slot only when their hashes
  // agree in nearly every bit. The chains are built from the last right row up, each row put in
  // front, so that `head` alone leads along them.
  struct Slot {
    std::uint32_t check = 0;
    int head = 0;  // the first right row of the key not yet taken; -(the last taken) when all
                   // are; 0 for an empty slot
  };
  auto check_of = [](std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); };
  std::size_t capacity = 16;
  while (capacity < 2 * static_cast<std::size_t>(std::max(0, n2 - header_rows))) capacity *= 2;
  const std::size_t mask = capacity - 1;
  std::vector<Slot> slots(capacity);
  auto home = [&](const RowKeys& keys, int row) -> Slot& {
    return slots[keys.hash(idx(row)) & mask];
  };
  // The slot of the key of row `row` of `keys`, or the empty slot where it would go.
  auto slot_of = [&](const RowKeys& keys, int row) -> Slot& {
    const std::uint64_t hash = keys.hash(idx(row));
    const std::uint32_t check = check_of(hash);
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      Slot& slot = slots[i];
      if (slot.head == 0) return slot;
      if (slot.check != check) continue;
      const int some = slot.head > 0 ? slot.head : -slot.head;  // a right row of the slot's key
      if (by_hash ||
          (keys2.hash(idx(some)) == hash && keys2.key(idx(some)) == keys.key(idx(row)))) {
        return slot;
      }
    }
  };
  const int first = header_rows + 1;
  for (int r = n2; r >= first; --r) {
    if (r - slot_distance >= first) __builtin_prefetch(&home(keys2, r - slot_distance), 1);
    if (keys2.blank(idx(r))) {
      out.blank2.push_back(r);
      continue;
    }
    Slot& slot = slot_of(keys2, r);
    slot.check = check_of(keys2.hash(idx(r)));
    next_same[static_cast<std::size_t>(r)] = slot.head;
    slot.head = r;
  }
  std::reverse(out.blank2.begin(), out.blank2.end());
  for (int r = first; r <= n1; ++r) {
    if (r + slot_distance <= n1) __builtin_prefetch(&home(keys1, r + slot_distance), 1);
    if (r + chain_distance <= n1) {
      const Slot& ahead = home(keys1, r + chain_distance);
      if (ahead.head > 0) __builtin_prefetch(&next_same[static_cast<std::size_t>(ahead.head)]);
    }
    if (keys1.blank(idx(r))) {
      out.blank1.push_back(r);
      continue;
    }
    Slot& slot = slot_of(keys1, r);
    if (slot.head <= 0) continue;  // no right row with the key, or none left
    const int right = slot.head;
    const int next = next_same[static_cast<std::size_t>(right)];
    slot.head = next != 0 ? next : -right;
    out.partner1[static_cast<std::size_t>(r)] = right;
    out.paired2[static_cast<std::size_t>(right)] = true;
  }
  return out;
}

// Whether every pair of `partner1` joins equal keys. A join by hash alone then paired the rows
// exactly as one by the keys' texts: equal keys always meet in one slot; within a slot the i-th
// left row met the i-th right row and their keys agree position by position, so the k-th row of a
// key on one side met the k-th of the key on the other, and a row left over had no partner of its
// key. The texts are read in one pass whose rows do not wait on each other, the right key of a
// row some rows ahead asked for.
bool keys_agree(const RowKeys& keys1, const RowKeys& keys2, const std::vector<int>& partner1) {
  const std::size_t n = partner1.size();
  auto fetch = [&](std::size_t r, bool text) __attribute__((always_inline)) {
    if (r >= n || partner1[r] == 0) return;
    if (text) {
      keys2.prefetch_text(idx(partner1[r]));
    } else {
      keys2.prefetch_place(idx(partner1[r]));
    }
  };
  bool agree = true;
  for (std::size_t r = 1; r < n; ++r) {
    fetch(r + 2 * static_cast<std::size_t>(key_text_distance), false);
    fetch(r + static_cast<std::size_t>(key_text_distance), true);
    const int right = partner1[r];
    if (right != 0) agree &= keys1.key(r - 1) == keys2.key(idx(right));
  }
  return agree;
}

// The body rows matched by key; see align_table.
template <class Texts>
std::vector<Step> align_by_key(const Texts& l1, const Texts& l2, const RowKeys& keys1,
                               const RowKeys& keys2, int header_rows, double threshold) {
  const int n1 = static_cast<int>(keys1.size());
  const int n2 = static_cast<int>(keys2.size());
  // By hash, which reads no key text at random; by text in the rare table where two keys share
  // a hash.
  KeyPairs pairs = join_keys(keys1, keys2, header_rows, true);
  if (!keys_agree(keys1, keys2, pairs.partner1)) {
    pairs = join_keys(keys1, keys2, header_rows, false);
  }
  std::vector<int>& partner1 = pairs.partner1;
  std::vector<bool>& paired2 = pairs.paired2;
  const std::vector<int>& blank1 = pairs.blank1;
  const std::vector<int>& blank2 = pairs.blank2;
  // Rows without a key pair among themselves by the default rule.
  if (!blank1.empty() && !blank2.empty()) {
    for (const Step& s : align_rows(l1, l2, blank1, blank2, threshold, {})) {
      if (s.kind != StepKind::pair) continue;
      partner1[static_cast<std::size_t>(s.left_row)] = s.right_row;
      paired2[static_cast<std::size_t>(s.right_row)] = true;
    }
  }

  // One step per pair and per row without a partner: reserved exactly, as a table of a million
  // rows that outgrew its steps would copy them into memory twice their size.
  const std::size_t paired = static_cast<std::size_t>(
      std::count_if(partner1.begin(), partner1.end(), [](int right) { return right != 0; }));
  std::vector<Step> steps;
  steps.reserve(static_cast<std::size_t>(std::max(0, n1 - header_rows)) +
                static_cast<std::size_t>(std::max(0, n2 - header_rows)) - paired);
  // The right rows without a partner just below right row `above`, each after the one before.
  auto right_only_below = [&](int above) {
    for (int r = above + 1; r <= n2 && !paired2[static_cast<std::size_t>(r)]; ++r) {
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

// The first position of `rows` (ascending) whose row is not below `row`, as std::lower_bound
// finds it, without a branch the processor would have to guess at every halving: the rows of a
// re-sorted table take either half at random.
std::size_t first_not_below(const std::vector<int>& rows, int row) {
  if (rows.empty()) return 0;
  const int* first = rows.data();
  std::size_t length = rows.size();
  while (length > 1) {
    const std::size_t half = length / 2;
    first = first[half] < row ? first + half : first;
    length -= half;
  }
  return static_cast<std::size_t>(first - rows.data()) + (*first < row ? 1 : 0);
}

}  // namespace

std::vector<int> parse_key_columns(std::string_view text) {
  std::vector<int> columns = parse_column_spec(text);
  if (columns.empty()) throw TargetColumnsError("不正な列指定: " + std::string(text));
  return columns;
}

long mark_moved_pairs(std::vector<Step>& steps) {
  // Patience sorting over the pairs' right rows: tail_rows[k] is the right row that ends the best
  // rising run of length k + 1 found so far and tails[k] its pair (an index into `steps`);
  // before[] links each run back. The search reads tail_rows alone, which stays in the cache.
  std::vector<int> tail_rows;
  std::vector<std::size_t> tails;
  std::vector<std::int32_t> before(steps.size(), -1);  // a sheet has fewer rows than 2^31
  for (std::size_t i = 0; i < steps.size(); ++i) {
    if (steps[i].kind != StepKind::pair) continue;
    const int right = steps[i].right_row;
    const std::size_t at = first_not_below(tail_rows, right);
    if (at > 0) before[i] = static_cast<std::int32_t>(tails[at - 1]);
    if (at == tails.size()) {
      tails.push_back(i);
      tail_rows.push_back(right);
    } else {
      tails[at] = i;
      tail_rows[at] = right;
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
std::vector<Step> align_table(const Texts& l1, const Texts& l2, const RowKeys& keys1,
                              const RowKeys& keys2, int header_rows, double threshold,
                              const AlignProgress& progress) {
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
  if (steps.empty()) return body;
  steps.insert(steps.end(), body.begin(), body.end());
  return steps;
}

template std::vector<Step> align_table(const std::vector<std::string>&,
                                       const std::vector<std::string>&, const RowKeys&,
                                       const RowKeys&, int, double, const AlignProgress&);
template std::vector<Step> align_table(const std::vector<xlsx::Text>&,
                                       const std::vector<xlsx::Text>&, const RowKeys&,
                                       const RowKeys&, int, double, const AlignProgress&);

}  // namespace matching
