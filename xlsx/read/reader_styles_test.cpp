// Style facets, colours and the theme as the styles part states them.
#include <gtest/gtest.h>

#include "xlsx/model/number_formats.h"
#include "xlsx/read/reader.h"
#include "xlsx/test_support/zip_parts.h"

namespace xlsx {
namespace {

// One styles part that touches most facets. Format 1 combines the second font, the solid fill, the
// second border, a custom number format, alignment and protection. Format 2 has the gradient fill,
// a built-in date format and the xfId of the Hyperlink cell style. Format 3 repeats format 0. The
// counts and indexes are tied together, so an entry added in the middle of a list shifts what the
// formats refer to.
const char* kStyles =
    R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<numFmts><numFmt numFmtId="164" formatCode="0.000"/></numFmts>)"
    R"(<fonts count="2"><font><sz val="11"/><color theme="1"/><name val="Calibri"/><family val="2"/><scheme val="minor"/></font>)"
    R"(<font><b/><i val="0"/><u/><strike val="1"/><sz val="22"/><color theme="4" tint="-0.249977111117893"/>)"
    R"(<name val="MS Gothic"/><charset val="128"/><vertAlign val="superscript"/></font></fonts>)"
    R"(<fills count="3"><fill><patternFill patternType="none"/></fill>)"
    R"(<fill><patternFill patternType="solid"><fgColor rgb="FFB09EB9"/><bgColor indexed="64"/></patternFill></fill>)"
    R"(<fill><gradientFill degree="90"><stop position="0"><color rgb="FFFF0000"/></stop>)"
    R"(<stop position="1"><color theme="5" tint="0.5"/></stop></gradientFill></fill></fills>)"
    R"(<borders count="2"><border><left/><right/><top/><bottom/><diagonal/></border>)"
    R"(<border diagonalUp="1"><start style="thin"><color indexed="8"/></start><end style="medium"><color auto="1"/></end>)"
    R"(<top/><bottom style="dashed"><color rgb="696969"/></bottom><diagonal style="thin"/></border></borders>)"
    R"(<cellStyleXfs count="2"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/><xf numFmtId="0" fontId="1" fillId="0" borderId="0"/></cellStyleXfs>)"
    R"(<cellXfs count="4"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>)"
    R"(<xf numFmtId="164" fontId="1" fillId="1" borderId="1" xfId="0" applyAlignment="1">)"
    R"(<alignment horizontal="center" vertical="top" wrapText="1" indent="2" textRotation="45"/>)"
    R"(<protection locked="0" hidden="1"/></xf>)"
    R"(<xf numFmtId="14" fontId="0" fillId="2" borderId="0" xfId="1"/>)"
    R"(<xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/></cellXfs>)"
    R"(<cellStyles count="2"><cellStyle name="Normal" xfId="0" builtinId="0"/><cellStyle name="Hyperlink" xfId="1" builtinId="8"/></cellStyles>)"
    R"(<colors><indexedColors><rgbColor rgb="FF000000"/><rgbColor rgb="FF123456"/></indexedColors></colors>)"
    R"(<dxfs count="1"><dxf><font><b/></font></dxf></dxfs></styleSheet>)";

// Compared as a whole string below, so the content matters less than that it comes through
// unchanged.
const char* kTheme =
    R"(<a:theme xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" name="Custom"/>)";

// Cells A1 to C1 use formats 1 to 3, and D1 has no s attribute, which makes it the unstyled cell
// to compare with.
TEST(ReaderStyles, FacetsAndColoursAsStored) {
  Workbook wb = read_workbook_from_memory(
      one_sheet_workbook(
          R"(<sheetData><row r="1"><c r="A1" s="1"/><c r="B1" s="2"/><c r="C1" s="3"/><c r="D1"/></row></sheetData>)",
          {{"xl/styles.xml", kStyles}, {"xl/theme/theme1.xml", kTheme}}),
      "styles.xlsx");
  const Worksheet& ws = wb.sheet(0);
  EXPECT_EQ(wb.theme_xml, kTheme);
  // Both entries are read from rgbColor elements, in file order.
  EXPECT_EQ(wb.indexed_colors, (std::vector<std::uint32_t>{0xFF000000, 0xFF123456}));

  // Row and column count from 1, so this is A1 with format 1.
  const Style& s = ws.style(1, 1);
  EXPECT_TRUE(s.font.bold);
  // The i element is present with val 0, so its presence alone must not switch italic on.
  EXPECT_FALSE(s.font.italic);
  EXPECT_TRUE(s.font.strike);
  // The u element has no val, which reads as a single underline.
  EXPECT_EQ(s.font.underline, "single");
  EXPECT_EQ(s.font.size, 22.0);
  EXPECT_EQ(s.font.name, "MS Gothic");
  EXPECT_EQ(s.font.charset, 128);
  EXPECT_EQ(s.font.vert_align, "superscript");
  EXPECT_EQ(s.font.color, Color::from_theme(4, -0.249977111117893));
  EXPECT_EQ(s.fill.pattern, "solid");
  EXPECT_EQ(s.fill.fg, Color::from_argb(0xFFB09EB9));
  EXPECT_EQ(s.fill.bg, Color::from_indexed(64));
  EXPECT_TRUE(s.border.diagonal_up);
  // The file names these sides start and end, and they must arrive as left and right.
  EXPECT_EQ(s.border.left.style, "thin");
  EXPECT_EQ(s.border.left.color, Color::from_indexed(8));
  EXPECT_EQ(s.border.right.style, "medium");
  EXPECT_EQ(s.border.right.color, Color::automatic());
  // The file gives six digits here, without the alpha pair that the fill colour above has.
  EXPECT_EQ(s.border.bottom.color, Color::from_rgb(0x696969));
  EXPECT_EQ(s.border.diagonal.style, "thin");
  EXPECT_EQ(s.number_format, (NumberFormat{164, "0.000"}));
  EXPECT_EQ(s.alignment.horizontal, "center");
  EXPECT_EQ(s.alignment.vertical, "top");
  EXPECT_TRUE(s.alignment.wrap_text);
  EXPECT_EQ(s.alignment.indent, 2);
  EXPECT_EQ(s.alignment.text_rotation, 45);
  EXPECT_FALSE(s.protection.locked);
  EXPECT_TRUE(s.protection.hidden);
  // Format 1 has xfId 0, while the Hyperlink cell style refers to 1, so the style stays normal.
  EXPECT_EQ(s.named, NamedStyle::normal);

  const Style& g = ws.style(1, 2);
  EXPECT_EQ(g.fill.kind, Fill::Kind::gradient);
  EXPECT_EQ(g.fill.degree, 90.0);
  ASSERT_EQ(g.fill.stops.size(), 2u);
  EXPECT_EQ(g.fill.stops[1].position, 1.0);
  // The colour sits one level below its stop, so this also shows that it reaches the right stop.
  EXPECT_EQ(g.fill.stops[1].color, Color::from_theme(5, 0.5));
  // Id 14 has no numFmt entry in the part, so the code comes from the built-in table.
  EXPECT_EQ(g.number_format, (NumberFormat{14, "mm-dd-yy"}));
  // The xfId 1 of format 2 equals that of the cell style with builtinId 8, and this match sets the
  // name.
  EXPECT_EQ(g.named, NamedStyle::hyperlink);

  // A format equal to the default is no style, whatever its index.
  EXPECT_FALSE(ws.has_style(1, 3));
  // C1 gets there through format 3 and D1 through having no format; both must end at the default
  // style.
  EXPECT_EQ(ws.style(1, 3), ws.style(1, 4));
  EXPECT_FALSE(ws.has_style(1, 4));
  EXPECT_EQ(ws.style(1, 4).font.name, "Calibri");
  EXPECT_EQ(ws.style(1, 4).font.color, Color::from_theme(1));
}

// A cell has a style when it looks different from an unstyled cell, not when its format index
// is other than 0: producers write the default formatting under other indexes, with duplicate
// font, fill and border entries and apply flags.
TEST(ReaderStyles, DefaultFormattingUnderAnotherIndexIsNoStyle) {
  // Format 0 is the default. Formats 1, 2, 3 and 8 spell the same look in other ways, and formats
  // 4 to 7 each change one thing: font size, fill, alignment or number format.
  const std::string styles =
      R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
      R"(<fonts count="3"><font><sz val="11"/><name val="MS PGothic"/><charset val="128"/></font>)"
      R"(<font><sz val="11"/><name val="MS PGothic"/><charset val="128"/></font>)"
      R"(<font><sz val="12"/><name val="MS PGothic"/><charset val="128"/></font></fonts>)"
      R"(<fills count="3"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill>)"
      R"(<fill><patternFill/></fill></fills>)"
      R"(<borders count="2"><border><left/><right/><top/><bottom/><diagonal/></border><border/></borders>)"
      R"(<cellXfs count="9"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/>)"
      R"(<xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>)"
      R"(<xf numFmtId="0" fontId="1" fillId="0" borderId="1" applyFont="1" applyBorder="1"/>)"
      R"(<xf numFmtId="0" fontId="0" fillId="0" borderId="0"><alignment/><protection locked="1"/></xf>)"
      R"(<xf numFmtId="0" fontId="2" fillId="0" borderId="0"/>)"
      R"(<xf numFmtId="0" fontId="0" fillId="1" borderId="0"/>)"
      R"(<xf numFmtId="0" fontId="0" fillId="0" borderId="0"><alignment vertical="center"/></xf>)"
      R"(<xf numFmtId="49" fontId="0" fillId="0" borderId="0"/>)"
      R"(<xf numFmtId="0" fontId="0" fillId="2" borderId="0"/></cellXfs></styleSheet>)";
  // Each case names a cell format by its index in the part above and tells whether a cell using it
  // counts as styled.
  const struct {
    const char* name;
    int format;
    bool styled;
  } cases[] = {
      {"format 0", 0, false},
      {"a copy of format 0", 1, false},
      {"duplicate font and an empty border entry", 2, false},
      {"default alignment and protection written out", 3, false},
      {"another font size", 4, true},
      {"a pattern fill", 5, true},
      {"an alignment", 6, true},
      {"a number format", 7, true},
      {"a fill without a pattern type", 8, false},
  };
  std::string row = R"(<sheetData><row r="1">)";
  for (const auto& c : cases) {
    // Puts format n into column n + 1 of row 1: format 3 gives cell D1 with s="3". The check below
    // uses the same rule, so the cases must stay within A to Z.
    row += "<c r=\"" + std::string(1, static_cast<char>('A' + c.format)) + "1\" s=\"" +
           std::to_string(c.format) + "\"><v>1</v></c>";
  }
  row += "</row></sheetData>";
  const Workbook wb = read_workbook_from_memory(
      one_sheet_workbook(row, {{"xl/styles.xml", styles}}), "default-styles.xlsx");
  const Worksheet& ws = wb.sheet(0);
  for (const auto& c : cases) {
    EXPECT_EQ(ws.has_style(1, 1 + c.format), c.styled) << c.name;
    // All three fonts share this name, so it must show for styled and unstyled cells alike. An
    // unstyled cell takes it from format 0, not from a built-in default.
    EXPECT_EQ(ws.style(1, 1 + c.format).font.name, "MS PGothic") << c.name;
  }
}

// A font, fill or border index past its list shows the first entry, the default, in the
// applications.
TEST(ReaderStyles, FacetIndexPastItsListReadsAsTheDefault) {
  // Format 1 points past each list: font 5 of 2, fill 9 of 1 and border 7 of 1. Format 2 mixes a
  // valid font with a negative fill index and a built-in number format.
  const std::string styles =
      R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
      R"(<fonts count="2"><font><sz val="10"/><name val="Arial"/></font><font><b/></font></fonts>)"
      R"(<fills count="1"><fill><patternFill patternType="none"/></fill></fills>)"
      R"(<borders count="1"><border/></borders>)"
      R"(<cellXfs count="3"><xf/><xf fontId="5" fillId="9" borderId="7"/>)"
      R"(<xf fontId="1" fillId="-1" numFmtId="2"/></cellXfs></styleSheet>)";
  const Workbook wb = read_workbook_from_memory(
      one_sheet_workbook(R"(<sheetData><row r="1"><c r="A1" s="1"><v>1</v></c>)"
                         R"(<c r="B1" s="2"><v>1</v></c></row></sheetData>)",
                         {{"xl/styles.xml", styles}}),
      "book.xlsx");
  const Worksheet& ws = wb.sheet(0);
  // With all three indexes falling back to entry 0, format 1 equals format 0, whose empty xf reads
  // as index 0 everywhere.
  EXPECT_FALSE(ws.has_style(1, 1));
  EXPECT_EQ(ws.style(1, 1).font.name, "Arial");
  ASSERT_TRUE(ws.has_style(1, 2));
  // The valid font index 1 is still honoured next to the bad fill index.
  EXPECT_TRUE(ws.style(1, 2).font.bold);
  // Fill -1 and fill 9 must both end at the list's first entry.
  EXPECT_EQ(ws.style(1, 2).fill, ws.style(1, 1).fill);
  EXPECT_EQ(ws.style(1, 2).number_format, (NumberFormat{2, "0.00"}));
}

// Checks number_kind by itself, without a workbook. Rows with an empty code must be settled by the
// id alone. The rows for id 164 depend on the code, where letters such as d, h or s count as date
// parts only outside quotes, escapes, padding, fill characters and colour or currency brackets.
TEST(NumberFormats, DateTimeAndElapsedCodes) {
  // The kind is the expected result for the id and code taken together.
  const struct {
    int id;
    const char* code;
    NumberKind kind;
  } cases[] = {
      {0, "General", NumberKind::number},
      {14, "", NumberKind::date_time},
      {22, "m/d/yy h:mm", NumberKind::date_time},
      {31, "", NumberKind::date_time},  // East-Asian built-in date
      {57, "", NumberKind::date_time},
      {46, "[h]:mm:ss", NumberKind::duration},
      {164, "yyyy/mm/dd", NumberKind::date_time},
      {164, "[$-411]ggge\"年\"m\"月\"d\"日\"", NumberKind::date_time},
      {164, "[Red]0.00;[Blue]-0.00", NumberKind::number},
      {164, "0.00\" days\"", NumberKind::number},
      {164, "#,##0\\h", NumberKind::number},
      {164, "0_h", NumberKind::number},
      {164, "0*s", NumberKind::number},
      {164, "[mm]:ss", NumberKind::duration},
      {164, "[ss].000", NumberKind::duration},
      {164, "[$€-407] #,##0.00", NumberKind::number},
      {164, "h:mm AM/PM", NumberKind::date_time},
      {164, "@", NumberKind::number},
      {164, "\"unterminated", NumberKind::number},
  };
  for (const auto& c : cases) {
    // The id and code go into the failure message, since many rows share the id 164.
    EXPECT_EQ(number_kind(c.id, c.code), c.kind) << c.id << " " << c.code;
  }
}

}  // namespace
}  // namespace xlsx
