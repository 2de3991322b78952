#include "report/pair_summary.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "matching/target_columns.h"
#include "report/constants.h"
#include "report/detail_sheet.h"
#include "report/test_sheets.h"

namespace report {

// Readable failure messages.
void PrintTo(const CellDifference& d, std::ostream* os) {
  *os << d.column << ": " << d.left.value_or("(none)") << " | " << d.right.value_or("(none)");
}
void PrintTo(const FlaggedStep& f, std::ostream* os) {
  *os << "step " << f.step << " kind " << static_cast<int>(f.kind) << " rows " << f.left_row << "/"
      << f.right_row << " ratio " << (f.ratio ? std::to_string(*f.ratio) : "(none)");
  for (const CellDifference& d : f.cells) {
    *os << "; ";
    PrintTo(d, os);
  }
}

namespace {

using namespace report::testing;
using matching::StepKind;

class PairSummaryTest : public ::testing::Test {
 protected:
  PairSummary build(double threshold = 0.5, CellListing cells = CellListing::differing) {
    tws = &report.add_sheet(std::string(detail_sheet_title));
    RunHooks hooks;
    hooks.cells = cells;
    return cr_ws(*tws, ws1, ws2, "data/book.xlsx", "Sheet1", "Sheet2", threshold, columns, hooks);
  }

  // The x flags of the detail sheet, as a reviewer counts them.
  long x_flags() const {
    long n = 0;
    for (int r = first_detail_row; r <= tws->max_row(); ++r) n += tws->value(r, 6) == text("x");
    return n;
  }

  matching::TargetColumns columns;
  xlsx::Workbook src;
  xlsx::Worksheet& ws1 = src.add_sheet("Sheet1");
  xlsx::Worksheet& ws2 = src.add_sheet("Sheet2");
  xlsx::Workbook report;
  xlsx::Worksheet* tws = nullptr;
};

// Every kind of step once: an equal pair, a changed pair with a value missing on one side, a
// pair whose values differ (5 against "5") although its joined texts agree, a left-only and a
// right-only row.
TEST_F(PairSummaryTest, CountsAndFlaggedStepsFollowTheDetailSheet) {
  put_row(ws1, 1, {text("head"), text("x")});
  put_row(ws1, 2, {text("gone"), text("zzz")});
  put_row(ws1, 3, {text("same"), num(5)});
  put_row(ws1, 4, {text("k4"), text("old")});
  put_row(ws2, 1, {text("head"), text("x"), text("wide")});
  put_row(ws2, 2, {text("same"), text("5")});
  put_row(ws2, 3, {text("k4"), text("olde")});
  put_row(ws2, 4, {text("new"), text("qqqqqq"), text("ppp")});
  const PairSummary s = build();

  EXPECT_EQ(s.left, (SheetName{"data/book.xlsx", "Sheet1"}));
  EXPECT_EQ(s.right, (SheetName{"data/book.xlsx", "Sheet2"}));
  EXPECT_EQ(s.left_rows, 4);
  EXPECT_EQ(s.right_rows, 4);
  EXPECT_EQ(s.steps, 5);
  EXPECT_EQ(s.equal, 1);  // "same": 5 and "5" read alike in the joined texts
  EXPECT_EQ(s.changed, 2);
  EXPECT_EQ(s.left_only, 1);
  EXPECT_EQ(s.right_only, 1);
  EXPECT_EQ(s.flagged, 4);
  EXPECT_EQ(s.flagged, x_flags());

  const std::vector<FlaggedStep> expected{
      {1, StepKind::pair, 1, 1, 0.67, {{"C", std::nullopt, "wide"}}},
      {2,
       StepKind::left_only,
       2,
       0,
       std::nullopt,
       {{"A", "gone", std::nullopt}, {"B", "zzz", std::nullopt}}},
      {4, StepKind::pair, 4, 3, 0.92, {{"B", "old", "olde"}}},
      {5,
       StepKind::right_only,
       0,
       4,
       std::nullopt,
       {{"A", std::nullopt, "new"}, {"B", std::nullopt, "qqqqqq"}, {"C", std::nullopt, "ppp"}}},
  };
  ASSERT_EQ(s.differences.size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) {
    SCOPED_TRACE("flagged step " + std::to_string(expected[k].step));
    EXPECT_EQ(s.differences[k], expected[k]);
    // The step number is the sequence number of the row holding the x.
    EXPECT_EQ(tws->value(first_detail_row + s.differences[k].step - 1, 6), text("x"));
  }
  // The detail sheet's H shows the same ratios as texts (difflib: 10/15 and 12/13).
  EXPECT_EQ(tws->value(first_detail_row, 8), text("0.67"));
  EXPECT_EQ(tws->value(first_detail_row + 3, 8), text("0.92"));
}

// Without listing, the summary is the same but for the cells.
TEST_F(PairSummaryTest, CellsAreListedOnlyWhenAsked) {
  put_row(ws1, 1, {text("head"), text("x")});
  put_row(ws1, 2, {text("gone"), text("zzz")});
  put_row(ws2, 1, {text("head"), text("y")});
  const PairSummary listed = build(0.1, CellListing::differing);
  const PairSummary bare = build(0.1, CellListing::none);
  ASSERT_EQ(listed.flagged, 2);
  EXPECT_EQ(bare.flagged, listed.flagged);
  ASSERT_EQ(bare.differences.size(), listed.differences.size());
  for (std::size_t k = 0; k < bare.differences.size(); ++k) {
    FlaggedStep without_cells = listed.differences[k];
    EXPECT_FALSE(without_cells.cells.empty());
    without_cells.cells.clear();
    EXPECT_EQ(bare.differences[k], without_cells);
  }
}

// Flags by column B only: a pair that differs in column A alone is not flagged and so not
// listed, and a flagged pair lists every differing column, A included, as the merged block
// marks them.
TEST_F(PairSummaryTest, FlagColumnsDecideWhichStepsAreListed) {
  put_row(ws1, 1, {text("a1"), text("same")});
  put_row(ws1, 2, {text("a2"), text("before")});
  put_row(ws2, 1, {text("A1"), text("same")});
  put_row(ws2, 2, {text("A2"), text("after")});
  ASSERT_TRUE(matching::set_target_columns(columns, "/B"));
  const PairSummary s = build(0.0);
  EXPECT_EQ(s.steps, 2);
  EXPECT_EQ(s.equal, 1);
  EXPECT_EQ(s.changed, 1);
  EXPECT_EQ(s.flagged, x_flags());
  ASSERT_EQ(s.differences.size(), 1u);
  EXPECT_EQ(s.differences[0].step, 2);
  EXPECT_EQ(s.differences[0].cells,
            (std::vector<CellDifference>{{"A", "a2", "A2"}, {"B", "before", "after"}}));
}

// A sheet long enough to be built by two threads, with flagged steps enough to be listed on
// several: the summary still matches the sheet's flags step by step, and every step lists the
// cells that differ in its own rows.
TEST_F(PairSummaryTest, LongSheetBuiltInTwoHalvesMatchesItsFlags) {
  constexpr int rows = 4000;
  for (int r = 1; r <= rows; ++r) {
    put_row(ws1, r, {text("k" + std::to_string(r)), num(r)});
    if (r % 50 != 0) put_row(ws2, r, {text("k" + std::to_string(r)), num(r % 7 == 0 ? -r : r)});
  }
  const PairSummary s = build(0.1);
  EXPECT_EQ(s.flagged, x_flags());
  EXPECT_EQ(s.steps, tws->max_row() - first_detail_row + 1);
  EXPECT_EQ(s.equal + s.changed + s.left_only + s.right_only, s.steps);
  EXPECT_EQ(static_cast<long>(s.differences.size()), s.flagged);
  for (const FlaggedStep& d : s.differences) {
    ASSERT_EQ(tws->value(first_detail_row + d.step - 1, 6), text("x")) << d.step;
    // A changed pair differs somewhere; a one-sided row may be an empty row.
    if (d.kind == StepKind::pair) {
      EXPECT_FALSE(d.cells.empty()) << d.step;
    }
    EXPECT_EQ(d.cells, differing_cells(ws1, ws2, {d.kind, d.left_row, d.right_row}, 2)) << d.step;
  }
  EXPECT_GE(s.differences.size(), 600u);
}

}  // namespace
}  // namespace report
