#include "matching/row_index.h"

#include <algorithm>
#include <functional>

#include "matching/text_form.h"
#include "matching/utf8.h"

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

RowIndex::Decoded RowIndex::decoded(int side, int row) {
  Side& s = sides_[side];
  std::int32_t& slot_id = s.slot[idx(row)];
  if (slot_id < 0) {
    decode_utf8(s.text[idx(row)], scratch_);
    Slot slot{cps_.size(), scratch_.size(), histograms_.size(), true};
    cps_.insert(cps_.end(), scratch_.begin(), scratch_.end());
    std::sort(scratch_.begin(), scratch_.end());
    sorted_.insert(sorted_.end(), scratch_.begin(), scratch_.end());
    histograms_.resize(histograms_.size() + kBuckets, 0);
    std::uint8_t* h = histograms_.data() + slot.histogram;
    for (char32_t c : scratch_) {
      std::uint8_t& count = h[bucket_of(c)];
      if (count == 255) slot.histogram_ok = false;
      if (slot.histogram_ok) ++count;
    }
    slot_id = static_cast<std::int32_t>(slots_.size());
    slots_.push_back(slot);
  }
  const Slot& slot = slots_[static_cast<std::size_t>(slot_id)];
  return {cps_.data() + slot.offset, sorted_.data() + slot.offset, slot.length,
          slot.histogram_ok ? histograms_.data() + slot.histogram : nullptr};
}

}  // namespace matching
