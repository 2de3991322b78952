/*
 * Gives equal row texts of two sheets one shared id and decodes the texts for comparison on
 * demand. The constructor trims and hashes every row, finds the first row of each distinct text
 * and builds, per side, the lists of positions that next_equal searches. decoded_pair then goes
 * through decoded for each side, which answers from a slot per id or decodes into the pools, or
 * through decode_owned once a text is long or the pools are full. Both decoders work from
 * scratch_, and decoding changes slots, pools and queue, so calls on one index must not overlap.
 */
#include "matching/row_index.h"

#include <algorithm>
#include <functional>
#include <thread>

#include "matching/ratio_engine.h"
#include "matching/text_form.h"
#include "xlsx/model/parallel_parts.h"
#include "xlsx/model/utf8.h"

namespace matching {

namespace {

// Below this many rows a thread finding the distinct texts costs more than it saves.
constexpr std::size_t kRowsPerThread = std::size_t{1} << 15;
constexpr std::size_t kThreadsMost = 8;
// Marks an empty table position, so the rows of both sides together must number fewer than this.
constexpr std::uint32_t kNoRow = UINT32_MAX;

// The shift has to match RowIndex::kBuckets: fill_histogram indexes with the result unchecked, and
// 32 - 25 leaves 7 bits, 0 to 127.
std::size_t bucket_of(char32_t c) {
  return (static_cast<std::uint32_t>(c) * 2654435761u) >> 25;  // top 7 bits: 128 buckets
}

// Counts the places where a character differs from the one before it, which needs equal characters
// side by side: "aab" gives 2, an empty text 0.
std::size_t distinct_in(const std::vector<char32_t>& sorted) {
  std::size_t distinct = 0;
  for (std::size_t k = 0; k < sorted.size(); ++k) {
    distinct += k == 0 || sorted[k] != sorted[k - 1];
  }
  return distinct;
}

// Writes the seeds of `sorted` (see RowIndex::Decoded) to `seeds`; returns how many.
std::size_t fill_seeds(const std::vector<char32_t>& sorted, int side, char32_t* seeds) {
  const std::size_t n = sorted.size();
  // Right rows are the ratio's second texts, where popular characters start no block.
  const std::size_t most = side == RowIndex::kRight ? seed_limit(n) : n;
  std::size_t seed_count = 0;
  for (std::size_t k = 0; k < n;) {
    std::size_t end = k + 1;
    while (end < n && sorted[end] == sorted[k]) ++end;
    // A run longer than `most` is a popular character and is left out. For a left row `most` is n,
    // which no run exceeds. At most distinct_in(sorted) entries are written, the room callers must
    // provide.
    if (end - k <= most) seeds[seed_count++] = sorted[k];
    k = end;
  }
  return seed_count;
}

// Counts `sorted` into `histogram`; false when a bucket would pass 255.
bool fill_histogram(const std::vector<char32_t>& sorted, std::uint8_t* histogram) {
  std::fill(histogram, histogram + RowIndex::kBuckets, 0);
  for (char32_t c : sorted) {
    std::uint8_t& count = histogram[bucket_of(c)];
    // The 256th character of one bucket ends the count here, leaving the histogram partly filled;
    // the callers then store nullptr in its place.
    if (count == 255) return false;
    ++count;
  }
  return true;
}

}  // namespace

RowIndex::RowIndex(std::vector<std::string_view> l1, std::vector<std::string_view> l2,
                   Budgets budgets)
    : budgets_(budgets) {
  sides_[kLeft].text = std::move(l1);
  sides_[kRight].text = std::move(l2);
  const std::size_t rows = sides_[kLeft].text.size() + sides_[kRight].text.size();

  // Each row's text stripped and hashed, then the first row of each distinct text found by
  // open addressing, each thread taking the texts whose hashes fall in its share of the table;
  // ids are then given in the order the texts first appear, left side first.
  const std::size_t n1 = sides_[kLeft].text.size();
  std::vector<std::size_t> hashes(rows);
  std::vector<std::uint32_t> first(rows);  // per row (both sides in turn): its text's first row
  auto text_of = [&](std::size_t r) -> std::string_view& {
    return r < n1 ? sides_[kLeft].text[r] : sides_[kRight].text[r - n1];
  };
  // hardware_concurrency may return 0 when the count is unknown; the clamp below turns that into
  // one thread.
  const unsigned cores = std::thread::hardware_concurrency();
  const std::size_t threads =
      rows >= kRowsPerThread * 2 ? std::clamp<std::size_t>(cores, 1, kThreadsMost) : 1;
  // Threads take adjoining slices and write only their own rows. The next pass reads the hashes
  // and texts of all rows, so it depends on this one having finished.
  xlsx::for_each_part(threads, [&](std::size_t t) {
    const std::hash<std::string_view> hasher;
    for (std::size_t r = rows * t / threads; r < rows * (t + 1) / threads; ++r) {
      std::string_view& text = text_of(r);
      // Trimmed before hashing, so that rows differing only in trailing white space get one id.
      text = strip_trailing_whitespace(text);
      hashes[r] = hasher(text);
    }
  });
  xlsx::for_each_part(threads, [&](std::size_t t) {
    // The texts this thread looks up are those whose hash's upper 32 bits pick it (scaled to
    // the threads); its table has room for twice as many.
    auto mine = [&](std::size_t h) {
      const std::uint64_t upper = static_cast<std::uint64_t>(h) >> 32;
      // Scales the upper bits to 0..threads - 1, so exactly one thread owns a hash: with 8
      // threads, upper 0x80000000 gives 4. Equal texts hash alike and so meet in the same table.
      return threads == 1 || ((upper * threads) >> 32) == t;
    };
    std::size_t count = 0;
    for (const std::size_t h : hashes) count += mine(h);
    // A power of two, so that `& (share_cap - 1)` wraps a position. 9 rows give 32 places; at
    // least half stay empty, which guarantees that probing ends.
    std::size_t share_cap = 16;
    while (share_cap < 2 * count) share_cap *= 2;
    std::vector<std::uint32_t> table(share_cap, kNoRow);
    for (std::size_t r = 0; r < rows; ++r) {
      const std::size_t h = hashes[r];
      if (!mine(h)) continue;
      std::size_t p = h & (share_cap - 1);
      const std::string_view text = text_of(r);
      // Hashes are compared first, so texts are read in full only when these agree; a collision of
      // different texts moves on to the next place.
      while (table[p] != kNoRow && !(hashes[table[p]] == h && text_of(table[p]) == text)) {
        p = (p + 1) & (share_cap - 1);
      }
      // Rows are visited in ascending order, so the row stored is the lowest one with this text.
      if (table[p] == kNoRow) table[p] = static_cast<std::uint32_t>(r);
      first[r] = table[p];
    }
  });
  std::int32_t next_id = 0;
  std::vector<std::int32_t> ids(rows);
  for (std::size_t r = 0; r < rows; ++r) {
    // first[r] is never above r, so the id it refers to is already set. Texts a, b, a have first
    // rows 0, 1, 0 and get ids 0, 1, 0.
    ids[r] = first[r] == r ? next_id++ : ids[first[r]];
  }
  sides_[kLeft].id.assign(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(n1));
  sides_[kRight].id.assign(ids.begin() + static_cast<std::ptrdiff_t>(n1), ids.end());
  ids_ = next_id;

  for (auto& side : sides_) {
    // Sized by the ids of both sides, so an id absent from this side simply has an empty range in
    // occ.
    side.slot.assign(static_cast<std::size_t>(ids_), -1);
    side.occ_start.assign(static_cast<std::size_t>(ids_) + 1, 0);
    // A counting sort of rows by id. Ids 0, 1, 0 count to {0, 2, 1}, sum to starts {0, 2, 3} and
    // give occ {0, 2, 1}. Filling in row order keeps each group ascending, which next_equal's
    // binary search needs.
    for (std::int32_t id : side.id) ++side.occ_start[static_cast<std::size_t>(id) + 1];
    for (std::size_t k = 1; k < side.occ_start.size(); ++k) {
      side.occ_start[k] += side.occ_start[k - 1];
    }
    side.occ.resize(side.id.size());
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

std::pair<RowIndex::Decoded, RowIndex::Decoded> RowIndex::decoded_pair(int left, int right) {
  // -1 protects nothing, as owned entries are coded -2 and below. The left slot is read only after
  // this call has set it, and is passed on so that decoding the right row cannot drop the left
  // one.
  const Decoded x = decoded(kLeft, id(kLeft, left), -1);
  const Decoded y = decoded(kRight, id(kRight, right),
                            sides_[kLeft].slot[static_cast<std::size_t>(id(kLeft, left))]);
  return {x, y};
}

RowIndex::Decoded RowIndex::decoded(int side, std::int32_t id, std::int32_t keep) {
  std::int32_t& slot = sides_[side].slot[static_cast<std::size_t>(id)];
  if (slot >= 0) return pooled_[static_cast<std::size_t>(slot)];
  if (slot <= -2) {
    Owned& owned = owned_[static_cast<std::size_t>(-2 - slot)];
    // Spares the entry once when it next reaches the front of the queue.
    owned.used = true;
    return owned.decoded;
  }
  // The row text of a first row with this id: every row with it has the same text.
  const Side& s = sides_[side];
  const std::string_view text = s.text[static_cast<std::size_t>(
      s.occ[static_cast<std::size_t>(s.occ_start[static_cast<std::size_t>(id)])])];
  xlsx::decode_utf8(text, scratch_);
  // The budget is tested before this text is added, so the last pooled text may carry the total
  // past it.
  if (scratch_.size() >= kOwnedFrom || pooled_bytes_ >= budgets_.pooled) {
    return decode_owned(side, id, keep);
  }
  const std::size_t n = scratch_.size();
  char32_t* cps = code_points_.take(n);
  // The copy in reading order has to be taken before scratch_ is sorted in place.
  std::copy(scratch_.begin(), scratch_.end(), cps);
  std::sort(scratch_.begin(), scratch_.end());
  char32_t* sorted = code_points_.take(n);
  std::copy(scratch_.begin(), scratch_.end(), sorted);
  char32_t* seeds = code_points_.take(distinct_in(scratch_));
  const std::size_t seed_count = fill_seeds(scratch_, side, seeds);
  std::uint8_t* histogram = histograms_.take(kBuckets);
  const bool histogram_ok = fill_histogram(scratch_, histogram);

  const GramSignature* grams = nullptr;
  if (n >= kSignedFrom) {
    // A deque keeps its elements in place as it grows, so the signature pointers in pooled_ stay
    // valid.
    GramSignature& signature = signatures_.emplace_back();
    sign_grams(cps, n, signature);
    grams = &signature;
  }
  const std::size_t seeded = side == kRight ? seed_positions(sorted, n) : n;

  pooled_bytes_ += (2 * n + seed_count) * sizeof(char32_t) + kBuckets +
                   (grams != nullptr ? sizeof(GramSignature) : 0) + sizeof(Decoded);
  slot = static_cast<std::int32_t>(pooled_.size());
  pooled_.push_back(
      {cps, sorted, n, histogram_ok ? histogram : nullptr, seeds, seed_count, grams, seeded});
  return pooled_.back();
}

RowIndex::Decoded RowIndex::decode_owned(int side, std::int32_t id, std::int32_t keep) {
  // scratch_ holds the text's code points.
  const std::size_t n = scratch_.size();
  std::vector<char32_t> sorted(scratch_);
  std::sort(sorted.begin(), sorted.end());
  const std::size_t distinct = distinct_in(sorted);
  const bool signed_text = n >= kSignedFrom;
  const std::size_t bytes = (2 * n + distinct) * sizeof(char32_t) + kBuckets +
                            (signed_text ? sizeof(GramSignature) : 0) + sizeof(Owned);
  // Room is made before allocating, with `distinct` as the upper bound for the seeds. The text is
  // decoded even if too little could be dropped.
  drop_owned_until(bytes, keep);

  std::int32_t entry = 0;
  if (owned_free_.empty()) {
    entry = static_cast<std::int32_t>(owned_.size());
    // Growing owned_ moves its entries but not the arrays they own, so pointers already returned
    // for the left row survive. `owned` below is bound only afterwards, as a reference would not.
    owned_.emplace_back();
  } else {
    entry = owned_free_.back();
    owned_free_.pop_back();
  }
  Owned& owned = owned_[static_cast<std::size_t>(entry)];
  // One block holds three parts: n characters as read, n sorted, then the seeds.
  owned.code_points = std::make_unique_for_overwrite<char32_t[]>(2 * n + distinct);
  char32_t* cps = owned.code_points.get();
  std::copy(scratch_.begin(), scratch_.end(), cps);
  std::copy(sorted.begin(), sorted.end(), cps + n);
  char32_t* seeds = cps + 2 * n;
  const std::size_t seed_count = fill_seeds(sorted, side, seeds);
  owned.histogram = std::make_unique_for_overwrite<std::uint8_t[]>(kBuckets);
  const bool histogram_ok = fill_histogram(sorted, owned.histogram.get());
  if (signed_text) {
    owned.grams = std::make_unique<GramSignature>();
    sign_grams(cps, n, *owned.grams);
  }
  const std::size_t seeded = side == kRight ? seed_positions(cps + n, n) : n;

  owned.decoded = {
      cps,        cps + n,           n,     histogram_ok ? owned.histogram.get() : nullptr, seeds,
      seed_count, owned.grams.get(), seeded};
  owned.bytes = bytes;
  owned.used = false;
  owned.side = side;
  owned.id = id;
  owned_bytes_ += bytes;
  owned_queue_.push_back(entry);
  // Entry 0 becomes -2 and entry 3 becomes -5, keeping clear of -1 for undecoded; decoded reverses
  // it with the same subtraction.
  sides_[side].slot[static_cast<std::size_t>(id)] = -2 - entry;
  return owned.decoded;
}

void RowIndex::drop_owned_until(std::size_t room, std::int32_t keep) {
  // Each entry goes round at most twice: once to lose its mark, once to go.
  for (std::size_t turns = 2 * owned_queue_.size();
       owned_bytes_ + room > budgets_.owned && turns > 0 && !owned_queue_.empty(); --turns) {
    const std::int32_t entry = owned_queue_.front();
    owned_queue_.pop_front();
    Owned& o = owned_[static_cast<std::size_t>(entry)];
    // `keep` is coded like a slot. Its entry goes to the back whether marked or not, so it
    // outlasts every round.
    if (o.used || -2 - entry == keep) {
      o.used = false;
      owned_queue_.push_back(entry);
      continue;
    }
    // The slot is reset while `o` still names its side and id; the next use of the text decodes it
    // again.
    sides_[o.side].slot[static_cast<std::size_t>(o.id)] = -1;
    owned_bytes_ -= o.bytes;
    o = Owned{};
    owned_free_.push_back(entry);
  }
}

}  // namespace matching
