#include "matching/similarity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "matching/utf8.h"

namespace matching {
namespace {

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int k = 0; k < n; ++k) out += s;
  return out;
}

TEST(SimilarityRatio, WorkedValues) {
  struct Case {
    std::string a, b;
    double ratio;
  };
  const Case cases[] = {
      {"", "", 1.0},
      {"", "abc", 0.0},
      {"abc", "", 0.0},
      {"abcd", "bcde", 0.75},
      {"B2", "B2x", 0.8},
      {"Tokyo100", "Tokyo150", 0.875},
      {"baba", "abbba", 4.0 / 9.0},
      {"abbba", "baba", 6.0 / 9.0},
      {"東京都", "京都府", 2.0 * 2 / 6},
      {"a😀b", "😀", 2.0 * 1 / 4},  // counted in code points, not bytes or UTF-16 units
      // x is popular in a second text of 200 or more characters: it only extends blocks.
      {"y" + repeat("x", 200), repeat("x", 200), 0.0},
      {repeat("x", 200), "y" + repeat("x", 200), 0.0},
      {"y" + repeat("x", 199), repeat("x", 199), 398.0 / 399.0},
      {"ab" + repeat("x", 250), "ab" + repeat("x", 250), 1.0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(similarity_ratio(c.a, c.b), c.ratio)
        << c.a.substr(0, 20) << " / " << c.b.substr(0, 20);
  }
}

TEST(IsSimilar, ComparesWithThreshold) {
  EXPECT_TRUE(is_similar("B2", "B2x", 0.8));
  EXPECT_FALSE(is_similar("B2", "B2x", 0.8000001));
  EXPECT_TRUE(is_similar("a", "b", 0.0));
  EXPECT_TRUE(is_similar("a", "b", -1.0));
  EXPECT_FALSE(is_similar("a", "a", 1.5));
  EXPECT_FALSE(is_similar("a", "a", std::numeric_limits<double>::quiet_NaN()));
}

TEST(SimilarityRatio, LongTextsNeedNoDeepStack) {
  // Every character of a matches alone, each block leaving the rest of the text to search:
  // 3 000 nested ranges.
  std::string a, b;
  for (char32_t k = 0; k < 3000; ++k) {
    append_utf8(a, 0x4E00 + k);
    append_utf8(b, 0x4E00 + k);
    append_utf8(b, 0x20000 + k);
  }
  EXPECT_EQ(similarity_ratio(a, b), 2.0 * 3000 / 9000);
}

}  // namespace
}  // namespace matching
