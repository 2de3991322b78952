// Workbooks written and read back through our reader come back as they were modelled.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "xlsx/read/reader.h"
#include "xlsx/read/zip_reader.h"
#include "xlsx/test_support/zip_parts.h"
#include "xlsx/write/writer.h"
#include "xlsx/write/writer_test_workbook.h"

namespace xlsx {
namespace {

// Goes through memory in both directions, so the tests need no files.
Workbook round_trip(const Workbook& book) {
  return read_workbook_from_memory(write_workbook_to_memory(book), "round-trip.xlsx");
}

// Written and read values are kept apart because some kinds cannot come back as they went in: the
// file has fewer cell types than the model.
struct ValueCase {
  const char* name;
  CellValue written;
  CellValue read;  // what the reader yields
};

TEST(WriterRoundTrip, EveryValueKindReadsBack) {
  const std::string long_text(40000, 'a');
  // Dates, times and durations are all stored as a number of days, and the number format is what
  // tells them apart: 36 hours is 1.5 days. The 1900 date system counts a 29 February 1900 that
  // did not exist, as serial 60. So 28 February is 59 and 1 March is 61, and the cases on either
  // side would be a day off if the writer and the reader treated that gap differently.
  const std::vector<ValueCase> cases = {
      {"text", std::string("plain"), std::string("plain")},
      {"empty text", std::string(), std::string()},
      {"japanese", std::string("詳細シート　全角"), std::string("詳細シート　全角")},
      {"leading and trailing blanks", std::string("  a \n"), std::string("  a \n")},
      {"control characters", std::string("a\x01\x1f\tb\r\nc"), std::string("a\x01\x1f\tb\r\nc")},
      {"literal escape", std::string("_x0041_ and _x005F_"), std::string("_x0041_ and _x005F_")},
      {"markup", std::string("<b>&amp;\"'"), std::string("<b>&amp;\"'")},
      {"text like a formula", std::string("=SUM(A1)"), std::string("=SUM(A1)")},
      {"cut to the cell limit", long_text, std::string(32767, 'a')},
      {"integer", std::int64_t{-1234567890123}, std::int64_t{-1234567890123}},
      {"real", 0.1 + 0.2, 0.1 + 0.2},
      {"tiny real", 1e-300, 1e-300},
      {"true", true, true},
      {"false", false, false},
      {"error", ErrorCode{"#N/A"}, ErrorCode{"#N/A"}},
      {"not a number", std::numeric_limits<double>::quiet_NaN(), ErrorCode{"#NUM!"}},
      {"date-time", DateTime{2024, 2, 29, 13, 45, 30, 250000},
       DateTime{2024, 2, 29, 13, 45, 30, 250000}},
      // A date reads back as a date-time at midnight: serials do not tell the two apart.
      {"date", Date{2023, 12, 31}, DateTime{2023, 12, 31}},
      {"date before the phantom day", Date{1900, 2, 28}, DateTime{1900, 2, 28}},
      {"first day", Date{1900, 1, 1}, DateTime{1900, 1, 1}},
      {"date after the phantom day", Date{1900, 3, 1}, DateTime{1900, 3, 1}},
      {"date-time after the phantom day", DateTime{1900, 3, 1, 12}, DateTime{1900, 3, 1, 12}},
      // A whole real is written as "3" and reads back as an integer.
      {"whole real", 3.0, std::int64_t{3}},
      {"time", Time{23, 59, 58, 0}, Time{23, 59, 58, 0}},
      {"duration", Duration{36LL * 3600 * 1000000 + 500000},
       Duration{36LL * 3600 * 1000000 + 500000}},
      {"formula", Formula{"=1+1"}, CellValue{}},
      // The reader yields a formula cell's cached value.
      {"formula with a cached number", Formula{"=1+1", 2.0}, std::int64_t{2}},
      {"formula with a cached text", Formula{"=\"あり\"", std::string("あり")},
       std::string("あり")},
  };
  Workbook book;
  Worksheet& ws = book.add_sheet("values");
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // Each case has a row of its own in column 2, so a failure points to one value by name.
    ws.set_value(static_cast<int>(i) + 1, 2, cases[i].written);
  }
  const Workbook back = round_trip(book);
  const Worksheet& rs = back.sheet(0);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // The comparison includes the type: an integer 3 and a real 3.0 are different values, which is
    // why the whole real above expects an integer.
    EXPECT_EQ(rs.value(static_cast<int>(i) + 1, 2), cases[i].read) << cases[i].name;
  }
}

TEST(WriterRoundTrip, StyleFacetsAndColourKindsReadBack) {
  std::vector<Style> styles;
  // The first style sets many facets at once, with a different kind of colour in several places:
  // theme with tint, plain RGB, indexed, automatic and one with alpha. The long tint also checks
  // that reals are written with enough digits.
  Style s;
  s.font.name = "Meiryo";
  s.font.size = 9.5;
  s.font.bold = true;
  s.font.italic = true;
  s.font.underline = "double";
  s.font.strike = true;
  s.font.color = Color::from_theme(4, -0.249977111117893);
  s.font.vert_align = "subscript";
  s.fill = Fill::solid(Color::from_rgb(0xB09EB9));
  s.border.left = BorderSide{"thin", Color::from_indexed(64)};
  s.border.bottom = BorderSide{"double", Color::automatic()};
  s.border.diagonal = BorderSide{"dashed", Color::from_argb(0x80123456)};
  s.border.diagonal_down = true;
  // The code is what counts here; id 0 belongs to the General format and cannot be the id this
  // format is written under.
  s.number_format = NumberFormat{0, "#,##0.000"};
  s.protection = Protection{false, true};
  s.alignment.horizontal = "centerContinuous";
  s.alignment.vertical = "top";
  s.alignment.wrap_text = true;
  s.alignment.indent = 2;
  s.alignment.text_rotation = 90;
  styles.push_back(s);
  Style g;
  // A gradient fill has its own geometry and colour stops in place of the pattern, so it needs a
  // style of its own.
  g.fill.kind = Fill::Kind::gradient;
  g.fill.gradient_type = "path";
  g.fill.left = 0.5;
  g.fill.right = 0.5;
  g.fill.stops = {{0, Color::from_theme(0)}, {1, Color::from_rgb(0x00FF00)}};
  // Id 10 is the built-in percent format and the code is its standard one.
  g.number_format = NumberFormat{10, "0.00%"};
  styles.push_back(g);
  // The link style pairs the named style with the font that belongs to it.
  Style link;
  link.font = Style::hyperlink_font();
  link.named = NamedStyle::hyperlink;
  styles.push_back(link);
  Style link_bold = link;  // a facet set after the named style replaces that facet only
  link_bold.font.bold = true;
  styles.push_back(link_bold);

  Workbook book;
  Worksheet& ws = book.add_sheet("styles");
  for (std::size_t i = 0; i < styles.size(); ++i) {
    ws.set_style(static_cast<int>(i) + 1, 1, styles[i]);
    ws.set_value(static_cast<int>(i) + 1, 1, 1.5);
  }
  // Row 10 lies apart from the styled rows above, so the row exists for this one cell.
  ws.set_style(10, 1, s);  // a styled cell without a value keeps its style
  const Workbook back = round_trip(book);
  const Worksheet& rs = back.sheet(0);
  for (std::size_t i = 0; i < styles.size(); ++i) {
    const Style& got = rs.style(static_cast<int>(i) + 1, 1);
    const Style& want = styles[i];
    // Facets are compared one at a time so that a failure names the one that was lost.
    EXPECT_EQ(got.font, want.font) << "style " << i;
    EXPECT_EQ(got.fill, want.fill) << "style " << i;
    EXPECT_EQ(got.border, want.border) << "style " << i;
    // The ids are left out of the comparison: a custom format gets a new one on writing, and the
    // code is what has to survive.
    EXPECT_EQ(got.number_format.code, want.number_format.code) << "style " << i;
    EXPECT_EQ(got.protection, want.protection) << "style " << i;
    EXPECT_EQ(got.alignment, want.alignment) << "style " << i;
  }
  // The cell must come back with its fill but still without a value; a blank text or a zero would
  // be a change in the content.
  EXPECT_TRUE(rs.has_style(10, 1));
  EXPECT_EQ(rs.style(10, 1).fill, s.fill);
  EXPECT_FALSE(has_value(rs.value(10, 1)));
}

// Workbooks redefine the locale-dependent built-in ids (currencies, long dates) with codes of
// their own; a copy must keep the code, not fall back on the application's built-in format.
TEST(WriterRoundTrip, RedefinedBuiltInFormatsKeepTheirCodes) {
  // Ids 8 and 59 are given codes that differ from the built-in ones, id 4 is defined with its
  // standard code, and ids 14 and 5 are used without a definition. The cells A1 to E1 use formats
  // 1 to 5 of the list, so the column number is also the format's index.
  const std::string styles =
      R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
      R"(<numFmts count="3"><numFmt numFmtId="8" formatCode="&quot;£&quot;#,##0.00;[Red]-&quot;£&quot;#,##0.00"/>)"
      R"(<numFmt numFmtId="59" formatCode="mmmm d, yyyy"/><numFmt numFmtId="4" formatCode="#,##0.00"/></numFmts>)"
      R"(<fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts>)"
      R"(<fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills>)"
      R"(<borders count="1"><border/></borders>)"
      R"(<cellXfs count="6"><xf/><xf numFmtId="8"/><xf numFmtId="59"/><xf numFmtId="14"/>)"
      R"(<xf numFmtId="5"/><xf numFmtId="4"/></cellXfs></styleSheet>)";
  const Workbook source = read_workbook_from_memory(
      one_sheet_workbook(
          R"(<sheetData><row r="1"><c r="A1" s="1"><v>44.99</v></c>)"
          R"(<c r="B1" s="2"><v>42293</v></c><c r="C1" s="3"><v>42293</v></c>)"
          R"(<c r="D1" s="4"><v>7</v></c><c r="E1" s="5"><v>7</v></c></row></sheetData>)",
          {{"xl/styles.xml", styles}}),
      "formats.xlsx");
  // The written package is looked at twice: as raw styles XML for the ids, and through the reader
  // for the codes.
  const std::string written = write_workbook_to_memory(source);
  const std::string styles_xml = ZipPackage(written, "written.xlsx").read("xl/styles.xml");
  const Workbook back_book = read_workbook_from_memory(written, "written.xlsx");
  const Worksheet& back = back_book.sheet(0);
  // An empty code stands for a format known by its id alone, as for id 5, where the source defines
  // no code and the application chooses one by its locale.
  const struct {
    const char* name;
    int col;
    std::string code;
    bool custom;  // written as a custom format (id 164 or above) rather than the bare id
  } cases[] = {
      {"currency id 8, redefined", 1, "\"£\"#,##0.00;[Red]-\"£\"#,##0.00", true},
      {"long date id 59, redefined", 2, "mmmm d, yyyy", true},
      {"date id 14, standard", 3, "mm-dd-yy", false},
      {"currency id 5, the application's own", 4, "", false},
      {"id 4 redefined with its standard code", 5, "#,##0.00", false},
  };
  for (const auto& c : cases) {
    const NumberFormat& read = source.sheet(0).style(1, c.col).number_format;
    // The source is checked first: if the reader had already lost the code, the comparison after
    // writing would say nothing about the writer.
    ASSERT_EQ(read.code, c.code) << c.name;
    const NumberFormat& got = back.style(1, c.col).number_format;
    EXPECT_EQ(got.code, c.code) << c.name;
    // Ids from 164 up are open to custom formats. A redefined built-in has to move there, since an
    // application could ignore a code given under a built-in id.
    EXPECT_EQ(got.id >= 164, c.custom) << c.name << ": id " << got.id;
    if (!c.custom) {
      // Formats that agree with the built-in one keep their id, so the application goes on
      // adapting them to the user's locale.
      EXPECT_EQ(got.id, read.id) << c.name;
    }
  }
  EXPECT_NE(styles_xml.find("formatCode=\"mmmm d, yyyy\""), std::string::npos) << styles_xml;
  // The old ids must be gone both from the format definitions and from the cell formats that
  // referred to them.
  EXPECT_EQ(styles_xml.find("numFmtId=\"8\""), std::string::npos) << styles_xml;
  EXPECT_EQ(styles_xml.find("numFmtId=\"59\""), std::string::npos) << styles_xml;
  // The long date still reads as a date.
  EXPECT_EQ(back.value(1, 2), CellValue(DateTime{2015, 10, 16}));
}

TEST(WriterRoundTrip, GeometryReadsBack) {
  Workbook book;
  Worksheet& ws = book.add_sheet("geometry");
  ws.set_value(1, 1, std::int64_t{1});
  // The sizes are whole or end in .25 or .5, which a double holds exactly, so they can be compared
  // for equality.
  ws.set_column_width(1, 4.5);
  // Two neighbours of equal width: the file format lets one element cover both, and each must
  // still read back by itself.
  ws.set_column_width(2, 30.25);
  ws.set_column_width(3, 30.25);
  // Column 5 is hidden without a width, column 6 has both settings, and neither may push out the
  // other.
  ws.set_column_hidden(5, true);
  ws.set_column_width(6, 9);
  ws.set_column_hidden(6, true);
  ws.set_row_height(1, 28.5);
  ws.set_row_height(7, 3);  // a row with a height and no cells
  ws.set_default_column_width(12);
  const Workbook back = round_trip(book);
  const Worksheet& rs = back.sheet(0);
  EXPECT_EQ(rs.column_width(1), 4.5);
  EXPECT_EQ(rs.column_width(2), 30.25);
  EXPECT_EQ(rs.column_width(3), 30.25);
  // Column 4 was not touched and must not pick up a width from its neighbours or from the default.
  EXPECT_FALSE(rs.column_width(4).has_value());
  // The map is asked first because at() throws when the column is missing.
  ASSERT_TRUE(rs.columns().count(5));
  EXPECT_TRUE(rs.columns().at(5).hidden);
  EXPECT_TRUE(rs.columns().at(6).hidden);
  EXPECT_EQ(rs.column_width(6), 9);
  EXPECT_EQ(rs.row_height(1), 28.5);
  EXPECT_EQ(rs.row_height(7), 3);
  EXPECT_EQ(rs.default_column_width(), 12);
}

TEST(WriterRoundTrip, SheetsThemeAndCreatorReadBack) {
  Workbook book = writer_test::report_like_workbook();
  // Added after the two sheets of the sample workbook, so it comes back at index 2.
  book.add_sheet("hidden").set_state(SheetState::hidden);
  const Workbook back = round_trip(book);
  EXPECT_EQ(back.sheet_titles(),
            (std::vector<std::string>{"data", writer_test::kDetail, "hidden"}));
  EXPECT_EQ(back.sheet(2).state(), SheetState::hidden);
  EXPECT_NE(back.theme_xml.find("Office"), std::string::npos);
  // Table header cells hold the table's column names.
  EXPECT_EQ(back.sheet(0).value(4, 2), CellValue(std::string("名前")));
  // Had the writer taken the equals sign for a formula, the cell would read back empty, as a
  // formula without a cached result does.
  EXPECT_EQ(back.sheet(1).value(4, 1), CellValue(std::string("=not a formula")));
  // The named style's font.
  EXPECT_EQ(back.sheet(0).style(2, 1).font, Style::hyperlink_font());
}

// A sheet large enough to be deflated in many pieces on several threads.
TEST(WriterRoundTrip, LargeSheetSurvivesChunkedCompression) {
  Workbook book;
  // Column 4 gives 30000 different texts and column 2 another 977, so the shared strings part
  // grows large along with the sheet.
  Worksheet& ws = book.add_sheet("big");
  for (int r = 1; r <= 30000; ++r) {
    ws.set_value(r, 1, std::int64_t{r});
    ws.set_value(r, 2, "text " + std::to_string(r % 977));
    // The added quarter keeps the value from being whole, since a whole real would come back as an
    // integer.
    ws.set_value(r, 3, r + 0.25);
    ws.set_value(r, 4, "unique " + std::to_string(r));
  }
  const Workbook back = round_trip(book);
  const Worksheet& rs = back.sheet(0);
  // Stops the test when rows are missing, before single cells are looked up.
  ASSERT_EQ(rs.max_row(), 30000);
  // Samples from the start, the middle and the last two rows; at row 977 the repeated text wraps
  // to "text 0". Pieces that were lost or joined in the wrong order would shift or damage the
  // later rows.
  for (int r : {1, 977, 15000, 29999, 30000}) {
    EXPECT_EQ(rs.value(r, 1), CellValue(std::int64_t{r}));
    EXPECT_EQ(rs.value(r, 2), CellValue("text " + std::to_string(r % 977)));
    EXPECT_EQ(rs.value(r, 3), CellValue(r + 0.25));
    EXPECT_EQ(rs.value(r, 4), CellValue("unique " + std::to_string(r)));
  }
}

}  // namespace
}  // namespace xlsx
