/*
 * Checks the ratio against worked values, against Python's difflib on 4000 generated pairs, and on
 * one long pair that splits into thousands of ranges. For the difflib comparison TextMaker draws
 * the pairs, hex() encodes them for a file, a small script prints one ratio per line, and the
 * lines are read back in the same order. That test is skipped where python3 does not run.
 */
#include "matching/similarity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "xlsx/model/utf8.h"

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
  // The ratio depends on the order of the texts: "baba" takes the "ba" that ends "abbba" and
  // nothing is left to match (M = 2), while "abbba" takes "ab" from "baba" and then one more "a"
  // (M = 3).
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

// Random texts from a few alphabets: a tiny one (many equal runs and popular characters), ASCII
// letters, Japanese, characters beyond the BMP and a mix; the second text is often an edited copy
// of the first.
class TextMaker {
 public:
  explicit TextMaker(unsigned seed) : rng_(seed) {}

  std::pair<std::string, std::string> pair() {
    const int alphabet = pick(0, 4);
    const bool long_text = pick(0, 3) == 0;
    // Long texts of 190 to 450 characters fall on both sides of 200, where the popular-character
    // rule begins.
    const int len = long_text ? pick(190, 450) : pick(0, 30);
    std::vector<char32_t> a = text(alphabet, len);
    std::vector<char32_t> b = pick(0, 2) == 0
                                  ? text(alphabet, long_text ? pick(190, 450) : pick(0, 30))
                                  : edited(a, alphabet);
    return {encode(a), encode(b)};
  }

 private:
  // The standard fixes the output of mt19937 but not how uniform_int_distribution uses it, so the
  // same seed can give other pairs with another standard library.
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

  char32_t letter(int alphabet) {
    static const char32_t kJapanese[] = {U'東', U'京', U'都', U'大', U'阪', U'府', U'の', U'は',
                                         U'ア', U'イ', U'ー', U'　', U'。', U'、', U'日', U'本'};
    switch (alphabet) {
      case 0:
        return U"ab "[pick(0, 2)];
      case 1:
        return static_cast<char32_t>(pick(0, 1) ? 'a' + pick(0, 25) : 'A' + pick(0, 25));
      case 2:
        return kJapanese[pick(0, 15)];
      case 3:
        return static_cast<char32_t>(0x1F600 + pick(0, 9));
      default: {
        // The mix chooses anew for each character; sub is below 3 when it recurses, so the
        // recursion is one level deep.
        const int sub = pick(0, 3);
        return sub == 3 ? static_cast<char32_t>('0' + pick(0, 9)) : letter(sub);
      }
    }
  }

  std::vector<char32_t> text(int alphabet, int len) {
    std::vector<char32_t> t;
    for (int k = 0; k < len; ++k) t.push_back(letter(alphabet));
    return t;
  }

  std::vector<char32_t> edited(std::vector<char32_t> t, int alphabet) {
    const int edits = pick(0, 1 + static_cast<int>(t.size()) / 5);
    for (int e = 0; e < edits; ++e) {
      const int op = pick(0, 2);
      // The position may be one past the last character, where only an insert is possible; the
      // next test sends that case there.
      const auto at = static_cast<std::size_t>(pick(0, static_cast<int>(t.size())));
      if (op == 0 || t.empty() || at == t.size()) {
        t.insert(t.begin() + static_cast<std::ptrdiff_t>(at), letter(alphabet));
      } else if (op == 1) {
        t.erase(t.begin() + static_cast<std::ptrdiff_t>(at));
      } else {
        t[at] = letter(alphabet);
      }
    }
    return t;
  }

  static std::string encode(const std::vector<char32_t>& t) {
    std::string s;
    for (char32_t c : t) xlsx::append_code_point(s, c);
    return s;
  }

  std::mt19937 rng_;
};

std::string hex(const std::string& s) {
  static const char* const kDigits = "0123456789abcdef";
  std::string out;
  // With a signed char, bytes from 0x80 up would be negative and index before kDigits.
  for (unsigned char c : s) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  // An empty field would vanish in the script's line.split(), so a dash stands for it; hex digits
  // never contain one.
  return out.empty() ? "-" : out;
}

// Python's difflib computes the same measure; every ratio must agree to the last bit.
TEST(SimilarityRatio, AgreesBitForBitWithPythonDifflib) {
  if (std::system("python3 -c \"import difflib\" >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "python3 is not available";
  }
  const auto dir =
      std::filesystem::temp_directory_path() / ("velmora_ratio_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto script = dir / "ratio.py";
  const auto input = dir / "pairs.txt";
  const auto output = dir / "ratios.txt";
  // The temporary stream closes at the end of the statement, so the script is written out before
  // it runs.
  std::ofstream(script) << "import sys, difflib\n"
                           "def t(h): return '' if h == '-' else bytes.fromhex(h).decode('utf-8')\n"
                           "for line in sys.stdin:\n"
                           "    a, b = line.split()\n"
                           "    print(difflib.SequenceMatcher(None, t(a), t(b)).ratio().hex())\n";
  TextMaker maker(20261215);
  std::vector<std::pair<std::string, std::string>> pairs;
  {
    // The enclosing block closes this stream, which flushes the pairs before Python reads them.
    std::ofstream in(input);
    for (int k = 0; k < 4000; ++k) {
      pairs.push_back(maker.pair());
      in << hex(pairs.back().first) << ' ' << hex(pairs.back().second) << '\n';
    }
  }
  const std::string cmd =
      "python3 '" + script.string() + "' < '" + input.string() + "' > '" + output.string() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream out(output);
  std::string line;
  int long_pairs = 0;
  for (const auto& [a, b] : pairs) {
    ASSERT_TRUE(std::getline(out, line));
    // Python's float.hex() writes the double exactly and strtod reads that notation, so no
    // rounding enters the comparison.
    const double expected = std::strtod(line.c_str(), nullptr);
    EXPECT_EQ(similarity_ratio(a, b), expected) << "a=" << a << "\nb=" << b;
    // size() counts bytes, but a short text cannot reach 200: 30 characters plus at most 7
    // inserts, at 4 bytes each, make 148.
    if (b.size() >= 200) ++long_pairs;
  }
  EXPECT_GT(long_pairs, 500);
  std::filesystem::remove_all(dir);
}

TEST(IsSimilar, ComparesWithThreshold) {
  // 2.0 * 2 / 5 is the same double as 0.8, and a ratio equal to the threshold counts as similar.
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
    xlsx::append_code_point(a, 0x4E00 + k);
    xlsx::append_code_point(b, 0x4E00 + k);
    xlsx::append_code_point(b, 0x20000 + k);
  }
  // No character repeats in b, so none passes the limit of 6000 / 100 + 1 = 61 and all 3000
  // characters of a match.
  EXPECT_EQ(similarity_ratio(a, b), 2.0 * 3000 / 9000);
}

}  // namespace
}  // namespace matching
