/*
 * Indexes the right rows that are long and have few seeds, so that a search can pass over rows
 * that cannot reach the threshold. The right side is indexed first, by seed and by a hash of the
 * first prefix_ bytes; the left side is then read against the seed ids found there. next_right()
 * and next_left() merge those lists into the nearest candidate row, and below_threshold() rules
 * out single pairs from the stored seed positions. Whatever the index cannot judge stays a
 * candidate, so it costs time but loses no pair.
 */
#include "matching/few_seed_rows.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string_view>

#include "matching/gram_bound.h"
#include "matching/ratio_engine.h"
#include "xlsx/model/utf8.h"

namespace matching {
namespace {

// The seeds of `text` as a second text of the ratio (the characters it holds no more than
// seed_limit(n) times), into `seeds`, and where they lie, into `at` (left empty when they lie
// at more than FewSeedRows::kMostSeedPositions positions); false when the text is shorter than
// popular_from characters or has more than FewSeedRows::kMostSeeds seeds. Each popular
// character occurs at least n / 100 + 2 times, so there are fewer than 100 of them: counting
// stops at 100 + kMostSeeds distinct characters.
bool few_seeds(const std::vector<char32_t>& text, std::vector<char32_t>& seeds,
               std::vector<std::uint32_t>& at) {
  seeds.clear();
  at.clear();
  const std::size_t n = text.size();
  if (n < popular_from) return false;
  constexpr std::size_t kMostDistinct = 100 + FewSeedRows::kMostSeeds;
  constexpr std::size_t kSlots = 512;  // open addressing, at most kMostDistinct in use
  // Left unset: a slot's key is read only once its count is above 0.
  char32_t key[kSlots];
  std::size_t count[kSlots] = {};
  auto slot = [&](char32_t c) {
    // The shift leaves the top 9 bits of the 32-bit product, a slot from 0 to 511, so it has to
    // change together with kSlots.
    std::size_t h = (static_cast<std::uint32_t>(c) * 2654435761u) >> 23;
    while (count[h] != 0 && key[h] != c) h = (h + 1) % kSlots;
    return h;
  };
  std::size_t distinct = 0;
  for (const char32_t c : text) {
    const std::size_t h = slot(c);
    if (count[h] == 0) {
      if (++distinct > kMostDistinct) return false;
      key[h] = c;
    }
    ++count[h];
  }
  const std::size_t most = seed_limit(n);
  std::size_t positions = 0;
  for (std::size_t h = 0; h < kSlots; ++h) {
    if (count[h] == 0 || count[h] > most) continue;
    // One seed beyond the limit rejects the text and leaves `seeds` partly filled, so a caller
    // must not use it after false.
    if (seeds.size() == FewSeedRows::kMostSeeds) return false;
    seeds.push_back(key[h]);
    positions += count[h];
  }
  // The text still counts as having few seeds; non-empty `seeds` with an empty `at` tells the
  // caller that the positions were dropped.
  if (positions > FewSeedRows::kMostSeedPositions) return true;
  // The second pass yields the positions in ascending order and stops at the last seed instead of
  // reading on to the end.
  for (std::size_t k = 0; k < n && at.size() < positions; ++k) {
    if (count[slot(text[k])] <= most) at.push_back(static_cast<std::uint32_t>(k));
  }
  return true;
}

// Flattens the lists into one array in which group g is rows[start[g]] up to, not including,
// rows[start[g + 1]], and empties `lists`. Lists {4, 7}, {} and {2} give start 0, 2, 2, 3 and rows
// 4, 7, 2. The order within a list is kept, which the binary search in Groups::next() relies on.
void fill_groups(std::vector<std::vector<std::int32_t>>& lists, std::vector<std::int32_t>& start,
                 std::vector<std::int32_t>& rows) {
  start.assign(lists.size() + 1, 0);
  for (std::size_t g = 0; g < lists.size(); ++g) {
    start[g + 1] = start[g] + static_cast<std::int32_t>(lists[g].size());
  }
  rows.clear();
  rows.reserve(static_cast<std::size_t>(start.back()));
  for (auto& list : lists) rows.insert(rows.end(), list.begin(), list.end());
  lists.clear();
}

}  // namespace

// The first row of group g at or after `from`, or `none`. Rows must ascend within the group.
int FewSeedRows::Groups::next(std::size_t g, int from, int none) const {
  const auto first = rows.begin() + start[g];
  const auto last = rows.begin() + start[g + 1];
  const auto it = std::lower_bound(first, last, from);
  return it != last ? *it : none;
}

FewSeedRows::FewSeedRows(const RowIndex& rows, double threshold)
    : threshold_(threshold),
      rows_left_(rows.size(RowIndex::kLeft)),
      rows_right_(rows.size(RowIndex::kRight)) {
  // p >= 100 * t: a prefix one shorter than floor(100 * t) stays below, with room for rounding.
  const double bytes = 100.0 * threshold;
  // A threshold of 0.5 gives a prefix of 50 bytes. One below 0.01 gives 0, and then no right row
  // is decoded or indexed.
  prefix_ = bytes >= 1.0 ? static_cast<std::size_t>(bytes) : 0;
  std::vector<std::vector<std::int32_t>> seed_rows;
  index_right(rows, seed_rows);
  fill_groups(seed_rows, right_by_seed_.start, right_by_seed_.rows);
  // Without an indexed right row the left tables stay empty. The queries test for that case before
  // they read them.
  if (!indexed_right_.empty()) index_left(rows);
}

// Sorts each right row into the index or into unindexed_right_. Rows are taken in ascending order,
// so the list of each seed ascends as well.
void FewSeedRows::index_right(const RowIndex& rows,
                              std::vector<std::vector<std::int32_t>>& seed_rows) {
  const std::hash<std::string_view> hash;
  key_right_.assign(static_cast<std::size_t>(rows_right_), 0);
  indexed_flag_.assign(static_cast<std::size_t>(rows_right_), 0);
  std::vector<std::vector<std::int32_t>> seeds_of(static_cast<std::size_t>(rows_right_));
  std::vector<char32_t> seeds;
  std::vector<std::uint32_t> at;
  std::vector<char32_t> cps;
  right_seeds_.reset(rows_right_);
  for (int r = 0; r < rows_right_; ++r) {
    const std::string_view text = rows.text(RowIndex::kRight, r);
    // A row that is not decoded below must reach few_seeds() empty, not with the characters of the
    // row before.
    cps.clear();
    // Fewer bytes, fewer characters than popular_from.
    if (prefix_ > 0 && text.size() >= popular_from) xlsx::decode_utf8(text, cps);
    if (!few_seeds(cps, seeds, at)) {
      unindexed_right_.push_back(r);
      continue;
    }
    // A row without seeds is stored with an empty list, while one whose positions were dropped
    // stays unknown and below_threshold() does not judge it.
    if (!at.empty() || seeds.empty()) right_seeds_.add(r, cps, at);
    // Two prefixes with the same hash only add a candidate; equal prefixes cannot be missed.
    const std::uint64_t key = hash(text.substr(0, prefix_));
    indexed_flag_[static_cast<std::size_t>(r)] = 1;
    key_right_[static_cast<std::size_t>(r)] = key;
    indexed_right_.emplace_back(key, r);
    for (const char32_t c : seeds) {
      // A new seed takes the current list count as its id and its list is added at once, so ids
      // and lists stay in step.
      const auto [it, added] = seed_id_.try_emplace(c, static_cast<std::int32_t>(seed_rows.size()));
      if (added) seed_rows.emplace_back();
      seed_rows[static_cast<std::size_t>(it->second)].push_back(r);
      seeds_of[static_cast<std::size_t>(r)].push_back(it->second);
    }
  }
  // Order by key, then row, lets next_keyed() find the next row of a key with one binary search.
  std::sort(indexed_right_.begin(), indexed_right_.end());
  fill_groups(seeds_of, seeds_of_right_.start, seeds_of_right_.rows);
  // Only now has the shared position array stopped growing, so pointers into it can be set.
  right_seeds_.settle();
}

// Needs seed_id_ and indexed_right_ complete: it records which left rows hold a known seed and
// which begin like an indexed right row.
void FewSeedRows::index_left(const RowIndex& rows) {
  const std::hash<std::string_view> hash;
  key_left_.assign(static_cast<std::size_t>(rows_left_), 0);
  std::vector<std::uint8_t> long_left(static_cast<std::size_t>(rows_left_), 0);
  every_right_.assign(static_cast<std::size_t>(rows_left_), 0);
  left_seeds_.reset(rows_left_);
  std::vector<std::uint32_t> at;
  std::vector<char32_t> cps;
  std::vector<std::vector<std::int32_t>> holders(seed_id_.size());
  std::vector<std::vector<std::int32_t>> held(static_cast<std::size_t>(rows_left_));
  // Most characters of a left row are no seed of any indexed row: a bit per hashed code point
  // turns them away before the lookup.
  std::vector<std::uint64_t> maybe_seed(64, 0);
  // The top 12 bits give 0 to 4095, one bit in each of 64 words of 64. A shared bit costs a
  // lookup, but a seed's own bit is set, so no seed is turned away.
  auto bit = [](char32_t c) { return (static_cast<std::uint32_t>(c) * 2654435761u) >> 20; };
  for (const auto& [c, id] : seed_id_) maybe_seed[bit(c) / 64] |= std::uint64_t{1} << (bit(c) % 64);
  for (int r = 0; r < rows_left_; ++r) {
    const std::string_view text = rows.text(RowIndex::kLeft, r);
    // A row shorter than the prefix cannot begin with it; long_left keeps its placeholder key 0
    // from being looked up.
    if (text.size() >= prefix_) {
      const std::uint64_t key = hash(text.substr(0, prefix_));
      key_left_[static_cast<std::size_t>(r)] = key;
      long_left[static_cast<std::size_t>(r)] = 1;
      left_.emplace_back(key, r);
    }
    std::vector<std::int32_t>& ids = held[static_cast<std::size_t>(r)];
    at.clear();
    xlsx::decode_utf8(text, cps);
    for (std::size_t k = 0; k < cps.size(); ++k) {
      const char32_t c = cps[k];
      if ((maybe_seed[bit(c) / 64] >> (bit(c) % 64) & 1) == 0) continue;
      const auto it = seed_id_.find(c);
      if (it == seed_id_.end()) continue;
      ids.push_back(it->second);
      // `at` may grow one past the limit, and that extra entry marks the row as having too many
      // positions to store.
      if (at.size() <= kMostSeedPositions) at.push_back(static_cast<std::uint32_t>(k));
    }
    if (at.size() <= kMostSeedPositions) left_seeds_.add(r, cps, at);
    // A seed occurring several times must list the row once among its holders.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    // Done before `ids` may be emptied below, so next_left() still finds the row by its seeds even
    // when next_right() stops at every right row for it.
    for (const std::int32_t id : ids) holders[static_cast<std::size_t>(id)].push_back(r);
    if (ids.size() > kMostLookups) {
      every_right_[static_cast<std::size_t>(r)] = 1;
      ids.clear();
    }
  }
  std::sort(left_.begin(), left_.end());
  left_seeds_.settle();
  // Most rows begin as no row of the other side does: they need not look their key up.
  auto key_met = [](const std::vector<Keyed>& keyed, std::uint64_t key) {
    // Row 0 sorts before any other row of the same key, so this lands on the key's first entry if
    // there is one.
    const auto it = std::lower_bound(keyed.begin(), keyed.end(), Keyed{key, 0});
    return it != keyed.end() && it->first == key;
  };
  keyed_left_.assign(static_cast<std::size_t>(rows_left_), 0);
  for (int r = 0; r < rows_left_; ++r) {
    const auto l = static_cast<std::size_t>(r);
    keyed_left_[l] = long_left[l] && key_met(indexed_right_, key_left_[l]);
  }
  keyed_right_.assign(static_cast<std::size_t>(rows_right_), 0);
  for (const auto& [key, r] : indexed_right_) {
    keyed_right_[static_cast<std::size_t>(r)] = key_met(left_, key);
  }
  fill_groups(holders, left_by_seed_.start, left_by_seed_.rows);
  fill_groups(held, seeds_of_left_.start, seeds_of_left_.rows);
}

// With entries (5, 2), (5, 9), (8, 1) and key 5, `from` 3 gives row 9, while `from` 10 lands on
// key 8 and gives `none`.
int FewSeedRows::next_keyed(const std::vector<Keyed>& keyed, std::uint64_t key, int from,
                            int none) {
  const auto it = std::lower_bound(keyed.begin(), keyed.end(), Keyed{key, from});
  return it != keyed.end() && it->first == key ? it->second : none;
}

// The smallest row at or after `from` that is unindexed, shares a seed with `left` or has the same
// prefix key; rows_right_ when there is none.
int FewSeedRows::next_right(int left, int from) const {
  if (from >= rows_right_) return rows_right_;
  if (indexed_right_.empty() || every_right_[static_cast<std::size_t>(left)]) return from;
  const auto unindexed = std::lower_bound(unindexed_right_.begin(), unindexed_right_.end(), from);
  // Unindexed rows must not be skipped, so the nearest one is the first limit. The steps below can
  // only lower it, and stop once it equals `from`.
  int next = unindexed != unindexed_right_.end() ? *unindexed : rows_right_;
  const auto l = static_cast<std::size_t>(left);
  for (std::int32_t k = seeds_of_left_.start[l]; k < seeds_of_left_.start[l + 1] && next > from;
       ++k) {
    const auto id = static_cast<std::size_t>(seeds_of_left_.rows[static_cast<std::size_t>(k)]);
    next = std::min(next, right_by_seed_.next(id, from, next));
  }
  if (next > from && keyed_left_[l]) {
    next = std::min(next, next_keyed(indexed_right_, key_left_[l], from, next));
  }
  return next;
}

// The mirror of next_right(). An unindexed right row, or one with more than kMostLookups seeds,
// gets no skipping.
int FewSeedRows::next_left(int right, int from) const {
  if (from >= rows_left_) return rows_left_;
  const auto r = static_cast<std::size_t>(right);
  if (!indexed_flag_[r] || static_cast<std::size_t>(seeds_of_right_.start[r + 1] -
                                                    seeds_of_right_.start[r]) > kMostLookups) {
    return from;
  }
  int next = keyed_right_[r] ? next_keyed(left_, key_right_[r], from, rows_left_) : rows_left_;
  for (std::int32_t k = seeds_of_right_.start[r]; k < seeds_of_right_.start[r + 1] && next > from;
       ++k) {
    const auto id = static_cast<std::size_t>(seeds_of_right_.rows[static_cast<std::size_t>(k)]);
    next = std::min(next, left_by_seed_.next(id, from, next));
  }
  return next;
}

void FewSeedRows::SeedsOfRows::reset(int rows) {
  text.assign(static_cast<std::size_t>(rows), SeededText{});
  first.assign(static_cast<std::size_t>(rows), 0);
  known.assign(static_cast<std::size_t>(rows), 0);
  at.clear();
}

void FewSeedRows::SeedsOfRows::add(int row, const std::vector<char32_t>& cps,
                                   const std::vector<std::uint32_t>& positions) {
  const auto r = static_cast<std::size_t>(row);
  text[r] = seeded_text(cps.data(), cps.size());
  text[r].count = positions.size();
  // An offset, not a pointer: `at` may move its storage while later rows are added.
  first[r] = at.size();
  known[r] = 1;
  for (const std::uint32_t p : positions) at.push_back(seed_at(cps.data(), cps.size(), p));
}

// Turns the offsets into pointers. Adding a row afterwards could leave them dangling, so this
// comes last.
void FewSeedRows::SeedsOfRows::settle() {
  for (std::size_t r = 0; r < text.size(); ++r) text[r].seeds = at.data() + first[r];
}

// True means the pair cannot reach the threshold; false only means that it is undecided and needs
// the caller's further checks.
bool FewSeedRows::below_threshold(int left, int right) const {
  const auto l = static_cast<std::size_t>(left);
  const auto r = static_cast<std::size_t>(right);
  // left_seeds_ is empty when index_left() did not run, so that is tested before indexing into it.
  if (left_seeds_.known.empty() || !left_seeds_.known[l] || !right_seeds_.known[r]) return false;
  const SeededText& x = left_seeds_.text[l];
  const SeededText& y = right_seeds_.text[r];
  const std::size_t bound = seed_runs_bound(x, y);
  // A bound of 60 on lengths 200 and 200 gives 120 / 400 = 0.3, which rules the pair out at a
  // threshold of 0.5.
  if (bound == SIZE_MAX) return false;
  // The ratio's own formula, so a bound below the threshold means the ratio is too.
  return 2.0 * static_cast<double>(bound) / static_cast<double>(x.length + y.length) < threshold_;
}

}  // namespace matching
