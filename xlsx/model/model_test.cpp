#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

#include "xlsx/model/cell_ref.h"
#include "xlsx/model/error.h"
#include "xlsx/model/parallel_parts.h"
#include "xlsx/model/workbook.h"

namespace xlsx {
namespace {

TEST(ColumnLetters, RoundTripTable) {
  // The pairs sit on both sides of a carry: 26 is Z and 27 is AA, 702 is ZZ and 703 is AAA.
  const struct {
    int n;
    const char* letters;
  } cases[] = {{1, "A"},   {26, "Z"},   {27, "AA"},   {52, "AZ"},
               {53, "BA"}, {702, "ZZ"}, {703, "AAA"}, {16384, "XFD"}};
  for (const auto& c : cases) {
    EXPECT_EQ(column_letters(c.n), c.letters) << c.n;
    EXPECT_EQ(column_number(c.letters), c.n) << c.letters;
  }
  // XFE would be column 16385, one past the last; 0 is the failure result, as real columns start
  // at 1.
  EXPECT_EQ(column_number("XFE"), 0);
  EXPECT_EQ(column_number("a1"), 0);
}

TEST(CellRefParse, AcceptsLowerCaseAndRejectsBeyondLimits) {
  EXPECT_EQ(parse_cell_ref("b3").row, 3);
  EXPECT_EQ(parse_cell_ref("b3").col, 2);
  EXPECT_EQ(parse_cell_ref("XFD1048576").col, 16384);
  // One row past the limit. Row 0 marks a failed parse, so the text A0 cannot name a cell either.
  EXPECT_EQ(parse_cell_ref("XFD1048577").row, 0);
  EXPECT_EQ(parse_cell_ref("A0").row, 0);
  EXPECT_EQ(parse_cell_ref("A").row, 0);
}

TEST(Worksheet, SparseCellsInAnyOrderAndExtent) {
  Workbook wb;
  Worksheet& ws = wb.add_sheet("s");
  EXPECT_EQ(ws.max_row(), 1);
  EXPECT_EQ(ws.max_col(), 1);
  ws.set_value(5, 3, std::string("x"));
  ws.set_value(2, 7, std::int64_t{4});
  ws.set_value(5, 1, 1.5);
  EXPECT_EQ(ws.max_row(), 5);
  EXPECT_EQ(ws.max_col(), 7);
  EXPECT_EQ(xlsx::get<Text>(ws.value(5, 3)), "x");
  EXPECT_EQ(xlsx::get<double>(ws.value(5, 1)), 1.5);
  EXPECT_FALSE(has_value(ws.value(4, 4)));
  EXPECT_EQ(ws.find(4, 4), nullptr);  // reading creates nothing
  EXPECT_EQ(ws.rows().size(), 2u);
  EXPECT_EQ(ws.rows()[0].index, 2);
}

// Rows read into sheets of their own move over whole when they follow the rows already there,
// the extent as adding them one by one would leave it; rows that do not follow stay where they are.
TEST(Worksheet, AppendRowsOfTakesOnlyRowsThatFollow) {
  Workbook wb;
  Worksheet& ws = wb.add_sheet("s");
  ws.set_value(1, 1, std::int64_t{1});
  ws.set_value(2, 3, std::string("b"));
  Worksheet& later = wb.add_sheet("later");
  later.set_value(3, 5, std::string("c"));
  Row tall;
  tall.index = 7;
  tall.height = 30;
  later.add_row(std::move(tall));  // a height only: no part of the extent
  Worksheet& overlapping = wb.add_sheet("overlapping");
  overlapping.set_value(3, 9, std::int64_t{9});
  Worksheet& empty = wb.add_sheet("empty");

  EXPECT_TRUE(ws.append_rows_of(empty));
  ASSERT_TRUE(ws.append_rows_of(later));
  EXPECT_TRUE(later.rows().empty());
  ASSERT_EQ(ws.rows().size(), 4u);
  EXPECT_EQ(ws.rows()[2].index, 3);
  EXPECT_EQ(ws.rows()[3].index, 7);
  EXPECT_EQ(ws.row_height(7), 30);
  EXPECT_EQ(get<Text>(ws.value(3, 5)), "c");
  EXPECT_EQ(ws.max_row(), 3);
  EXPECT_EQ(ws.max_col(), 5);

  EXPECT_FALSE(ws.append_rows_of(overlapping));
  EXPECT_EQ(overlapping.rows().size(), 1u);
  EXPECT_EQ(ws.rows().size(), 4u);
  EXPECT_EQ(ws.max_col(), 5);
}

TEST(Worksheet, CellBeyondXfdIsAnError) {
  Workbook wb;
  Worksheet& ws = wb.add_sheet("s");
  // Each call breaks one limit and keeps the other coordinate valid, so both checks are exercised.
  EXPECT_THROW(ws.cell(1, kMaxColumns + 1), Error);
  EXPECT_THROW(ws.cell(kMaxRows + 1, 1), Error);
}

// Heights are kept bit for bit (a read height is written back as it was); only the one NaN that
// stands for "none" is no height.
TEST(RowHeight, BehavesAsAnOptionalDoubleInOneWord) {
  static_assert(sizeof(RowHeight) == 8);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* name;
    std::optional<double> height;
  } cases[] = {{"none", std::nullopt}, {"zero", 0.0},   {"negative zero", -0.0},
               {"typical", 21.75},     {"huge", 1e300}, {"not a number", nan}};
  for (const auto& c : cases) {
    const RowHeight h = c.height;
    EXPECT_EQ(h.has_value(), c.height.has_value()) << c.name;
    const std::optional<double> back = h;
    ASSERT_EQ(back.has_value(), c.height.has_value()) << c.name;
    if (back) {
      EXPECT_EQ(std::bit_cast<std::uint64_t>(*back), std::bit_cast<std::uint64_t>(*c.height))
          << c.name;
    }
  }
  RowHeight h = 15.0;
  EXPECT_EQ(h, RowHeight(15.0));
  EXPECT_FALSE(h == RowHeight());
  h.reset();
  EXPECT_EQ(h, RowHeight(std::nullopt));
  EXPECT_EQ(RowHeight(0.0), RowHeight(-0.0)) << "heights compare as doubles";
}

TEST(Worksheet, FacetsAreIndependentAndHyperlinkStyleGivesItsFont) {
  Workbook wb;
  Worksheet& ws = wb.add_sheet("s");
  Font big;
  big.size = 18;
  ws.set_named_style(1, 1, NamedStyle::hyperlink);
  EXPECT_EQ(ws.style(1, 1).font, Style::hyperlink_font());
  // Set after the named style, the explicit font replaces the hyperlink font, while the name
  // itself stays.
  ws.set_font(1, 1, big);
  ws.set_fill(1, 1, Fill::solid(Color::from_rgb(0xC0C0C0)));
  EXPECT_EQ(ws.style(1, 1).font, big);
  EXPECT_EQ(ws.style(1, 1).named, NamedStyle::hyperlink);
  // The colour was given without alpha and is stored as opaque ARGB.
  EXPECT_EQ(ws.style(1, 1).fill.fg->argb, 0xFFC0C0C0u);
  EXPECT_TRUE(ws.has_style(1, 1));
  EXPECT_FALSE(ws.has_style(1, 2));
  // Equal styles share one id.
  ws.set_style(2, 2, ws.style(1, 1));
  EXPECT_EQ(ws.style_id(2, 2), ws.style_id(1, 1));
}

// Makes styles that differ in font size alone, so that size decides which of them are equal.
Style with_size(double size) {
  Style s;
  s.font.size = size;
  return s;
}

TEST(StyleTable, MapStylesKeepsIdsAndReferencesAndTheIndexFollows) {
  StyleTable table;
  const std::uint32_t ten = table.intern(with_size(10));
  const std::uint32_t twelve = table.intern(with_size(12));
  const std::uint32_t fourteen = table.intern(with_size(14));
  // Held across map_styles to show that entries are changed in place and not moved.
  const Style& twelve_ref = table.get(twelve);

  // 12 becomes 10: two ids now hold equal styles; 14 becomes 20, which was not there before.
  table.map_styles([](Style s) {
    if (s.font.size == 12) s.font.size = 10;
    if (s.font.size == 14) s.font.size = 20;
    return s;
  });

  // The default style plus the three interned ones; the two that became equal are not merged.
  ASSERT_EQ(table.size(), 4u);
  EXPECT_EQ(&table.get(twelve), &twelve_ref);
  EXPECT_EQ(table.get(twelve), with_size(10));
  EXPECT_EQ(table.get(0), Style{});
  // Ids 1 and 2 both hold size 10 now, and the lookup gives the lower one.
  EXPECT_EQ(table.intern(with_size(10)), ten);
  EXPECT_EQ(table.intern(with_size(20)), fourteen);
  EXPECT_EQ(table.intern(with_size(14)), 4u);  // gone from the index: a new id
  EXPECT_EQ(table.intern(Style{}), 0u);
}

TEST(StyleTable, MapStylesThatThrowsLeavesAnIndexOfWhatTheTableHolds) {
  StyleTable table;
  const std::uint32_t twenty = table.intern(with_size(20));
  const std::uint32_t thirty = table.intern(with_size(30));
  EXPECT_THROW(table.map_styles([](Style s) {
    // Size 20 has the lower id and is already changed to 21 when size 30 throws.
    if (s.font.size == 30) throw std::runtime_error("stop");
    if (s.font.size == 20) s.font.size = 21;
    return s;
  }),
               std::runtime_error);
  // The change made before the throw is kept, not rolled back, and the index must find it under
  // its old id.
  EXPECT_EQ(table.get(twenty), with_size(21));
  EXPECT_EQ(table.intern(with_size(21)), twenty);
  EXPECT_EQ(table.intern(with_size(30)), thirty);
  EXPECT_EQ(table.size(), 3u);
}

}  // namespace
}  // namespace xlsx

// A long sheet laid out in another column order is copied in parts on several threads; every
// row comes out as one thread would make it: in order, its cells ascending, a column without a
// source empty, the shared texts shared.
TEST(Worksheet, WithColumnsLaysOutEveryRowOfALongSheet) {
  xlsx::StyleTable styles;
  xlsx::Worksheet ws("s", &styles);
  const xlsx::Text shared(std::string(40, 'x'));
  constexpr int rows = 70000;
  for (int r = 1; r <= rows; ++r) {
    ws.set_value(r, 1, static_cast<std::int64_t>(r));
    ws.set_value(r, 2, shared);
    if (r % 3 == 0) ws.set_value(r, 3, std::string("c"));
  }
  const xlsx::Worksheet out = ws.with_columns({3, 0, 1, 2});
  ASSERT_EQ(out.rows().size(), static_cast<std::size_t>(rows));
  EXPECT_EQ(out.max_col(), 4);
  for (int r = 1; r <= rows; ++r) {
    const xlsx::Row& row = out.rows()[static_cast<std::size_t>(r - 1)];
    ASSERT_EQ(row.index, r);
    ASSERT_EQ(row.cells.size(), r % 3 == 0 ? 3u : 2u) << r;
    for (std::size_t k = 1; k < row.cells.size(); ++k) {
      ASSERT_LT(row.cells[k - 1].col, row.cells[k].col) << r;
    }
    ASSERT_EQ(out.value(r, 3), xlsx::CellValue(static_cast<std::int64_t>(r))) << r;
    ASSERT_FALSE(xlsx::has_value(out.value(r, 2))) << r;
  }
  EXPECT_EQ(xlsx::get<xlsx::Text>(out.value(rows, 4)).storage(), shared.storage());
}

// Every part runs once, also when another fails, and the failure of the first failing part comes
// back to the caller.
TEST(ParallelParts, EveryPartRunsAndTheFirstFailureComesBack) {
  std::atomic<int> ran[6] = {};
  auto work = [&](std::size_t part) {
    ++ran[part];
    if (part == 2 || part == 4) throw std::runtime_error("part " + std::to_string(part));
  };
  try {
    xlsx::for_each_part(6, work);
    FAIL() << "no failure came back";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "part 2");
  }
  for (const std::atomic<int>& count : ran) EXPECT_EQ(count, 1);
  xlsx::for_each_part(0, work);  // no part: nothing runs
  EXPECT_EQ(ran[0], 1);
}
