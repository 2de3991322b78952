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

  // Open addressing over the distinct texts: slot -> id, id -> a text with that id.
  std::size_t cap = 16;
  while (cap < 2 * rows) cap *= 2;
  std::vector<std::int32_t> table(cap, -1);
  std::vector<std::size_t> table_hash(cap);
  std::vector<std::string_view> id_text;
  const std::hash<std::string_view> hasher;

  for (Side& side : sides_) {
    const std::size_t n = side.text.size();
    side.id.resize(n);
    for (std::size_t r = 0; r < n; ++r) {
      const std::string_view t = strip_trailing_whitespace(side.text[r]);
      side.text[r] = t;
      const std::size_t h = hasher(t);
      std::size_t p = h & (cap - 1);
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
  }
  ids_ = static_cast<std::int32_t>(id_text.size());

  for (auto& side : sides_) {
    side.slot.assign(id_text.size(), -1);
    side.occ_start.assign(id_text.size() + 1, 0);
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
    owned.used = true;
    return owned.decoded;
  }
  // The row text of a first row with this id: every row with it has the same text.
  const Side& s = sides_[side];
  const std::string_view text = s.text[static_cast<std::size_t>(
      s.occ[static_cast<std::size_t>(s.occ_start[static_cast<std::size_t>(id)])])];
  xlsx::decode_utf8(text, scratch_);
  if (scratch_.size() >= kOwnedFrom || pooled_bytes_ >= budgets_.pooled) {
    return decode_owned(side, id, keep);
  }
  const std::size_t n = scratch_.size();
  char32_t* cps = code_points_.take(n);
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
  drop_owned_until(bytes, keep);

  std::int32_t entry = 0;
  if (owned_free_.empty()) {
    entry = static_cast<std::int32_t>(owned_.size());
    owned_.emplace_back();
  } else {
    entry = owned_free_.back();
    owned_free_.pop_back();
  }
  Owned& owned = owned_[static_cast<std::size_t>(entry)];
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
    if (o.used || -2 - entry == keep) {
      o.used = false;
      owned_queue_.push_back(entry);
      continue;
    }
    sides_[o.side].slot[static_cast<std::size_t>(o.id)] = -1;
    owned_bytes_ -= o.bytes;
    o = Owned{};
    owned_free_.push_back(entry);
  }
}

}  // namespace matching
