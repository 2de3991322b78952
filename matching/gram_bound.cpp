#include "matching/gram_bound.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "matching/ratio_engine.h"

namespace matching {
namespace {

std::size_t bucket_of(const char32_t* gram) {
  std::uint64_t h = 0;
  for (std::size_t k = 0; k < gram_length; ++k) {
    h = (h ^ static_cast<std::uint64_t>(gram[k])) * 0x9E3779B97F4A7C15ull;
  }
  return static_cast<std::size_t>(h >> 40) % gram_bits;
}

// Buckets both signatures fill. Compiled twice where the compiler can: with the processor's
// population count and without it, chosen when the program starts. Not under the sanitizers,
// which instrument the chooser too, and that runs while the program is loaded, before their
// runtime is set up.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
#define VELMORA_NO_CLONES 1
#endif
#endif
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
#define VELMORA_NO_CLONES 1
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(VELMORA_NO_CLONES)
__attribute__((target_clones("popcnt", "default")))
#endif
std::size_t
shared_buckets(const std::uint64_t* x, const std::uint64_t* y) {
  std::size_t shared = 0;
  for (std::size_t w = 0; w < gram_bits / 64; ++w) {
    shared += static_cast<std::size_t>(__builtin_popcountll(x[w] & y[w]));
  }
  return shared;
}

}  // namespace

void sign_grams(const char32_t* t, std::size_t n, GramSignature& out) {
  out.bits.fill(0);
  out.grams = n >= gram_length ? n - gram_length + 1 : 0;
  for (std::size_t p = 0; p < out.grams; ++p) {
    const std::size_t bucket = bucket_of(t + p);
    out.bits[bucket / 64] |= std::uint64_t{1} << (bucket % 64);
  }
  out.filled = 0;
  for (const std::uint64_t word : out.bits)
    out.filled += static_cast<std::size_t>(std::popcount(word));
}

std::size_t seed_positions(const char32_t* sorted_b, std::size_t n) {
  const std::size_t most = seed_limit(n);
  std::size_t seeds = 0;
  for (std::size_t k = 0; k < n;) {
    std::size_t end = k + 1;
    while (end < n && sorted_b[end] == sorted_b[k]) ++end;
    if (end - k <= most) seeds += end - k;
    k = end;
  }
  return seeds;
}

std::size_t matches_bound(const GramSignature& a, const GramSignature& b, std::size_t seeds_b) {
  // Shared q-grams: at most one per bucket both fill, plus each text's q-grams beyond one per
  // bucket it fills (the smaller of the two counts).
  const std::size_t shared = shared_buckets(a.bits.data(), b.bits.data()) +
                             std::min(a.grams - a.filled, b.grams - b.filled);
  return shared + (gram_length - 1) * (seeds_b + 1);
}

SeedAt seed_at(const char32_t* t, std::size_t n, std::size_t pos) {
  SeedAt s{static_cast<std::uint32_t>(pos), {}};
  for (std::size_t k = 0; k <= 2 * seed_window; ++k) {
    if (pos + k >= seed_window && pos + k - seed_window < n) s.around[k] = t[pos + k - seed_window];
  }
  return s;
}

SeededText seeded_text(const char32_t* t, std::size_t n) {
  SeededText s;
  s.length = n;
  for (std::size_t k = 0; k < n && k < seed_window; ++k) s.head[k] = t[k];
  return s;
}

std::size_t seed_runs_bound(const SeededText& a, const SeededText& b) {
  constexpr std::size_t unknown = SIZE_MAX;
  const std::size_t m = a.length;
  const std::size_t n = b.length;
  std::size_t prefix = 0;
  while (prefix < m && prefix < n && prefix < seed_window && a.head[prefix] == b.head[prefix]) {
    ++prefix;
  }
  if (prefix == seed_window && prefix < m && prefix < n) return unknown;
  // The run of equal characters through seeds x and y of the same character, or unknown.
  auto run = [&](const SeedAt& x, const SeedAt& y) {
    const std::size_t most_back = std::min<std::size_t>(x.pos, y.pos);
    std::size_t back = 0;
    while (back < most_back && back < seed_window &&
           x.around[seed_window - back - 1] == y.around[seed_window - back - 1]) {
      ++back;
    }
    if (back == seed_window && back < most_back) return unknown;
    const std::size_t most_ahead = std::min<std::size_t>(m - x.pos, n - y.pos);
    std::size_t ahead = 1;
    while (ahead < most_ahead && ahead <= seed_window &&
           x.around[seed_window + ahead] == y.around[seed_window + ahead]) {
      ++ahead;
    }
    if (ahead > seed_window && ahead < most_ahead) return unknown;
    return back + ahead;
  };
  // Each block is counted once by the position of a seed it holds in a (over_a) or in b
  // (over_b): the longest run through that position bounds it.
  std::size_t over_a = 0;
  for (std::size_t i = 0; i < a.count; ++i) {
    std::size_t longest = 0;
    for (std::size_t j = 0; j < b.count; ++j) {
      if (a.seeds[i].around[seed_window] != b.seeds[j].around[seed_window]) continue;
      const std::size_t r = run(a.seeds[i], b.seeds[j]);
      if (r == unknown) return unknown;
      longest = std::max(longest, r);
    }
    over_a += longest;
  }
  std::size_t over_b = 0;
  for (std::size_t j = 0; j < b.count; ++j) {
    std::size_t longest = 0;
    for (std::size_t i = 0; i < a.count; ++i) {
      if (a.seeds[i].around[seed_window] == b.seeds[j].around[seed_window]) {
        longest = std::max(longest, run(a.seeds[i], b.seeds[j]));
      }
    }
    over_b += longest;
  }
  return prefix + std::min(over_a, over_b);
}

}  // namespace matching
