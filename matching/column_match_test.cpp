/*
 * Checks the pairing with a table of header lists and their expected unified columns, then follows
 * a small worksheet through header reading and re-layout. The table cases compare whole column
 * lists, so both the partners and their order must agree. The last test joins match_columns,
 * right_sources and the worksheet's with_columns, as a caller showing both sheets side by side
 * would.
 */
#include "matching/column_match.h"

#include <gtest/gtest.h>

#include "xlsx/model/style_table.h"

namespace matching {

// GoogleTest finds this by argument-dependent lookup, so it stands in the type's own namespace; a
// failure then prints pairs such as 1→2.
void PrintTo(const UnifiedColumn& c, std::ostream* os) { *os << c.left << "→" << c.right; }

namespace {

using Columns = std::vector<UnifiedColumn>;

struct MatchCase {
  const char* name;
  std::vector<std::string> left;
  std::vector<std::string> right;
  Columns expected;
};

class ColumnMatchTable : public ::testing::TestWithParam<MatchCase> {};

TEST_P(ColumnMatchTable, PairsColumnsInTheUnifiedOrder) {
  const MatchCase& c = GetParam();
  EXPECT_EQ(match_columns(c.left, c.right).columns, c.expected) << c.name;
}

// In "duplicates" the left "x" columns take right 2 and 3 and "y" takes right 1. Right 4 is left
// over and goes after the entry holding right 3, which puts it before "y".
INSTANTIATE_TEST_SUITE_P(
    Headers, ColumnMatchTable,
    ::testing::Values(
        MatchCase{"same", {"id", "name"}, {"id", "name"}, {{1, 1}, {2, 2}}},
        // A right-only column stands after the column before it in the right sheet.
        MatchCase{"inserted",
                  {"id", "name", "price"},
                  {"id", "name", "stock", "price"},
                  {{1, 1}, {2, 2}, {0, 3}, {3, 4}}},
        MatchCase{
            "inserted first", {"id", "name"}, {"new", "id", "name"}, {{0, 1}, {1, 2}, {2, 3}}},
        MatchCase{"deleted", {"id", "name", "price"}, {"id", "price"}, {{1, 1}, {2, 0}, {3, 2}}},
        MatchCase{
            "moved", {"id", "name", "price"}, {"price", "id", "name"}, {{1, 2}, {2, 3}, {3, 1}}},
        MatchCase{"swapped", {"a", "b", "c"}, {"a", "c", "b"}, {{1, 1}, {2, 3}, {3, 2}}},
        MatchCase{"renamed", {"id", "unit price"}, {"id", "Unit Prices"}, {{1, 1}, {2, 2}}},
        MatchCase{"case only", {"ID", "NAME"}, {"id", "name"}, {{1, 1}, {2, 2}}},
        MatchCase{"nothing alike", {"id", "sku"}, {"id", "weight"}, {{1, 1}, {0, 2}, {2, 0}}},
        // Duplicates pair k-th to k-th; the extra one is one-sided.
        MatchCase{
            "duplicates", {"x", "x", "y"}, {"y", "x", "x", "x"}, {{1, 2}, {2, 3}, {0, 4}, {3, 1}}},
        // Empty headers pair only among themselves, by position.
        MatchCase{
            "empty headers", {"", "id", ""}, {"id", "", "", ""}, {{1, 2}, {2, 1}, {3, 3}, {0, 4}}},
        // An exact partner wins over a similar one met earlier.
        MatchCase{"exact first", {"amount", "amounts"}, {"amounts", "amount"}, {{1, 2}, {2, 1}}}),
    [](const auto& info) {
      // GoogleTest allows only letters, digits and underscores in these names, so "inserted first"
      // becomes "inserted_first". Names must also stay unique after the replacement.
      std::string n = info.param.name;
      for (char& ch : n) {
        if (ch == ' ') ch = '_';
      }
      return n;
    });

TEST(ColumnMatch, HeaderTextsAreTrimmedTextForms) {
  xlsx::StyleTable styles;
  xlsx::Worksheet ws("s", &styles);
  // U+3000 is a white-space character of three UTF-8 bytes, so this covers the code-point stepping
  // at the front as well as the plain space at the end.
  ws.set_value(1, 1, std::string("\u3000id "));
  ws.set_value(1, 2, std::int64_t{2024});
  EXPECT_EQ(header_texts(ws, 1, 3), (std::vector<std::string>{"id", "2024", ""}));
}

TEST(ColumnMatch, LaysASheetOutInTheUnifiedOrder) {
  xlsx::StyleTable styles;
  xlsx::Worksheet ws("s", &styles);
  for (int c = 1; c <= 3; ++c) ws.set_value(1, c, std::string(1, static_cast<char>('a' + c - 1)));
  // Only column 3 gets a width, to show that widths travel with their column.
  ws.set_column_width(3, 20);
  // Gives {1,3}, {2,0}, {3,1}, {0,2}: "b" follows "a", its neighbour in the right sheet. The right
  // sources are therefore 3, 0, 1, 2.
  const ColumnMatch match = match_columns({"c", "x", "a"}, {"a", "b", "c"});
  const xlsx::Worksheet right = ws.with_columns(match.right_sources());
  EXPECT_EQ(right.max_col(), match.width());
  EXPECT_EQ(right.value(1, 1), xlsx::CellValue(std::string("c")));
  EXPECT_EQ(right.column_width(1), 20);
  EXPECT_FALSE(xlsx::has_value(right.value(1, 2)));  // "x" is the left sheet's only
  EXPECT_EQ(right.value(1, 3), xlsx::CellValue(std::string("a")));
  EXPECT_EQ(source_letters(match.columns[1]), "B → —");
  EXPECT_EQ(to_unified({1, 2}, match), (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace matching
