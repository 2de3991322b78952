// A keyed detail sheet: rows paired by key, the moved rows' mark, the column names, and the key
// column that a sheet does not reach.
#include "report/table_rows.h"

#include <gtest/gtest.h>

#include <string>

#include "report/constants.h"
#include "report/detail_sheet.h"
#include "report/summary_sheet.h"
#include "report/test_sheets.h"

namespace report {
namespace {

using namespace report::testing;

class KeyedSheet : public ::testing::Test {
 protected:
  KeyedSheet() {
    // id|name|qty, re-sorted on the right, with one changed quantity.
    put_row(ws1, 1, {text("id"), text("name"), text("qty")});
    put_row(ws1, 2, {text("k1"), text("apple"), num(1)});
    put_row(ws1, 3, {text("k2"), text("pear"), num(2)});
    put_row(ws1, 4, {text("k3"), text("plum"), num(3)});
    put_row(ws2, 1, {text("id"), none, text("count")});
    put_row(ws2, 2, {text("k3"), text("plum"), num(3)});
    put_row(ws2, 3, {text("k1"), text("apple"), num(1)});
    put_row(ws2, 4, {text("k2"), text("pear"), num(5)});
    options.header_rows = 1;
    options.key_text = "A";
    options.key_columns = {1};
  }

  PairSummary build() {
    xlsx::Worksheet& tws = report.add_sheet(std::string(detail_sheet_title));
    RunHooks hooks;
    hooks.cells = CellListing::differing;
    return cr_ws(tws, ws1, ws2, "book.xlsx", "L", "R", 0.1, columns, hooks, options);
  }

  matching::TargetColumns columns;
  matching::CompareOptions options;
  xlsx::Workbook src;
  xlsx::Worksheet& ws1 = src.add_sheet("L");
  xlsx::Worksheet& ws2 = src.add_sheet("R");
  xlsx::Workbook report;
};

TEST_F(KeyedSheet, PairsByKeyMarksMovesAndNamesColumns) {
  const PairSummary s = build();
  const xlsx::Worksheet& tws = *report.find_sheet(std::string(detail_sheet_title));
  // Header pair, then the left order: k1 (right 3), k2 (right 4), k3 (right 2, moved).
  EXPECT_EQ(s.steps, 4);
  EXPECT_EQ(s.equal, 2);
  EXPECT_EQ(s.changed, 2);  // the header row's third name and k2's quantity
  EXPECT_EQ(s.moved, 1);
  // Blocks of three columns: left gutter N, right gutter R.
  EXPECT_EQ(at(tws, "R6"), num(3));
  EXPECT_EQ(at(tws, "R7"), num(4));
  EXPECT_EQ(at(tws, "R8"), num(2));
  for (const char* cell : {"R5", "R6", "R7"}) {
    EXPECT_EQ(style_at(tws, cell).fill, solid(grey)) << cell;
  }
  EXPECT_EQ(style_at(tws, "R8").fill, solid(mvcolor));
  EXPECT_EQ(style_at(tws, "N8").fill, solid(grey));  // only the right row number is marked
  EXPECT_EQ(at(tws, "F8"), text(""));                // moved but equal: not flagged

  ASSERT_EQ(s.differences.size(), 2u);
  EXPECT_FALSE(s.differences[1].moved);
  EXPECT_EQ(s.differences[1].right_row, 4);
  // Names from the last header row, the right sheet's where the left cell is empty.
  EXPECT_EQ(s.column_names, (std::vector<std::pair<std::string, std::string>>{
                                {"A", "id"}, {"B", "name"}, {"C", "qty"}}));
}

TEST_F(KeyedSheet, MovedFlaggedPairsSayTheyMoved) {
  ws2.set_value(2, 3, std::int64_t{30});  // k3 moved and changed
  const PairSummary s = build();
  ASSERT_EQ(s.differences.size(), 3u);
  EXPECT_EQ(s.differences[2].left_row, 4);
  EXPECT_TRUE(s.differences[2].moved);
}

TEST_F(KeyedSheet, KeyColumnBeyondASheetFailsBeforeAnyDetailRow) {
  options.key_text = "D";
  options.key_columns = {4};
  ws2.set_value(1, 4, std::string("extra"));  // the right sheet reaches D, the left one not
  try {
    build();
    FAIL() << "no error";
  } catch (const KeyColumnError& e) {
    const std::string what = e.what();
    for (const char* piece : {"D", "「L」は 3 列", "「R」は 4 列"}) {
      EXPECT_NE(what.find(piece), std::string::npos) << what;
    }
  }
  EXPECT_TRUE(report.find_sheet(std::string(detail_sheet_title))->rows().empty());
}

TEST(CompareSettingsFooter, OnlyTheSettingsGiven) {
  const struct {
    int header_rows;
    const char* key;
    const char* tail;
  } cases[] = {{0, "", ". target_columns=\"\"."},
               {2, "", ". target_columns=\"\". header_rows=2."},
               {0, "A,C", ". target_columns=\"\". key=\"A,C\"."},
               {1, "B:D", ". target_columns=\"\". header_rows=1. key=\"B:D\"."}};
  for (const auto& c : cases) {
    xlsx::Workbook wb;
    xlsx::Worksheet& ws = wb.add_sheet("S");
    matching::CompareOptions options;
    options.header_rows = c.header_rows;
    options.key_text = c.key;
    if (!options.key_text.empty()) options.key_columns = {1};
    write_summary_tail(ws, 0, 0.1, "target_columns=\"\"", 1, options);
    const auto& footer = xlsx::get<xlsx::Text>(ws.value(38, 2));
    EXPECT_TRUE(std::string_view(footer).ends_with(c.tail)) << std::string_view(footer);
  }
}

}  // namespace
}  // namespace report
