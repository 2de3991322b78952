/*
 * Checks terminal_summary against results built by hand: the exact text for each kind of flagged
 * row, the cut to a line limit and the colour codes. one_pair supplies paired rows that differ in
 * column D. A test that replaces those rows must set the counts too, because the summary prints
 * the stored counts and does not derive them from the rows.
 */
#include "app/terminal_summary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

report::FlaggedStep changed(int row, std::string left, std::string right) {
  report::FlaggedStep d;
  d.kind = matching::StepKind::pair;
  d.left_row = row;
  d.right_row = row;
  d.cells = {{"D", std::move(left), std::move(right)}};
  return d;
}

job::RunResult one_pair(int changed_rows) {
  job::RunResult result;
  result.text = "out.xlsx";
  report::PairSummary& p = result.pairs.emplace_back();
  p.left = {"a.xlsx", "L"};
  p.right = {"b.xlsx", "R"};
  for (int k = 0; k < changed_rows; ++k) {
    // Rows start at 2 and values go from k to k + 1, so the first reads 0 → 1, the text the colour
    // test looks for.
    p.differences.push_back(changed(k + 2, std::to_string(k), std::to_string(k + 1)));
  }
  p.changed = changed_rows;
  p.flagged = changed_rows;
  // One step more than the flagged ones, so the two counts differ.
  p.steps = changed_rows + 1;
  return result;
}

std::size_t lines(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(TerminalSummary, EveryKindOfFlaggedRow) {
  job::RunResult result = one_pair(0);
  report::PairSummary& p = result.pairs[0];
  p.differences = {changed(5, "350", "380")};
  // A second cell in the same row: the absent left value prints as ∅, and the tab must come out as
  // a backslash and a t.
  p.differences[0].cells.push_back({"E", std::nullopt, std::string("a\tb")});
  report::FlaggedStep gone;
  gone.kind = matching::StepKind::left_only;
  // right_row keeps its default; the expected "-" needs that to be no positive number.
  gone.left_row = 7;
  gone.cells = {{"A", std::string("k7"), std::nullopt}};
  report::FlaggedStep added;
  added.kind = matching::StepKind::right_only;
  added.right_row = 9;
  // 50 characters pass the limit of 40, so 40 and an ellipsis are expected.
  added.cells = {{"A", std::nullopt, std::string(50, 'x')}};
  p.differences.push_back(gone);
  p.differences.push_back(added);
  p.steps = 12;
  p.changed = 1;
  p.left_only = 1;
  p.right_only = 1;
  p.flagged = 3;
  EXPECT_EQ(app::terminal_summary(result, {}),
            "a.xlsx [L] ⇄ b.xlsx [R]\n"
            "  12 steps, 3 flagged (1 changed, 1 left-only, 1 right-only)\n"
            "  row 5 ⇄ row 5  D: 350 → 380  E: ∅ → a\\tb\n"
            "  row 7 ⇄ -  A: k7\n"
            "  - ⇄ row 9  A: " +
                std::string(40, 'x') +
                "…\n"
                "report: out.xlsx\n");
}

TEST(TerminalSummary, AScreenfulPerPair) {
  struct Case {
    int rows;
    int lines_per_pair;
    std::size_t lines;  // the pair's block and the report line
    bool cut;
  };
  // A limit of 10 leaves room for 10 - 3 = 7 rows. An eighth takes the place of the line that
  // counts the rest, so 8 rows and 30 rows both fill 10 lines, plus the report line.
  const Case cases[] = {
      {0, 10, 3, false},   // nothing flagged: heading, counts, report
      {8, 10, 11, false},  // the last row shows itself rather than a line that counts it
      {9, 10, 11, true},   // 2 + 7 rows + the count of the rest + the report
      {30, 10, 11, true}, {30, 0, 33, false},  // --summary=all
  };
  for (const Case& c : cases) {
    const std::string text = app::terminal_summary(one_pair(c.rows), {false, c.lines_per_pair});
    EXPECT_EQ(lines(text), c.lines) << c.rows << " rows\n" << text;
    EXPECT_EQ(text.find("more flagged rows") != std::string::npos, c.cut) << text;
  }
}

TEST(TerminalSummary, ColoursOnlyWhenAsked) {
  const job::RunResult result = one_pair(1);
  const std::string plain = app::terminal_summary(result, {false, 0});
  const std::string coloured = app::terminal_summary(result, {true, 0});
  EXPECT_EQ(plain.find('\033'), std::string::npos);
  // Each value is reset on its own, which leaves the arrow between them uncoloured.
  EXPECT_NE(coloured.find("\033[31m0\033[m → \033[32m1\033[m"), std::string::npos) << coloured;
}

}  // namespace
