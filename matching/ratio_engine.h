#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace matching {

// The popular-character rule of the ratio: in a second text of `popular_from` or more
// characters, a character met more than seed_limit(n) times is popular and never starts a
// matching block. Shorter texts have no popular characters (the limit is then the length).
inline constexpr std::size_t popular_from = 200;
constexpr std::size_t seed_limit(std::size_t n) { return n >= popular_from ? n / 100 + 1 : n; }

// Computes the matched-character count M of the similarity ratio (gestalt pattern matching with
// the popular-character rule) over code-point arrays. Keeps its buffers between calls, so a
// caller that makes many comparisons allocates only while the texts keep growing.
// Not thread-safe: one engine per thread.
class RatioEngine {
 public:
  // M of `a` (length m) against `b` (length n); `b` decides which characters are popular.
  std::size_t matches(const char32_t* a, std::size_t m, const char32_t* b, std::size_t n);

  // 2.0 * M / (m + n), and 1.0 for two empty texts.
  double ratio(const char32_t* a, std::size_t m, const char32_t* b, std::size_t n);

 private:
  struct Range {
    std::int32_t alo, ahi, blo, bhi;
  };
  struct Block {
    std::int32_t i, j, k;
  };

  void index_b(const char32_t* b, std::size_t n);
  void map_a(const char32_t* a, std::size_t m);
  std::int32_t lookup(char32_t c) const;
  Block longest_match(const char32_t* a, const char32_t* b, const Range& r);

  // Open-addressing table from a code point of b to its dense id.
  std::vector<char32_t> keys_;
  std::vector<std::int32_t> ids_;
  std::size_t mask_ = 0;
  // Positions of every non-popular character of b, grouped by id (start offsets in offs_).
  std::vector<std::int32_t> b_ids_;
  std::vector<std::int32_t> counts_;
  std::vector<std::int32_t> offs_;
  std::vector<std::int32_t> pos_;
  // For each position of a, its id in b (-1 when b lacks the character).
  std::vector<std::int32_t> a_ids_;
  // Run lengths ending at each position of b, for the previous and the current row of a
  // (index j + 1), and the entries to clear again.
  std::vector<std::int32_t> prev_len_;
  std::vector<std::int32_t> cur_len_;
  std::vector<std::int32_t> prev_touched_;
  std::vector<std::int32_t> cur_touched_;
  std::vector<Range> pending_;
};

}  // namespace matching
