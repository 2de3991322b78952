// What counts as a difference: every boundary case of the options is one row of a small book,
// and the report's four outputs must agree on it: the x flag, the merged block's mark, the
// conditional format as LibreOffice evaluates it, and the JSON summary's differing cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "report/detail_layout.h"
#include "tests/e2e_fixtures.h"
#include "tests/package_part.h"
#include "tests/program_run.h"
#include "tests/support/soffice.h"
#include "xlsx/model/cell_ref.h"
#include "xlsx/read/reader.h"
#include "xlsx/read/shared_formula.h"
#include "xlsx/test_support/zip_parts.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// One row of sheets L and R: a key in A, the compared values in B, a stamp in C that
// --ignore-columns C leaves out. `differs` is what all four outputs must say of column B.
struct Case {
  const char* name;
  xlsx::CellValue left, right;
  bool differs;
};

// Noon as a day and an hour, shared by both date cases. Under the tolerance of 0.25 one second
// counts as about 0.00001 of a day and passes, while one day counts as 1 and does not.
const xlsx::DateTime noon{2024, 1, 2, 12};

// Run with --tolerance 0.25 --ignore-case --ignore-space --ignore-columns C.
std::vector<Case> cases() {
  // The order fixes all later positions: entry i is source row i + 1, JSON step i + 1 and detail
  // row i + 5. The numbers 10.25 and 10.5 are exact in binary, so the boundary case tests "at most
  // the tolerance" without rounding noise.
  return {
      {"exactly at the tolerance", 10.0, 10.25, false},
      {"past the tolerance", 10.0, 10.5, true},
      {"negative, at the tolerance", -10.0, -10.25, false},
      {"negative, past the tolerance", -10.0, -10.5, true},
      {"a date against one a second later", noon, xlsx::DateTime{2024, 1, 2, 12, 0, 1}, false},
      {"a date against one a day later", noon, xlsx::DateTime{2024, 1, 3, 12}, true},
      {"the text 1 against the number 1", std::string("1"), std::int64_t{1}, true},
      {"case", std::string("Tokyo"), std::string("TOKYO"), false},
      {"full-width case", std::string("ＡＢＣ"), std::string("ａｂｃ"), false},
      {"a non-breaking space", std::string("a\u00A0b"), std::string("a b"), false},
      {"an ideographic space and a run", std::string("東京\u3000 都 "), std::string("東京 都"),
       false},
      {"a space added inside a word", std::string("ab"), std::string("a b"), true},
      {"an error against a number", xlsx::ErrorCode{"#N/A"}, 1.0, true},
      {"equal values, only the ignored column differs", 5.0, 5.0, false},
  };
}

// Writes each case to the same row of both sheets under the same key and without a header row. The
// JSON check that left_row and right_row equal the step relies on this.
xlsx::Workbook cases_book(const std::vector<Case>& cs) {
  xlsx::Workbook wb;
  auto& l = wb.add_sheet("L");
  auto& r = wb.add_sheet("R");
  xlsx::NumberFormat date_time;
  // Built-in format 22 is a date with a time. A workbook stores a date as a serial number, so
  // without a date format it would read back as a plain number.
  date_time.id = 22;
  for (std::size_t i = 0; i < cs.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    // The two stamps differ in every row, so if column C were compared after all, even the cases
    // expected to be equal would be flagged.
    for (auto [ws, value, stamp] :
         {std::tuple{&l, cs[i].left, "stamp x"}, std::tuple{&r, cs[i].right, "stamp y"}}) {
      ws->set_value(row, 1, "case " + std::to_string(row));
      ws->set_value(row, 2, value);
      ws->set_value(row, 3, std::string(stamp));
      if (xlsx::holds_alternative<xlsx::DateTime>(value)) ws->set_number_format(row, 2, date_time);
    }
  }
  return wb;
}

// Compares the whole value, so an empty cell, or one with other text in column 6, counts as not
// flagged.
bool flagged(const xlsx::Worksheet& detail, int row) {
  return detail.value(row, 6) == xlsx::CellValue(std::string("x"));
}

// The merged block's mark for a differing cell. Tests compare the complete fill read back from the
// report, pattern and colour together.
const xlsx::Fill marked = xlsx::Fill::solid(xlsx::Color::from_rgb(0xB09EB9));

// The detail sheet's conditional formats: their ranges' first cells and formulas.
struct Rule {
  // Both corners are 1-based and inclusive. The first cell is also the origin of the formula's
  // relative references, which condition_at needs to shift them.
  int first_row = 0, first_col = 0, last_row = 0, last_col = 0;
  std::string formula;  // without "="
  std::string type;
  bool covers(int row, int col) const {
    return row >= first_row && row <= last_row && col >= first_col && col <= last_col;
  }
};

// Reads the rules from the raw sheet XML in document order. A missing part becomes an empty text
// and so gives an empty list, not an error.
std::vector<Rule> detail_rules(const fs::path& report) {
  const std::string xml = e2e::package_part(report, "xl/worksheets/sheet2.xml").value_or("");
  // Groups 1 and 2 are the corners of the range, 3 the rule type and 4 the formula. The pattern
  // takes ranges written as two corners, and the first rule of each element.
  static const std::regex cf(
      R"re(<conditionalFormatting sqref="([A-Z]+\d+):([A-Z]+\d+)"><cfRule type="(\w+)"[^>]*><formula>([^<]*)</formula>)re");
  std::vector<Rule> rules;
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), cf); it != std::sregex_iterator();
       ++it) {
    const xlsx::CellRef a = xlsx::parse_cell_ref((*it)[1].str());
    const xlsx::CellRef b = xlsx::parse_cell_ref((*it)[2].str());
    std::string formula = (*it)[4].str();
    // The formula is still escaped XML here: "&lt;&gt;" has to become "<>" before it can serve as
    // a cell formula. Each replacement shortens the text, so the inner loop ends.
    for (const auto& [entity, ch] :
         {std::pair{"&quot;", "\""}, {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}}) {
      for (auto at = formula.find(entity); at != std::string::npos; at = formula.find(entity)) {
        formula.replace(at, std::string(entity).size(), ch);
      }
    }
    rules.push_back({a.row, a.col, b.row, b.col, formula, (*it)[3].str()});
  }
  return rules;
}

// The rule's condition as it applies to cell (row, col), a formula that a probe cell can hold.
std::string condition_at(const Rule& rule, int row, int col) {
  // A cellIs rule stores just the right-hand operand, so the comparison is rebuilt with "<>",
  // taking the operator to be "not equal". For a rule that starts at G5 with operand M5, cell G7
  // is two rows down and gives =G7<>M7.
  if (rule.type == "cellIs") {
    const std::string other =
        xlsx::shift_formula(rule.formula, row - rule.first_row, col - rule.first_col);
    return "=" + xlsx::column_letters(col) + std::to_string(row) + "<>" + other;
  }
  // Other rule types hold the complete condition, so it needs only the shift from the range's
  // first cell.
  return "=" + xlsx::shift_formula(rule.formula, row - rule.first_row, col - rule.first_col);
}

// Gives each test a fresh folder to hold its inputs, reports and logs. The program is started with
// that folder too, so its arguments are bare file names.
class CompareOptionsEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = e2e::fresh_folder("compare_options"); }
  void TearDown() override { fs::remove_all(dir_); }

  // Json::parse throws on a missing or malformed file, so a run that wrote no summary fails the
  // test here.
  Json read_json(const std::string& name) const {
    std::ifstream in(dir_ / name);
    return Json::parse(in);
  }

  fs::path dir_;
};

TEST_F(CompareOptionsEndToEnd, FlagsMarksConditionalFormatsAndJsonAgreeOnEveryBoundaryCase) {
  const std::vector<Case> cs = cases();
  e2e::save(cases_book(cs), dir_ / "book.xlsx");
  const auto run = e2e::run_program(
      VELMORA_PROGRAM,
      {"book.xlsx", "L", "R", "-o", "report.xlsx", "--tolerance", "0.25", "--ignore-case",
       "--ignore-space", "--ignore-columns", "C", "--json", "run.json", "--exit-code"},
      dir_, dir_);
  // With --exit-code a status of 1 means that differences were found. The check is an ASSERT
  // because everything below reads files that this run has to write.
  ASSERT_EQ(run.status, 1) << run.err;  // some rows differ

  // The argument is the number of compared columns, A to C. The sidx values are the first columns
  // of the left, right and merged blocks, so + 1 is column B and + 2 is column C.
  const report::DetailLayout g = report::detail_layout(3);
  const int left_b = g.sidx1 + 1, right_b = g.sidx2 + 1, merged_b = g.sidx3 + 1;
  const int merged_c = g.sidx3 + 2;
  xlsx::Workbook wb = xlsx::read_workbook(dir_ / "report.xlsx");
  xlsx::Worksheet& detail = wb.sheet(1);

  // The footer and the run log's argument line name the settings.
  const std::string footer = xlsx::get<xlsx::Text>(wb.sheet(0).value(38, 2)).str();
  EXPECT_TRUE(
      footer.ends_with(" threshold=0.1. target_columns=\"\". tolerance=0.25. ignore_case. "
                       "ignore_space. ignore_columns=\"C\"."))
      << footer;
  const std::vector<std::string> log = e2e::log_messages(dir_);
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& m) {
    return m.ends_with(
        ", 0.1, report.xlsx, --tolerance 0.25, --ignore-case, --ignore-space, "
        "--ignore-columns C");
  }));

  // JSON: the flagged steps and their differing columns.
  const Json summary = read_json("run.json");
  const Json& pair = summary["pairs"][0];
  // A row without a partner would take a step of its own, so a count equal to the number of cases
  // shows that each row was paired.
  EXPECT_EQ(pair["steps"], cs.size());
  std::map<int, std::set<std::string>> json_columns;
  for (const Json& d : pair["differences"]) {
    EXPECT_EQ(d["left_row"], d["step"]);
    EXPECT_EQ(d["right_row"], d["step"]);
    // Only flagged steps get an entry, so the absence of a step from this map means that the JSON
    // reports no difference for it.
    for (const Json& c : d["columns"]) json_columns[d["step"].get<int>()].insert(c);
  }

  // The conditional formats, evaluated by LibreOffice in probe cells beside each row.
  const std::vector<Rule> rules = detail_rules(dir_ / "report.xlsx");
  // Without this check an empty rule list would turn every probe into FALSE, and the cases that
  // expect no difference would pass for the wrong reason.
  ASSERT_FALSE(rules.empty());
  // The probes start three columns past eidx3, so writing them leaves the three blocks that the
  // rules refer to untouched.
  const int probe = g.eidx3 + 3;
  for (std::size_t i = 0; i < cs.size(); ++i) {
    const int row = 5 + static_cast<int>(i);
    int k = 0;
    for (int col : {left_b, right_b, g.sidx1 + 2}) {
      // A cell that no rule covers is never coloured, hence FALSE as the start value. If several
      // rules cover it, the last one in the file decides.
      std::string condition = "=FALSE()";
      for (const Rule& rule : rules) {
        if (rule.covers(row, col)) condition = condition_at(rule, row, col);
      }
      // The probes take three neighbouring columns in the order left B, right B, left C. The k
      // passed to probe_at below follows the same order.
      detail.set_value(row, probe + k++, xlsx::Formula(condition));
    }
  }
  // Saved under a new name, so report.xlsx stays as the program wrote it. The probe formulas are
  // set without results, so the TRUE or FALSE in the CSV is calculated by LibreOffice.
  e2e::save(wb, dir_ / "probe.xlsx");

  std::map<std::string, clients::CsvRows> evaluated;
  if (soffice::installed()) evaluated = soffice::sheets_as_csv(dir_ / "probe.xlsx");
  // Null means that there are no evaluated values, as when LibreOffice is not installed. The
  // pointer refers into the map, which must stay unchanged while it is in use.
  const clients::CsvRows* csv =
      evaluated.contains("詳細シート") ? &evaluated.at("詳細シート") : nullptr;
  // Turns 1-based sheet positions into 0-based CSV ones. A position outside the CSV gives "?",
  // which equals neither TRUE nor FALSE and so fails the expectation. Call it only when csv is not
  // null.
  auto probe_at = [&](int row, int k) {
    const std::size_t r = static_cast<std::size_t>(row - 1);
    const std::size_t c = static_cast<std::size_t>(probe + k - 1);
    return r < csv->size() && c < (*csv)[r].size() ? (*csv)[r][c] : std::string("?");
  };

  for (std::size_t i = 0; i < cs.size(); ++i) {
    const Case& c = cs[i];
    const int step = static_cast<int>(i) + 1;
    const int row = 4 + step;
    SCOPED_TRACE(c.name);
    EXPECT_EQ(flagged(detail, row), c.differs);
    EXPECT_EQ(detail.style(row, merged_b).fill == marked, c.differs);
    // This has to come before the lookup with [] below, because that lookup inserts an empty set
    // for a step that is absent.
    EXPECT_EQ(json_columns.contains(step), c.differs);
    if (c.differs) {
      EXPECT_EQ(json_columns[step], std::set<std::string>{"B"});
    }
    // The ignored column is shown with both values, never marked.
    EXPECT_NE(detail.style(row, merged_c).fill, marked);
    if (csv != nullptr) {
      const std::string expected = c.differs ? "TRUE" : "FALSE";
      EXPECT_EQ(probe_at(row, 0), expected) << "left block";
      EXPECT_EQ(probe_at(row, 1), expected) << "right block";
      EXPECT_EQ(probe_at(row, 2), "FALSE") << "ignored column";
    }
  }
  // The skip comes last, so the flag, the mark and the JSON are still checked without LibreOffice,
  // and a failure among them still fails the test.
  if (csv == nullptr) GTEST_SKIP() << soffice::kNotInstalled;
}

TEST_F(CompareOptionsEndToEnd, RelativeToleranceAndOneSidedRowsInTheConditionalFormats) {
  // L has a row that R lacks; the relative tolerance of 0.25 takes 3 against 4 and not 3 against
  // 4.1.
  xlsx::Workbook wb;
  auto& l = wb.add_sheet("L");
  auto& r = wb.add_sheet("R");
  // The tolerance is relative to the larger value: 0.25 * 4 = 1 covers the difference of 1, while
  // 0.25 * 4.1 = 1.025 does not cover 1.1. Measured against 3, the limit would be 0.75 and the
  // first pair would differ too.
  const std::vector<std::pair<double, double>> values = {{3, 4}, {3, 4.1}};
  for (std::size_t i = 0; i < values.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    l.set_value(row, 1, "case " + std::to_string(row));
    l.set_value(row, 2, values[i].first);
    r.set_value(row, 1, "case " + std::to_string(row));
    r.set_value(row, 2, values[i].second);
  }
  // A key unlike the others, so that this row finds no partner and becomes a left-only step in
  // detail row 7. Its column B stays empty.
  l.set_value(3, 1, std::string("zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz"));
  e2e::save(wb, dir_ / "book.xlsx");
  const auto run = e2e::run_program(
      VELMORA_PROGRAM, {"book.xlsx", "L", "R", "-o", "report.xlsx", "--tolerance", "0,0.25"}, dir_,
      dir_);
  // Without --exit-code the status is 0 although two rows are flagged.
  ASSERT_EQ(run.status, 0) << run.err;
  xlsx::Workbook report = xlsx::read_workbook(dir_ / "report.xlsx");
  xlsx::Worksheet& detail = report.sheet(1);
  const report::DetailLayout g = report::detail_layout(2);
  EXPECT_FALSE(flagged(detail, 5));
  EXPECT_TRUE(flagged(detail, 6));
  EXPECT_TRUE(flagged(detail, 7));  // left only

  const std::vector<Rule> rules = detail_rules(dir_ / "report.xlsx");
  const int probe = g.eidx3 + 3;
  // Each cell of both blocks, in rows 5 to 7: the merged block marks B6 and the whole of row 7.
  for (int row = 5; row <= 7; ++row) {
    for (int k = 0; k < 4; ++k) {
      // Probes 0 and 1 stand for columns A and B of the left block, 2 and 3 for the same columns
      // of the right block.
      const int col = (k < 2 ? g.sidx1 : g.sidx2) + k % 2;
      std::string condition = "=FALSE()";
      for (const Rule& rule : rules) {
        if (rule.covers(row, col)) condition = condition_at(rule, row, col);
      }
      detail.set_value(row, probe + k, xlsx::Formula(condition));
    }
  }
  e2e::save(report, dir_ / "probe.xlsx");
  if (!soffice::installed()) GTEST_SKIP() << soffice::kNotInstalled;
  const auto csv = soffice::sheets_as_csv(dir_ / "probe.xlsx").at("詳細シート");
  for (int row = 5; row <= 7; ++row) {
    for (int k = 0; k < 4; ++k) {
      // The merged block is the reference: k % 2 maps both sides' A, or both sides' B, to one
      // merged column. In row 7 column B is empty on both sides but marked, so the rule there
      // cannot rest on comparing the two cells alone.
      const bool merged_marks = detail.style(row, g.sidx3 + k % 2).fill == marked;
      EXPECT_EQ(csv[row - 1][probe + k - 1], merged_marks ? "TRUE" : "FALSE")
          << "row " << row << ", probe " << k;
    }
  }
  // The loop only shows that two outputs agree. These two lines fix which result is right, so it
  // cannot pass with nothing marked at all.
  EXPECT_TRUE(detail.style(6, g.sidx3 + 1).fill == marked);
  EXPECT_FALSE(detail.style(5, g.sidx3 + 1).fill == marked);
}

// Formula cells as a library writes them, without stored values: B holds =A*2 on the left and
// =A*3 on the right, C a shared formula over the block, D a formula against a constant.
std::string formula_book() {
  // The parameters are the only differences between the sheets. With d_formula each row has
  // formulas in B, C and D, 9 in all; without it D is the constant 2 and 6 remain.
  auto sheet = [](const char* b_factor, bool d_formula) {
    std::string data = "<sheetData>";
    for (int row = 1; row <= 3; ++row) {
      const std::string r = std::to_string(row);
      data += "<row r=\"" + r + "\"><c r=\"A" + r + "\"><v>" + r + "</v></c>";
      // An empty v element here and no v element in columns C and D are two ways to store no
      // value. The warning's count of 9 needs both recognised.
      data += "<c r=\"B" + r + "\"><f>A" + r + "*" + b_factor + "</f><v></v></c>";
      // Only C1 carries the text of the shared formula. C2 and C3 name its index, so a reader has
      // to derive A2+1 and A3+1 by shifting.
      data += row == 1 ? R"(<c r="C1"><f t="shared" ref="C1:C3" si="0">A1+1</f></c>)"
                       : "<c r=\"C" + r + "\"><f t=\"shared\" si=\"0\"/></c>";
      data += d_formula ? "<c r=\"D" + r + "\"><f>1+1</f></c>" : "<c r=\"D" + r + "\"><v>2</v></c>";
      data += "</row>";
    }
    return data + "</sheetData>";
  };
  const char* workbook =
      R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
      R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
      R"(<sheets><sheet name="L" sheetId="1" r:id="rId1"/><sheet name="R" sheetId="2" r:id="rId2"/>)"
      R"(</sheets></workbook>)";
  const char* rels =
      R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
      R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
      R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet2.xml"/>)"
      R"(</Relationships>)";
  auto wrap = [](const std::string& data) {
    return R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)" +
           data + "</worksheet>";
  };
  auto parts = xlsx::one_sheet_parts(
      sheet("2", true), {{"xl/workbook.xml", workbook}, {"xl/_rels/workbook.xml.rels", rels}});
  std::map<std::string, std::string> by_name(parts.begin(), parts.end());
  parts.emplace_back("xl/worksheets/sheet2.xml", wrap(sheet("3", false)));
  // The parts are a list of pairs, so the content types are looked up in a map copy, extended, and
  // written back by the loop below.
  std::string types = by_name["[Content_Types].xml"];
  const std::string sheet2_type =
      R"(<Override PartName="/xl/worksheets/sheet2.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)";
  // Each part of the package needs a declared content type, so the second sheet's entry goes in
  // just before the closing tag.
  types.insert(types.rfind("</Types>"), sheet2_type);
  for (auto& [name, text] : parts) {
    if (name == "[Content_Types].xml") text = types;
  }
  return xlsx::zip_parts(parts);
}

TEST_F(CompareOptionsEndToEnd, UncalculatedFormulasWarnAndFormulasCompareByText) {
  {
    // The inner block closes the stream, so the whole file is on disk before the program opens it.
    // Binary mode keeps the zip bytes unchanged.
    std::ofstream out(dir_ / "book.xlsx", std::ios::binary);
    out << formula_book();
  }
  // By default every formula reads as empty: the sheets look equal, and the user is warned.
  const auto plain = e2e::run_program(
      VELMORA_PROGRAM, {"book.xlsx", "L", "R", "-o", "plain.xlsx", "--json", "plain.json"}, dir_,
      dir_);
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_NE(plain.err.find("velmora: warning: book.xlsx, sheet L: 9 formula cells have no stored "
                           "value (the first is B1)"),
            std::string::npos)
      << plain.err;
  EXPECT_NE(plain.err.find("velmora: warning: book.xlsx, sheet R: 6 formula cells"),
            std::string::npos)
      << plain.err;
  EXPECT_NE(plain.err.find("--formulas"), std::string::npos);
  const Json j = read_json("plain.json");
  EXPECT_EQ(j["pairs"][0]["uncalculated_formulas"], (Json{{"left", 9}, {"right", 6}}));
  EXPECT_EQ(j["pairs"][0]["flagged"], 3);  // only column D: a constant against an empty cell
  const xlsx::Workbook plain_report = xlsx::read_workbook(dir_ / "plain.xlsx");
  EXPECT_NE(xlsx::get<xlsx::Text>(plain_report.sheet(0).value(37, 2)).view().find("--formulas"),
            std::string_view::npos);
  bool logged = false;
  for (const std::string& m : e2e::log_messages(dir_)) {
    logged = logged || m.find("warning: book.xlsx, sheet L: 9 formula cells") != std::string::npos;
  }
  EXPECT_TRUE(logged);

  // With --formulas: B differs in every row, the shared formula C is the same on both sides,
  // and D's formula differs from the constant.
  const auto formulas = e2e::run_program(
      VELMORA_PROGRAM,
      {"book.xlsx", "L", "R", "-o", "formulas.xlsx", "--formulas", "--json", "formulas.json"}, dir_,
      dir_);
  ASSERT_EQ(formulas.status, 0) << formulas.err;
  EXPECT_EQ(formulas.err.find("warning"), std::string::npos) << formulas.err;
  const Json f = read_json("formulas.json");
  EXPECT_FALSE(f["pairs"][0].contains("uncalculated_formulas"));
  ASSERT_EQ(f["pairs"][0]["differences"].size(), 3u);
  for (const Json& d : f["pairs"][0]["differences"]) {
    EXPECT_EQ(d["columns"], (Json{"B", "D"}));
  }
  // Index 1 is the second row, which is why the formulas refer to A2. Column C is absent because
  // both sides expand the shared formula to the same text.
  const Json& cells = f["pairs"][0]["differences"][1]["cells"];
  EXPECT_EQ(cells[0], (Json{{"column", "B"}, {"left", "=A2*2"}, {"right", "=A2*3"}}));
  EXPECT_EQ(cells[1], (Json{{"column", "D"}, {"left", "=1+1"}, {"right", "2"}}));
  // The blocks show the formula texts as texts, the shared one expanded per row.
  const xlsx::Workbook report = xlsx::read_workbook(dir_ / "formulas.xlsx");
  const report::DetailLayout g = report::detail_layout(4);
  // Detail row 7 shows source row 3, two rows below the shared formula's origin, so A1+1 becomes
  // A3+1.
  EXPECT_EQ(report.sheet(1).value(7, g.sidx1 + 2), xlsx::CellValue(std::string("=A3+1")));
  const std::string sheet =
      e2e::package_part(dir_ / "formulas.xlsx", "xl/worksheets/sheet2.xml").value_or("");
  // The raw XML is checked as well, because a live formula here would refer to cells of the report
  // instead of the input.
  EXPECT_FALSE(e2e::formula_in(sheet, xlsx::column_letters(g.sidx1 + 2) + "7").has_value());
  // The summary's note is there only when some formula compared as empty.
  EXPECT_FALSE(xlsx::has_value(report.sheet(0).value(37, 2)));
}

// Excel's Transitional and Strict saves of one book: the same values, stored as serials and as
// ISO text.
TEST_F(CompareOptionsEndToEnd, TransitionalAndStrictSavesOfOneBookCompareIdentical) {
  // A cell's s attribute is an index into cellXfs: 1 is a date, 2 the elapsed time format 164 and
  // 3 a time of day.
  const char* styles =
      R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
      R"(<numFmts count="1"><numFmt numFmtId="164" formatCode="[h]:mm:ss"/></numFmts>)"
      R"(<fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts>)"
      R"(<fills count="1"><fill><patternFill patternType="none"/></fill></fills>)"
      R"(<borders count="1"><border/></borders>)"
      R"(<cellXfs count="4"><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="164"/>)"
      R"(<xf numFmtId="21"/></cellXfs></styleSheet>)";
  auto book = [&](bool strict) {
    // Serial 0 is 1899-12-30 here, so 1 is the day after. Eleven minutes are 11 / 1440 =
    // 0.00763888..., and 0.458333... is 11 / 24, or 11:00. Its ISO text falls a fraction of a
    // microsecond short of 11:00, so the two match only if that gap is absorbed.
    const std::vector<std::pair<const char*, const char*>> values = {
        {"45293", "2024-01-02"},
        {"7.6388888888888895E-3", "PT0H11M0.000S"},
        {"0.45833333333333331", "1899-12-30T10:59:59.9999999999984"},
        {"1", "1899-12-31"}};
    const char* style[] = {"1", "2", "3", "1"};
    std::string data = "<sheetData>";
    for (std::size_t i = 0; i < values.size(); ++i) {
      const std::string r = std::to_string(i + 1);
      data += "<row r=\"" + r + "\"><c r=\"A" + r + "\" s=\"" + style[i] + "\"" +
              (strict ? " t=\"d\"><v>" + std::string(values[i].second)
                      : "><v>" + std::string(values[i].first)) +
              "</v></c></row>";
    }
    return xlsx::one_sheet_workbook(data + "</sheetData>", {{"xl/styles.xml", styles}});
  };
  for (const auto& [name, strict] :
       {std::pair{"transitional.xlsx", false}, {"strict.xlsx", true}}) {
    std::ofstream out(dir_ / name, std::ios::binary);
    out << book(strict);
  }
  const auto run = e2e::run_program(VELMORA_PROGRAM,
                                    {"transitional.xlsx", "Sheet1", "Sheet1", "-b", "strict.xlsx",
                                     "-o", "r.xlsx", "--exit-code", "--json", "r.json"},
                                    dir_, dir_);
  // With --exit-code a status of 0 also states that no difference was found, which the flagged
  // count confirms.
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(read_json("r.json")["pairs"][0]["flagged"], 0);
}

}  // namespace
