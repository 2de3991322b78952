#include "matching/gram_bound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "matching/ratio_engine.h"

namespace matching {
namespace {

std::size_t bound_of(const std::u32string& a, const std::u32string& b) {
  GramSignature sa, sb;
  sign_grams(a.data(), a.size(), sa);
  sign_grams(b.data(), b.size(), sb);
  std::u32string sorted = b;
  std::sort(sorted.begin(), sorted.end());
  return matches_bound(sa, sb, seed_positions(sorted.data(), sorted.size()));
}

// The bound never falls below the ratio's own count, on texts built to press it: copies and
// pieces of each other (long blocks), texts of two or three characters (every q-gram shared),
// long runs of one character, figures with a rare letter here and there (few seeds), texts
// shorter than a q-gram, and empty ones.
TEST(GramBound, NeverBelowTheMatchedCount) {
  std::mt19937 rng(29);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  auto text = [&](int len, const std::u32string& alphabet) {
    std::u32string t;
    for (int k = 0; k < len; ++k) {
      t += alphabet[static_cast<std::size_t>(pick(0, static_cast<int>(alphabet.size()) - 1))];
    }
    return t;
  };
  const std::u32string alphabets[] = {U"ab", U"abc",           U"0123456789,", U"0123456789.-x",
                                      U"a",  U"東京都大阪0123"};
  RatioEngine engine;
  std::size_t tight = 0;
  for (int round = 0; round < 4000; ++round) {
    const std::u32string& alphabet = alphabets[round % std::size(alphabets)];
    std::u32string a = text(pick(0, round % 3 == 0 ? 8 : 400), alphabet);
    std::u32string b;
    switch (pick(0, 4)) {
      case 0:  // the same text
        b = a;
        break;
      case 1:  // a piece of it inside a longer text
        b = text(pick(0, 900), alphabet) + a.substr(0, a.size() / 2) + text(pick(0, 900), alphabet);
        break;
      case 2:  // figures with a rare letter
        b = text(pick(150, 2200), U"0123456789,");
        if (!b.empty()) b[static_cast<std::size_t>(pick(0, static_cast<int>(b.size()) - 1))] = U'x';
        break;
      case 3:  // the same beginning, then anything
        b = a.substr(0, static_cast<std::size_t>(pick(0, static_cast<int>(a.size())))) +
            text(pick(0, 1500), alphabet);
        break;
      default:
        b = text(pick(0, 2000), alphabet);
        break;
    }
    if (pick(0, 1) == 0) std::swap(a, b);
    const std::size_t matched = engine.matches(a.data(), a.size(), b.data(), b.size());
    const std::size_t bound = bound_of(a, b);
    ASSERT_GE(bound, matched) << "round " << round << ": " << a.size() << " against " << b.size();
    tight += bound < std::min(a.size(), b.size());
  }
  // The bound is worth its cost: it falls below the length bound on many of these.
  EXPECT_GT(tight, 400u);
}

}  // namespace
}  // namespace matching
