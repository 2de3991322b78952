#include <gtest/gtest.h>

#include "report/column_widths.h"
#include "report/test_sheets.h"

namespace report {
namespace {

using W = std::optional<double>;

struct WidthCase {
  const char* name;
  W default_width;
  std::vector<W> widths;  // stored widths of columns 1..n; the sheet's max column is n
  W major;
  std::vector<W> block;  // what cwdt gives the block's columns over the same n columns
};

TEST(ColumnWidths, MajorWidthAndBlockWidths) {
  const W none;
  const WidthCase cases[] = {
      {"six of ten share 20",
       8.43,
       {20, 20, 12, 20, none, 20, 12, 20, none, 20},
       20,
       {8.43, 8.43, 12, 8.43, 8.43, 8.43, 12, 8.43, 8.43, 8.43}},
      {"exactly half", 9, {10, 20, 10, none}, 10, {9, 20, 9, 9}},
      {"below half", 9, {10, 20, none, none}, none, {10, 20, 9, 9}},
      {"tie goes to the width met first", 9, {12, 20, 20, 12}, 12, {9, 20, 20, 9}},
      {"no default width", none, {10, 10, none}, none, {10, 10, none}},
      {"nothing stored", 9, {none, none}, none, {9, 9}},
  };
  for (const auto& k : cases) {
    xlsx::Workbook wb;
    xlsx::Worksheet& ws = wb.add_sheet("s");
    ws.set_default_column_width(k.default_width);
    const int n = static_cast<int>(k.widths.size());
    ws.set_value(1, n, std::string("last"));
    for (int c = 1; c <= n; ++c) {
      if (k.widths[c - 1]) ws.set_column_width(c, *k.widths[c - 1]);
    }
    EXPECT_EQ(get_major_width(ws), k.major) << k.name;
    xlsx::Worksheet& tws = wb.add_sheet("t");
    cwdt(ws, tws, 15, n);
    for (int c = 1; c <= n; ++c) EXPECT_EQ(tws.column_width(14 + c), k.block[c - 1]) << k.name << c;
    EXPECT_EQ(tws.column_width(14), none) << k.name;
    EXPECT_EQ(tws.column_width(15 + n), none) << k.name;
  }
}

// Only the stored extent counts toward the share; the block may reach past it, and then reads
// the source's columns beyond its max column by the same rules.
TEST(ColumnWidths, ColumnsBeyondTheExtent) {
  xlsx::Workbook wb;
  xlsx::Worksheet& ws = wb.add_sheet("s");
  ws.set_default_column_width(9);
  ws.set_value(1, 2, std::string("b"));
  ws.set_column_width(1, 30);
  ws.set_column_width(3, 30);  // beyond the max column: not counted for the share
  ws.set_column_width(4, 40);
  EXPECT_EQ(get_major_width(ws), 30.0);  // 1 of 2
  EXPECT_EQ(get_major_width(ws, 0.75), std::nullopt);
  xlsx::Worksheet& tws = wb.add_sheet("t");
  cwdt(ws, tws, 15, 5);
  const std::optional<double> want[] = {9, 9, 9, 40, 9};
  for (int c = 1; c <= 5; ++c) EXPECT_EQ(tws.column_width(14 + c), want[c - 1]) << c;
}

TEST(ColumnWidths, ExtentIsMaxRowAndColumn) {
  xlsx::Workbook wb;
  xlsx::Worksheet& ws = wb.add_sheet("s");
  EXPECT_EQ(gmax(ws), std::make_pair(1, 1));
  ws.set_fill(7, 3, testing::solid(0xFF0000));  // a styled cell without a value counts
  EXPECT_EQ(gmax(ws), std::make_pair(7, 3));
}

}  // namespace
}  // namespace report
