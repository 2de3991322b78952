#include "matching/alignment.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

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

}  // namespace
}  // namespace matching
