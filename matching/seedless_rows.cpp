/*
 * Narrows the search to rows that can still reach the threshold, without computing a ratio. The
 * constructor tests the right rows with seedless() and puts those that pass into a sorted list of
 * (prefix hash, row); left rows that are long enough are keyed the same way. next_right and
 * next_left then find the next candidate by binary search, or return the row count of the side
 * they search when none is left.
 */
#include "matching/seedless_rows.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <string_view>

#include "matching/ratio_engine.h"
#include "xlsx/model/utf8.h"

namespace matching {
namespace {

// Whether every character of `text` is popular in it, as a second text of the ratio. Each
// character of such a text occurs at least n / 100 + 2 times, so it has fewer than 100 distinct
// characters: counting stops at the hundredth.
bool seedless(std::string_view text) {
  if (text.size() < popular_from) return false;  // fewer bytes, fewer characters
  constexpr std::size_t kSlots = 256;            // open addressing, at most 100 in use
  char32_t key[kSlots];
  std::size_t count[kSlots] = {};
  std::size_t distinct = 0, n = 0;
  for (std::size_t pos = 0; pos < text.size(); ++n) {
    const char32_t c = xlsx::next_code_point(text, pos);
    std::size_t h = (static_cast<std::uint32_t>(c) * 2654435761u) >> 24;
    while (count[h] != 0 && key[h] != c) h = (h + 1) % kSlots;
    // A count of zero marks a free slot, so key needs no initial values.
    if (count[h] == 0) {
      if (++distinct >= 100) return false;
      key[h] = c;
    }
    ++count[h];
  }
  // The check on entry counted bytes: 201 bytes of three-byte characters are only 67 characters.
  if (n < popular_from) return false;
  const std::size_t most = seed_limit(n);
  for (std::size_t h = 0; h < kSlots; ++h) {
    if (count[h] != 0 && count[h] <= most) return false;
  }
  return true;
}

}  // namespace

SeedlessRows::SeedlessRows(const RowIndex& rows, double threshold)
    : rows_left_(rows.size(RowIndex::kLeft)), rows_right_(rows.size(RowIndex::kRight)) {
  // p >= 100 * t: a prefix one shorter than floor(100 * t) stays below, with room for rounding.
  const double bytes = 100.0 * threshold;
  // A threshold of 0.856 gives 85 bytes. One under 0.01 gives 0, and the loop below then lists
  // each right row as seeded.
  prefix_ = bytes >= 1.0 ? static_cast<std::size_t>(bytes) : 0;
  const std::hash<std::string_view> hash;

  key_right_.assign(static_cast<std::size_t>(rows_right_), 0);
  seedless_flag_.assign(static_cast<std::size_t>(rows_right_), 0);
  for (int r = 0; r < rows_right_; ++r) {
    const std::string_view text = rows.text(RowIndex::kRight, r);
    if (prefix_ == 0 || !seedless(text)) {
      seeded_right_.push_back(r);
      continue;
    }
    // Two different prefixes with the same hash only add a candidate; equal prefixes have equal
    // keys, so no possible match is lost.
    const std::uint64_t key = hash(text.substr(0, prefix_));
    seedless_flag_[static_cast<std::size_t>(r)] = 1;
    key_right_[static_cast<std::size_t>(r)] = key;
    seedless_right_.emplace_back(key, r);
  }
  std::sort(seedless_right_.begin(), seedless_right_.end());

  key_left_.assign(static_cast<std::size_t>(rows_left_), 0);
  long_left_.assign(static_cast<std::size_t>(rows_left_), 0);
  // Left keys are read only on behalf of seedless right rows, so without such rows both searches
  // work without them.
  if (seedless_right_.empty()) return;
  for (int r = 0; r < rows_left_; ++r) {
    const std::string_view text = rows.text(RowIndex::kLeft, r);
    if (text.size() < prefix_) continue;
    const std::uint64_t key = hash(text.substr(0, prefix_));
    key_left_[static_cast<std::size_t>(r)] = key;
    long_left_[static_cast<std::size_t>(r)] = 1;
    left_.emplace_back(key, r);
  }
  std::sort(left_.begin(), left_.end());
}

int SeedlessRows::next_keyed(const std::vector<Keyed>& keyed, std::uint64_t key, int from,
                             int none) {
  // Pairs order by key and then by row, so this lands on the first row of the key's group at or
  // after `from`.
  const auto it = std::lower_bound(keyed.begin(), keyed.end(), Keyed{key, from});
  return it != keyed.end() && it->first == key ? it->second : none;
}

int SeedlessRows::next_right(int left, int from) const {
  if (from >= rows_right_) return rows_right_;
  const auto seeded = std::lower_bound(seeded_right_.begin(), seeded_right_.end(), from);
  const int with_seeds = seeded != seeded_right_.end() ? *seeded : rows_right_;
  // A left row shorter than the prefix cannot share it with a seedless row, so only rows with
  // seeds remain.
  if (seedless_right_.empty() || !long_left_[static_cast<std::size_t>(left)]) return with_seeds;
  return std::min(with_seeds, next_keyed(seedless_right_, key_left_[static_cast<std::size_t>(left)],
                                         from, rows_right_));
}

int SeedlessRows::next_left(int right, int from) const {
  if (from >= rows_left_) return rows_left_;
  if (!seedless_flag_[static_cast<std::size_t>(right)]) return from;
  return next_keyed(left_, key_right_[static_cast<std::size_t>(right)], from, rows_left_);
}

}  // namespace matching
