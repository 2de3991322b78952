/*
 * Builds the shared lookup data over both lists. The constructor gives each distinct stripped text
 * an id through one hash table, then groups the row positions of each side by id; next_equal
 * searches inside such a group. decoded() works on demand: it fills scratch_ with a row's code
 * points, copies them to the pools before and after sorting, derives seeds, histogram and
 * signature from them, and records the slot so that a second call returns at once.
 */
#include "matching/row_index.h"

#include <algorithm>
#include <functional>

#include "matching/ratio_engine.h"
#include "matching/text_form.h"
#include "xlsx/model/utf8.h"

namespace matching {

namespace {

std::size_t bucket_of(char32_t c) {
  return (static_cast<std::uint32_t>(c) * 2654435761u) >> 25;  // top 7 bits: 128 buckets
}

}  // namespace

RowIndex::RowIndex(const std::vector<std::string>& l1, const std::vector<std::string>& l2) {
  const std::vector<std::string>* lists[2] = {&l1, &l2};
  const std::size_t rows = l1.size() + l2.size();

  // Open addressing over the distinct texts: slot -> id, id -> a text with that id.
  std::size_t cap = 16;
  while (cap < 2 * rows) cap *= 2;
  std::vector<std::int32_t> table(cap, -1);
  std::vector<std::size_t> table_hash(cap);
  std::vector<std::string_view> id_text;
  const std::hash<std::string_view> hasher;

  for (int s = 0; s < 2; ++s) {
    Side& side = sides_[s];
    const std::size_t n = lists[s]->size();
    side.text.resize(n);
    side.id.resize(n);
    for (std::size_t r = 0; r < n; ++r) {
      const std::string_view t = strip_trailing_whitespace((*lists[s])[r]);
      side.text[r] = t;
      const std::size_t h = hasher(t);
      std::size_t p = h & (cap - 1);
      // The table has at least twice as many slots as there are rows, so a free slot ends each
      // probe. Texts are compared only when their full hashes agree.
      while (table[p] >= 0 &&
             !(table_hash[p] == h && id_text[static_cast<std::size_t>(table[p])] == t)) {
        p = (p + 1) & (cap - 1);
      }
      if (table[p] < 0) {
        table[p] = static_cast<std::int32_t>(id_text.size());
        table_hash[p] = h;
        id_text.push_back(t);
      }
      side.id[r] = table[p];
    }
    side.slot.assign(n, -1);
  }

  for (auto& side : sides_) {
    side.occ_start.assign(id_text.size() + 1, 0);
    // Counts go one place up so that the running sum turns them into start offsets: ids 0, 1, 0
    // give 0, 2, 1 and then 0, 2, 3, with occ = 0, 2, 1.
    for (std::int32_t id : side.id) ++side.occ_start[static_cast<std::size_t>(id) + 1];
    for (std::size_t k = 1; k < side.occ_start.size(); ++k) {
      side.occ_start[k] += side.occ_start[k - 1];
    }
    side.occ.resize(side.id.size());
    // The cursors are a copy because next_equal needs occ_start unchanged. Taking the rows in
    // ascending order keeps each group sorted for its binary search.
    std::vector<std::int32_t> fill(side.occ_start.begin(), side.occ_start.end() - 1);
    for (std::size_t r = 0; r < side.id.size(); ++r) {
      side.occ[static_cast<std::size_t>(fill[static_cast<std::size_t>(side.id[r])]++)] =
          static_cast<std::int32_t>(r);
    }
  }
}

int RowIndex::next_equal(int side, std::int32_t id, int from) const {
  const Side& s = sides_[side];
  const auto u = static_cast<std::size_t>(id);
  const auto first = s.occ.begin() + s.occ_start[u];
  const auto last = s.occ.begin() + s.occ_start[u + 1];
  const auto it = std::lower_bound(first, last, from);
  return it == last ? -1 : *it;
}

RowIndex::Decoded RowIndex::decoded(int side, int row) {
  Side& s = sides_[side];
  std::int32_t& slot_id = s.slot[idx(row)];
  if (slot_id >= 0) return slots_[static_cast<std::size_t>(slot_id)];

  xlsx::decode_utf8(s.text[idx(row)], scratch_);
  const std::size_t n = scratch_.size();
  char32_t* cps = code_points_.take(n);
  std::copy(scratch_.begin(), scratch_.end(), cps);
  std::sort(scratch_.begin(), scratch_.end());
  char32_t* sorted = code_points_.take(n);
  std::copy(scratch_.begin(), scratch_.end(), sorted);

  // Right rows are the ratio's second texts, where popular characters start no block.
  const std::size_t most = side == kRight ? seed_limit(n) : n;
  std::size_t distinct = 0;
  for (std::size_t k = 0; k < n; ++k) distinct += k == 0 || scratch_[k] != scratch_[k - 1];
  char32_t* seeds = code_points_.take(distinct);
  std::size_t seed_count = 0;
  for (std::size_t k = 0; k < n;) {
    std::size_t end = k + 1;
    while (end < n && scratch_[end] == scratch_[k]) ++end;
    // In a right row of 250 characters the limit is 250 / 100 + 1 = 3: a character found three
    // times is a seed, one found four times is not.
    if (end - k <= most) seeds[seed_count++] = scratch_[k];
    k = end;
  }

  std::uint8_t* histogram = histograms_.take(kBuckets);
  std::fill(histogram, histogram + kBuckets, 0);
  bool histogram_ok = true;
  for (char32_t c : scratch_) {
    std::uint8_t& count = histogram[bucket_of(c)];
    // One more would wrap the byte to 0, and the sum over buckets would no longer be an upper
    // bound.
    if (count == 255) {
      histogram_ok = false;
      break;
    }
    ++count;
  }

  const GramSignature* grams = nullptr;
  if (n >= kSignedFrom) {
    // emplace_back on a deque leaves references to its elements valid, so pointers given out for
    // earlier rows still hold.
    GramSignature& signature = signatures_.emplace_back();
    sign_grams(cps, n, signature);
    grams = &signature;
  }
  const std::size_t seeded = side == kRight ? seed_positions(sorted, n) : n;

  slot_id = static_cast<std::int32_t>(slots_.size());
  slots_.push_back(
      {cps, sorted, n, histogram_ok ? histogram : nullptr, seeds, seed_count, grams, seeded});
  return slots_.back();
}

}  // namespace matching
