// A real spreadsheet application opens the report and computes the summary's formulas.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/e2e_fixtures.h"
#include "tests/program_run.h"
#include "tests/support/soffice.h"

namespace {

namespace fs = std::filesystem;

std::string cell(const soffice::CsvRows& rows, std::size_t row, std::size_t col) {
  if (row == 0 || row > rows.size() || col == 0 || col > rows[row - 1].size()) return "";
  return rows[row - 1][col - 1];
}

TEST(ReportInLibreOffice, SummaryFormulasCountTheFlaggedRows) {
  if (!soffice::installed()) GTEST_SKIP() << soffice::kNotInstalled;
  const fs::path dir = e2e::fresh_folder("soffice");
  e2e::save(e2e::steps_workbook(), dir / "book.xlsx");
  struct Case {
    const char* sname2;
    const char* g23;
    const char* f23;
    const char* ij23;
  };
  // L against R flags three rows (a changed pair, a left-only and a right-only row) that no
  // checker has annotated; L against itself flags none.
  for (const Case c : {Case{"R", "3", "あり", "NG"}, Case{"L", "0", "なし", "OK"}}) {
    SCOPED_TRACE(c.sname2);
    const fs::path report = dir / (std::string("report_") + c.sname2 + ".xlsx");
    const auto result = e2e::run_program(
        VELMORA_PROGRAM, {"book.xlsx", "L", c.sname2, "-o", report.filename()}, dir, dir);
    ASSERT_EQ(result.status, 0) << result.err;
    const auto sheets = soffice::sheets_as_csv(report);
    ASSERT_TRUE(sheets.contains("velmora"));
    ASSERT_TRUE(sheets.contains("詳細シート"));
    const auto& summary = sheets.at("velmora");
    EXPECT_EQ(cell(summary, 23, 7), c.g23);
    EXPECT_EQ(cell(summary, 23, 6), c.f23);
    EXPECT_EQ(cell(summary, 23, 9), c.ij23);
    EXPECT_EQ(cell(summary, 23, 10), c.ij23);
    const auto& detail = sheets.at("詳細シート");
    EXPECT_EQ(cell(detail, 5, 1), "1");  // the sequence formula
    EXPECT_EQ(cell(detail, 6, 1), "2");
  }
  fs::remove_all(dir);
}

}  // namespace
