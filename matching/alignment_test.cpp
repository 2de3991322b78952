#include "matching/fast_align.h"
#include "matching/reference_alignment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "matching/align_flags.h"
#include "matching/similarity.h"
#include "matching/text_form.h"

namespace matching {
namespace {

using Rows = std::vector<std::string>;

// "P1,1 L2 R3" style text of a step sequence, for readable failures.
std::string show(const std::vector<Step>& steps) {
  std::ostringstream out;
  for (const Step& s : steps) {
    if (s.kind == StepKind::pair) out << "P" << s.left_row << "," << s.right_row << " ";
    if (s.kind == StepKind::left_only) out << "L" << s.left_row << " ";
    if (s.kind == StepKind::right_only) out << "R" << s.right_row << " ";
  }
  return out.str();
}

// The step sequence with the flag each search returned.
std::string run_alg(const Rows& l1, const Rows& l2, double threshold) {
  std::ostringstream out;
  int i = 1, j = 1, flg = 0;
  const int max1 = static_cast<int>(l1.size());
  const int max2 = static_cast<int>(l2.size());
  for (;;) {
    const SearchResult r = alg(l1, l2, i - 1, j - 1, max1, max2, flg, threshold);
    flg = r.flg;
    if (r.idx1 == -1 && r.idx2 == -1) break;
    if (r.idx1 != -1 && r.idx2 != -1) {
      out << "P" << i++ << "," << j++ << "/" << flg << " ";
    } else if (r.idx1 != -1) {
      out << "L" << i++ << "/" << flg << " ";
    } else {
      out << "R" << j++ << "/" << flg << " ";
    }
  }
  return out.str();
}

TEST(Alignment, WorkedExamples) {
  struct Case {
    const char* name;
    Rows left, right;
    double threshold;
    const char* steps;  // each step with the flag its search returned
  };
  const Case cases[] = {
      {"row inserted on the right",
       {"A1", "B2", "C3"},
       {"A1", "X9", "B2", "C3"},
       0.5,
       "P1,1/0 R2/1 P2,3/1 P3,4/1 "},
      {"row deleted on the left",
       {"A1", "B2", "C3", "D4"},
       {"A1", "C3", "D4"},
       0.5,
       "P1,1/0 L2/0 P3,2/0 P4,3/0 "},
      {"changed row", {"A1", "B2", "C3"}, {"A1", "B2x", "C3"}, 0.5, "P1,1/0 P2,2/1 P3,3/1 "},
      {"equal beats earlier similar", {"B2", "B2x"}, {"B2x", "Z9"}, 0.5, "L1/0 P2,1/0 R2/0 "},
      {"nothing alike", {"A1", "B2"}, {"C3", "D4"}, 0.5, "L1/1 L2/0 R1/0 R2/0 "},
      {"carried flag decides",
       {"A1x", "C3", "B2", "E5"},
       {"A1", "B2", "C3", "E5"},
       0.5,
       "P1,1/1 L2/0 P3,2/0 R3/1 P4,4/1 "},
      {"reach bounded by shorter side",
       {"F6"},
       {"A1", "B2", "C3", "D4", "E5", "F6"},
       0.5,
       "L1/0 R1/0 R2/0 R3/0 R4/0 R5/0 R6/0 "},
      {"reach, sides exchanged",
       {"A1", "B2", "C3", "D4", "E5", "F6"},
       {"F6"},
       0.5,
       "L1/1 L2/1 L3/1 L4/1 L5/0 P6,1/0 "},
      {"threshold 0", {"A1", "B2", "C3"}, {"X9", "B2"}, 0.0, "P1,1/1 P2,2/1 L3/1 "},
      {"trailing white space ignored", {"a \u3000", "b\n"}, {"a", "b  "}, 1.0, "P1,1/0 P2,2/0 "},
      {"leading white space counts", {" a"}, {"a"}, 1.0, "L1/1 R1/1 "},
      {"one side empty", {}, {"a", "b"}, 0.5, "R1/0 R2/0 "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run_alg(c.left, c.right, c.threshold), c.steps) << c.name;
    // align() gives the same steps.
    std::string expected;
    for (const char* p = c.steps; *p != '\0'; ++p) {
      if (*p == '/') {
        ++p;  // drop the flag
      } else {
        expected += *p;
      }
    }
    EXPECT_EQ(show(align(c.left, c.right, c.threshold)), expected) << c.name;
  }
}

// The alignment loop written out plainly: every search visits its pairs one by one in the
// zig-zag order, testing equality and then the ratio.
struct NaiveRun {
  std::vector<Step> steps;
  std::vector<int> flags;  // per search, the end search included
};

NaiveRun naive_align(const Rows& l1, const Rows& l2, double threshold) {
  NaiveRun run;
  const int max1 = static_cast<int>(l1.size());
  const int max2 = static_cast<int>(l2.size());
  int ci = 1, cj = 1, flg = 0;
  for (;;) {
    const int a = ci - 1, b = cj - 1;
    int r1 = -1, r2 = -1;
    if (a < max1 && b < max2) {
      int i = a, j = b;
      while (i < max1 && j < max2) {
        const int x = flg == 0 ? i : a;
        const int y = flg == 0 ? b : j;
        const auto s1 = strip_trailing_whitespace(l1[x]);
        const auto s2 = strip_trailing_whitespace(l2[y]);
        if (s1 == s2) {
          r1 = x, r2 = y;
          break;
        }
        if (similarity_ratio(s1, s2) >= threshold && r1 == -1) r1 = x, r2 = y;
        if (flg == 0) {
          ++j, flg = 1;
        } else {
          ++i, flg = 0;
        }
      }
    }
    run.flags.push_back(flg);
    StepKind kind;
    if (a >= max1 && b >= max2) break;
    if (a >= max1) {
      kind = StepKind::right_only;
    } else if (b >= max2) {
      kind = StepKind::left_only;
    } else if (r1 == a && r2 == b) {
      kind = StepKind::pair;
    } else if (r1 == a) {
      kind = StepKind::right_only;
    } else if (r2 == b) {
      kind = StepKind::left_only;
    } else {
      kind = a >= b ? StepKind::left_only : StepKind::right_only;
    }
    if (kind == StepKind::pair) run.steps.push_back({kind, ci++, cj++});
    if (kind == StepKind::left_only) run.steps.push_back({kind, ci++, 0});
    if (kind == StepKind::right_only) run.steps.push_back({kind, 0, cj++});
  }
  return run;
}

// The fast alignment's steps and search flags on round `round` of a test, against the plain loop's.
void expect_as_plain_loop(const Rows& l1, const Rows& l2, double threshold, int round) {
  const NaiveRun naive = naive_align(l1, l2, threshold);
  std::vector<int> flags;
  ASSERT_EQ(show(align_with_flags(l1, l2, threshold, {}, &flags)), show(naive.steps))
      << "round " << round << " threshold " << threshold;
  ASSERT_EQ(flags, naive.flags) << "round " << round;
}

// Random sheets whose rows repeat, nearly repeat, are blank or differ only in trailing white
// space, with either side sometimes empty.
class SheetMaker {
 public:
  explicit SheetMaker(unsigned seed) : rng_(seed) {}

  Rows sheet(const Rows& pool, int max_rows) {
    Rows rows;
    const int n = pick(0, 9) == 0 ? 0 : pick(1, max_rows);
    for (int k = 0; k < n; ++k) {
      std::string t = pool[static_cast<std::size_t>(pick(0, static_cast<int>(pool.size()) - 1))];
      const int v = pick(0, 9);
      if (v == 0) t += " ";
      if (v == 1) t += "\u3000\n";
      if (v == 2) t = edit(t);
      rows.push_back(t);
    }
    return rows;
  }

  Rows pool() {
    Rows p = {"", "   "};
    const int n = pick(2, 12);
    for (int k = 0; k < n; ++k) {
      std::string t;
      const int len = pick(1, 12);
      for (int c = 0; c < len; ++c) t += letter();
      p.push_back(pick(0, 2) == 0 && !p.empty() ? edit(p.back()) : t);
    }
    return p;
  }

  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

 private:
  std::string letter() {
    static const char* const kLetters[] = {"a", "b", "c", "d", "1", " ", "東", "京", "\U0001F600"};
    return kLetters[pick(0, 8)];
  }
  std::string edit(std::string t) {
    if (t.empty() || pick(0, 1) == 0) return t + letter();
    t[static_cast<std::size_t>(pick(0, static_cast<int>(t.size()) - 1))] = 'x';
    return t;  // may split a multi-byte character: such texts must align too
  }
  std::mt19937 rng_;
};

TEST(Alignment, FastMatchesPlainLoopOnRandomSheets) {
  const double thresholds[] = {
      0.0, 0.1, 0.5, 0.9, 1.0, 1.5, -0.5, std::numeric_limits<double>::quiet_NaN(), 0.3, 0.75};
  SheetMaker maker(4711);
  for (int round = 0; round < 3000; ++round) {
    const Rows pool = maker.pool();
    const Rows l1 = maker.sheet(pool, 24);
    const Rows l2 = round % 7 == 0 ? l1 : maker.sheet(pool, 24);
    const double threshold = thresholds[round % std::size(thresholds)];
    const NaiveRun naive = naive_align(l1, l2, threshold);
    std::vector<int> flags;
    const std::vector<Step> fast = align_with_flags(l1, l2, threshold, {}, &flags);
    ASSERT_EQ(show(fast), show(naive.steps)) << "round " << round << " threshold " << threshold;
    ASSERT_EQ(flags, naive.flags) << "round " << round;
    // alg() itself, step by step, agrees as well.
    const std::string with_flags = run_alg(l1, l2, threshold);
    std::string by_alg;
    for (const char* p = with_flags.c_str(); *p != '\0'; ++p) {
      if (*p == '/') {
        ++p;
      } else {
        by_alg += *p;
      }
    }
    ASSERT_EQ(by_alg, show(naive.steps)) << "round " << round;
  }
}

// Long rows (popular characters, bucket counts past 255) and longer sheets with many duplicate
// rows, where searches run far before the first similar or equal pair.
TEST(Alignment, FastMatchesPlainLoopOnLongRowsAndLongerSheets) {
  std::mt19937 rng(2026);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  auto long_text = [&] {
    std::string t(static_cast<std::size_t>(pick(180, 700)), 'a');
    for (char& c : t) c = "aaaab c"[pick(0, 6)];
    return t;
  };
  const double thresholds[] = {0.3, 0.6, 0.9, 0.97};
  for (int round = 0; round < 160; ++round) {
    const bool long_rows = round % 2 == 0;
    Rows pool;
    for (int k = 0; k < (long_rows ? 4 : 30); ++k) {
      if (long_rows) {
        pool.push_back(long_text());
      } else {
        std::string t;
        for (int c = pick(3, 10); c > 0; --c) t += "abcdxy東京"[pick(0, 5)];
        pool.push_back(t);
      }
    }
    Rows l1, l2;
    const int rows = long_rows ? pick(1, 10) : pick(50, 300);
    for (int r = 0; r < rows; ++r)
      l1.push_back(pool[static_cast<std::size_t>(pick(0, static_cast<int>(pool.size()) - 1))]);
    for (int r = 0; r < rows; ++r)
      l2.push_back(pool[static_cast<std::size_t>(pick(0, static_cast<int>(pool.size()) - 1))] +
                   (pick(0, 3) == 0 ? "z" : ""));
    const double threshold = thresholds[round % std::size(thresholds)];
    ASSERT_NO_FATAL_FAILURE(expect_as_plain_loop(l1, l2, threshold, round));
  }
}

// Rows of long numbers, where every digit is popular: such right rows match a left row only
// through a common beginning. Some rows begin as another does, some carry a rare character, some
// are shorter than 200 characters; the sheets are long enough for the searches to index the
// rows without seeds.
TEST(Alignment, FastMatchesPlainLoopOnRowsOfPopularCharacters) {
  std::mt19937 rng(31);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  auto figures = [&] {
    std::string t;
    for (int c = pick(18, 40); c > 0; --c) t += std::to_string(pick(10000000, 99999999));
    return t;
  };
  auto variant = [&](const std::string& base, const Rows& others) {
    std::string t = base;
    switch (pick(0, 5)) {
      case 0:  // begins as another row does
        if (!others.empty()) {
          const std::string& o =
              others[static_cast<std::size_t>(pick(0, static_cast<int>(others.size()) - 1))];
          const std::size_t keep = static_cast<std::size_t>(pick(4, 40));
          t = o.substr(0, std::min(keep, o.size())) + t.substr(std::min(keep, t.size()));
        }
        break;
      case 1:  // a character that is not popular
        t.insert(static_cast<std::size_t>(pick(0, static_cast<int>(t.size()))), "x");
        break;
      case 2:  // too short for popular characters
        t.resize(static_cast<std::size_t>(pick(0, 199)));
        break;
      default:
        break;
    }
    return t;
  };
  const double thresholds[] = {0.02, 0.05, 0.1, 0.3, 0.009};
  for (int round = 0; round < 60; ++round) {
    Rows l1, l2;
    const int rows = pick(20, 70);
    for (int r = 0; r < rows; ++r) l1.push_back(variant(figures(), l1));
    for (int r = 0; r < rows + pick(-5, 5); ++r) {
      l2.push_back(pick(0, 9) == 0 && r < rows ? l1[static_cast<std::size_t>(r)]
                                               : variant(figures(), l1));
    }
    const double threshold = thresholds[round % std::size(thresholds)];
    ASSERT_NO_FATAL_FAILURE(expect_as_plain_loop(l1, l2, threshold, round));
  }
}

// Long rows made of the same few characters, left rows of 45 figures against right rows of 210,
// with a rare letter here and there: the q-gram bound turns most pairs away before their ratio.
// Some right rows are a left row with figures added, some repeat one, so that pairs do reach the
// threshold; the steps and flags stay those of the plain loop.
TEST(Alignment, FastMatchesPlainLoopOnLongSimilarLookingRows) {
  std::mt19937 rng(1500);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  auto figures = [&](int count) {
    std::string t;
    for (int c = 0; c < count; ++c) {
      t += std::to_string(pick(0, 9999));
      if (pick(0, 40) == 0) t += "ABCDEFGH"[pick(0, 7)];
    }
    return t;
  };
  const double thresholds[] = {0.1, 0.05, 0.2, 0.02};
  for (int round = 0; round < 24; ++round) {
    Rows l1, l2;
    const int rows = pick(8, 30);
    for (int r = 0; r < rows; ++r) l1.push_back(figures(45));
    for (int r = 0; r < rows; ++r) {
      switch (pick(0, 5)) {
        case 0:
          l2.push_back(l1[static_cast<std::size_t>(pick(0, rows - 1))] + figures(30));
          break;
        case 1:
          l2.push_back(l1[static_cast<std::size_t>(pick(0, rows - 1))]);
          break;
        default:
          l2.push_back(figures(210));
          break;
      }
    }
    const double threshold = thresholds[round % std::size(thresholds)];
    ASSERT_NO_FATAL_FAILURE(expect_as_plain_loop(l1, l2, threshold, round));
  }
}

// Long right rows of figures in which a few rare letters are the only characters that can start
// a block, so that the searches index them by those letters and by how they begin, against left
// rows that hold none, one or many of those letters. Some right rows share a long piece through a
// letter with a left row or begin as one does (pairs that reach the threshold), some hold more
// rare letters or more of their positions than the index keeps, some are too short for popular
// characters; the steps and flags stay those of the plain loop.
TEST(Alignment, FastMatchesPlainLoopOnRowsWithFewRareLetters) {
  std::mt19937 rng(2500);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  auto figures = [&](int count, int letters, char first = 'A') {
    std::string t;
    for (int c = 0; c < count; ++c) {
      t += std::to_string(pick(0, 99999)) + ".";
      if (letters > 0 && pick(0, 30) == 0) t += static_cast<char>(first + pick(0, letters - 1));
    }
    return t;
  };
  auto any_of = [&](const Rows& rows) {
    return rows[static_cast<std::size_t>(pick(0, static_cast<int>(rows.size()) - 1))];
  };
  const double thresholds[] = {0.1, 0.05, 0.3, 0.009, 0.6};
  for (int round = 0; round < 40; ++round) {
    Rows l1, l2;
    const int rows = pick(20, 50);
    for (int r = 0; r < rows; ++r) {
      switch (pick(0, 5)) {
        case 0:  // every letter there is: too many to look up one by one
          l1.push_back(figures(40, 0) + "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
          break;
        case 1:  // no letter
          l1.push_back(figures(pick(10, 45), 0));
          break;
        default:
          l1.push_back(figures(pick(10, 45), 8));
          break;
      }
    }
    for (int r = 0; r < rows; ++r) {
      switch (pick(0, 8)) {
        case 0: {  // a long piece of a left row through a letter
          const std::string piece = any_of(l1);
          l2.push_back(figures(60, 8) + "C" + piece + figures(60, 8));
          break;
        }
        case 1:  // begins as a left row does
          l2.push_back(any_of(l1).substr(0, 40) + figures(210, 8));
          break;
        case 2:  // more rare letters than the index keeps
          l2.push_back(figures(210, 26) + "QRSTUVWXYZ");
          break;
        case 3:  // rare letters at more positions than the index keeps
          l2.push_back(figures(210, 0));
          for (int k = 0; k < 72; ++k)
            l2.back() += static_cast<char>('A' + k % 6) + std::to_string(k);
          break;
        case 4:  // too short for popular characters
          l2.push_back(figures(pick(5, 25), 8));
          break;
        case 5:  // other rare letters, some rows holding ten of them
          l2.push_back(figures(210, 8, 'a') + (pick(0, 1) == 0 ? "abcdefghij" : ""));
          break;
        default:
          l2.push_back(figures(210, 8));
          break;
      }
    }
    const double threshold = thresholds[round % std::size(thresholds)];
    ASSERT_NO_FATAL_FAILURE(expect_as_plain_loop(l1, l2, threshold, round));
  }
}

// Sheets made of runs of one repeated row, where the searches share what they learnt about a
// text: long runs of one left text against right rows alike in nothing (the case where every
// search walks every candidate), with a similar or an equal row now and then, early, late or
// repeated itself.
TEST(Alignment, FastMatchesPlainLoopOnRunsOfRepeatedRows) {
  std::mt19937 rng(777);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  auto word = [&](int len) {
    std::string t;
    for (int c = 0; c < len; ++c) t += "abcdefgh東京"[pick(0, 9)];
    return t;
  };
  const double thresholds[] = {0.1, 0.5, 0.75, 0.9};
  for (int round = 0; round < 240; ++round) {
    Rows pool;
    for (int k = pick(1, 4); k > 0; --k) pool.push_back(word(pick(4, 12)));
    auto from_pool = [&] {
      return pool[static_cast<std::size_t>(pick(0, static_cast<int>(pool.size()) - 1))];
    };
    Rows l1, l2;
    for (int rows = pick(20, 160); static_cast<int>(l1.size()) < rows;) {
      const std::string t = from_pool();
      for (int run = pick(1, 60); run > 0; --run) l1.push_back(t);
    }
    const int right_rows = pick(10, 120);
    for (int r = 0; r < right_rows; ++r) {
      switch (pick(0, 9)) {
        case 0:  // equal to a left text
          l2.push_back(from_pool());
          break;
        case 1:  // similar to one
          l2.push_back(from_pool() + "z");
          break;
        case 2:  // a repeat of the right row before
          l2.push_back(l2.empty() ? "0" : l2.back());
          break;
        default:  // alike in nothing
          l2.push_back(std::to_string(pick(100000, 999999)));
      }
    }
    const double threshold = thresholds[round % std::size(thresholds)];
    ASSERT_NO_FATAL_FAILURE(expect_as_plain_loop(l1, l2, threshold, round));
  }
}

// Table rows with a cell or two changed, inserted or deleted, whose texts share much at one end
// or the other: 150 to 260 characters (right rows with popular characters from 200), cells of
// one to three bytes a character, and thresholds on either side of the share of a common end.
TEST(Alignment, FastMatchesPlainLoopOnTableRowsWithChangedCells) {
  std::mt19937 rng(31);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  auto cell = [&] {
    std::string t;
    for (int c = pick(1, 14); c > 0; --c)
      t += std::vector<std::string>{"a", "7", "é", "東", " "}[pick(0, 4)];
    return t;
  };
  const double thresholds[] = {0.1, 0.3, 0.45, 0.5, 0.55, 0.7, 0.9, 0.97};
  for (int round = 0; round < 400; ++round) {
    const int columns = pick(2, 40);
    auto row = [&] {
      std::vector<std::string> cells;
      for (int c = 0; c < columns; ++c) cells.push_back(cell());
      return cells;
    };
    auto joined = [](const std::vector<std::string>& cells) {
      std::string t;
      for (const std::string& c : cells) t += c + " ";
      return t;
    };
    Rows l1, l2;
    for (int r = pick(1, 30); r > 0; --r) {
      std::vector<std::string> cells = row();
      l1.push_back(joined(cells));
      switch (pick(0, 5)) {
        case 0:  // deleted
          break;
        case 1:  // inserted before it
          l2.push_back(joined(row()));
          l2.push_back(l1.back());
          break;
        case 2:  // equal
          l2.push_back(l1.back());
          break;
        default:  // one or two cells changed, one perhaps cut inside a character
          for (int k = pick(1, 2); k > 0; --k) {
            cells[static_cast<std::size_t>(pick(0, columns - 1))] = cell();
          }
          std::string t = joined(cells);
          if (pick(0, 5) == 0)
            t.erase(static_cast<std::size_t>(pick(0, static_cast<int>(t.size()) - 1)), 1);
          l2.push_back(t);
      }
    }
    const double threshold = thresholds[round % std::size(thresholds)];
    ASSERT_NO_FATAL_FAILURE(expect_as_plain_loop(l1, l2, threshold, round));
  }
}

TEST(Alignment, StepsConsumeEveryRowOnceInOrder) {
  SheetMaker maker(99);
  for (int round = 0; round < 2000; ++round) {
    const Rows pool = maker.pool();
    const Rows l1 = maker.sheet(pool, 40);
    const Rows l2 = maker.sheet(pool, 40);
    const double threshold = maker.pick(0, 10) / 10.0;
    const std::vector<Step> steps = align(l1, l2, threshold);
    int next_left = 1, next_right = 1, pairs = 0;
    for (const Step& s : steps) {
      if (s.kind != StepKind::right_only) {
        ASSERT_EQ(s.left_row, next_left++);
      } else {
        ASSERT_EQ(s.left_row, 0);
      }
      if (s.kind != StepKind::left_only) {
        ASSERT_EQ(s.right_row, next_right++);
      } else {
        ASSERT_EQ(s.right_row, 0);
      }
      pairs += s.kind == StepKind::pair ? 1 : 0;
    }
    ASSERT_EQ(next_left, static_cast<int>(l1.size()) + 1);
    ASSERT_EQ(next_right, static_cast<int>(l2.size()) + 1);
    ASSERT_EQ(steps.size(), l1.size() + l2.size() - static_cast<std::size_t>(pairs));
  }
}

TEST(Alignment, IdenticalSheetsPairEveryRowAtFlagZero) {
  const Rows rows = {"a", "b", "a", "", "b  "};
  std::vector<int> flags;
  const auto steps = align_with_flags(rows, rows, 0.5, {}, &flags);
  EXPECT_EQ(show(steps), "P1,1 P2,2 P3,3 P4,4 P5,5 ");
  EXPECT_EQ(flags, std::vector<int>(6, 0));
}

// Progress is counted in the pairs the searches visit: a whole that the alignment foresees from
// the work so far, so that done / total moves with the time spent. On rows with no similar
// partner every search visits all its candidates (rows x candidates in all) and the whole is
// foreseen early; where every row finds its pair at once, the work is about one visit per step.
TEST(Alignment, ReportsProgressInPairsVisited) {
  struct Case {
    const char* name;
    Rows l1, l2;
    double final_at_least, final_at_most;
  };
  Rows left, right;
  for (int i = 0; i < 1000; ++i) {
    left.push_back("a" + std::to_string(i));
    right.push_back("b" + std::string(static_cast<std::size_t>(i % 7 + 1), 'z'));
  }
  const Case cases[] = {
      {"no two rows alike", Rows(1500, "a"), Rows(1000, "b"), 1e6, 3e6},
      {"every row equal", left, left, 1000, 1001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double last_done = -1, last_total = 0, first_share = -1;
    long calls = 0;
    align(c.l1, c.l2, 0.5, [&](double done, double total) {
      EXPECT_GE(done, last_done);
      EXPECT_LE(done, total);
      if (first_share < 0 && done > 0) first_share = done / total;
      last_done = done;
      last_total = total;
      ++calls;
    });
    EXPECT_EQ(last_done, last_total);
    EXPECT_GE(last_total, c.final_at_least);
    EXPECT_LE(last_total, c.final_at_most);
    EXPECT_GT(calls, 100);  // a report per thousandth of the way, not per thousand rows
    EXPECT_LT(first_share, 0.01);
  }
}

}  // namespace
}  // namespace matching
