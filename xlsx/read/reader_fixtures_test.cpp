// Known values of the real-world workbooks copied into tests/fixtures/corpus.
#include <gtest/gtest.h>

#include <filesystem>

#include "xlsx/read/reader.h"

namespace xlsx {
namespace {

// A relative path, so the tests find the workbooks only when run from the directory that holds
// tests/.
const std::filesystem::path kDir = "tests/fixtures/corpus";

TEST(ReaderFixtures, BothDateSystemsGiveTheSameValues) {
  // The same workbook saved in the 1900 and the 1904 date system: dates and [h]:mm durations.
  Workbook w1900 = read_workbook(kDir / "calamine__date.xlsx");
  Workbook w1904 = read_workbook(kDir / "calamine__date_1904.xlsx");
  EXPECT_FALSE(w1900.date1904);
  EXPECT_TRUE(w1904.date1904);
  // One set of expectations serves both books: a date's serial depends on the epoch, but a
  // duration such as 255:10:10, 918610 seconds, must not be shifted by it.
  for (const Workbook* wb : {&w1900, &w1904}) {
    const Worksheet& ws = wb->sheet(0);
    EXPECT_EQ(ws.value(1, 1), CellValue(DateTime{2021, 1, 1}));
    EXPECT_EQ(ws.value(2, 1), CellValue(DateTime{2021, 1, 2}));
    EXPECT_EQ(ws.value(3, 1), CellValue(Duration{918'610'000'000}));  // 255:10:10
    EXPECT_EQ(ws.value(1, 2), CellValue(std::int64_t{15}));
    EXPECT_EQ(ws.column_width(1), 11.54);
  }
}

// The 1900 system gives serial 60 to 29 February 1900, a day that never existed. It reads as 28
// February, so rows 4 and 5 hold different serials but equal values, and 1 March follows in row 6.
TEST(ReaderFixtures, SerialsAroundThePhantomLeapDay) {
  Workbook wb = read_workbook(kDir / "readxl__dates-leap-year-1900.xlsx");
  const Worksheet& ws = wb.sheet(0);
  EXPECT_EQ(ws.value(2, 1), CellValue(DateTime{1900, 1, 1, 8}));
  EXPECT_EQ(ws.value(4, 1), CellValue(DateTime{1900, 2, 28, 8}));
  EXPECT_EQ(ws.value(5, 1), CellValue(DateTime{1900, 2, 28, 8}));  // stored as 1900-02-29
  EXPECT_EQ(ws.value(6, 1), CellValue(DateTime{1900, 3, 1, 8}));
  EXPECT_EQ(ws.value(8, 1), CellValue(DateTime{1904, 1, 1, 8}));
}

TEST(ReaderFixtures, PhoneticRunsAreNotText) {
  Workbook wb = read_workbook(kDir / "calamine__rph.xlsx");
  // The gap in the expected text is a full-width space, not an ASCII one.
  EXPECT_EQ(wb.sheet(0).value(1, 1), CellValue(std::string("課きく　毛こ")));
}

TEST(ReaderFixtures, StrictWorkbookReadsLikeTransitional) {
  Workbook wb = read_workbook(kDir / "calamine__strict_iso_paths.xlsx");
  ASSERT_EQ(wb.sheet_count(), 1u);
  const Worksheet& ws = wb.sheet(0);
  EXPECT_EQ(ws.title(), "ml_out");
  EXPECT_EQ(ws.max_row(), 76);
  EXPECT_EQ(ws.max_col(), 18);
  EXPECT_EQ(ws.value(1, 1), CellValue(std::string("Item")));
  EXPECT_EQ(ws.value(2, 2), CellValue(1.5));
  // Both widths are whole multiples of 1/256, which a double holds exactly, so they compare
  // without a tolerance.
  EXPECT_EQ(ws.column_width(1), 21.19921875);
  EXPECT_EQ(ws.column_width(18), 12.59765625);
  EXPECT_EQ(ws.style(2, 2).number_format.id, 2);
  // The colour stays a reference into the theme and is not resolved to RGB, so the theme part has
  // to be kept too.
  EXPECT_EQ(ws.style(1, 1).font.color, Color::from_theme(1));
  EXPECT_FALSE(wb.theme_xml.empty());
}

TEST(ReaderFixtures, ChartSheetIsNotAWorksheetButHiddenSheetsAre) {
  EXPECT_EQ(read_worksheet_titles(kDir / "calamine__any_sheets.xlsx"),
            (std::vector<std::string>{"Visible", "Hidden", "VeryHidden"}));
  // Sheet indexes count worksheets only, in the same order as the titles above, because both
  // readers take the list from the workbook layout.
  Workbook wb = read_workbook(kDir / "calamine__any_sheets.xlsx");
  EXPECT_EQ(wb.sheet(1).state(), SheetState::hidden);
  EXPECT_EQ(wb.sheet(2).state(), SheetState::very_hidden);
}

}  // namespace
}  // namespace xlsx
