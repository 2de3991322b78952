/*
 * Checks the values, styles and absent cells that one detail row leaves in the report sheet. The
 * tests fill a left and a right source sheet, pass alignment steps to write_detail_row, mostly
 * through the fixture's write(), and read the result back. Paired rows come first, then rows found
 * on one side alone, then how source styles carry over and what the target columns restrict. The
 * last test builds the same rows a second way, with fxr, cpr and muxr, and compares the two sheets
 * cell by cell.
 */
#include "report/detail_row.h"

#include <gtest/gtest.h>

#include "matching/target_columns.h"
#include "report/constants.h"
#include "report/test_sheets.h"

namespace report {
namespace {

using namespace report::testing;
using matching::Step;
using matching::StepKind;

// The change marker as a std::string, so that + can join it to literals: "100" + mk + "150" is the
// merged text of a cell that went from 100 to 150.
const std::string mk(chgmk);

// One expected cell. The value carries its type too, so num(1) does not match text("1"), and none
// (no value) does not match text("").
struct Expect {
  const char* cell;
  xlsx::CellValue value;
};

// Uses EXPECT rather than ASSERT, so one run reports each wrong cell of the table by its name
// instead of stopping at the first.
void expect_cells(const xlsx::Worksheet& ws, const std::vector<Expect>& table) {
  for (const auto& e : table) EXPECT_EQ(at(ws, e.cell), e.value) << e.cell;
}

// Left and right sheets of one source workbook, and the report's detail sheet; cmax = 3 puts the
// blocks at O:Q, S:U and W:Y with the gutters N, R, V and Z.
class DetailRowTest : public ::testing::Test {
 protected:
  // Row 5 is the first detail row, where =ROW() - 4 counts 1. The layout is fixed at three
  // columns, so shorter source rows are treated as having missing values up to column C.
  void write(const Step& step, int ridx = 5) {
    write_detail_row(ws1, ws2, step, detail_layout(3), columns, ridx, tws, memo);
  }

  // Left unset, it puts all three columns into the joined texts, as the "" case of the flag test
  // shows.
  matching::TargetColumns columns;

  // The order of these members matters: the sheets are references into their workbooks, and the
  // memo is built from tws, so each must follow what it refers to. Some tests add more sheets to
  // the report while tws is in use.
  xlsx::Workbook src;
  xlsx::Worksheet& ws1 = src.add_sheet("L");
  xlsx::Worksheet& ws2 = src.add_sheet("R");
  xlsx::Workbook report;
  xlsx::Worksheet& tws = report.add_sheet(std::string(detail_sheet_title));
  StyleMemo memo{tws};
};

// Covers an equal, a changed and an added cell in one row. The missing value in C1 joins as one
// space, hence "Tokyo100 " with nine characters, like "Tokyo150x", and the 18 in the ratio.
TEST_F(DetailRowTest, PairWritesBlocksMergedViewFlagAndRatio) {
  put_row(ws1, 1, {text("Tokyo"), num(100), none});
  put_row(ws2, 1, {text("Tokyo"), num(150), text("x")});
  write({StepKind::pair, 1, 1});
  expect_cells(tws, {
                        {"A5", xlsx::Formula{"=ROW() - 4"}},
                        {"B5", text("Tokyo100 ")},
                        {"C5", text("Tokyo150x")},
                        {"D5", none},
                        {"E5", none},
                        {"F5", text("x")},
                        {"G5", none},
                        // Tokyo1 and one 0 match: 2 * 7 / 18.
                        {"H5", text("0.78")},
                        {"N5", num(1)},
                        {"O5", text("Tokyo")},
                        {"P5", num(100)},
                        {"Q5", none},
                        {"R5", num(1)},
                        {"S5", text("Tokyo")},
                        {"T5", num(150)},
                        {"U5", text("x")},
                        {"V5", num(1)},
                        {"W5", text("Tokyo")},
                        {"X5", text("100" + mk + "150")},
                        {"Y5", text(mk + "x")},
                        {"Z5", num(1)},
                    });
  xlsx::Alignment left_top;
  left_top.horizontal = "left";
  left_top.vertical = "top";
  for (const char* c : {"A5", "D5", "E5", "F5", "G5"}) {
    EXPECT_EQ(style_at(tws, c).alignment, left_top) << c;
  }
  // The joined texts, the ratio, the gutter number and the unchanged cells get no style of their
  // own, since the source cells have none.
  for (const char* c : {"B5", "C5", "H5", "N5", "O5", "W5"}) EXPECT_FALSE(styled_at(tws, c)) << c;
  for (const char* c : {"X5", "Y5"}) {
    EXPECT_EQ(style_at(tws, c).fill, solid(ccolor)) << c;
    EXPECT_EQ(style_at(tws, c).font, bold_only()) << c;
    EXPECT_TRUE(style_at(tws, c).alignment.shrink_to_fit) << c;
  }
}

// The joined texts compare as strings, so "a1" against "a1.0" sets the flag, while the merged
// block compares values and takes the integer 1 and the double 1.0 as equal. The row is therefore
// flagged with no marked cell. The row numbers differ, 2 and 3, to show which gutter holds which
// side.
TEST_F(DetailRowTest, EqualPairRepeatsLeftRowWithoutMarks) {
  put_row(ws1, 2, {text("a"), num(1), text("")});
  put_row(ws2, 3, {text("a"), 1.0, text("")});
  ws1.set_fill(2, 1, solid(0xFFFF00));
  write({StepKind::pair, 2, 3});
  expect_cells(tws, {{"B5", text("a1")},  // an empty text adds nothing, unlike a missing value
                     {"C5", text("a1.0")},
                     {"F5", text("x")},
                     {"N5", num(2)},
                     {"R5", num(3)},
                     {"W5", text("a")},
                     {"X5", num(1)},
                     {"Y5", text("")}});
  // The left fill survives in the merged block, as the cell did not change.
  EXPECT_EQ(style_at(tws, "W5").fill, solid(0xFFFF00));
  EXPECT_FALSE(styled_at(tws, "X5"));
}

// The reverse of the case above: both rows join to "5" and two spaces, so the flag stays empty and
// the ratio is 1.00, but a number against a text is a changed value and is marked.
TEST_F(DetailRowTest, NumberAndTextOfSameDigitsDifferInMergedBlockOnly) {
  put_row(ws1, 1, {num(5)});
  put_row(ws2, 1, {text("5")});
  write({StepKind::pair, 1, 1});
  expect_cells(tws, {{"F5", text("")}, {"H5", text("1.00")}, {"W5", text("5" + mk + "5")}});
  EXPECT_EQ(style_at(tws, "W5").fill, solid(ccolor));
}

// The marker stands between the old and the new value, so with no old value it comes first. The
// style still starts from the left cell, which exists for its border alone.
TEST_F(DetailRowTest, MissingLeftValueTakesMarkerFirstAndLeftStyle) {
  xlsx::Border border;
  border.bottom = {"thin", xlsx::Color::from_rgb(0xFF0000)};
  ws1.set_border(1, 2, border);  // styled but without a value
  put_row(ws2, 1, {none, text("new")});
  write({StepKind::pair, 1, 1});
  EXPECT_EQ(at(tws, "X5"), text(mk + "new"));
  EXPECT_EQ(style_at(tws, "X5").border, border);
  EXPECT_EQ(style_at(tws, "X5").fill, solid(ccolor));
}

// Gutters N and V hold the left row number, R and Z the right one, so R and Z stay empty here. The
// marker follows the old value, as nothing replaces it.
TEST_F(DetailRowTest, LeftOnlyRowMarksEveryMergedCell) {
  put_row(ws1, 7, {text("gone"), none, num(3)});
  write({StepKind::left_only, 7, 0});
  expect_cells(tws, {{"B5", text("gone 3")},
                     {"C5", none},
                     {"F5", text("x")},
                     {"H5", none},
                     {"N5", num(7)},
                     {"O5", text("gone")},
                     {"R5", none},
                     {"S5", none},
                     {"U5", none},
                     {"V5", num(7)},
                     {"W5", text("gone" + mk)},
                     {"X5", none},
                     {"Y5", text("3" + mk)},
                     {"Z5", none}});
  // X5 is included although B7 has no value: in a one-sided row the whole merged block is marked,
  // empty cells too.
  for (const char* c : {"W5", "X5", "Y5"}) {
    EXPECT_EQ(style_at(tws, c).fill, solid(ccolor)) << c;
    EXPECT_EQ(style_at(tws, c).font, bold_only()) << c;
  }
  EXPECT_FALSE(style_at(tws, "X5").alignment.shrink_to_fit);  // no value was supplied
  EXPECT_EQ(tws.find(5, 19), nullptr);                        // the right block stays unwritten
}

// The mirror case: the row number goes to R and Z, and the missing values around "new" give one
// space on each side of it in the joined text.
TEST_F(DetailRowTest, RightOnlyRowPutsMarkerInFront) {
  put_row(ws2, 4, {none, text("new")});
  write({StepKind::right_only, 0, 4});
  expect_cells(tws, {{"B5", none},
                     {"C5", text(" new ")},
                     {"F5", text("x")},
                     {"H5", none},
                     {"N5", none},
                     {"R5", num(4)},
                     {"T5", text("new")},
                     {"V5", none},
                     {"W5", none},
                     {"X5", text(mk + "new")},
                     {"Z5", num(4)}});
  EXPECT_EQ(style_at(tws, "W5").fill, solid(ccolor));
}

// A text and a formula are different value types, so a source text that looks like a formula must
// reach the joined texts, the blocks and the merged cell as text. The two spaces in B5 stand for
// the missing columns B and C.
TEST_F(DetailRowTest, TextsBeginningWithEqualsStayTexts) {
  put_row(ws1, 1, {text("=SUM(A1:A3)")});
  put_row(ws2, 1, {text("=1+1")});
  write({StepKind::pair, 1, 1});
  expect_cells(tws, {{"B5", text("=SUM(A1:A3)  ")},
                     {"O5", text("=SUM(A1:A3)")},
                     {"S5", text("=1+1")},
                     {"W5", text("=SUM(A1:A3)" + mk + "=1+1")}});
  // The row number is the contrast: it is meant to be calculated, so it must be a Formula and not
  // a text.
  EXPECT_EQ(at(tws, "A5"), xlsx::CellValue(xlsx::Formula{"=ROW() - 4"}));
}

// The two cells are equal in value and style, so the left, right and merged blocks must show the
// same copy. Theme colours have to keep their index and tint rather than turn into fixed RGB
// values.
TEST_F(DetailRowTest, ThemeColouredStylesAreCopiedUnchanged) {
  xlsx::Style s;
  s.font.color = xlsx::Color::from_theme(4, 0.4);
  s.fill = xlsx::Fill::solid(xlsx::Color::from_theme(5, -0.25));
  s.number_format = {14, "m/d/yyyy"};
  s.alignment.wrap_text = true;
  s.named = xlsx::NamedStyle::hyperlink;  // the named style is not one of the copied facets
  put_row(ws1, 1, {text("a")});
  put_row(ws2, 1, {text("a")});
  ws1.set_style(1, 1, s);
  ws2.set_style(1, 1, s);
  write({StepKind::pair, 1, 1});
  xlsx::Style copied = s;
  copied.named = xlsx::NamedStyle::normal;
  for (const char* c : {"O5", "S5", "W5"}) EXPECT_EQ(style_at(tws, c), copied) << c;
}

// Besides the border, the number format and the protection survive. Font, fill and alignment are
// replaced whole: size 14 and the red colour go, not just the weight.
TEST_F(DetailRowTest, ChangedCellKeepsBorderButLosesFontAndFill) {
  xlsx::Style s;
  s.font.color = xlsx::Color::from_rgb(0xFF0000);
  s.font.bold = true;
  s.font.size = 14;
  s.fill = solid(0xFFFF00);
  s.border.left = {"thin", std::nullopt};
  s.number_format = {2, "0.00"};
  s.protection.locked = false;
  s.alignment.horizontal = "right";
  ws1.set_value(1, 1, 1.5);
  ws1.set_style(1, 1, s);
  ws2.set_value(1, 1, 2.5);
  write({StepKind::pair, 1, 1});
  xlsx::Style want = s;
  want.font = bold_only();
  want.fill = solid(ccolor);
  // Starting from an empty alignment shows that the source's "right" is dropped, not combined with
  // shrink to fit.
  want.alignment = xlsx::Alignment{};
  want.alignment.shrink_to_fit = true;
  EXPECT_EQ(style_at(tws, "W5"), want);
  EXPECT_EQ(style_at(tws, "O5"), s);  // the left block keeps the look of the source
}

// A target columns setting and the texts it should give in B, C, F and H.
struct FlagCase {
  const char* target_columns;
  const char* b;
  const char* c;
  const char* f;
  const char* h;
};

// Only the flag part of the target columns restricts the joined texts, and so F and H; the merged
// block marks every differing column whatever the setting.
TEST_F(DetailRowTest, FlagPartRestrictsJoinedTextsOnly) {
  // The ratio is twice the matching characters over the total length: "ab " and "xb " share two of
  // three, 2 * 2 / 6 = 0.67, and "a " and "x " share one of two, 2 * 1 / 4 = 0.50. Two empty texts
  // count as equal, 1.00.
  const FlagCase cases[] = {
      {"", "ab ", "xb ", "x", "0.67"},
      {"A", "ab ", "xb ", "x", "0.67"},  // the alignment part plays no role here
      {"/B", "b", "b", "", "1.00"},
      {"/A,C", "a ", "x ", "x", "0.50"},
      {"/Z", "", "", "", "1.00"},  // names no column of the blocks
  };
  put_row(ws1, 1, {text("a"), text("b")});
  put_row(ws2, 1, {text("x"), text("b")});
  for (const auto& k : cases) {
    matching::set_target_columns(columns, k.target_columns);
    // Each setting writes row 5 again, so it gets a sheet of its own. The memo made for tws can
    // serve it because both sheets belong to the same report workbook.
    xlsx::Worksheet& t = report.add_sheet(k.target_columns);
    write_detail_row(ws1, ws2, {StepKind::pair, 1, 1}, detail_layout(3), columns, 5, t, memo);
    EXPECT_EQ(at(t, "B5"), text(k.b)) << k.target_columns;
    EXPECT_EQ(at(t, "C5"), text(k.c)) << k.target_columns;
    EXPECT_EQ(at(t, "F5"), text(k.f)) << k.target_columns;
    EXPECT_EQ(at(t, "H5"), text(k.h)) << k.target_columns;
    EXPECT_EQ(at(t, "W5"), text("a" + mk + "x")) << k.target_columns;
    EXPECT_EQ(at(t, "X5"), text("b")) << k.target_columns;
  }
  // A one-sided row is flagged even when the joined text is empty.
  matching::set_target_columns(columns, "/Z");
  write({StepKind::left_only, 1, 0}, 6);
  // The left row exists, so its joined text is an empty text and not a missing value, even with no
  // column counted.
  EXPECT_EQ(at(tws, "B6"), text(""));
  EXPECT_EQ(at(tws, "F6"), text("x"));
}

// The row writer writes left to right for speed; it must leave exactly what the single
// operations leave when called in their natural order.
TEST_F(DetailRowTest, RowWriterMatchesSingleOperations) {
  xlsx::Style s;
  s.font.italic = true;
  s.alignment.vertical = "center";
  put_row(ws1, 1, {text("a"), num(2), none});
  put_row(ws1, 2, {text("b"), none, 3.5});
  put_row(ws2, 1, {text("a"), num(3), text("t")});
  ws1.set_style(1, 2, s);
  ws2.set_style(1, 3, s);
  // One step of each kind, so both the two-sided and the one-sided paths are compared. Between
  // them the rows hold equal, changed and missing cells, with a style on a changed left cell and
  // on a right cell that has no left value.
  const Step steps[] = {
      {StepKind::pair, 1, 1}, {StepKind::left_only, 2, 0}, {StepKind::right_only, 0, 1}};
  const DetailLayout g = detail_layout(3);
  xlsx::Worksheet& by_ops = report.add_sheet("ops");
  // A memo of its own keeps the second build from reusing styles that the row writer has already
  // worked out.
  StyleMemo ops_memo{by_ops};
  int r = 5;
  for (const Step& st : steps) {
    write(st, r);
    const bool l = st.kind != StepKind::right_only, rt = st.kind != StepKind::left_only;
    by_ops.set_value(r, 1, xlsx::Formula{"=ROW() - 4"});
    fxr(by_ops, r, ops_memo);
    // The 2 here and the 3 below are columns B and C, for the joined texts of the left and the
    // right row.
    if (l) cpr(ws1, by_ops, st.left_row, g.sidx1, g.cmax, r, 2, columns, ops_memo);
    if (rt) cpr(ws2, by_ops, st.right_row, g.sidx2, g.cmax, r, 3, columns, ops_memo);
    // A null sheet stands for the absent side, whose row number in the step is 0.
    muxr(l ? &ws1 : nullptr, rt ? &ws2 : nullptr, by_ops, st.left_row, st.right_row, g.sidx3,
         g.cmax, r, ops_memo);
    ++r;
  }
  for (int row = 5; row < r; ++row) {
    // Runs through the last gutter, one column past the merged block: column 26, Z, with three
    // columns a block.
    for (int c = 1; c <= g.eidx3 + 1; ++c) {
      if (c == 6 || c == 8) continue;  // F and H are written by the step itself
      EXPECT_EQ(tws.value(row, c), by_ops.value(row, c)) << row << "," << c;
      EXPECT_EQ(tws.style(row, c), by_ops.style(row, c)) << row << "," << c;
      // A cell that was never written reads like an empty one through value() and style(), so its
      // presence is compared as well.
      EXPECT_EQ(tws.find(row, c) == nullptr, by_ops.find(row, c) == nullptr) << row << "," << c;
    }
  }
}

}  // namespace
}  // namespace report
