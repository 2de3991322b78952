#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace matching {

// An upper bound on the matched-character count M of the ratio (RatioEngine::matches) from what
// two texts hold, for long texts made of a few characters, where character counts alone bound
// nothing: every character of one is in the other, yet hardly two in a row are.
//
// The matching blocks of the ratio are disjoint in both texts, so a block of length L brings
// L - q + 1 pairs of equal q-grams, and all blocks together at most S, the number of q-grams the
// texts share (counted with multiplicity): M <= S + (q - 1) * B for B blocks. A block either
// grows from a character that is not popular in the second text, and blocks are disjoint, so at
// most P of them for P positions of such characters in the second text, or it is the common
// beginning of the two texts, the one block that can start without one: B <= P + 1.
// S is bounded by the q-grams hashed into a bit set per text: a q-gram shared lies in a bucket
// both texts fill, and a text's q-grams beyond one per filled bucket are few when the set is
// sparse.
inline constexpr std::size_t gram_length = 5;
inline constexpr std::size_t gram_bits = 8192;

struct GramSignature {
  std::array<std::uint64_t, gram_bits / 64> bits{};
  std::size_t filled = 0;  // buckets set
  std::size_t grams = 0;   // q-grams of the text, with multiplicity
};

// The signature of text `t` of `n` code points.
void sign_grams(const char32_t* t, std::size_t n, GramSignature& out);

// The number of positions of `b` (n code points, sorted) whose character is not popular in b as
// the ratio's second text.
std::size_t seed_positions(const char32_t* sorted_b, std::size_t n);

// An upper bound on M of a text signed `a` against a second text signed `b` with `seeds_b` seed
// positions (seed_positions()).
std::size_t matches_bound(const GramSignature& a, const GramSignature& b, std::size_t seeds_b);

// A long text as seen around its seeds: its length, its first characters, and each position
// of a seed with the characters around it.
inline constexpr std::size_t seed_window = 8;
struct SeedAt {
  std::uint32_t pos;
  // around[seed_window + k] is the character at pos + k, for -seed_window <= k <= seed_window
  // where that lies inside the text.
  std::array<char32_t, 2 * seed_window + 1> around;
};
struct SeededText {
  std::size_t length = 0;
  std::array<char32_t, seed_window> head{};  // the first min(length, seed_window) characters
  const SeedAt* seeds = nullptr;
  std::size_t count = 0;
};

// The seed at `pos` of text `t` of `n` code points.
SeedAt seed_at(const char32_t* t, std::size_t n, std::size_t pos);
// The length and head of text `t`; its seeds are the caller's.
SeededText seeded_text(const char32_t* t, std::size_t n);

// An upper bound on M of text `a` against a second text `b` from where their seeds lie: `b`
// holds every position of b whose character is not popular in b, `a` every position of a whose
// character is one of those (more do no harm), each in ascending order of position. SIZE_MAX
// when a run reaches past what the windows show.
//
// A block other than the common beginning grows from a pair of equal characters not popular in
// b, and it lies within the longest run of equal characters through that pair; blocks are
// disjoint in both texts. So M is at most the common prefix plus, for each position of a seed
// in a, the longest run through it and a position of the same character in b; or the same with
// the roles of a and b exchanged, whichever is smaller.
std::size_t seed_runs_bound(const SeededText& a, const SeededText& b);

}  // namespace matching
