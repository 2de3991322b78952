// Tables on the command line: header rows and key columns through the JSON summary, the exit
// status, the report's footer and notes, the run log, and LibreOffice computing the result row.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/program_run.h"
#include "tests/support/soffice.h"
#include "xlsx/read/reader.h"
#include "xlsx/write/writer.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

void put_row(xlsx::Worksheet& ws, int row, const std::vector<std::string>& texts) {
  for (std::size_t c = 0; c < texts.size(); ++c) {
    if (!texts[c].empty()) ws.set_value(row, static_cast<int>(c) + 1, texts[c]);
  }
}

// "L" and "R": a header row and five items, re-sorted on the right, where k2's price changed
// (and k2 moved), k4 was deleted and k9 added, under a blank separator row and a note.
xlsx::Workbook table_workbook() {
  xlsx::Workbook wb;
  auto& l = wb.add_sheet("L");
  put_row(l, 1, {"id", "item", "price"});
  put_row(l, 2, {"k1", "apple", "100"});
  put_row(l, 3, {"k2", "pear", "200"});
  put_row(l, 4, {"k3", "plum", "300"});
  put_row(l, 5, {"k4", "fig", "400"});
  put_row(l, 6, {"k5", "kiwi", "500"});
  put_row(l, 7, {"", "", ""});
  put_row(l, 8, {"", "note: prices in yen"});
  auto& r = wb.add_sheet("R");
  put_row(r, 1, {"id", "item", "price"});
  put_row(r, 2, {"k1", "apple", "100"});
  put_row(r, 3, {"k3", "plum", "300"});
  put_row(r, 4, {"k5", "kiwi", "500"});
  put_row(r, 5, {"k9", "lime", "900"});
  put_row(r, 6, {"k2", "pear", "250"});
  put_row(r, 7, {"", "", ""});
  put_row(r, 8, {"", "note: prices in yen"});
  return wb;
}

class KeyedRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = e2e::fresh_folder("keys");
    xlsx::write_workbook(table_workbook(), dir_ / "book.xlsx");
  }
  void TearDown() override { fs::remove_all(dir_); }
  e2e::ProgramResult run(const std::vector<std::string>& args) {
    return e2e::run_program(VELMORA_PROGRAM, args, dir_, dir_);
  }
  fs::path dir_;
};

TEST_F(KeyedRun, JsonSummaryExitStatusFooterAndLog) {
  const auto result = run({"book.xlsx", "L", "R", "-H", "1", "-k", "A", "-o", "report.xlsx",
                           "--json", "-", "--exit-code"});
  ASSERT_EQ(result.status, 1) << result.err;  // something flagged
  const Json j = Json::parse(result.out);
  EXPECT_EQ(j.at("header_rows"), 1);
  EXPECT_EQ(j.at("key"), "A");
  const Json& p = j.at("pairs").at(0);
  // Header, k1..k5 in the left order with k9 after k5 (the right row above it), the separator
  // and the note: k2 changed, k4 left-only, k9 right-only.
  EXPECT_EQ(p.at("steps"), 9);
  EXPECT_EQ(p.at("equal"), 6);
  EXPECT_EQ(p.at("changed"), 1);
  EXPECT_EQ(p.at("left_only"), 1);
  EXPECT_EQ(p.at("right_only"), 1);
  EXPECT_EQ(p.at("moved"), 1);
  EXPECT_EQ(p.at("column_names"), (Json{{"A", "id"}, {"B", "item"}, {"C", "price"}}));
  const Json& d = p.at("differences");
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(d[0].at("left_row"), 3);
  EXPECT_EQ(d[0].at("right_row"), 6);
  EXPECT_EQ(d[0].at("moved"), true);
  EXPECT_EQ(d[0].at("ratio"), 0.89);
  EXPECT_EQ(
      d[0].at("cells"),
      (Json::array({{{"column", "C"}, {"left", "200"}, {"right", "250"}, {"name", "price"}}})));
  EXPECT_EQ(d[1].at("kind"), "left-only");
  EXPECT_FALSE(d[1].contains("moved"));
  EXPECT_EQ(d[2].at("kind"), "right-only");
  EXPECT_EQ(d[2].at("right_row"), 5);

  const xlsx::Workbook wb = xlsx::read_workbook(dir_ / "report.xlsx");
  const xlsx::Worksheet& summary = wb.sheet(0);
  const auto& footer = xlsx::get<xlsx::Text>(summary.value(38, 2));
  EXPECT_TRUE(std::string_view(footer).ends_with("target_columns=\"\". header_rows=1. key=\"A\"."))
      << std::string_view(footer);
  EXPECT_TRUE(xlsx::has_value(summary.value(37, 2)));  // the note on moved rows

  const auto messages = e2e::log_messages(dir_);
  ASSERT_GE(messages.size(), 2u);
  EXPECT_EQ(messages[1], "-, book.xlsx, L, R, 0.1, report.xlsx, -H 1, -k A");
}

// Without moved rows the summary has no note on them.
TEST_F(KeyedRun, NoMoveNoNote) {
  ASSERT_EQ(run({"book.xlsx", "L", "L", "-k", "A", "-o", "same.xlsx"}).status, 0);
  const xlsx::Workbook wb = xlsx::read_workbook(dir_ / "same.xlsx");
  EXPECT_FALSE(xlsx::has_value(wb.sheet(0).value(37, 2)));
}

TEST_F(KeyedRun, KeyColumnBeyondTheSheetsIsAFailedRun) {
  const auto result =
      run({"book.xlsx", "L", "R", "-k", "A,E", "-o", "report.xlsx", "--json", "-", "--exit-code"});
  EXPECT_EQ(result.status, 2);
  const std::string error = Json::parse(result.out).at("error");
  EXPECT_TRUE(error.starts_with("e: キー列 E がシートの範囲外です")) << error;
  for (const char* piece : {"「L」は 3 列", "「R」は 3 列"}) {
    EXPECT_NE(error.find(piece), std::string::npos) << error;
  }
  EXPECT_NE(result.err.find("キー列 E"), std::string::npos) << result.err;
  EXPECT_FALSE(fs::exists(dir_ / "report.xlsx"));
}

TEST_F(KeyedRun, BadOptionTextsAreUsageErrors) {
  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"-k", "1"}, {"-k", "A;B"}, {"-H", "-1"}, {"-H", "x"}}) {
    std::vector<std::string> args{"book.xlsx", "L", "R"};
    args.insert(args.end(), bad.begin(), bad.end());
    const auto result = run(args);
    EXPECT_NE(result.status, 0) << bad[0] << " " << bad[1];
    EXPECT_FALSE(result.err.empty());
  }
}

TEST_F(KeyedRun, LibreOfficeComputesTheResultRowOfAKeyedReport) {
  if (!soffice::installed()) GTEST_SKIP() << soffice::kNotInstalled;
  ASSERT_EQ(run({"book.xlsx", "L", "R", "-H", "1", "-k", "A", "-o", "report.xlsx"}).status, 0);
  const auto sheets = soffice::sheets_as_csv(dir_ / "report.xlsx");
  ASSERT_TRUE(sheets.contains("velmora"));
  const auto& row = sheets.at("velmora").at(22);  // row 23
  ASSERT_GE(row.size(), 10u);
  EXPECT_EQ(row[5], "あり");
  EXPECT_EQ(row[6], "3");
  EXPECT_EQ(row[8], "NG");
  EXPECT_EQ(row[9], "NG");
  const auto& detail = sheets.at("詳細シート");
  EXPECT_EQ(detail.at(12).at(0), "9");  // the sequence formula of the last step
}

}  // namespace
