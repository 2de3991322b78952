// Cell values, extents and sheet dimensions read from small workbooks built from XML strings.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "xlsx/read/reader.h"
#include "xlsx/test_support/zip_parts.h"

namespace xlsx {
namespace {

// Builds small one-sheet packages in memory with one_sheet_workbook, reads them with
// read_workbook_from_memory and compares the resulting Worksheet with values written out by hand.
// Tests that need number formats pass this styles part, and the value table also passes the shared
// strings below. A cell's s attribute is a zero-based position in the cellXfs list: 0 is general,
// 1 a date, 2 the elapsed [h]:mm, 3 a custom date with quoted letters, 4 a number with a quoted h,
// 5 a time of day. Inserting an xf anywhere but at the end therefore shifts the meaning of s in
// the tests.
const char* kStyles =
    R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<numFmts count="3"><numFmt numFmtId="164" formatCode="[h]:mm"/>)"
    R"(<numFmt numFmtId="165" formatCode="yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;"/>)"
    R"(<numFmt numFmtId="166" formatCode="0.00&quot; h&quot;"/></numFmts>)"
    R"(<fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts>)"
    R"(<fills count="1"><fill><patternFill patternType="none"/></fill></fills>)"
    R"(<borders count="1"><border/></borders>)"
    R"(<cellXfs count="6"><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="164"/>)"
    R"(<xf numFmtId="165"/><xf numFmtId="166"/><xf numFmtId="21"/></cellXfs></styleSheet>)";

// Cells with t="s" name these items by zero-based position, so their order matters. Item 1 joins
// its two runs to 東京 都 and must leave out the phonetic rPh text. In item 2, _x000D_ decodes to a
// carriage return and _x005F_ to an underscore; the x0041_ after it must not be decoded in a
// second pass, so the result is "a\rb_x0041_". Item 3 has no text at all and still counts as a
// string.
const char* kSharedStrings =
    R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<si><t>plain</t></si>)"
    R"(<si><r><rPr><b/></rPr><t>東京</t></r><r><t xml:space="preserve"> 都</t></r>)"
    R"(<rPh sb="0" eb="2"><t>トウキョウ</t></rPh><phoneticPr fontId="1"/></si>)"
    R"(<si><t>a_x000D_b_x005F_x0041_</t></si>)"
    R"(<si/></sst>)";

// One row of the value table. An expected CellValue{} means the cell has no value, which is
// different from an expected empty string.
struct ValueCase {
  const char* name;
  const char* cell;  // one <c> element, placed in column A of its own row
  CellValue expected;
};

// Puts all cases into one sheet, a row for each, and reads it once. The name of a case is printed
// when its row fails, as the row number alone says little.
TEST(ReaderCells, ValueKindsFollowTypeAndNumberFormat) {
  // The order of the table gives the row numbers, and the last entry must stay last because a
  // check after the loop looks at its style. The expected type matters as well as the number: 42
  // is an integer, 42.0 and 1E3 are reals. Under a date format 45293.75 is 2024-01-02 at 18:00,
  // since 0.75 of a day is 18 hours, while 0.5 has no whole day and is the time 12:00. Durations
  // count microseconds, so 1.5 days is 36 * 3600 * 1000000.
  const std::vector<ValueCase> cases = {
      {"shared string", R"(<c t="s"><v>0</v></c>)", std::string("plain")},
      {"rich text without phonetic run", R"(<c t="s"><v>1</v></c>)", std::string("東京 都")},
      {"escapes decoded", R"(<c t="s"><v>2</v></c>)", std::string("a\rb_x0041_")},
      {"empty shared string is a value", R"(<c t="s"><v>3</v></c>)", std::string()},
      {"inline rich text",
       R"(<c t="inlineStr"><is><r><t>x</t></r><r><t> y</t></r><rPh><t>z</t></rPh></is></c>)",
       std::string("x y")},
      {"empty inline string", R"(<c t="inlineStr"><is><t/></is></c>)", std::string()},
      {"formula text result", R"(<c t="str"><f>A1</f><v>=not a formula</v></c>)",
       std::string("=not a formula")},
      {"boolean", R"(<c t="b"><v>1</v></c>)", true},
      {"error", R"(<c t="e"><f>1/0</f><v>#DIV/0!</v></c>)", ErrorCode{"#DIV/0!"}},
      {"integer", R"(<c><v>42</v></c>)", std::int64_t{42}},
      {"negative integer", R"(<c t="n"><v>-7</v></c>)", std::int64_t{-7}},
      {"point makes a real", R"(<c><v>42.0</v></c>)", 42.0},
      {"exponent makes a real", R"(<c><v>1E3</v></c>)", 1000.0},
      {"largest 64-bit integers", R"(<c><v>-9223372036854775808</v></c>)",
       std::numeric_limits<std::int64_t>::min()},
      {"eighteen digits", R"(<c><v>-999999999999999999</v></c>)",
       std::int64_t{-999999999999999999}},
      {"spaced and signed integer", R"(<c><v> +12 </v></c>)", std::int64_t{12}},
      {"beyond 64 bits is a real", R"(<c><v>12345678901234567890</v></c>)", 12345678901234567890.0},
      {"formula without cached value", R"(<c><f>1+1</f></c>)", CellValue{}},
      {"style only", R"(<c s="1"/>)", CellValue{}},
      {"date format", R"(<c s="1"><v>45293</v></c>)", DateTime{2024, 1, 2}},
      {"date with fraction", R"(<c s="1"><v>45293.75</v></c>)", DateTime{2024, 1, 2, 18}},
      {"date format below one day is a time", R"(<c s="1"><v>0.5</v></c>)", Time{12}},
      {"elapsed format is a duration", R"(<c s="2"><v>1.5</v></c>)",
       Duration{36LL * 3600 * 1000000}},
      {"quoted date letters in custom format", R"(<c s="3"><v>45293</v></c>)",
       DateTime{2024, 1, 2}},
      {"quoted h is not a time", R"(<c s="4"><v>1.5</v></c>)", 1.5},
      {"time format", R"(<c s="5"><v>0.75</v></c>)", Time{18}},
      {"time format over a day is a date-time", R"(<c s="5"><v>1.25</v></c>)",
       DateTime{1900, 1, 1, 6}},
      {"serial out of range", R"(<c s="1"><v>1E9</v></c>)", ErrorCode{"#VALUE!"}},
      // A date alone reads as the date-time at midnight, as the same cell saved as a serial.
      {"iso date", R"(<c t="d"><v>2024-01-02</v></c>)", DateTime{2024, 1, 2}},
      {"iso date-time", R"(<c t="d"><v>2024-01-02T03:04:05.5</v></c>)",
       DateTime{2024, 1, 2, 3, 4, 5, 500000}},
      {"iso garbage", R"(<c t="d"><v>yesterday</v></c>)", ErrorCode{"#VALUE!"}},
      // Beyond the range of a double, as other readers give it.
      {"overflow is infinity", R"(<c><v>1e309</v></c>)", std::numeric_limits<double>::infinity()},
      {"negative overflow", R"(<c><v>-1e400</v></c>)", -std::numeric_limits<double>::infinity()},
      {"overflow from a long mantissa", R"(<c><v>123456789.5E301</v></c>)",
       std::numeric_limits<double>::infinity()},
      {"overflow of a huge exponent", R"(<c><v>+1e99999999999999999999</v></c>)",
       std::numeric_limits<double>::infinity()},
      {"underflow is zero", R"(<c><v>1e-400</v></c>)", 0.0},
      {"underflow from leading zeros", R"(<c><v>0.000001e-320</v></c>)", 0.0},
      {"overflow under a date format", R"(<c s="1"><v>1e309</v></c>)", ErrorCode{"#VALUE!"}},
      {"an exponent without digits is no number", R"(<c t="str"><v>1e</v></c>)", std::string("1e")},
      // An index past the cell formats shows the default format in the applications.
      {"style index past the cell formats", R"(<c s="99"><v>45293</v></c>)", std::int64_t{45293}},
  };
  std::string data = "<sheetData>";
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // Rows count from 1, so case i lands in row i + 1. The cells carry no r attribute, and as the
    // first of its row each falls into column 1.
    data += "<row r=\"" + std::to_string(i + 1) + "\">" + cases[i].cell + "</row>";
  }
  data += "</sheetData>";
  Workbook wb = read_workbook_from_memory(
      one_sheet_workbook(data,
                         {{"xl/styles.xml", kStyles}, {"xl/sharedStrings.xml", kSharedStrings}}),
      "cells.xlsx");
  const Worksheet& ws = wb.sheet(0);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(ws.value(static_cast<int>(i) + 1, 1), cases[i].expected) << cases[i].name;
  }
  // The last case, an index past the cell formats, has the default style.
  EXPECT_FALSE(ws.has_style(static_cast<int>(cases.size()), 1));
  // Zeros keep the sign of what underflowed.
  const Workbook signed_zero = read_workbook_from_memory(
      one_sheet_workbook(R"(<sheetData><row r="1"><c><v>-1e-400</v></c></row></sheetData>)"),
      "zero.xlsx");
  // The sign needs its own check because -0.0 == 0.0 holds, so a plain comparison would also pass
  // for a positive zero. Taking the value as a double first also shows that the result is a real
  // and not the integer 0.
  const auto* zero = xlsx::get_if<double>(&signed_zero.sheet(0).value(1, 1));
  ASSERT_NE(zero, nullptr);
  EXPECT_TRUE(*zero == 0.0 && std::signbit(*zero)) << *zero;
  // Cases that yield no value, such as a formula without a cached result, keep their rows in the
  // extent.
  EXPECT_EQ(ws.max_row(), static_cast<int>(cases.size()));
  EXPECT_EQ(ws.max_col(), 1);
}

// Excel's Strict save writes dates, times and durations as ISO text where its Transitional save
// writes serials: each case is one value as each save stores it, in a cell of the same format,
// and both must read as one value.
TEST(ReaderCells, IsoCellsReadAsTheSameValueSavedAsASerial) {
  // One value in its two stored forms: serial goes to column A and iso, with t="d", to column B of
  // the same row. The style is the s index that both cells share.
  struct Case {
    const char* name;
    const char* style;
    const char* serial;
    const char* iso;
  };
  // The fixed checks after the loop address rows 1, 3, 6 and 9 by position, so new cases belong at
  // the end. ISO dates near the start of the calendar need care: 1899-12-31 is one day after
  // 1899-12-30, hence serial 1, which reads as 1900-01-01, whereas 1900-03-01 is 61 days after it
  // and reads as written, past the 29 February 1900 that only the serial count has. A fraction
  // such as 10:59:59.9999999999984 must carry through seconds, minutes and hours to 11:00:00.
  const std::vector<Case> cases = {
      {"date only is the date-time at midnight", "1", "45293", "2024-01-02"},
      {"date-time", "1", "45293.75", "2024-01-02T18:00:00"},
      {"duration", "2", "7.6388888888888895E-3", "PT0H11M0.000S"},
      {"long duration", "2", "1.5", "PT36H0M0.000S"},
      {"duration with days", "2", "1.5", "P1DT12H"},
      {"a millisecond that rounds to a second carries", "5", "0.45833333333333331",
       "1899-12-30T10:59:59.9999999999984"},
      {"a date-time that rounds up to the next second", "1", "45293.458333333336",
       "2024-01-02T10:59:59.9999999999984"},
      {"time of day alone", "5", "0.75", "18:00:00"},
      {"serial 1 as Excel writes it", "1", "1", "1899-12-31"},
      {"first day past the phantom day", "1", "61", "1900-03-01"},
  };
  std::string data = "<sheetData>";
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    data += "<row r=\"" + std::to_string(i + 1) + "\"><c s=\"" + c.style + "\"><v>" + c.serial +
            "</v></c><c s=\"" + c.style + "\" t=\"d\"><v>" + c.iso + "</v></c></row>";
  }
  data += "</sheetData>";
  const Workbook wb = read_workbook_from_memory(
      one_sheet_workbook(data, {{"xl/styles.xml", kStyles}}), "both ways.xlsx");
  const Worksheet& ws = wb.sheet(0);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    EXPECT_EQ(ws.value(row, 2), ws.value(row, 1)) << cases[i].name;
    // Two cells that both failed with the same error would compare equal, so errors are ruled out
    // separately.
    EXPECT_FALSE(xlsx::holds_alternative<ErrorCode>(ws.value(row, 2))) << cases[i].name;
  }
  // Equality of the columns cannot show a mistake that both paths share, so some rows are also
  // pinned to known values. Row 3, for example, is 0.0076388... of a day, or 660 seconds, which is
  // 11 minutes.
  EXPECT_EQ(ws.value(1, 2), CellValue(DateTime{2024, 1, 2}));
  EXPECT_EQ(ws.value(3, 2), CellValue(Duration{11LL * 60 * 1000000}));
  EXPECT_EQ(ws.value(6, 2), CellValue(Time{11}));
  EXPECT_EQ(ws.value(9, 2), CellValue(DateTime{1900, 1, 1}));
}

// The 1904 system starts 1462 days later than the 1900 one, so serial 43831 here is the same day
// as 45293 elsewhere: 43831 + 1462 = 45293, or 2024-01-02. The flag comes from workbookPr in the
// workbook part passed in.
TEST(ReaderCells, DateSystem1904) {
  std::string workbook =
      R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
      R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
      R"(<workbookPr date1904="1"/><sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/>)"
      R"(</sheets></workbook>)";
  Workbook wb = read_workbook_from_memory(
      one_sheet_workbook(
          R"(<sheetData><row r="1"><c r="A1" s="1"><v>43831</v></c></row></sheetData>)",
          {{"xl/styles.xml", kStyles}, {"xl/workbook.xml", workbook}}),
      "1904.xlsx");
  EXPECT_TRUE(wb.date1904);
  EXPECT_EQ(wb.sheet(0).value(1, 1), CellValue(DateTime{2024, 1, 2}));
}

TEST(ReaderCells, ReferencesMayBeMissingOrLowerCase) {
  // Rows and cells without r= follow the previous one; references may be lower case; cells out
  // of order are sorted and a repeated cell replaces the earlier one.
  const char* data =
      R"(<sheetData><row><c><v>1</v></c><c><v>2</v></c></row>)"
      R"(<row r="4"><c r="c4"><v>3</v></c><c><v>4</v></c><c r="B4"><v>5</v></c></row>)"
      R"(<row><c r="B5"><v>6</v></c><c r="b5"><v>7</v></c></row></sheetData>)";
  // The first row has no number and becomes row 1. In row 4, c4 is column 3, the cell after it
  // takes column 4, and B4 then steps back to column 2. The last row follows row 4 as row 5, where
  // b5 names the same cell as B5 and its 7 replaces the 6.
  Workbook wb = read_workbook_from_memory(one_sheet_workbook(data), "refs.xlsx");
  const Worksheet& ws = wb.sheet(0);
  EXPECT_EQ(ws.value(1, 1), CellValue(std::int64_t{1}));
  EXPECT_EQ(ws.value(1, 2), CellValue(std::int64_t{2}));
  EXPECT_EQ(ws.value(4, 3), CellValue(std::int64_t{3}));
  EXPECT_EQ(ws.value(4, 4), CellValue(std::int64_t{4}));
  EXPECT_EQ(ws.value(4, 2), CellValue(std::int64_t{5}));
  EXPECT_EQ(ws.value(5, 2), CellValue(std::int64_t{7}));
  ASSERT_NE(ws.find_row(4), nullptr);
  // Three cells with column 2 first shows that the late B4 was sorted into place, not appended.
  EXPECT_EQ(ws.find_row(4)->cells.size(), 3u);
  EXPECT_EQ(ws.find_row(4)->cells[0].col, 2);
  EXPECT_EQ(ws.max_row(), 5);
  EXPECT_EQ(ws.max_col(), 4);
}

// Row 9 holds only a styled cell without a value and still sets the extent, with K as column 11.
// Row 12 has a height but no cells, so its height is kept while the extent stays at 9.
TEST(ReaderCells, ExtentCountsStyleOnlyCellsAndEmptySheetIsOneByOne) {
  Workbook styled = read_workbook_from_memory(
      one_sheet_workbook(
          R"(<sheetData><row r="2"><c r="B2"><v>1</v></c></row><row r="9" ht="30" customHeight="1"><c r="K9" s="1"/></row>)"
          R"(<row r="12" ht="15"/></sheetData>)",
          {{"xl/styles.xml", kStyles}}),
      "extent.xlsx");
  const Worksheet& ws = styled.sheet(0);
  EXPECT_EQ(ws.max_row(), 9);
  EXPECT_EQ(ws.max_col(), 11);
  EXPECT_TRUE(ws.has_style(9, 11));
  EXPECT_FALSE(ws.has_style(2, 2));
  EXPECT_EQ(ws.row_height(9), 30.0);
  EXPECT_EQ(ws.row_height(12), 15.0);
  EXPECT_FALSE(ws.row_height(2).has_value());

  // A sheet without cells reports 1 by 1 rather than 0 by 0, so callers that loop to max_row and
  // max_col visit one empty cell.
  Workbook empty = read_workbook_from_memory(one_sheet_workbook("<sheetData/>"), "empty.xlsx");
  EXPECT_EQ(empty.sheet(0).max_row(), 1);
  EXPECT_EQ(empty.sheet(0).max_col(), 1);
  EXPECT_FALSE(empty.sheet(0).default_column_width().has_value());
}

// A col element covers the columns from min to max inclusive, so the second one gives columns 3, 4
// and 5 an entry each. Hidden is accepted as "1" and as "true".
TEST(ReaderCells, ColumnWidthsAndDefaultWidth) {
  Workbook wb = read_workbook_from_memory(
      one_sheet_workbook(
          R"(<sheetFormatPr defaultColWidth="8.43" defaultRowHeight="15"/>)"
          R"(<cols><col min="1" max="1" width="20.5" customWidth="1"/>)"
          R"(<col min="3" max="5" width="12" hidden="1"/><col min="7" max="7" hidden="true"/></cols>)"
          R"(<sheetData/>)"),
      "widths.xlsx");
  const Worksheet& ws = wb.sheet(0);
  EXPECT_EQ(ws.default_column_width(), 8.43);
  EXPECT_EQ(ws.column_width(1), 20.5);
  // A column without a col element reports no width; the sheet's default of 8.43 is not filled in
  // for it.
  EXPECT_FALSE(ws.column_width(2).has_value());
  for (int c = 3; c <= 5; ++c) {
    EXPECT_EQ(ws.column_width(c), 12.0) << c;
    EXPECT_TRUE(ws.columns().at(c).hidden) << c;
  }
  // Column 7 is hidden but states no width, so its entry must exist with the width left empty.
  ASSERT_TRUE(ws.columns().count(7));
  EXPECT_FALSE(ws.columns().at(7).width.has_value());
  EXPECT_TRUE(ws.columns().at(7).hidden);
}

// A book keeps the texts its cells hold of their own once; books read with one pool share theirs,
// and a book read without keeping texts once gives each cell a block of its own.
TEST(ReaderCells, OwnTextsAreKeptOncePerBookOrPerPool) {
  const std::string bytes = one_sheet_workbook(
      R"(<sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>a note of some length</t></is></c>)"
      R"(<c r="B1" t="inlineStr"><is><t>a note of some length</t></is></c></row></sheetData>)");
  // Equal text does not show sharing, so the test compares the blocks that hold the text.
  const auto storage = [](const Workbook& book, int col) {
    return get<Text>(book.sheet(0).value(1, col)).storage();
  };
  const Workbook alone = read_workbook_from_memory(bytes, "a.xlsx");
  EXPECT_EQ(storage(alone, 1), storage(alone, 2));

  const auto pool = std::make_shared<TextPool>();
  const Workbook left = read_workbook_from_memory(bytes, "l.xlsx", {}, {.shared_texts = pool});
  const Workbook right = read_workbook_from_memory(bytes, "r.xlsx", {}, {.shared_texts = pool});
  // Different columns of different books are compared, so the match covers sharing within a book
  // and across the two.
  EXPECT_EQ(storage(left, 1), storage(right, 2));
  // The first book was read without the pool, so its block must stay apart although the text is
  // the same.
  EXPECT_NE(storage(left, 1), storage(alone, 1));

  const Workbook each = read_workbook_from_memory(bytes, "e.xlsx", {}, {.texts_once = false});
  EXPECT_NE(storage(each, 1), storage(each, 2));
  // Turning the sharing off changes where the text is kept, not what the cell reads as.
  EXPECT_EQ(get<Text>(each.sheet(0).value(1, 2)).view(), "a note of some length");
}

}  // namespace
}  // namespace xlsx
