/*
 * Pins the exact line that report_written_line gives for one pair and for two, including the
 * singular "1 row" and the sheet names that appear with two pairs.
 */
#include "app/script_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace app {
namespace {

// Sets just what the expected lines show: a pair is named by its left sheet, so the right one
// stays unset.
report::PairSummary pair(const char* left_sheet, long flagged) {
  report::PairSummary p;
  p.left.sheet = left_sheet;
  p.flagged = flagged;
  return p;
}

// The one line a saved run leaves on a terminal.
TEST(ReportWrittenLine, PathAndFlaggedRowsPerPair) {
  struct Case {
    std::vector<report::PairSummary> pairs;
    const char* expected;
  };
  const Case cases[] = {
      {{pair("L", 0)}, "velmora: report written to out/r.xlsx (0 rows flagged)"},
      {{pair("L", 1)}, "velmora: report written to out/r.xlsx (1 row flagged)"},
      {{pair("L", 12)}, "velmora: report written to out/r.xlsx (12 rows flagged)"},
      {{pair("売上", 2), pair("在庫", 0)},
       "velmora: report written to out/r.xlsx (売上: 2 rows flagged, 在庫: 0 rows flagged)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(report_written_line(job::RunResult{"out/r.xlsx", c.pairs}), c.expected);
  }
}

}  // namespace
}  // namespace app
