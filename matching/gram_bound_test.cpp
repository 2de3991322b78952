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

// The seeds of `a` against second text `b` as seed_runs_bound() takes them.
std::size_t seed_bound_of(const std::u32string& a, const std::u32string& b) {
  std::u32string sorted = b;
  std::sort(sorted.begin(), sorted.end());
  auto not_popular = [&](char32_t c) {
    const auto [lo, hi] = std::equal_range(sorted.begin(), sorted.end(), c);
    return lo != hi && static_cast<std::size_t>(hi - lo) <= seed_limit(b.size());
  };
  std::vector<SeedAt> at_a, at_b;
  for (std::size_t p = 0; p < a.size(); ++p) {
    if (not_popular(a[p])) at_a.push_back(seed_at(a.data(), a.size(), p));
  }
  for (std::size_t p = 0; p < b.size(); ++p) {
    if (not_popular(b[p])) at_b.push_back(seed_at(b.data(), b.size(), p));
  }
  SeededText sa = seeded_text(a.data(), a.size());
  SeededText sb = seeded_text(b.data(), b.size());
  sa.seeds = at_a.data(), sa.count = at_a.size();
  sb.seeds = at_b.data(), sb.count = at_b.size();
  return seed_runs_bound(sa, sb);
}

// The bound from where the seeds lie never falls below the ratio's own count, and says it does
// not know (SIZE_MAX) rather than guess where a run reaches past its window: figures with a few
// rare letters (the case it is made for), texts sharing long pieces through a rare letter or
// their beginning, runs right at the window's edge, texts too short for popular characters,
// and empty ones.
TEST(SeedRunsBound, NeverBelowTheMatchedCount) {
  std::mt19937 rng(45);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  auto figures = [&](int len) {
    std::u32string t;
    for (int k = 0; k < len; ++k) {
      t += pick(0, 40) == 0 ? static_cast<char32_t>(U'A' + pick(0, 7))
                            : static_cast<char32_t>(U'0' + pick(0, 10));
    }
    return t;
  };
  RatioEngine engine;
  std::size_t decided = 0;
  for (int round = 0; round < 3000; ++round) {
    std::u32string a = figures(pick(0, round % 4 == 0 ? 150 : 400));
    std::u32string b = figures(pick(0, 2000));
    const std::size_t piece = static_cast<std::size_t>(pick(1, 3 * static_cast<int>(seed_window)));
    switch (pick(0, 4)) {
      case 0: {  // a piece of a around a rare letter, somewhere in b
        const std::size_t at =
            a.empty() ? 0 : static_cast<std::size_t>(pick(0, static_cast<int>(a.size()) - 1));
        const std::size_t before = std::min(piece, at);
        const std::u32string shared = a.substr(at - before, before) + U"H" + a.substr(at, piece);
        a.insert(std::min(at, a.size()), U"H");
        b.insert(static_cast<std::size_t>(pick(0, static_cast<int>(b.size()))), shared);
        break;
      }
      case 1:  // the same beginning
        b = a.substr(0, piece) + b;
        break;
      case 2:  // b a copy of a with more after it
        b = a + b;
        break;
      default:
        break;
    }
    if (pick(0, 3) == 0) std::swap(a, b);
    const std::size_t matched = engine.matches(a.data(), a.size(), b.data(), b.size());
    const std::size_t bound = seed_bound_of(a, b);
    ASSERT_GE(bound, matched) << "round " << round << ": " << a.size() << " against " << b.size();
    decided += bound < std::min(a.size(), b.size());
  }
  // Most of these the bound decides below the length bound.
  EXPECT_GT(decided, 900u);
}

}  // namespace
}  // namespace matching
