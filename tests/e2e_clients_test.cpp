// Real spreadsheet applications open the report and compute the summary's result row, and
// viewers that do not calculate see the same results, cached in the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <variant>

#include "tests/e2e_fixtures.h"
#include "tests/program_run.h"
#include "tests/support/gnumeric.h"
#include "tests/support/soffice.h"
#include "xlsx/read/reader.h"

namespace {

namespace fs = std::filesystem;

using Sheets = std::map<std::string, clients::CsvRows>;

std::string cell(const clients::CsvRows& rows, std::size_t row, std::size_t col) {
  if (row == 0 || row > rows.size() || col == 0 || col > rows[row - 1].size()) return "";
  return rows[row - 1][col - 1];
}

// L against R flags three rows (a changed pair, a left-only and a right-only row) that no
// checker has annotated; L against itself flags none.
struct Outcome {
  const char* sname2;
  const char* f23;
  std::int64_t g23;
  const char* ij23;
};
constexpr Outcome kOutcomes[] = {{"R", "あり", 3, "NG"}, {"L", "なし", 0, "OK"}};

class ReportInClients : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = e2e::fresh_folder("clients");
    e2e::save(e2e::steps_workbook(), dir_ / "book.xlsx");
    for (const Outcome& o : kOutcomes) {
      const auto result = e2e::run_program(
          VELMORA_PROGRAM, {"book.xlsx", "L", o.sname2, "-o", report(o).filename()}, dir_, dir_);
      ASSERT_EQ(result.status, 0) << result.err;
    }
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path report(const Outcome& o) const {
    return dir_ / (std::string("report_") + o.sname2 + ".xlsx");
  }

  // Both sheets read, and the result row as the application computed it.
  static void expect_computed(const Sheets& sheets, const Outcome& o) {
    ASSERT_TRUE(sheets.contains("velmora"));
    ASSERT_TRUE(sheets.contains("詳細シート"));
    const auto& summary = sheets.at("velmora");
    EXPECT_EQ(cell(summary, 23, 3), "詳細シート");
    EXPECT_EQ(cell(summary, 23, 6), o.f23);
    EXPECT_EQ(cell(summary, 23, 7), std::to_string(o.g23));
    EXPECT_EQ(cell(summary, 23, 9), o.ij23);
    EXPECT_EQ(cell(summary, 23, 10), o.ij23);
    const auto& detail = sheets.at("詳細シート");
    EXPECT_EQ(cell(detail, 5, 1), "1");  // the sequence formula
    EXPECT_EQ(cell(detail, 6, 1), "2");
  }

  fs::path dir_;
};

// File previews, mail clients and readers such as ours show a formula cell's cached value.
TEST_F(ReportInClients, ViewersThatDoNotCalculateSeeTheResults) {
  for (const Outcome& o : kOutcomes) {
    SCOPED_TRACE(o.sname2);
    const xlsx::Workbook wb = xlsx::read_workbook(report(o));
    const xlsx::Worksheet& summary = wb.sheet(0);
    EXPECT_EQ(summary.value(23, 6), xlsx::CellValue(std::string(o.f23)));
    EXPECT_EQ(summary.value(23, 7), xlsx::CellValue(o.g23));
    EXPECT_EQ(summary.value(23, 9), xlsx::CellValue(std::string(o.ij23)));
    EXPECT_EQ(summary.value(23, 10), xlsx::CellValue(std::string(o.ij23)));
  }
}

TEST_F(ReportInClients, LibreOfficeComputesTheResultRow) {
  if (!soffice::installed()) GTEST_SKIP() << soffice::kNotInstalled;
  for (const Outcome& o : kOutcomes) {
    SCOPED_TRACE(o.sname2);
    expect_computed(soffice::sheets_as_csv(report(o)), o);
  }
}

TEST_F(ReportInClients, GnumericComputesTheResultRow) {
  if (!gnumeric::installed()) GTEST_SKIP() << gnumeric::kNotInstalled;
  for (const Outcome& o : kOutcomes) {
    SCOPED_TRACE(o.sname2);
    const gnumeric::Converted converted = gnumeric::sheets_as_csv(report(o));
    EXPECT_TRUE(converted.complaints.empty()) << ::testing::PrintToString(converted.complaints);
    expect_computed(converted.sheets, o);
  }
}

}  // namespace
