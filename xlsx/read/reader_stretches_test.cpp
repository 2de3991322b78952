// A long sheet's rows read in stretches on several threads: the sheet must come out as one thread
// reading the part from start to end makes it, whatever the rows do across the stretches' ends,
// and any trouble in a stretch reads the part again as one (with the same message for a fault).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xlsx/model/error.h"
#include "xlsx/model/workbook.h"
#include "xlsx/read/reader_sheet.h"
#include "xlsx/read/reader_styles.h"
#include "xlsx/read/zip_reader.h"
#include "xlsx/test_support/zip_parts.h"

namespace xlsx {
namespace {

const std::string kPart = "xl/worksheets/sheet1.xml";

struct SheetRead {
  Workbook book;
  std::string error;
  std::size_t stretches = 0;
};

// The sheet of a one-sheet book around `body`, read with `threads` row threads and stretches of
// about 64 bytes (0 threads: read as one).
SheetRead read(const std::string& body, int threads, bool formula_texts = false,
               TextPool* pool = nullptr) {
  const std::string bytes = one_sheet_workbook(body);
  const ZipPackage package(bytes, "book.xlsx");
  SheetRead out;
  const CellFormats formats = read_styles(package, "", out.book);
  const std::vector<Text> shared;
  TextBudget budget(1 << 30);
  SheetContext context{package, shared, formats, budget};
  context.row_threads = threads;
  context.formula_texts = formula_texts;
  context.text_pool = pool;
  context.stretches_from = 0;
  context.stretch_bytes = 64;
  context.stretches_read = &out.stretches;
  Worksheet& sheet = out.book.add_sheet("Sheet1");
  try {
    read_sheet(context, kPart, sheet);
  } catch (const Error& e) {
    out.error = e.what();
  }
  return out;
}

void expect_same_sheet(const Worksheet& a, const Worksheet& b) {
  EXPECT_EQ(a.max_row(), b.max_row());
  EXPECT_EQ(a.max_col(), b.max_col());
  EXPECT_EQ(a.uncalculated_formulas().count, b.uncalculated_formulas().count);
  EXPECT_EQ(a.uncalculated_formulas().first.row, b.uncalculated_formulas().first.row);
  EXPECT_EQ(a.uncalculated_formulas().first.col, b.uncalculated_formulas().first.col);
  ASSERT_EQ(a.rows().size(), b.rows().size());
  for (std::size_t r = 0; r < a.rows().size(); ++r) {
    const Row& x = a.rows()[r];
    const Row& y = b.rows()[r];
    EXPECT_EQ(x.index, y.index);
    EXPECT_EQ(x.height, y.height) << "row " << x.index;
    ASSERT_EQ(x.cells.size(), y.cells.size()) << "row " << x.index;
    for (std::size_t c = 0; c < x.cells.size(); ++c) {
      EXPECT_EQ(x.cells[c].col, y.cells[c].col) << "row " << x.index;
      EXPECT_EQ(x.cells[c].style, y.cells[c].style) << "row " << x.index;
      EXPECT_TRUE(x.cells[c].value == y.cells[c].value) << "row " << x.index << " col " << c;
    }
  }
}

// Rows 1..n, each of a number, an inline text and a real.
std::string rows(int first, int last) {
  std::string x;
  for (int r = first; r <= last; ++r) {
    const std::string n = std::to_string(r);
    x += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v></c><c r=\"B" + n +
         "\" t=\"inlineStr\"><is><t>text &amp; " + n + "</t></is></c><c r=\"C" + n + "\"><v>" + n +
         ".25</v></c></row>";
  }
  return x;
}

TEST(ReaderStretches, RowsReadInStretchesMakeTheSheetOneReaderMakes) {
  struct Case {
    const char* name;
    std::string body;
    bool in_stretches;  // whether the rows below the head are taken from row threads
  };
  const std::string cols = "<cols><col min=\"1\" max=\"2\" width=\"12\"/></cols>";
  const Case cases[] = {
      {"plain rows", cols + "<sheetData>" + rows(1, 300) + "</sheetData>", true},
      // A row element repeated with the same number far below adds its cells to the row.
      {"a row repeated across stretches",
       "<sheetData>" + rows(1, 200) +
           "<row r=\"3\" ht=\"30\"><c r=\"D3\"><v>9</v></c><c r=\"A3\"><v>7</v></c></row>" +
           rows(201, 260) + "</sheetData>",
       true},
      {"rows out of order",
       "<sheetData>" + rows(100, 200) + rows(1, 50) + rows(300, 320) + "</sheetData>", true},
      // The first formula cell without a stored value is the first in the part's order.
      {"formulas without values in several stretches",
       "<sheetData>" + rows(1, 150) + "<row r=\"151\"><c r=\"B151\"><f>A1*2</f></c></row>" +
           rows(152, 250) + "<row r=\"251\"><c r=\"C251\"><f>A2</f></c></row>" + "</sheetData>",
       true},
      // A row without its number takes the one after the row above: read as one.
      {"a row without its number below the head",
       "<sheetData>" + rows(1, 150) + "<row><c><v>1</v></c></row>" + rows(160, 200) +
           "</sheetData>",
       false},
      {"a namespace declared on a row and a self-closing row at the end",
       "<sheetData>" + rows(1, 100) +
           "<row r=\"101\" xmlns:x=\"urn:x\" x:a=\"1\"><c r=\"A101\"><v>5</v></c></row>" +
           rows(102, 200) + "<row r=\"201\" ht=\"20\"/></sheetData><pageMargins left=\"1\"/>",
       true},
      // Not plain below the head: the full parser reads the part.
      {"a comment among the rows",
       "<sheetData>" + rows(1, 100) + "<!-- a note --></row>" + rows(101, 200) + "</sheetData>",
       false},
      {"rows in a prefixed namespace",
       "<x:sheetData xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
       "<x:row r=\"1\"><x:c r=\"A1\"><x:v>1</x:v></x:c></x:row></x:sheetData>",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SheetRead one = read(c.body, 0);
    const SheetRead many = read(c.body, 3);
    EXPECT_EQ(one.error, many.error);
    EXPECT_EQ(many.stretches > 0, c.in_stretches) << many.stretches << " stretches";
    expect_same_sheet(one.book.sheet(0), many.book.sheet(0));
    const auto& columns = many.book.sheet(0).columns();
    if (c.body.starts_with("<cols>")) {
      ASSERT_EQ(columns.count(1), 1u);
      EXPECT_EQ(columns.at(1).width, 12.0);
    }
  }
}

// The cells' own texts (inline strings, formulas' cached texts) read by several threads share one
// block per text through the workbook's pool, and read as they stand.
TEST(ReaderStretches, OwnTextsMetInSeveralStretchesShareOneBlock) {
  std::string body = "<sheetData>";
  for (int r = 1; r <= 300; ++r) {
    const std::string n = std::to_string(r);
    const std::string note = "担当 &amp; note " + std::to_string(r % 7);
    body += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"inlineStr\"><is><t>" + note +
            "</t></is></c><c r=\"B" + n + "\" t=\"str\"><f>A" + n + "</f><v>" + note +
            "</v></c><c r=\"C" + n + "\" t=\"inlineStr\"><is><t>row " + n +
            " alone</t></is></c></row>";
  }
  body += "</sheetData>";
  TextPool pool;
  const SheetRead many = read(body, 3, false, &pool);
  ASSERT_EQ(many.error, "");
  EXPECT_GT(many.stretches, 0u);
  expect_same_sheet(read(body, 0).book.sheet(0), many.book.sheet(0));
  const Worksheet& sheet = many.book.sheet(0);
  for (int r = 1; r <= 300; ++r) {
    SCOPED_TRACE(r);
    const Text& a = get<Text>(sheet.value(r, 1));
    EXPECT_EQ(a.view(), "担当 & note " + std::to_string(r % 7));
    EXPECT_EQ(a.storage(), get<Text>(sheet.value(r, 2)).storage());
    EXPECT_EQ(a.storage(), get<Text>(sheet.value(r % 7 == 0 ? 7 : r % 7, 1)).storage());
    EXPECT_EQ(get<Text>(sheet.value(r, 3)).view(), "row " + std::to_string(r) + " alone");
  }
}

// Formula texts kept: a shared formula's cells shift the text of its group's first cell wherever
// the stretches cut, a group begun again further down shifts the new first cell, and a cell whose
// group has no first cell before it has no text, as when the part is read as one.
TEST(ReaderStretches, SharedFormulasAcrossStretchesShiftAsOneReaderShiftsThem) {
  auto cell = [](int row, const std::string& f) {
    const std::string n = std::to_string(row);
    return "<row r=\"" + n + "\"><c r=\"D" + n + "\">" + f + "<v>1</v></c></row>";
  };
  const std::string body =
      "<sheetData>" + cell(1, "<f t=\"shared\" si=\"0\" ref=\"D1:D400\">A1*2</f>") +
      cell(2, "<f t=\"shared\" si=\"7\"/>") + rows(3, 150) +
      cell(151, "<f t=\"shared\" si=\"0\"/>") + rows(152, 250) +
      cell(251, "<f t=\"shared\" si=\"0\">B251+1</f>") + cell(252, "<f t=\"shared\" si=\"0\"/>") +
      rows(253, 350) + cell(351, "<f t=\"shared\" si=\"0\"/>") +
      cell(352, "<f>C352&amp;\"x\"</f>") + "</sheetData>";
  const SheetRead one = read(body, 0, true);
  const SheetRead many = read(body, 3, true);
  EXPECT_GT(many.stretches, 1u);
  expect_same_sheet(one.book.sheet(0), many.book.sheet(0));
  auto texts = [](const Worksheet& ws) {
    std::vector<std::string> out;
    for (const FormulaText& f : ws.formula_texts()) {
      out.push_back(std::to_string(f.row) + ":" + std::string(f.text.view()));
    }
    return out;
  };
  EXPECT_EQ(texts(one.book.sheet(0)),
            (std::vector<std::string>{"1:=A1*2", "151:=A151*2", "251:=B251+1", "252:=B252+1",
                                      "351:=B351+1", "352:=C352&\"x\""}));
  EXPECT_EQ(texts(many.book.sheet(0)), texts(one.book.sheet(0)));
}

TEST(ReaderStretches, AFaultInAStretchIsReportedAsReadingAsOneReportsIt) {
  const std::string bodies[] = {
      "<sheetData>" + rows(1, 150) + "<row r=\"151\"><c r=\"A151\"><v>abc</v></c></row>" +
          rows(152, 200) + "</sheetData>",
      "<sheetData>" + rows(1, 150) + "<row r=\"151\"><c r=\"A151\"><v>1</v></row>" +
          rows(152, 200) + "</sheetData>",
      "<sheetData>" + rows(1, 150) + "</sheetData></row>" + rows(152, 200),
  };
  for (const std::string& body : bodies) {
    const SheetRead one = read(body, 0);
    const SheetRead many = read(body, 3);
    EXPECT_FALSE(one.error.empty());
    EXPECT_EQ(one.error, many.error);
  }
}

}  // namespace
}  // namespace xlsx
