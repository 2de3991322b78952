// Two workbooks: a sheet pair read from two files, and every sheet pair of two books.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e_fixtures.h"
#include "tests/package_part.h"
#include "tests/program_run.h"
#include "tests/support/gnumeric.h"
#include "tests/support/soffice.h"
#include "xlsx/model/color_resolution.h"
#include "xlsx/model/color_tint.h"
#include "xlsx/read/reader.h"

namespace {

namespace fs = std::filesystem;

using Rows = std::vector<std::vector<std::string>>;

// Writes the rows from A1 on, turning zero-based indexes into one-based cells. An empty string
// sets nothing, so that cell stays unset instead of holding empty text. Numbers are handed over as
// strings too: generated's first row puts "id1", "v7" and "1" into A1, B1 and C1.
void put_rows(xlsx::Worksheet& ws, const Rows& rows) {
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      if (!rows[r][c].empty()) {
        ws.set_value(static_cast<int>(r) + 1, static_cast<int>(c) + 1, rows[r][c]);
      }
    }
  }
}

// `n` rows of three columns; every `every`-th row differs on the right, every 11th is missing.
Rows generated(int n, int every, bool right) {
  Rows rows;
  for (int r = 1; r <= n; ++r) {
    // The omission comes before the change, so a right row divisible by both, such as 77 with
    // `every` 7, is missing and not changed. Ids come from r and not from the position, so the
    // rows after a gap still match their left counterparts: 300 rows on the left give 273 on the
    // right.
    if (right && r % 11 == 0) continue;
    // Zero for `every` means no changed rows, and testing it first keeps the remainder from
    // dividing by zero. With 7, right row 7 reads "new" where the left has "v49".
    const bool changed = right && every > 0 && r % every == 0;
    rows.push_back({"id" + std::to_string(r), changed ? "new" : "v" + std::to_string(r * 7),
                    std::to_string(r % 5)});
  }
  return rows;
}

// The book is a function so that each save in the test builds its own workbook.
struct PairCase {
  const char* name;
  std::function<xlsx::Workbook()> book;  // holds sheets "L" and "R"
};

// Cells that name the workbook or the time: the summary's file line and footer, the detail
// sheet's file-name line.
bool names_file_or_time(const std::string& sheet, int row, int col) {
  // Row 38 fits a report with a single result row. Each further result row pushes what is below
  // the table down, so these positions don't suit an --all-sheets report.
  if (sheet == "velmora") return (row == 5 && col == 3) || (row == 38 && col == 2);
  return row == 1 && col == 18;
}

// Compares two reports cell by cell, values and styles. The fatal assertions return from this
// helper only, so the calling test carries on with its own checks afterwards.
void expect_same_report(const fs::path& a, const fs::path& b) {
  const xlsx::Workbook x = xlsx::read_workbook(a);
  const xlsx::Workbook y = xlsx::read_workbook(b);
  // Titles and, below, sheet sizes have to agree first, because the loops take their bounds from
  // the first report and use them to index both.
  ASSERT_EQ(x.sheet_titles(), y.sheet_titles());
  for (std::size_t s = 0; s < x.sheet_count(); ++s) {
    const xlsx::Worksheet& p = x.sheet(s);
    const xlsx::Worksheet& q = y.sheet(s);
    ASSERT_EQ(p.max_row(), q.max_row()) << p.title();
    ASSERT_EQ(p.max_col(), q.max_col()) << p.title();
    for (int r = 1; r <= p.max_row(); ++r) {
      for (int c = 1; c <= p.max_col(); ++c) {
        // Skipping here leaves out the style of these cells as well as their value.
        if (names_file_or_time(p.title(), r, c)) continue;
        EXPECT_EQ(p.value(r, c), q.value(r, c)) << p.title() << " " << r << "," << c;
        EXPECT_TRUE(p.style(r, c) == q.style(r, c)) << p.title() << " " << r << "," << c;
      }
    }
  }
}

// Takes the one-file report as the reference for the two-file report, so no expected cells have to
// be spelled out. The two cells that differ by file name are checked separately at the end of each
// case.
TEST(TwoBooks, OnePairFromTwoBooksGivesTheSameReportAsFromOne) {
  const PairCase cases[] = {
      {"styled steps", [] { return e2e::steps_workbook(); }},
      {"generated 300 rows",
       [] {
         xlsx::Workbook wb;
         put_rows(wb.add_sheet("L"), generated(300, 7, false));
         put_rows(wb.add_sheet("R"), generated(300, 7, true));
         return wb;
       }},
      {"empty right sheet",
       [] {
         xlsx::Workbook wb;
         put_rows(wb.add_sheet("L"), generated(20, 0, false));
         // The sheet exists but has no cells, so the run must accept it and all 20 left rows are
         // without a counterpart.
         wb.add_sheet("R");
         return wb;
       }},
  };
  const fs::path dir = e2e::fresh_folder("two_books");
  for (const PairCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The same workbook saved as one file and as two: left.xlsx and right.xlsx.
    e2e::save(c.book(), dir / "book.xlsx");
    // Both files hold both sheets, so the second run differs from the first only in which file
    // each sheet is read from.
    e2e::save(c.book(), dir / "left.xlsx");
    e2e::save(c.book(), dir / "right.xlsx");
    const auto one =
        e2e::run_program(VELMORA_PROGRAM, {"book.xlsx", "L", "R", "-o", "one.xlsx"}, dir, dir);
    ASSERT_EQ(one.status, 0) << one.err;
    const auto two = e2e::run_program(
        VELMORA_PROGRAM, {"left.xlsx", "L", "R", "-b", "right.xlsx", "-o", "two.xlsx"}, dir, dir);
    ASSERT_EQ(two.status, 0) << two.err;
    expect_same_report(dir / "one.xlsx", dir / "two.xlsx");

    const xlsx::Workbook report = xlsx::read_workbook(dir / "two.xlsx");
    const auto& summary = *report.find_sheet("velmora");
    // This cell and the detail sheet's line below are ones that expect_same_report passes over, so
    // their book names are checked here.
    EXPECT_EQ(summary.value(5, 3), xlsx::CellValue{"ファイル名  (L) left.xlsx  (R) right.xlsx"});
    const auto& detail = *report.find_sheet("詳細シート");
    // The pointer is null when the cell holds something other than text, hence the assertion
    // before it is used.
    const auto* line = xlsx::get_if<xlsx::Text>(&detail.value(1, 18));
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->view().starts_with("ファイル名: (L) left.xlsx  (R) right.xlsx @ Created by"))
        << *line;
  }
  fs::remove_all(dir);
}

// The right book has the standard theme where the left has its own: copies of the right book's
// theme-coloured cells carry the RGB they show in the right book; the left block keeps the theme
// reference, which the report's theme (the left book's) resolves.
TEST(TwoBooks, RightBookColoursKeepTheirLookUnderTheLeftBooksTheme) {
  const fs::path dir = e2e::fresh_folder("two_themes");
  xlsx::Workbook left = e2e::steps_workbook();
  xlsx::Workbook right = e2e::steps_workbook();
  right.theme_xml.clear();  // the standard theme
  // The right book also drops its own indexed palette, so none of its colours depend on the custom
  // settings the left book keeps.
  right.indexed_colors.clear();
  e2e::save(left, dir / "left.xlsx");
  e2e::save(right, dir / "right.xlsx");
  // Sheet L is compared with L, so both blocks show copies of the same source cell and only the
  // books' colour settings can set them apart.
  const auto run = e2e::run_program(
      VELMORA_PROGRAM, {"left.xlsx", "L", "L", "-b", "right.xlsx", "-o", "r.xlsx"}, dir, dir);
  ASSERT_EQ(run.status, 0) << run.err;

  const xlsx::Workbook report = xlsx::read_workbook(dir / "r.xlsx");
  const xlsx::Worksheet& detail = *report.find_sheet("詳細シート");
  // L!B2 lands in detail row 6: column P of the left block, column S of the right block.
  const xlsx::Style& in_left = detail.style(6, 16);
  const xlsx::Style& in_right = detail.style(6, 19);
  EXPECT_EQ(in_left.font.color, xlsx::Color::from_theme(4, 0.4));
  const xlsx::ColorContext standard = xlsx::color_context(right);
  // The expected colour is resolved in the right book's own context; the left book's theme would
  // give the same reference a different look.
  EXPECT_EQ(in_right.font.color, xlsx::resolve_color(xlsx::Color::from_theme(4, 0.4), standard));
  ASSERT_TRUE(in_right.font.color.has_value());
  EXPECT_EQ(in_right.font.color->kind, xlsx::Color::Kind::rgb);
  // A second check that does not go through resolve_color: the standard theme's base 0x4F81BD is
  // tinted by 0.4 and given full opacity with the 0xFF alpha byte.
  EXPECT_EQ(in_right.font.color->argb, 0xFF000000u | xlsx::apply_tint(0x4F81BD, 0.4));
  ASSERT_TRUE(in_right.border.bottom.color.has_value());
  EXPECT_EQ(in_right.border.bottom.color->kind, xlsx::Color::Kind::rgb);
  fs::remove_all(dir);
}

// Left: A (3 differing rows), B (none), OnlyL. Right: B, OnlyR, A.
void save_books_with_shared_titles(const fs::path& dir) {
  // The shared titles stand in a different order in each book, so pairing sheets by position would
  // compare A with B.
  xlsx::Workbook left, right;
  put_rows(left.add_sheet("A"), generated(30, 10, false));
  put_rows(left.add_sheet("B"), generated(12, 0, false));
  put_rows(left.add_sheet("OnlyL"), generated(3, 0, false));
  put_rows(right.add_sheet("B"), generated(12, 0, false));
  put_rows(right.add_sheet("OnlyR"), generated(3, 0, false));
  Rows a = generated(30, 10, false);
  // Indexes are zero-based, so these edits change column B of rows 10, 20 and 30; B10, for one,
  // goes from "v70" to "x". Both A sheets are otherwise equal, since generated alters rows only
  // when `right` is true.
  a[9][1] = "x";
  a[19][1] = "y";
  a[29][1] = "z";
  put_rows(right.add_sheet("A"), a);
  e2e::save(left, dir / "old.xlsx");
  e2e::save(right, dir / "new.xlsx");
}

// One-based lookup, so cell(rows, 23, 7) reads rows[22][6]. Rows may differ in length, and a
// position outside them gives an empty string, which shows up as a failed comparison instead of an
// invalid access. Zero is tested first because subtracting one from it would wrap around.
std::string cell(const clients::CsvRows& rows, std::size_t row, std::size_t col) {
  if (row == 0 || row > rows.size() || col == 0 || col > rows[row - 1].size()) return "";
  return rows[row - 1][col - 1];
}

TEST(TwoBooks, AllSheetsComparesEachSharedTitleOnItsOwnDetailSheet) {
  const fs::path dir = e2e::fresh_folder("all_sheets");
  save_books_with_shared_titles(dir);
  const auto run = e2e::run_program(
      VELMORA_PROGRAM, {"old.xlsx", "--right-book", "new.xlsx", "--all-sheets", "-o", "r.xlsx"},
      dir, dir);
  ASSERT_EQ(run.status, 0) << run.err;

  const xlsx::Workbook report = xlsx::read_workbook(dir / "r.xlsx");
  EXPECT_EQ(report.sheet_titles(),
            (std::vector<std::string>{"velmora", "詳細シート", "詳細シート (2)"}));
  const auto& summary = *report.find_sheet("velmora");
  // Results follow the left book's order: A comes first although the right book starts with B.
  EXPECT_EQ(summary.value(23, 3), xlsx::CellValue{"詳細シート"});
  EXPECT_EQ(summary.value(23, 4), xlsx::CellValue{"A"});
  EXPECT_EQ(summary.value(24, 3), xlsx::CellValue{"詳細シート (2)"});
  EXPECT_EQ(summary.value(24, 5), xlsx::CellValue{"B"});
  // One table over the heading row and both result rows.
  const auto table = e2e::package_part(dir / "r.xlsx", "xl/tables/table1.xml");
  ASSERT_TRUE(table.has_value());
  EXPECT_NE(table->find("ref=\"C22:J24\""), std::string::npos) << *table;
  const auto sheet = e2e::package_part(dir / "r.xlsx", "xl/worksheets/sheet1.xml");
  ASSERT_TRUE(sheet.has_value());
  // The sheet name needs its quotes in the formula because it contains a space and parentheses.
  // Column F holds the "x" flags, so each result row counts those of its own detail sheet.
  EXPECT_EQ(e2e::formula_in(*sheet, "G24"), "=COUNTIF('詳細シート (2)'!F:F, \"x\")");
  // The rows below the table moved down by one.
  EXPECT_EQ(summary.value(26, 2), xlsx::CellValue{"詳細は各シートを参照ください"});
  EXPECT_EQ(summary.value(42, 2),
            xlsx::CellValue{"＜片方のブックにのみあるシート（比較対象外）＞"});
  EXPECT_EQ(summary.value(43, 2), xlsx::CellValue{"　・(L) OnlyL"});
  EXPECT_EQ(summary.value(44, 2), xlsx::CellValue{"　・(R) OnlyR"});

  // Each result row reads its own detail sheet: the values cached in the file, which viewers
  // that do not calculate show, and the values the applications compute.
  const struct {
    // The count is a 64-bit integer so that it can be compared as a numeric cell value here and,
    // through to_string, as CSV text below.
    int row;
    const char* f;
    std::int64_t g;
    const char* ij;
  } results[] = {{23, "あり", 3, "NG"}, {24, "なし", 0, "OK"}};
  for (const auto& r : results) {
    EXPECT_EQ(summary.value(r.row, 6), xlsx::CellValue{std::string(r.f)}) << r.row;
    EXPECT_EQ(summary.value(r.row, 7), xlsx::CellValue{r.g}) << r.row;
    EXPECT_EQ(summary.value(r.row, 9), xlsx::CellValue{std::string(r.ij)}) << r.row;
    EXPECT_EQ(summary.value(r.row, 10), xlsx::CellValue{std::string(r.ij)}) << r.row;
  }
  // Shared by both applications. A failed assertion inside leaves only this lambda, so the other
  // application is still tried.
  const auto expect_computed = [&](const std::map<std::string, clients::CsvRows>& sheets) {
    ASSERT_TRUE(sheets.contains("velmora"));
    const auto& computed = sheets.at("velmora");
    for (const auto& r : results) {
      EXPECT_EQ(cell(computed, r.row, 6), r.f) << r.row;
      EXPECT_EQ(cell(computed, r.row, 7), std::to_string(r.g)) << r.row;
      EXPECT_EQ(cell(computed, r.row, 9), r.ij) << r.row;
      EXPECT_EQ(cell(computed, r.row, 10), r.ij) << r.row;
    }
  };
  // An application that is not installed is passed over without skipping the test, as the checks
  // on the file itself need neither.
  if (soffice::installed()) {
    SCOPED_TRACE("LibreOffice");
    expect_computed(soffice::sheets_as_csv(dir / "r.xlsx"));
  }
  if (gnumeric::installed()) {
    SCOPED_TRACE("Gnumeric");
    const gnumeric::Converted converted = gnumeric::sheets_as_csv(dir / "r.xlsx");
    EXPECT_TRUE(converted.complaints.empty()) << ::testing::PrintToString(converted.complaints);
    expect_computed(converted.sheets);
  }
  fs::remove_all(dir);
}

TEST(TwoBooks, ErrorsWriteNoFile) {
  const fs::path dir = e2e::fresh_folder("two_books_errors");
  save_books_with_shared_titles(dir);
  xlsx::Workbook other;
  // Z is not a title in old.xlsx, which leaves --all-sheets with nothing to compare.
  other.add_sheet("Z");
  e2e::save(other, dir / "other.xlsx");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string error;
  };
  const Case cases[] = {
      {"right book missing",
       {"old.xlsx", "A", "A", "-b", "missing.xlsx"},
       "e: 指定されたファイルを開けませんでした"},
      {"left book missing",
       {"missing.xlsx", "A", "A", "-b", "new.xlsx"},
       "e: 指定されたファイルを開けませんでした"},
      {"sheet missing in the right book",
       {"old.xlsx", "A", "OnlyL", "-b", "new.xlsx"},
       "e: 指定されたシートが存在しませんでした"},
      {"no common title",
       {"old.xlsx", "-b", "other.xlsx", "-a"},
       "e: 共通のシートが存在しませんでした"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = c.args;
    // Every case names the same output, so a report written in spite of the error would be found
    // under a known name.
    args.insert(args.end(), {"-o", "out.xlsx"});
    const auto run = e2e::run_program(VELMORA_PROGRAM, args, dir, dir);
    EXPECT_NE(run.status, 0);
    // A substring is enough, because standard error can carry a further line with the reason after
    // this text.
    EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(dir / "out.xlsx"));
  }
  // The log names the book that could not be opened.
  const auto messages = e2e::log_messages(dir);
  // The log is read after all four runs, and either of the first two cases can supply this entry,
  // since both name missing.xlsx.
  EXPECT_NE(std::find(messages.begin(), messages.end(),
                      "e, 指定されたファイル（missing.xlsx）が開けませんでした"),
            messages.end());
  // Parse errors: sheet names together with --all-sheets, --all-sheets without a right book.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"old.xlsx", "A", "B", "-b", "new.xlsx", "-a"},
        std::vector<std::string>{"old.xlsx", "-a"}}) {
    const auto run = e2e::run_program(VELMORA_PROGRAM, args, dir, dir);
    EXPECT_NE(run.status, 0);
    // Only the presence of a message is checked here, not its wording.
    EXPECT_FALSE(run.err.empty());
  }
  fs::remove_all(dir);
}

}  // namespace
