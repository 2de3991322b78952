// The XML the writer puts into each part, element by element, and its text escaping.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "xlsx/read/reader.h"
#include "xlsx/read/zip_reader.h"
#include "xlsx/write/task_pool.h"
#include "xlsx/write/writer.h"
#include "xlsx/write/writer_shared_strings.h"
#include "xlsx/write/writer_styles.h"
#include "xlsx/write/writer_test_workbook.h"
#include "xlsx/write/xml_writer.h"

namespace xlsx {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Writes a workbook to memory and opens the result as a zip. Members are initialised in the order
// of their declaration, and zip is built from bytes, so bytes must stay first.
struct Package {
  std::string bytes;
  ZipPackage zip;
  explicit Package(const Workbook& book)
      : bytes(write_workbook_to_memory(book)), zip(bytes, "written.xlsx") {}
  std::string part(const char* name) const { return zip.read(name); }
};

// append_text and append_attr add to the string they are given, so the two helpers start each case
// with an empty one.
std::string text_of(std::string_view s) {
  std::string out;
  append_text(out, s);
  return out;
}

std::string attr_of(std::string_view s) {
  std::string out;
  append_attr(out, s);
  return out;
}

// Control characters that XML cannot carry go out as _xHHHH_, and so does a carriage return, which
// an XML parser would turn into a newline. A literal _x0041_ has its first underscore escaped, or
// it would read back as "A"; _x004g_ and _x12_ lack four hex digits and stay. Bytes that are not
// UTF-8 become U+FFFD one by one, so a character cut after two bytes gives two. The text with a
// NUL is given its length, 5, because a plain literal would end at the NUL.
TEST(WriterEscaping, ElementText) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"plain 日本語", "plain 日本語"},
      {"a<b>&c", "a&lt;b&gt;&amp;c"},
      {"tab\tand\nline", "tab\tand\nline"},
      {"cr\r", "cr_x000D_"},
      {std::string("nul\0x", 5), "nul_x0000_x"},
      {"\x01\x1f", "_x0001__x001F_"},
      {"_x0041_", "_x005F_x0041_"},
      {"_x004g_ _x12_", "_x004g_ _x12_"},
      {"\xEF\xBF\xBE", "_xFFFE_"},
      {"bad \xC3( byte", "bad \xEF\xBF\xBD( byte"},
      {"cut \xE6\x97", "cut \xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate is not UTF-8
  };
  for (const auto& c : cases) EXPECT_EQ(text_of(c.in), c.out) << c.in;
}

// Tabs and line ends become character references here, because a parser turns literal ones in an
// attribute into spaces. The value stands between double quotes, so an apostrophe can stay. A
// control character becomes U+FFFD, not the _xHHHH_ form of element text.
TEST(WriterEscaping, AttributeValues) {
  EXPECT_EQ(attr_of("'詳細シート'!A1"), "'詳細シート'!A1");
  EXPECT_EQ(attr_of("a\"b&<>"), "a&quot;b&amp;&lt;&gt;");
  EXPECT_EQ(attr_of("t\tn\nr\r"), "t&#9;n&#10;r&#13;");
  EXPECT_EQ(attr_of("\x02"), "\xEF\xBF\xBD");
}

// The limit is counted in UTF-16 units, but the result is a length in bytes: 32767 kana of 3 bytes
// give 98301. The emoji needs two units, and 32766 + 2 is over 32767, so the cut falls before it
// and leaves 32766.
TEST(WriterEscaping, CellLimitCountsUtf16UnitsAndKeepsCharactersWhole) {
  EXPECT_EQ(cell_text_length(std::string(32767, 'a')), 32767u);
  EXPECT_EQ(cell_text_length(std::string(32768, 'a')), 32767u);
  std::string kana;
  for (int i = 0; i < 32768; ++i) kana += "あ";  // 3 bytes, 1 unit each
  EXPECT_EQ(cell_text_length(kana), 32767u * 3);
  std::string emoji = std::string(32766, 'a') + "\xF0\x9F\x98\x80";  // a pair would pass the limit
  EXPECT_EQ(cell_text_length(emoji), 32766u);
}

// The values include the smallest positive double, 5e-324, and integers too large for a double to
// hold every neighbour.
TEST(WriterEscaping, RealsAreTheShortestTextThatReadsBack) {
  const double cases[] = {0.1, 1.0 / 3, 1e21, 5e-324, -0.0, 123456789012345680.0};
  for (double d : cases) {
    std::string s;
    append_double(s, d);
    EXPECT_EQ(std::strtod(s.c_str(), nullptr), d) << s;
  }
  // Reading back alone would also pass with needless digits, so one exact text is checked. This
  // sum needs all 17 digits: with 16 it would be 0.3, which is a different double.
  std::string s;
  append_double(s, 0.1 + 0.2);
  EXPECT_EQ(s, "0.30000000000000004");
}

// Fonts, fills and formats are referred to by their position in the lists, so the order of the
// entries matters as much as their content.
TEST(WriterParts, StylesHoldTheRequiredFillsNamedStylesAndDifferentialFormats) {
  Workbook book = writer_test::report_like_workbook();
  book.sheet(0).set_number_format(3, 1, NumberFormat{200, "0.0000"});
  // part returns a string of its own, so the text outlives the temporary Package.
  const std::string styles = Package(book).part("xl/styles.xml");
  // The first two fills are reserved by the file format, none and gray125, and stand there
  // whatever the workbook uses. A count of 3 leaves one for the workbook's own.
  EXPECT_THAT(styles, HasSubstr("<fills count=\"3\"><fill><patternFill/></fill>"
                                "<fill><patternFill patternType=\"gray125\"/></fill>"));
  // The format was set with id 200 and comes out as 164, the first id open to custom formats: the
  // number given in the workbook is not kept.
  EXPECT_THAT(styles, HasSubstr("<numFmt numFmtId=\"164\" formatCode=\"0.0000\"/>"));
  // The Hyperlink named style: its own cellStyleXf with the underlined theme-10 font (font 1).
  EXPECT_THAT(styles, HasSubstr("<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" "
                                "applyNumberFormat=\"0\""));
  EXPECT_THAT(styles, HasSubstr("<font><u/><sz val=\"11\"/><color theme=\"10\"/>"));
  // A cell format based on the named style points to it with xfId 1 and repeats its font, number
  // 1.
  EXPECT_THAT(styles, HasSubstr("<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" "
                                "xfId=\"1\"/>"));
  // The names are not listed in the order of their xfId: Hyperlink with 1 stands before Normal
  // with 0. Applications recognise a built-in style by its builtinId.
  EXPECT_THAT(styles, HasSubstr("<cellStyle name=\"Hyperlink\" xfId=\"1\" builtinId=\"8\"/>"
                                "<cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/>"));
  // Applications paint a solid fill from bgColor in a differential format but from fgColor in a
  // cell format, so the colour is written in both.
  EXPECT_THAT(styles, HasSubstr("<dxfs count=\"1\"><dxf><font><color rgb=\"FFFF0000\"/></font>"
                                "<fill><patternFill patternType=\"solid\"><fgColor "
                                "rgb=\"FFC0C0C0\"/><bgColor rgb=\"FFC0C0C0\"/></patternFill>"
                                "</fill></dxf></dxfs>"));
  // A palette is written only for a workbook that sets one, as the next test does.
  EXPECT_THAT(styles, Not(HasSubstr("indexedColors")));
}

// Only the style in use is named, so the count drops to 1. The palette comes out in the order of
// the vector, because an indexed colour is a position in it.
TEST(WriterParts, WithoutHyperlinksOnlyNormalIsNamed) {
  Workbook book;
  book.add_sheet("s").set_value(1, 1, std::string("x"));
  book.indexed_colors = {0xFF000000, 0xFF00FF00};
  const std::string styles = Package(book).part("xl/styles.xml");
  EXPECT_THAT(styles, HasSubstr("<cellStyles count=\"1\"><cellStyle name=\"Normal\""));
  EXPECT_THAT(styles, HasSubstr("<colors><indexedColors><rgbColor rgb=\"FF000000\"/>"
                                "<rgbColor rgb=\"FF00FF00\"/></indexedColors></colors>"));
}

// from_rgb adds a full alpha, so B09EB9 becomes FFB09EB9, while from_argb keeps the alpha it is
// given, even 00. A theme colour without a tint has no tint attribute.
TEST(WriterParts, ColourKinds) {
  const struct {
    Color color;
    const char* xml;
  } cases[] = {
      {Color::from_rgb(0xB09EB9), "<color rgb=\"FFB09EB9\"/>"},
      {Color::from_argb(0x00123456), "<color rgb=\"00123456\"/>"},
      {Color::from_theme(1, -0.5), "<color theme=\"1\" tint=\"-0.5\"/>"},
      {Color::from_theme(0), "<color theme=\"0\"/>"},
      {Color::from_indexed(64), "<color indexed=\"64\"/>"},
      {Color::automatic(), "<color auto=\"1\"/>"},
  };
  for (const auto& c : cases) {
    std::string out;
    // The writer passes its buffer by reference, and the sink takes the text and empties it.
    XmlWriter w([&](std::string& chunk) {
      out += chunk;
      chunk.clear();
    });
    write_color(w, "color", c.color);
    // An element this short can stay in the writer's buffer until finish hands it over, so out is
    // compared only afterwards.
    w.finish();
    EXPECT_EQ(out, c.xml);
  }
}

TEST(WriterParts, SheetViewsGeometryLinksAndConditionalFormats) {
  const std::string sheet =
      Package(writer_test::report_like_workbook()).part("xl/worksheets/sheet1.xml");
  // The panes are frozen at N5, the first cell that scrolls: 13 columns, A to M, and 4 rows stay
  // in place. Each pane except the top left one has a selection of its own.
  EXPECT_THAT(sheet, HasSubstr("<sheetView tabSelected=\"1\" workbookViewId=\"0\"><pane "
                               "xSplit=\"13\" ySplit=\"4\" topLeftCell=\"N5\" "
                               "activePane=\"bottomRight\" state=\"frozen\"/>"
                               "<selection pane=\"topRight\" activeCell=\"N1\" sqref=\"N1\"/>"
                               "<selection pane=\"bottomLeft\" activeCell=\"A5\" sqref=\"A5\"/>"
                               "<selection pane=\"bottomRight\" activeCell=\"N5\" "
                               "sqref=\"N5\"/></sheetView>"));
  // Column 3 has no settings and therefore no entry. A column that is only hidden has no width.
  EXPECT_THAT(sheet, HasSubstr("<cols><col min=\"1\" max=\"1\" width=\"4.5\" customWidth=\"1\"/>"
                               "<col min=\"2\" max=\"2\" width=\"20\" customWidth=\"1\"/>"
                               "<col min=\"4\" max=\"4\" hidden=\"1\"/></cols>"));
  EXPECT_THAT(sheet, HasSubstr("<row r=\"1\" ht=\"30\" customHeight=\"1\">"));
  // One rule covers two separate ranges, parted by a blank. Its dxfId 0 is the position of the
  // only differential format in the styles part.
  EXPECT_THAT(sheet, HasSubstr("<conditionalFormatting sqref=\"C5:C8 E5:E8\"><cfRule "
                               "type=\"cellIs\" dxfId=\"0\" priority=\"1\" stopIfTrue=\"1\" "
                               "operator=\"notEqual\"><formula>\"\"</formula></cfRule>"
                               "</conditionalFormatting>"));
  // A link to the web goes through a relationship, rId1, while a link within the workbook needs
  // none and names its target in location. The table therefore gets the next id, rId2.
  EXPECT_THAT(sheet,
              HasSubstr("<hyperlinks><hyperlink ref=\"A2\" r:id=\"rId1\"/>"
                        "<hyperlink ref=\"B2\" location=\"'詳細シート'!A1\"/></hyperlinks>"));
  EXPECT_THAT(sheet, HasSubstr("<tableParts count=\"1\"><tablePart r:id=\"rId2\"/></tableParts>"));
  // Element order: conditional formats, hyperlinks, page margins, table parts.
  EXPECT_LT(sheet.find("<sheetData>"), sheet.find("<conditionalFormatting"));
  // The schema fixes this order. find gives npos, the largest value, for an element that is
  // absent, so a comparison with that element on its left fails as well.
  EXPECT_LT(sheet.find("<conditionalFormatting"), sheet.find("<hyperlinks>"));
  EXPECT_LT(sheet.find("<hyperlinks>"), sheet.find("<pageMargins"));
  EXPECT_LT(sheet.find("<pageMargins"), sheet.find("<tableParts"));

  const std::string detail =
      Package(writer_test::report_like_workbook()).part("xl/worksheets/sheet2.xml");
  // Only the first sheet is marked as selected, and without frozen panes the view has no children.
  EXPECT_THAT(detail, HasSubstr("<sheetView workbookViewId=\"0\"/>"));
  // The leading equals sign belongs to the workbook's notation and is left out of the file. This
  // formula has no cached value, so no v element follows.
  EXPECT_THAT(detail, HasSubstr("<c r=\"B1\"><f>COUNTIF(data!C5:C8,\"x\")</f></c>"));
  // A plain text that begins with an equals sign must stay a text and not turn into a formula.
  EXPECT_THAT(detail, Not(HasSubstr("<f>not a formula")));
}

// A formula goes out with its cached value when it has one, so that viewers that do not
// calculate show the value; a text result is of type str.
TEST(WriterParts, FormulasCarryTheirCachedValues) {
  // The first case has no cached value and no v element, but an empty text is a value and gives an
  // empty one. Infinity has no number form in the file, so it goes out as the error #NUM! with
  // type e. Cached texts are escaped like any element text, including the carriage return.
  const struct {
    Formula formula;
    const char* xml;
  } cases[] = {
      {Formula{"=1+1"}, "<c r=\"A1\"><f>1+1</f></c>"},
      {Formula{"=IF(B1<>0,\"あり\",\"なし\")", std::string("あり")},
       "<c r=\"A2\" t=\"str\"><f>IF(B1&lt;&gt;0,\"あり\",\"なし\")</f><v>あり</v></c>"},
      {Formula{"=COUNTIF(C:C,\"x\")", 3.0}, "<c r=\"A3\"><f>COUNTIF(C:C,\"x\")</f><v>3</v></c>"},
      {Formula{"=0.1+0.2", 0.1 + 0.2}, "<c r=\"A4\"><f>0.1+0.2</f><v>0.30000000000000004</v></c>"},
      {Formula{"=\"a&b\"", std::string("a&b\r")},
       "<c r=\"A5\" t=\"str\"><f>\"a&amp;b\"</f><v>a&amp;b_x000D_</v></c>"},
      {Formula{"=1E308*10", std::numeric_limits<double>::infinity()},
       "<c r=\"A6\" t=\"e\"><f>1E308*10</f><v>#NUM!</v></c>"},
      {Formula{"=\"\"", std::string()}, "<c r=\"A7\" t=\"str\"><f>\"\"</f><v></v></c>"},
  };
  Workbook book;
  Worksheet& ws = book.add_sheet("s");
  // Case i goes into row i + 1 of column A, which is why the expected references run from A1 to
  // A7. A case added in the middle shifts those after it.
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    ws.set_value(static_cast<int>(i) + 1, 1, cases[i].formula);
  }
  const std::string sheet = Package(book).part("xl/worksheets/sheet1.xml");
  for (const auto& c : cases) EXPECT_THAT(sheet, HasSubstr(c.xml));
}

// Row and column name the first cell that scrolls, so 5 and 1 freeze four rows and no column. The
// axis that is not split has no attribute, and one selection is left instead of three.
TEST(WriterParts, PanesFrozenOnOneAxis) {
  const struct {
    int row, col;
    const char* pane;
  } cases[] = {
      {5, 1,
       "<pane ySplit=\"4\" topLeftCell=\"A5\" activePane=\"bottomLeft\" state=\"frozen\"/>"
       "<selection pane=\"bottomLeft\" activeCell=\"A5\" sqref=\"A5\"/>"},
      {1, 3,
       "<pane xSplit=\"2\" topLeftCell=\"C1\" activePane=\"topRight\" state=\"frozen\"/>"
       "<selection pane=\"topRight\" activeCell=\"C1\" sqref=\"C1\"/>"},
  };
  for (const auto& c : cases) {
    Workbook book;
    book.add_sheet("s").set_freeze_panes(c.row, c.col);
    EXPECT_THAT(Package(book).part("xl/worksheets/sheet1.xml"), HasSubstr(c.pane));
  }
}

TEST(WriterParts, RelationshipsTableWorkbookAndProperties) {
  const Package p(writer_test::report_like_workbook());
  EXPECT_THAT(p.part("xl/worksheets/_rels/sheet1.xml.rels"),
              HasSubstr("<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/"
                        "officeDocument/2006/relationships/hyperlink\" "
                        "Target=\"https://velmora.example.org/\" TargetMode=\"External\"/>"));
  // Targets are relative to the folder of the sheet, xl/worksheets, so the path goes up one level
  // first.
  EXPECT_THAT(p.part("xl/worksheets/_rels/sheet1.xml.rels"),
              HasSubstr("Target=\"../tables/table1.xml\""));
  // The whole part is compared, which also fixes the declaration and the order of the attributes.
  // The column names come from the header row, row 4 of the range A4:C8.
  EXPECT_EQ(p.part("xl/tables/table1.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<table xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" id=\"1\" "
            "name=\"t_table1\" displayName=\"t_table1\" ref=\"A4:C8\" totalsRowShown=\"0\">"
            "<autoFilter ref=\"A4:C8\"/><tableColumns count=\"3\">"
            "<tableColumn id=\"1\" name=\"No\"/><tableColumn id=\"2\" name=\"名前\"/>"
            "<tableColumn id=\"3\" name=\"x\"/></tableColumns>"
            "<tableStyleInfo name=\"s_table2\" showFirstColumn=\"0\" showLastColumn=\"0\" "
            "showRowStripes=\"1\" showColumnStripes=\"0\"/></table>");
  const std::string workbook = p.part("xl/workbook.xml");
  EXPECT_THAT(workbook, HasSubstr("<workbookView activeTab=\"0\"/>"));
  // The sheets keep the order of the workbook, and both sheetId and the relationship id count from
  // 1.
  EXPECT_THAT(workbook, HasSubstr("<sheet name=\"data\" sheetId=\"1\" r:id=\"rId1\"/>"
                                  "<sheet name=\"詳細シート\" sheetId=\"2\" r:id=\"rId2\"/>"));
  EXPECT_THAT(p.part("docProps/core.xml"), HasSubstr("<dc:creator>velmora</dc:creator>"));
  // This entry is written before the table itself, from the count of tables made in advance.
  EXPECT_THAT(p.part("[Content_Types].xml"), HasSubstr("PartName=\"/xl/tables/table1.xml\""));
}

// The header holds five kinds of cell: a name, the same name in another case, nothing, a number
// and a text with a line break. The second gets the suffix 2, and the empty one is named after its
// position, Column3.
TEST(WriterParts, TableColumnNamesAreUniqueAndMatchTheHeaderCells) {
  Workbook book;
  Worksheet& ws = book.add_sheet("s");
  ws.set_value(1, 1, std::string("Name"));
  ws.set_value(1, 2, std::string("name"));  // the applications compare names without case
  ws.set_value(1, 4, std::int64_t{2024});
  ws.set_value(1, 5, std::string("a\nb"));
  ws.set_value(2, 1, std::string("v"));
  ws.tables().push_back(Table{"t_table9", "A1:E2", "s_table10"});
  const Package p(book);
  const std::string table = p.part("xl/tables/table1.xml");
  EXPECT_THAT(table, HasSubstr("<tableColumn id=\"1\" name=\"Name\"/>"
                               "<tableColumn id=\"2\" name=\"name2\"/>"
                               "<tableColumn id=\"3\" name=\"Column3\"/>"
                               "<tableColumn id=\"4\" name=\"2024\"/>"
                               "<tableColumn id=\"5\" name=\"a&#10;b\"/>"));
  // The header cells are written with the names (shared strings 0..4 in order).
  const std::string sheet = p.part("xl/worksheets/sheet1.xml");
  // C1 is written although the workbook has no such cell, and D1 is a text although 2024 was set
  // as a number: a header cell has to show exactly the name of its column.
  EXPECT_THAT(sheet, HasSubstr("<c r=\"B1\" t=\"s\"><v>1</v></c><c r=\"C1\" t=\"s\"><v>2</v></c>"
                               "<c r=\"D1\" t=\"s\"><v>3</v></c>"));
  EXPECT_THAT(p.part("xl/sharedStrings.xml"),
              HasSubstr("<si><t>name2</t></si><si><t>Column3</t></si><si><t>2024</t></si>"));
}

TEST(WriterParts, ThemeIsTheWorkbooksOwnOrTheStandardOne) {
  Workbook book;
  book.add_sheet("s");
  EXPECT_THAT(Package(book).part("xl/theme/theme1.xml"),
              HasSubstr("<a:hlink><a:srgbClr val=\"0000FF\"/></a:hlink>"));
  // A workbook's own theme is copied byte for byte, without an XML declaration being added.
  book.theme_xml = "<a:theme xmlns:a=\"x\" name=\"Copied\"/>";
  EXPECT_EQ(Package(book).part("xl/theme/theme1.xml"), book.theme_xml);
}

// count is the number of cells that use a text and uniqueCount the number of entries, here 3 and
// 2. The leading blank needs xml:space, or a reader may drop it.
TEST(WriterParts, SharedStringsKeepBlanksAndCountUses) {
  Workbook book;
  Worksheet& ws = book.add_sheet("s");
  ws.set_value(1, 1, std::string(" lead"));
  ws.set_value(2, 1, std::string(" lead"));
  ws.set_value(3, 1, std::string("x_x0001_"));
  EXPECT_EQ(Package(book).part("xl/sharedStrings.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"3\" "
            "uniqueCount=\"2\"><si><t xml:space=\"preserve\"> lead</t></si>"
            "<si><t>x_x005F_x0001_</t></si></sst>");
}

// The table keeps a text over the cell limit as its cut: texts that differ only past the limit,
// and the cut itself, are one entry.
TEST(WriterParts, SharedStringsOverTheCellLimitShareTheirCut) {
  // The first two texts have 32768 characters, one over the limit, and differ only in the last.
  // Both are cut to the third text, so the four uses need two entries.
  Workbook book;
  Worksheet& ws = book.add_sheet("s");
  const std::string cut(32767, 'a');
  ws.set_value(1, 1, cut + "b");
  ws.set_value(2, 1, cut + "c");
  ws.set_value(3, 1, cut);
  ws.set_value(4, 1, std::string("short"));
  const std::string sst = Package(book).part("xl/sharedStrings.xml");
  EXPECT_THAT(sst, HasSubstr("count=\"4\" uniqueCount=\"2\"><si><t>" + cut +
                             "</t></si><si><t>short</t></si></sst>"));
}

// Texts are numbered by first use whether a cell shares another's bytes or holds an equal text of
// its own, in place or on the heap, and however many other texts come between two uses; every
// use counts. A text past the cell limit is the same text as its cut.
TEST(WriterParts, SharedStringsNumberSharedAndEqualTextsAlike) {
  SharedStrings table;
  const Text shared("a text of many cells");
  const Text held_in_place("short");
  const Text long_text(std::string(kMaxCellTextLength + 5, 'x'));
  EXPECT_EQ(table.index(shared), 0u);
  EXPECT_EQ(table.index(held_in_place), 1u);
  EXPECT_EQ(table.index(long_text), 2u);
  // next is the index the next unseen text must get; each round adds two such texts, other and
  // in_place.
  std::uint32_t next = 3;
  for (int k = 0; k < 20000; ++k) {
    SCOPED_TRACE(k);
    const Text other("other text " + std::to_string(k));
    ASSERT_EQ(table.index(other), next++);
    // An immediate repeat finds the entry just made, so the index does not move on.
    ASSERT_EQ(table.index(other), next - 1);
    // These texts all have five digits, from 10000 to 29999, and can lie at the same address in
    // turn. A table that went by the address alone would return the index of an earlier round.
    const Text in_place(std::to_string(10000 + k));  // where the last one of its size lay
    ASSERT_EQ(table.index(in_place), next++);
    ASSERT_EQ(table.index(shared), 0u);
    ASSERT_EQ(table.index(Text(shared.view())), 0u);  // equal bytes elsewhere
    ASSERT_EQ(table.index(Text("short")), 1u);
    ASSERT_EQ(table.index(Text(std::string(kMaxCellTextLength, 'x'))), 2u);
  }
  EXPECT_EQ(table.index(long_text), 2u);
  EXPECT_EQ(table.unique_count(), next);
  std::string xml;
  XmlWriter w([&xml](std::string& text) {
    xml += text;
    text.clear();
  });
  table.write(w);
  // Three uses before the loop, one after it and seven in each round make 4 + 7 * 20000 = 140004.
  EXPECT_THAT(xml, HasSubstr(" count=\"" + std::to_string(4 + 7 * 20000) + "\""));
}

// A long table is written in blocks of about a compression chunk each, on the package's workers
// or on threads of its own: every text comes once, in order, whatever the lengths at the blocks'
// edges (a text of the cell limit, thousands of one-character texts, texts to escape).
TEST(WriterParts, LongSharedStringTablesComeOutWholeInBlocks) {
  SharedStrings table;
  std::string expected_texts;
  for (int k = 0; k < 60000; ++k) {
    // Every text must be new, because its index has to equal k. Most contain k itself; the 12
    // texts of full length differ by their letter, since 0 gives a, 5000 gives i and no letter
    // comes twice.
    std::string text = k % 5000 == 0 ? std::string(kMaxCellTextLength, 'a' + k % 26)
                       : k % 7 == 0  ? " lead " + std::to_string(k)
                       : k % 3 == 0  ? std::to_string(k) + " < & > " + std::string(k % 200, 'x')
                       : k < 30000   ? std::to_string(k)
                                     : "text " + std::to_string(k) + std::string(k % 90, 'y');
    ASSERT_EQ(table.index(Text(text)), static_cast<std::uint32_t>(k));
    // The expected text uses the writer's own escaping functions, so this test is about how the
    // blocks are joined, not about the escaping.
    expected_texts += needs_space_preserve(text) ? "<si><t xml:space=\"preserve\">" : "<si><t>";
    append_text(expected_texts, text);
    expected_texts += "</t></si>";
  }
  ASSERT_GT(expected_texts.size(), 4u << 20);  // several blocks
  // The same table is written twice, so write must leave it unchanged.
  auto written = [&table](TaskPool* workers) {
    std::string xml;
    XmlWriter w([&xml](std::string& text) {
      xml += text;
      text.clear();
    });
    table.write(w, workers);
    return xml;
  };
  TaskPool workers(3);
  // The cast gives both elements of the list one type, without which the loop would not compile.
  for (TaskPool* pool : {static_cast<TaskPool*>(nullptr), &workers}) {
    const std::string xml = written(pool);
    const std::size_t body = xml.find("<si>");
    ASSERT_NE(body, std::string::npos);
    EXPECT_THAT(xml.substr(0, body), HasSubstr("count=\"60000\" uniqueCount=\"60000\">"));
    // The texts are compared inside EXPECT_TRUE, so a failure names the pool used and does not
    // print megabytes of XML.
    EXPECT_TRUE(xml.substr(body) == expected_texts + "</sst>") << (pool ? "shared" : "own");
  }
}

// A sheet long enough to be written in blocks on several threads reads as one written in order:
// rows ascend, texts are numbered by first use across the blocks, and a table's header row and
// date formats added on the way land where they belong.
TEST(WriterParts, LongSheetsWrittenInBlocksKeepTheOrder) {
  Workbook book;
  Worksheet& ws = book.add_sheet("long");
  constexpr int rows = 40000;  // 160 000 cells: several blocks
  for (int r = 1; r <= rows; ++r) {
    // There are at most 5003 different texts here and they come in scattered order, so the blocks
    // meet many texts that earlier blocks already hold. Column 4 adds a new text in each row.
    ws.set_value(r, 1, "t" + std::to_string((r * 7919) % 5003));
    ws.set_value(r, 2, std::int64_t{r});
    if (r % 1000 == 0) ws.set_value(r, 3, Date{2024, 1 + r % 12, 1});
    ws.set_value(r, 4, "row " + std::to_string(r));
  }
  // The header lies in the middle of the sheet, so its cells are replaced by column names while a
  // later block is being written, not at the start.
  ws.tables().push_back(Table{"t_long", "A20000:D20001", "s_long"});
  Package p(book);
  const std::string sheet = p.part("xl/worksheets/sheet1.xml");
  const std::string sst = p.part("xl/sharedStrings.xml");

  std::vector<std::string> texts;  // the table, in its order
  // The search matches only a t element without attributes, which is enough because none of these
  // texts begins or ends with a blank.
  for (std::size_t at = sst.find("<t>"); at != std::string::npos; at = sst.find("<t>", at)) {
    at += 3;
    texts.push_back(sst.substr(at, sst.find("</t>", at) - at));
  }
  int last_row = 0;
  std::size_t next_new = 0;  // the index a text used for the first time must have
  for (std::size_t at = sheet.find("<row r=\""); at != std::string::npos;
       at = sheet.find("<row r=\"", at)) {
    // Skips the 8 characters of the search text; atoi then stops at the closing quote.
    at += 8;
    const int row = std::atoi(sheet.c_str() + at);
    ASSERT_GT(row, last_row);
    last_row = row;
    const std::size_t end = sheet.find("</row>", at);
    // v is npos when no text is left, and npos is never below end, so the loop also stops after
    // the last text of the sheet.
    for (std::size_t v = sheet.find("t=\"s\"><v>", at); v < end; v = sheet.find("t=\"s\"><v>", v)) {
      v += 9;
      const auto index = static_cast<std::size_t>(std::atol(sheet.c_str() + v));
      // An index may repeat an earlier one or be exactly the next. A larger one would mean that a
      // text was numbered before its first use in the sheet.
      ASSERT_LE(index, next_new) << "row " << row;
      if (index == next_new) ++next_new;
    }
  }
  EXPECT_EQ(last_row, rows);
  // Both numbers agree only if each entry of the table is used by some cell.
  EXPECT_EQ(next_new, texts.size());
  // Row 1 gives 7919 % 5003 = 2916, so the first entry is t2916.
  EXPECT_EQ(texts.front(), "t" + std::to_string(7919 % 5003));
  // The header row's first cell holds the table's column name, not its value.
  EXPECT_THAT(sheet, HasSubstr("<row r=\"20000\">"));
  // The package is also read as a whole, to see that rows from late blocks arrive with their
  // values.
  const Workbook back = read_workbook_from_memory(p.bytes, "written.xlsx");
  EXPECT_EQ(back.sheet(0).value(39999, 4), CellValue("row 39999"));
  // A date reads back as a date and time at midnight.
  EXPECT_EQ(back.sheet(0).value(7000, 3), CellValue(DateTime{2024, 1 + 7000 % 12, 1}));
}

}  // namespace
}  // namespace xlsx
