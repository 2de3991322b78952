// The report that the velmora program writes, read back from disk and checked cell by cell.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <variant>
#include <vector>

#include "tests/e2e_fixtures.h"
#include "tests/package_part.h"
#include "tests/program_run.h"
#include "xlsx/model/cell_ref.h"
#include "xlsx/read/reader.h"
#include "xlsx/test_support/zip_parts.h"

namespace {

namespace fs = std::filesystem;
using xlsx::CellValue;

// The merged block (W:Y) puts this mark between the left and the right text of a changed cell. A
// missing side is left empty: "k2" on the left alone becomes "k2" + mark, "new note" on the right
// alone becomes mark + "new note".
const std::string kChgmk = "\n ⇒ \n";
// Expects a cell without a value, which is not the same as t(""), a cell holding an empty text.
// F10 below must be none while F5 must be t(""), and same_value keeps the two apart.
const CellValue none = std::monostate{};
CellValue t(const std::string& s) { return s; }
// Makes the expected value an integer, the one kind for which same_value also accepts a real.
CellValue n(std::int64_t v) { return v; }

// Whole numbers may come back as integers or reals; both are the number written.
bool same_value(const CellValue& actual, const CellValue& expected) {
  // The tolerance goes one way: an expected integer 4 accepts a real 4.0 read back, but an
  // expected real is not matched with an integer. Other pairs fall through to the comparison
  // below, which needs the same kind as well as the same value.
  if (const auto* e = xlsx::get_if<std::int64_t>(&expected)) {
    if (const auto* d = xlsx::get_if<double>(&actual)) return *d == static_cast<double>(*e);
  }
  return actual == expected;
}

// Describes a value for failure messages. Texts are quoted so that the text "1" and the number 1
// look different; kinds without a branch of their own, such as an error value, show their variant
// index.
std::string show(const CellValue& v) {
  if (!xlsx::has_value(v)) return "(no value)";
  if (const auto* s = xlsx::get_if<xlsx::Text>(&v)) return "\"" + s->str() + "\"";
  if (const auto* i = xlsx::get_if<std::int64_t>(&v)) return std::to_string(*i);
  if (const auto* d = xlsx::get_if<double>(&v)) return std::to_string(*d);
  return "(other kind " + std::to_string(v.index()) + ")";
}

struct CellCase {
  const char* ref;
  CellValue value;
};

// Uses EXPECT, not ASSERT, so one call goes through the whole list and reports each wrong cell
// with its sheet, reference and both values.
void expect_cells(const xlsx::Worksheet& ws, const std::vector<CellCase>& cases) {
  for (const auto& c : cases) {
    const auto at = xlsx::parse_cell_ref(c.ref);
    const CellValue& actual = ws.value(at.row, at.col);
    EXPECT_TRUE(same_value(actual, c.value))
        << ws.title() << "!" << c.ref << ": " << show(actual) << ", expected " << show(c.value);
  }
}

const xlsx::Style& style_at(const xlsx::Worksheet& ws, const char* ref) {
  const auto at = xlsx::parse_cell_ref(ref);
  return ws.style(at.row, at.col);
}

// A default font with bold added. Comparing a whole font with it also proves that size, name and
// colour of the source cell were not carried over.
xlsx::Font bold_only() {
  xlsx::Font f;
  f.bold = true;
  return f;
}

// One run of the program on the steps fixture; the report read back and its raw sheet parts.
struct ReportRun {
  // Created by run_steps and left on disk; whoever called it removes the folder.
  fs::path dir;
  fs::path input;
  fs::path report;
  e2e::ProgramResult result;
  // Stays empty, like the three raw parts below, when the program failed or wrote no report. Check
  // result.status before reading any of them.
  xlsx::Workbook wb;
  std::string summary_xml;
  std::string detail_xml;
  std::string tables_xml;

  // Relies on the sheet order of the report: the summary comes first and the detail sheet second,
  // matching sheet1.xml and sheet2.xml in run_steps.
  const xlsx::Worksheet& summary() const { return wb.sheet(0); }
  const xlsx::Worksheet& detail() const { return wb.sheet(1); }
};

// Saves the steps workbook into a fresh folder, compares its sheets L and R, and loads the report
// twice: through the reader for values and styles, and as raw XML for what the reader does not
// model. The extra arguments go after the fixed ones.
ReportRun run_steps(const std::string& tag, std::vector<std::string> extra_args) {
  ReportRun run;
  run.dir = e2e::fresh_folder(tag);
  run.input = run.dir / "steps.xlsx";
  run.report = run.dir / "report.xlsx";
  e2e::save(e2e::steps_workbook(), run.input);
  std::vector<std::string> args{run.input.string(), "L", "R", "-o", run.report.string()};
  args.insert(args.end(), extra_args.begin(), extra_args.end());
  run.result = e2e::run_program(VELMORA_PROGRAM, args, run.dir, run.dir);
  // Returns what is known so far instead of reading a report that may not exist, so the caller's
  // check of the status can show the program's own error text.
  if (run.result.status != 0 || !fs::exists(run.report)) return run;
  run.wb = xlsx::read_workbook(run.report);
  // A part that is not in the package becomes an empty text, so a search for something in it fails
  // as an ordinary expectation.
  run.summary_xml = e2e::package_part(run.report, "xl/worksheets/sheet1.xml").value_or("");
  run.detail_xml = e2e::package_part(run.report, "xl/worksheets/sheet2.xml").value_or("");
  run.tables_xml = e2e::parts_under(run.report, "xl/tables/");
  return run;
}

// The tests of this suite share one run of the program, made before the first of them and deleted
// after the last. They must only read it, or the outcome would depend on their order.
class ReportEndToEnd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { run_ = new ReportRun(run_steps("report", {})); }
  static void TearDownTestSuite() {
    fs::remove_all(run_->dir);
    delete run_;
    run_ = nullptr;
  }
  void SetUp() override {
    // A fatal failure here keeps the test body from running, so the bodies can use summary() and
    // detail() without checks of their own. Status 0 is right although the sheets differ, because
    // --exit-code is not passed.
    ASSERT_EQ(run_->result.status, 0) << run_->result.err;
    ASSERT_EQ(run_->wb.sheet_count(), 2u);
  }
  static ReportRun* run_;
};
ReportRun* ReportEndToEnd::run_ = nullptr;

// The five steps stand in rows 5 to 9, below four rows of frame. N and V hold the left row number,
// R and Z the right one. They drift apart after a one-sided step: k2 uses up left row 3, so the
// pair in row 8 joins left row 4 with right row 3.
TEST_F(ReportEndToEnd, DetailRowsForPairLeftOnlyAndRightOnlySteps) {
  const auto& d = run_->detail();
  EXPECT_EQ(d.title(), "詳細シート");
  // Left 2 columns, right 3: cmax 3, blocks O:Q, S:U, W:Y, gutters N, R, V, Z.
  expect_cells(d, {
                      // pair of equal rows: the narrower side's joined text ends in a space
                      {"B5", t("codename ")},
                      {"C5", t("codename ")},
                      {"F5", t("")},
                      {"H5", t("1.00")},
                      {"N5", n(1)},
                      {"O5", t("code")},
                      {"P5", t("name")},
                      {"Q5", none},
                      {"R5", n(1)},
                      {"S5", t("code")},
                      {"U5", none},
                      {"V5", n(1)},
                      {"W5", t("code")},
                      {"X5", t("name")},
                      {"Y5", none},
                      {"Z5", n(1)},
                      // pair that differs in the column the left sheet lacks
                      {"B6", t("k1apple ")},
                      {"C6", t("k1applenew note")},
                      {"F6", t("x")},
                      {"N6", n(2)},
                      {"P6", t("apple")},
                      {"R6", n(2)},
                      {"U6", t("new note")},
                      {"V6", n(2)},
                      {"X6", t("apple")},
                      {"Y6", t(kChgmk + "new note")},
                      {"Z6", n(2)},
                      // left-only: marker after each value, right side empty
                      {"B7", t("k2banana ")},
                      {"C7", none},
                      {"F7", t("x")},
                      {"H7", none},
                      {"N7", n(3)},
                      {"O7", t("k2")},
                      {"R7", none},
                      {"S7", none},
                      {"V7", n(3)},
                      {"W7", t("k2" + kChgmk)},
                      {"X7", t("banana" + kChgmk)},
                      {"Y7", none},
                      {"Z7", none},
                      // a text beginning with "=" stays a text everywhere
                      {"B8", t("k3=cherry ")},
                      {"C8", t("k3=cherry ")},
                      {"F8", t("")},
                      {"H8", t("1.00")},
                      {"N8", n(4)},
                      {"P8", t("=cherry")},
                      {"R8", n(3)},
                      {"T8", t("=cherry")},
                      {"X8", t("=cherry")},
                      {"Z8", n(3)},
                      // right-only: marker before each value, left side empty
                      {"B9", none},
                      {"C9", t("k4date ")},
                      {"F9", t("x")},
                      {"H9", none},
                      {"N9", none},
                      {"O9", none},
                      {"R9", n(4)},
                      {"S9", t("k4")},
                      {"V9", none},
                      {"W9", t(kChgmk + "k4")},
                      {"X9", t(kChgmk + "date")},
                      {"Z9", n(4)},
                      // nothing after the last step
                      {"A10", none},
                      {"F10", none},
                  });
  // Four frame rows plus five steps. An extra styled or empty row at the end would show up here
  // even if it had no value.
  EXPECT_EQ(d.max_row(), 9);
  // The step number is computed from the cell's own row: row 5 gives 1 and row 9 gives 5.
  for (const char* ref : {"A5", "A6", "A7", "A8", "A9"}) {
    EXPECT_EQ(e2e::formula_in(run_->detail_xml, ref), "=ROW() - 4") << ref;
  }
  // The raw XML shows that "=cherry" was not stored as a formula, in the left block or in the
  // merged one.
  EXPECT_EQ(e2e::formula_in(run_->detail_xml, "P8"), std::nullopt);
  EXPECT_EQ(e2e::formula_in(run_->detail_xml, "X8"), std::nullopt);
}

TEST_F(ReportEndToEnd, DetailStylesCopyThemeColoursAndMarkChanges) {
  const auto& d = run_->detail();
  const auto source = e2e::steps_workbook();
  // Cell B2 of the left sheet, which the second step copies to P6 and X6. The reference points
  // into source, so source has to live as long as it is used.
  const xlsx::Style& apple = source.sheet(0).style(2, 2);
  const xlsx::Fill marked = xlsx::Fill::solid(xlsx::Color::from_rgb(0xB09EB9));
  // Everything else stays at its default, so the comparison below also fails if the source cell's
  // alignment was mixed in.
  xlsx::Alignment shrink;
  shrink.shrink_to_fit = true;

  // Plain copies keep every facet, theme colours and the indexed border colour included.
  for (const char* ref : {"P6", "X6"}) {
    const auto& s = style_at(d, ref);
    EXPECT_EQ(s.font, apple.font) << ref;
    EXPECT_EQ(s.fill, apple.fill) << ref;
    EXPECT_EQ(s.border, apple.border) << ref;
  }
  // Changed merged cells: marked fill, bold-only font; shrink-to-fit where a text was supplied.
  struct Marked {
    const char* ref;
    // False for Y7 and Y9, where the one-sided row has no text in the third column. Such a cell is
    // still marked, but its alignment is not checked.
    bool supplied;
  };
  for (const Marked m : {Marked{"Y6", true}, Marked{"W7", true}, Marked{"X7", true},
                         Marked{"Y7", false}, Marked{"W9", true}, Marked{"Y9", false}}) {
    const auto& s = style_at(d, m.ref);
    EXPECT_EQ(s.fill, marked) << m.ref;
    EXPECT_EQ(s.font, bold_only()) << m.ref;
    if (m.supplied) {
      EXPECT_EQ(s.alignment, shrink) << m.ref;
    }
  }
  // Unchanged merged cells are not marked.
  EXPECT_NE(style_at(d, "W5").fill, marked);
  // W5 and X8 belong to the two pairs of equal rows, so a fill there would mean that marking
  // spread beyond the changed cells.
  EXPECT_NE(style_at(d, "X8").fill, marked);

  xlsx::Alignment left_top;
  left_top.horizontal = "left";
  left_top.vertical = "top";
  for (const char* ref : {"A5", "D5", "E7", "F9", "G8"}) {
    EXPECT_EQ(style_at(d, ref).alignment, left_top) << ref;
  }
  // The report carries the input's theme and palette, so the copied colours resolve as before.
  EXPECT_NE(run_->wb.theme_xml.find(e2e::kFixtureAccent), std::string::npos);
  // Fatal because the next line reads slot 10, which needs at least 11 entries.
  ASSERT_GT(run_->wb.indexed_colors.size(), 10u);
  EXPECT_EQ(run_->wb.indexed_colors[10], 0xFF123456u);
}

// Checks what surrounds the steps: titles, labels, gutters, widths, hidden columns, panes,
// conditional formats and tables. The labels run from A4 to Y4, 25 columns; Z is the closing
// gutter and has none.
TEST_F(ReportEndToEnd, DetailFrame) {
  const auto& d = run_->detail();
  // The full path, since run_steps passes it that way and the report repeats the argument as
  // given.
  const std::string fname = run_->input.string();
  expect_cells(d, {
                      {"A1", t("velmora 比較・差分結果 詳細シート")},
                      {"R1", t("ファイル名: " + fname +
                               " @ Created by velmora v.1.05. threshold=0.1. "
                               "target_columns=\"\".")},
                      {"A3", t("#")},
                      {"B3", t("結合文字(L)")},
                      {"C3", t("結合文字(R)")},
                      {"D3", t("check1")},
                      {"E3", t("check2")},
                      {"F3", t("差分有無")},
                      {"G3", t("差分理由")},
                      {"H3", none},
                      {"N3", none},
                      {"O3", t("L")},
                      {"S3", t("R")},
                      {"W3", t("L ⇒ R")},
                      {"A4", t("label1")},
                      {"Y4", t("label25")},
                      {"Z4", none},
                  });
  const xlsx::Fill grey = xlsx::Fill::solid(xlsx::Color::from_rgb(0xC0C0C0));
  // Covers the grey top rows and the gutters N, R, V and Z down to the last step in row 9. R1 lies
  // in a gutter column but holds the file name, so it is excepted below.
  for (const char* ref : {"A2", "Z2", "A4", "Y4", "N3", "N9", "R3", "V9", "Z1", "Z9"}) {
    EXPECT_EQ(style_at(d, ref).fill, grey) << ref;
  }
  EXPECT_NE(style_at(d, "R1").fill, grey);
  EXPECT_EQ(style_at(d, "R1").named, xlsx::NamedStyle::hyperlink);
  xlsx::Font title;
  title.size = 22;
  title.bold = true;
  EXPECT_EQ(style_at(d, "A1").font, title);

  struct Width {
    int col;
    double width;
  };
  // Columns 14, 18, 22 and 26 are the gutters N, R, V and Z.
  for (const Width w : {Width{1, 5}, Width{6, 3}, Width{7, 15}, Width{14, 5}, Width{18, 5},
                        Width{22, 5}, Width{26, 5}}) {
    EXPECT_EQ(d.column_width(w.col), w.width) << xlsx::column_letters(w.col);
  }
  // B and C hold the joined texts and H the ratio. They are hidden, yet still filled, as the test
  // of the detail rows shows.
  for (int col : {2, 3, 8, 9, 10, 11, 12, 13}) {
    const auto it = d.columns().find(col);
    // A column without an entry counts as visible, so the entry must exist and be hidden.
    EXPECT_TRUE(it != d.columns().end() && it->second.hidden) << xlsx::column_letters(col);
  }
  // D is the first check column, which a person fills in, so it must stay visible. The contains
  // test comes first because at() throws for a column without an entry.
  EXPECT_FALSE(d.columns().contains(4) && d.columns().at(4).hidden);
  EXPECT_EQ(d.row_height(2), 2.0);

  // What the reader does not model: the tables, frozen panes and conditional formats.
  const std::string& xml = run_->detail_xml;
  // N5 is the first cell of the scrolling part: rows 1 to 4 and columns A to M stay in place.
  EXPECT_TRUE(std::regex_search(xml, std::regex(R"(topLeftCell="N5")"))) << "freeze panes";
  EXPECT_TRUE(std::regex_search(xml, std::regex(R"(state="frozen")")));
  // The formula is relative to the first cell of the range, so O5 is compared with S5 and Q9 with
  // U9, always four columns to the right. In the pattern, [^] also matches line breaks, which a
  // dot would not.
  EXPECT_TRUE(std::regex_search(
      xml, std::regex(R"(sqref="O5:Q9"[^]*?operator="notEqual"[^]*?<formula>S5</formula>)")));
  // The mirror image: the right block is compared with the left, four columns back.
  EXPECT_TRUE(std::regex_search(
      xml, std::regex(R"(sqref="S5:U9"[^]*?operator="notEqual"[^]*?<formula>O5</formula>)")));
  const std::string& tables = run_->tables_xml;
  // Row 4 with the labels is the table's header and rows 5 to 9 are its body. [^>]* keeps the
  // match inside one tag, so the name and the range belong to the same table.
  EXPECT_TRUE(std::regex_search(tables, std::regex(R"(displayName="t_table1"[^>]*ref="A4:Y9")")))
      << tables;
  EXPECT_NE(tables.find("name=\"s_table2\""), std::string::npos);
  EXPECT_TRUE(std::regex_search(tables, std::regex(R"(displayName="t_table3"[^>]*ref="C22:J23")")));
  EXPECT_NE(tables.find("name=\"s_table4\""), std::string::npos);
}

TEST_F(ReportEndToEnd, SummarySheet) {
  const auto& s = run_->summary();
  EXPECT_EQ(s.title(), "velmora");
  EXPECT_EQ(run_->wb.creator, "velmora");
  const std::string fname = run_->input.string();
  expect_cells(s, {
                      {"A1", t("エクセルシートの比較・差分結果報告書")},
                      {"C5", t("ファイル名  " + fname)},
                      {"C6", t("シート(L)   L")},
                      {"C7", t("シート(R)   R")},
                      {"C23", t("詳細シート")},
                      {"D23", t("L")},
                      {"E23", t("R")},
                      {"H23", none},
                  });
  struct Formula {
    const char* ref;
    const char* text;
  };
  // The formulas are compared as text, not computed. For this fixture G23 would count the three
  // "x" flags in rows 6, 7 and 9, making F23 "あり". I23 and J23 count flagged rows whose check
  // column is filled: with D blank that is 0, not 3, hence "NG"; with nothing flagged, 0 equals 0
  // gives "OK".
  for (const Formula f : {
           Formula{"F23", R"(=IF(G23 <> 0, "あり", "なし"))"},
           Formula{"G23", R"(=COUNTIF('詳細シート'!F:F, "x"))"},
           Formula{
               "I23",
               R"(=IF(SUMPRODUCT(('詳細シート'!F:F="x")*('詳細シート'!D:D<>""))=G23, "OK", "NG"))"},
           Formula{
               "J23",
               R"(=IF(SUMPRODUCT(('詳細シート'!F:F="x")*('詳細シート'!E:E<>""))=G23, "OK", "NG"))"},
       }) {
    EXPECT_EQ(e2e::formula_in(run_->summary_xml, f.ref), f.text) << f.ref;
  }
  const auto* footer = xlsx::get_if<xlsx::Text>(&s.value(38, 2));
  ASSERT_NE(footer, nullptr);
  // regex_match needs the whole footer to fit, so an added or missing sentence fails. Only the
  // seconds of the elapsed time are open, which means a run of a minute or more does not match.
  EXPECT_TRUE(std::regex_match(
      footer->str(),
      std::regex(R"(Created by velmora v\.1\.05 on \d{4}/\d\d/\d\d \d\d:\d\d:\d\d\. )"
                 R"(It took 0:00:\d+\.\d\d second\. threshold=0\.1\. target_columns=""\.)")))
      << *footer;
}

// The flag part of a target-column text decides the x flag alone; the merged block still marks
// every differing column.
TEST(ReportTargetColumns, FlagPartDecidesTheFlag) {
  struct Case {
    const char* colsstr;
    // Expected in row 6, the pair whose right row alone has "new note" in column C: both joined
    // texts, the flag and the ratio.
    CellValue b6, c6, f6, h6;
  };
  // "B" has no flag part, so the whole rows are joined and their difference is flagged. In "A:C/B"
  // the part after the slash leaves "apple" against "apple": no flag, ratio 1.00. In "A/D" column
  // D lies beyond both sheets, so two empty texts are compared and count as equal.
  const Case cases[] = {
      {"B", t("k1apple "), t("k1applenew note"), t("x"), none},
      {"A:C/B", t("apple"), t("apple"), t(""), t("1.00")},
      {"A/D", t(""), t(""), t(""), t("1.00")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.colsstr);
    ReportRun run = run_steps("targets", {"-d", c.colsstr});
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    const auto& d = run.detail();
    // Besides row 6, these cells must be the same in all three cases: one-sided rows are flagged
    // even when the flag part picks an empty column, and the merged block shows "new note" as
    // added.
    expect_cells(d, {{"B6", c.b6},
                     {"C6", c.c6},
                     {"F6", c.f6},
                     {"F7", t("x")},
                     {"F9", t("x")},
                     {"W7", t("k2" + kChgmk)},
                     {"Y6", t(kChgmk + "new note")}});
    // Here none means that the ratio is not pinned to a number, not that H6 is empty.
    if (!xlsx::has_value(c.h6)) {
      EXPECT_TRUE(xlsx::has_value(d.value(6, 8)));  // a pair row always has its ratio
    } else {
      expect_cells(d, {{"H6", c.h6}});
    }
    // The option's text is repeated as typed and closes both the line in R1 and the summary's
    // footer.
    const std::string note = std::string("target_columns=\"") + c.colsstr + "\".";
    const auto* r1 = xlsx::get_if<xlsx::Text>(&d.value(1, 18));
    ASSERT_NE(r1, nullptr);
    EXPECT_TRUE(r1->view().ends_with(note)) << *r1;
    const auto* footer = xlsx::get_if<xlsx::Text>(&run.summary().value(38, 2));
    ASSERT_NE(footer, nullptr);
    EXPECT_TRUE(footer->view().ends_with(note)) << *footer;
    fs::remove_all(run.dir);
  }
}

// A workbook as some producers write it, which the applications open: each cell in a row element
// of its own, a very hidden sheet without a part, a number beyond a double, a style index past
// the cell formats, and a cell format that repeats the default one under another index.
std::string forgiven_workbook() {
  const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  const auto sheet = [&](const std::string& rows) {
    return "<worksheet xmlns=\"" + main + "\"><sheetData>" + rows + "</sheetData></worksheet>";
  };
  // The style argument is either empty or a complete attribute with its leading space, because it
  // is pasted straight into the tag.
  const auto text = [](const char* ref, const char* s, const char* style) {
    return std::string("<c r=\"") + ref + "\" t=\"inlineStr\"" + style + "><is><t>" + s +
           "</t></is></c>";
  };
  // Rows 1 and 2 are each split over two row elements with the same number, so a reader must merge
  // them. 1e309 is above the largest double, about 1.8e308, and turns into infinity.
  const std::string left =
      sheet("<row r=\"1\">" + text("A1", "k1", "") + "</row><row r=\"1\">" +
            text("B1", "same", " s=\"1\"") + "</row><row r=\"2\">" + text("A2", "k2", "") +
            "</row><row r=\"2\"><c r=\"B2\"><v>1e309</v></c></row>");
  // The same two rows in the usual form. Style 7 in B2 points past the two cell formats defined
  // below, whose indexes are 0 and 1.
  const std::string right =
      sheet("<row r=\"1\">" + text("A1", "k1", "") + text("B1", "same", " s=\"1\"") +
            "</row><row r=\"2\">" + text("A2", "k2", "") + text("B2", "x", " s=\"7\"") + "</row>");
  const std::string styles =
      "<styleSheet xmlns=\"" + main +
      "\"><fonts count=\"1\"><font><sz val=\"11\"/><name val=\"MS PGothic\"/></font></fonts>"
      "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
      "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
      "<borders count=\"1\"><border/></borders><cellXfs count=\"2\">"
      "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
      "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" applyFont=\"1\"/>"
      "</cellXfs></styleSheet>";
  // The sheet between L and R has an empty relationship id, and the relationships below have no
  // entry for it either.
  const std::string workbook =
      "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel +
      "\"><sheets><sheet name=\"L\" sheetId=\"1\" r:id=\"rId1\"/>"
      "<sheet name=\"Macros\" sheetId=\"3\" r:id=\"\" state=\"veryHidden\"/>"
      "<sheet name=\"R\" sheetId=\"2\" r:id=\"rId2\"/></sheets></workbook>";
  const std::string rels =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" Type=\"" +
      rel +
      "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
      "<Relationship Id=\"rId2\" Type=\"" +
      rel +
      "/worksheet\" Target=\"worksheets/sheet2.xml\"/>"
      "<Relationship Id=\"rId3\" Type=\"" +
      rel +
      "/styles\" Target=\"styles.xml\"/>"
      "</Relationships>";
  return xlsx::zip_parts(xlsx::one_sheet_parts("", {{"xl/workbook.xml", workbook},
                                                    {"xl/_rels/workbook.xml.rels", rels},
                                                    {"xl/worksheets/sheet1.xml", left},
                                                    {"xl/worksheets/sheet2.xml", right},
                                                    {"xl/styles.xml", styles}}));
}

TEST(ReportOfAForgivenWorkbook, OpensAsTheApplicationsOpenIt) {
  const fs::path dir = e2e::fresh_folder("forgiven");
  {
    std::ofstream out(dir / "book.xlsx", std::ios::binary);
    const std::string bytes = forgiven_workbook();
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  const auto result =
      e2e::run_program(VELMORA_PROGRAM, {"book.xlsx", "L", "R", "-o", "report.xlsx"}, dir, dir);
  ASSERT_EQ(result.status, 0) << result.err;
  const xlsx::Workbook wb = xlsx::read_workbook(dir / "report.xlsx");
  // With two columns on both sides the blocks start three columns apart, not four: left O:P,
  // gutter Q, right R:S.
  const xlsx::Worksheet& d = wb.sheet(1);
  // Left block from O, right block from R (two source columns each).
  expect_cells(d, {{"O5", t("k1")},
                   {"P5", t("same")},
                   {"O6", t("k2")},
                   {"P6", CellValue(xlsx::ErrorCode{"#NUM!"})},  // infinity
                   {"S6", t("x")},
                   {"F5", t("")},
                   {"F6", t("x")}});
  // Formatted as the default, the copied cells stand unstyled beside their neighbours.
  for (const char* ref : {"P5", "S5", "S6"}) {
    // P5 and S5 come from style 1, which repeats the default, and S6 from style 7, which does not
    // exist. All three must end up without a style of their own.
    const auto at = xlsx::parse_cell_ref(ref);
    EXPECT_FALSE(d.has_style(at.row, at.col)) << ref;
  }
  // The very hidden sheet without a part is the one thing that cannot be had.
  const auto hidden = e2e::run_program(VELMORA_PROGRAM, {"book.xlsx", "L", "Macros"}, dir, dir);
  // Asking for the sheet by name fails, and its name is missing from the list of sheets. The whole
  // error output is compared, so any further message would fail the test too.
  EXPECT_EQ(hidden.status, 1);
  EXPECT_EQ(hidden.err,
            "e: 指定されたシートが存在しませんでした\n"
            "no sheet \"Macros\" in book.xlsx (its sheets: \"L\", \"R\")\n");
  fs::remove_all(dir);
}

}  // namespace
