#include "matching/gram_bound.h"

#include <algorithm>
#include <bit>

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

}  // namespace matching
