/*
 * Counts the characters two texts match by taking their longest common block and repeating on the
 * pieces before and after it, then scales that count to a ratio. The second text is indexed first,
 * since the ids given to the first text and the block search both read that index. The working
 * tables are members overwritten by each call, so one engine cannot serve two calls at once.
 */
#include "matching/ratio_engine.h"

#include <algorithm>

namespace matching {

namespace {

std::size_t hash_code_point(char32_t c) {
  return static_cast<std::size_t>((static_cast<std::uint32_t>(c) * 0x9E3779B1u) >> 7);
}

}  // namespace

// Probing ends because the table has at least twice as many slots as b has characters, so an empty
// one is always met; -1 means b lacks the character.
std::int32_t RatioEngine::lookup(char32_t c) const {
  for (std::size_t h = hash_code_point(c) & mask_;; h = (h + 1) & mask_) {
    if (ids_[h] < 0) return -1;
    if (keys_[h] == c) return ids_[h];
  }
}

void RatioEngine::index_b(const char32_t* b, std::size_t n) {
  // The capacity stays a power of two so that mask_ can wrap a probe: 9 code points take 32 slots.
  std::size_t cap = 16;
  while (cap < 2 * n) cap *= 2;
  if (keys_.size() < cap) keys_.resize(cap);
  // Clearing the ids is enough: a key left from an earlier text is not read while its id is -1.
  ids_.assign(cap, -1);
  mask_ = cap - 1;

  b_ids_.resize(n);
  counts_.clear();
  for (std::size_t j = 0; j < n; ++j) {
    std::size_t h = hash_code_point(b[j]) & mask_;
    while (ids_[h] >= 0 && keys_[h] != b[j]) h = (h + 1) & mask_;
    if (ids_[h] < 0) {
      keys_[h] = b[j];
      ids_[h] = static_cast<std::int32_t>(counts_.size());
      counts_.push_back(0);
    }
    b_ids_[j] = ids_[h];
    ++counts_[static_cast<std::size_t>(ids_[h])];
  }
  // A popular character never seeds a block: its position list stays empty.
  const auto limit = static_cast<std::int32_t>(seed_limit(n));
  for (auto& c : counts_) {
    if (c > limit) c = 0;
  }
  // Counts of 2, 0 and 1 give offsets 0, 2, 2, 3, so the popular id in the middle owns an empty
  // slice of pos_.
  offs_.assign(counts_.size() + 1, 0);
  for (std::size_t id = 0; id < counts_.size(); ++id) offs_[id + 1] = offs_[id] + counts_[id];
  pos_.resize(static_cast<std::size_t>(offs_.back()));
  // counts_ becomes the fill cursor of each group; positions go in ascending order.
  for (std::size_t id = 0; id < counts_.size(); ++id) counts_[id] = counts_[id] == 0 ? -1 : 0;
  for (std::size_t j = 0; j < n; ++j) {
    const auto id = static_cast<std::size_t>(b_ids_[j]);
    if (counts_[id] < 0) continue;
    pos_[static_cast<std::size_t>(offs_[id] + counts_[id]++)] = static_cast<std::int32_t>(j);
  }
}

void RatioEngine::map_a(const char32_t* a, std::size_t m) {
  a_ids_.resize(m);
  for (std::size_t i = 0; i < m; ++i) a_ids_[i] = lookup(a[i]);
}

// Runs grow row by row over a, through the seed positions of b alone; the best one is then widened
// at both ends within the range.
RatioEngine::Block RatioEngine::longest_match(const char32_t* a, const char32_t* b,
                                              const Range& r) {
  Block best{r.alo, r.blo, 0};
  for (std::int32_t i = r.alo; i < r.ahi; ++i) {
    const std::int32_t id = a_ids_[static_cast<std::size_t>(i)];
    if (id >= 0) {
      const std::int32_t* first = pos_.data() + offs_[static_cast<std::size_t>(id)];
      const std::int32_t* last = pos_.data() + offs_[static_cast<std::size_t>(id) + 1];
      for (const std::int32_t* p = std::lower_bound(first, last, r.blo); p != last; ++p) {
        const std::int32_t j = *p;
        if (j >= r.bhi) break;
        // Lengths are stored one slot to the right, so slot j holds the run ending at a[i - 1] and
        // b[j - 1], and j = 0 needs no special case.
        const std::int32_t k = prev_len_[static_cast<std::size_t>(j)] + 1;
        cur_len_[static_cast<std::size_t>(j) + 1] = k;
        cur_touched_.push_back(j + 1);
        // Strictly longer only: the earliest i, then the earliest j, wins among equals.
        if (k > best.k) best = {i - k + 1, j - k + 1, k};
      }
    }
    // Zeroing just the touched slots leaves an all-zero row to swap in for the next i.
    for (std::int32_t t : prev_touched_) prev_len_[static_cast<std::size_t>(t)] = 0;
    prev_touched_.clear();
    std::swap(prev_len_, cur_len_);
    std::swap(prev_touched_, cur_touched_);
  }
  for (std::int32_t t : prev_touched_) prev_len_[static_cast<std::size_t>(t)] = 0;
  prev_touched_.clear();

  // Extensions take any equal characters, popular ones included.
  while (best.i > r.alo && best.j > r.blo && a[best.i - 1] == b[best.j - 1]) {
    --best.i, --best.j, ++best.k;
  }
  // Without a seed, best is still empty at the range's start, so this loop alone finds the common
  // prefix.
  while (best.i + best.k < r.ahi && best.j + best.k < r.bhi &&
         a[best.i + best.k] == b[best.j + best.k]) {
    ++best.k;
  }
  return best;
}

std::size_t RatioEngine::matches(const char32_t* a, std::size_t m, const char32_t* b,
                                 std::size_t n) {
  if (m == 0 || n == 0) return 0;
  index_b(b, n);
  map_a(a, m);
  prev_len_.assign(n + 1, 0);
  cur_len_.assign(n + 1, 0);
  prev_touched_.clear();
  cur_touched_.clear();

  std::size_t total = 0;
  pending_.clear();
  pending_.push_back({0, static_cast<std::int32_t>(m), 0, static_cast<std::int32_t>(n)});
  // The pending ranges are disjoint, so the order they are taken in does not alter the sum.
  while (!pending_.empty()) {
    const Range r = pending_.back();
    pending_.pop_back();
    const Block blk = longest_match(a, b, r);
    if (blk.k == 0) continue;
    total += static_cast<std::size_t>(blk.k);
    if (r.alo < blk.i && r.blo < blk.j) pending_.push_back({r.alo, blk.i, r.blo, blk.j});
    if (blk.i + blk.k < r.ahi && blk.j + blk.k < r.bhi) {
      pending_.push_back({blk.i + blk.k, r.ahi, blk.j + blk.k, r.bhi});
    }
  }
  return total;
}

double RatioEngine::ratio(const char32_t* a, std::size_t m, const char32_t* b, std::size_t n) {
  // Two empty texts count as equal, which also avoids dividing by zero; 3 matches between texts of
  // 4 and 4 give 6 / 8 = 0.75.
  if (m + n == 0) return 1.0;
  return 2.0 * static_cast<double>(matches(a, m, b, n)) / static_cast<double>(m + n);
}

}  // namespace matching
