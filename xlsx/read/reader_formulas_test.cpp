// Formula cells: counted when saved without a value, their texts kept only when asked for, a
// shared formula shown in each cell as the application shows it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xlsx/model/cell_ref.h"
#include "xlsx/read/reader.h"
#include "xlsx/read/shared_formula.h"
#include "xlsx/test_support/zip_parts.h"

namespace xlsx {
namespace {

TEST(SharedFormula, RelativeReferencesMoveAbsoluteOnesStay) {
  struct Case {
    const char* formula;
    int rows, cols;
    const char* shifted;
  };
  const std::vector<Case> cases = {
      {"B2*2", 1, 0, "B3*2"},
      {"B2*2", 0, 2, "D2*2"},
      {"$B2+B$2+$B$2", 3, 1, "$B5+C$2+$B$2"},
      {"SUM(A1:B3)", 2, 0, "SUM(A3:B5)"},
      {"LOG10(A1)+ATAN2(A1,B1)", 1, 0, "LOG10(A2)+ATAN2(A2,B2)"},  // functions that look like cells
      {"\"A1\"&A1", 1, 0, "\"A1\"&A2"},                            // a text in quotes stays
      {"'Q1 A1'!A1+Sheet2!B2", 1, 1, "'Q1 A1'!B2+Sheet2!C3"},
      {"Table1[Amount]*A1", 1, 0, "Table1[Amount]*A2"},
      {"A1-1.5E+3", 0, 1, "B1-1.5E+3"},
      {"A1", -1, 0, "#REF!"},  // moved off the sheet
      {"XFD1", 0, 1, "#REF!"},
      {"my_name1+A1", 1, 0, "my_name1+A2"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shift_formula(c.formula, c.rows, c.cols), c.shifted) << c.formula;
  }
}

// Row 1 holds values; B2:B4 share one formula, C2 is an array formula, D2 a plain one, E2 a
// constant; B2, D2 have stored values, B3, B4 and C2 none.
const char* kFormulas =
    "<sheetData>"
    R"(<row r="1"><c r="A1"><v>1</v></c></row>)"
    R"(<row r="2"><c r="B2"><f t="shared" ref="B2:B4" si="0">A1*2</f><v>2</v></c>)"
    R"(<c r="C2"><f t="array" ref="C2:C3">SUM(A1:A3*2)</f></c>)"
    R"(<c r="D2" t="str"><f>"x"&amp;A1</f><v>x1</v></c><c r="E2"><v>5</v></c></row>)"
    R"(<row r="3"><c r="B3"><f t="shared" si="0"/></c></row>)"
    R"(<row r="4"><c r="B4"><f t="shared" si="0"/><v></v></c></row>)"
    "</sheetData>";

TEST(ReaderFormulas, FormulasWithoutStoredValuesAreCountedWithTheFirstOne) {
  const Workbook wb = read_workbook_from_memory(one_sheet_workbook(kFormulas), "f.xlsx");
  const Worksheet& ws = wb.sheet(0);
  EXPECT_EQ(ws.uncalculated_formulas().count, 3);
  EXPECT_EQ(ws.uncalculated_formulas().first.row, 2);
  EXPECT_EQ(ws.uncalculated_formulas().first.col, 3);
  // By default nothing more is kept than the values.
  EXPECT_TRUE(ws.formula_texts().empty());
  EXPECT_EQ(ws.value(2, 2), CellValue(std::int64_t{2}));
}

TEST(ReaderFormulas, TextsAreKeptWhenAskedForSharedOnesExpandedPerCell) {
  const Workbook wb = read_workbook_from_memory(one_sheet_workbook(kFormulas), "f.xlsx", {},
                                                ReadOptions{.formula_texts = true});
  const Worksheet& ws = wb.sheet(0);
  std::vector<std::string> texts;
  for (const FormulaText& f : ws.formula_texts()) {
    texts.push_back(column_letters(f.col) + std::to_string(f.row) + " " + f.text.str());
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"B2 =A1*2", "C2 =SUM(A1:A3*2)", "D2 =\"x\"&A1",
                                             "B3 =A2*2", "B4 =A3*2"}));
  // The values stay as they are.
  EXPECT_EQ(ws.value(2, 4), CellValue(std::string("x1")));
  EXPECT_EQ(ws.value(2, 5), CellValue(std::int64_t{5}));
}

}  // namespace
}  // namespace xlsx
