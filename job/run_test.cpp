#include "job/run.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "job/log_folder_test_fixture.h"
#include "report/table_names.h"
#include "xlsx/model/workbook.h"
#include "xlsx/write/writer.h"

namespace {

namespace fs = std::filesystem;

// The messages of the run log, without the time and line fields.
std::vector<std::string> log_messages(const fs::path& dir) {
  static const std::regex form(R"(\d\d/\d\d/\d\d \d\d:\d\d:\d\d, \d{4,}, (.*))");
  std::vector<std::string> out;
  std::ifstream in(dir / "velmora.log", std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    out.push_back(std::regex_match(line, m, form) ? m[1].str() : "malformed: " + line);
  }
  return out;
}

class RunTest : public job::LogFolderTest {
 protected:
  RunTest() : LogFolderTest("velmora_run_") {}

  void SetUp() override {
    cwd_ = fs::current_path();
    LogFolderTest::SetUp();

    xlsx::Workbook wb;
    auto& a = wb.add_sheet("A");
    a.set_value(1, 1, std::string("x"));
    a.set_value(2, 1, std::string("y"));
    auto& b = wb.add_sheet("B");
    b.set_value(1, 1, std::string("x"));
    b.set_value(2, 1, std::string("z"));
    book_ = (dir_ / "book.xlsx").string();
    xlsx::write_workbook(wb, book_);
  }
  void TearDown() override {
    fs::current_path(cwd_);
    LogFolderTest::TearDown();
  }
  // The log starts over in the test's folder, as in a new process.
  void fresh_log() {
    fs::remove(dir_ / "velmora.log");
    job::reset_run_log();
  }

  fs::path cwd_;
  std::string book_;
};

TEST_F(RunTest, EachOutcomeReturnsItsTextAndLogsItsSteps) {
  struct Case {
    const char* name;
    std::string fname, sname1, sname2, colsstr, out;
    std::string result;  // empty: the output path
    std::vector<std::string> log;
    bool saved;
  };
  const std::string out = (dir_ / "out.xlsx").string();
  const std::string missing = (dir_ / "missing.xlsx").string();
  const std::string not_a_book = (dir_ / "not_a_book.xlsx").string();
  std::ofstream(not_a_book) << "plain text";
  const std::string bad_out = (dir_ / "no" / "out.xlsx").string();
  const Case cases[] = {
      {"saved",
       book_,
       "A",
       "B",
       "",
       out,
       "",
       {"-, " + book_ + ", A, B, 0.25, " + out, "-, A, find ok", "-, B, find ok", "-, start(A)",
        "-, " + out + " に保存しました"},
       true},
      {"bad target columns",
       book_,
       "A",
       "B",
       "A:?",
       out,
       "",
       {"-, " + book_ + ", A, B, 0.25, " + out, "e, invalid target columns string, A:?",
        "-, A, find ok", "-, B, find ok", "-, start(A)", "-, " + out + " に保存しました"},
       true},
      {"missing file",
       missing,
       "A",
       "B",
       "",
       out,
       "e: 指定されたファイルを開けませんでした",
       {"-, " + missing + ", A, B, 0.25, " + out,
        "e, 指定されたファイル（" + missing + "）が開けませんでした",
        "e, " + missing + ": cannot open: No such file or directory"},
       false},
      {"not a workbook",
       not_a_book,
       "A",
       "B",
       "",
       out,
       "e: 指定されたファイルを開けませんでした",
       {"-, " + not_a_book + ", A, B, 0.25, " + out,
        "e, 指定されたファイル（" + not_a_book + "）が開けませんでした",
        "e, " + not_a_book + ": not a zip package (an .xlsx file is one)"},
       false},
      {"only the right sheet",
       book_,
       "B ",
       "B",
       "",
       out,
       "e: 指定されたシートが存在しませんでした",
       {"-, " + book_ + ", B , B, 0.25, " + out, "-, B, find ok",
        "e: 指定されたシートが存在しませんでした"},
       false},
      {"only the left sheet",
       book_,
       "A",
       "b",
       "",
       out,
       "e: 指定されたシートが存在しませんでした",
       {"-, " + book_ + ", A, b, 0.25, " + out, "-, A, find ok",
        "e: 指定されたシートが存在しませんでした"},
       false},
      {"save fails",
       book_,
       "A",
       "B",
       "",
       bad_out,
       "e: 指定されたファイルに保存できませんでした",
       {"-, " + book_ + ", A, B, 0.25, " + bad_out, "-, A, find ok", "-, B, find ok", "-, start(A)",
        "e, 指定されたファイル（" + bad_out + "）に保存できませんでした",
        "e, " + bad_out + ": cannot save: the folder " + fs::path(bad_out).parent_path().string() +
            " does not exist"},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_log();
    fs::remove(out);
    const int tno = report::table_counter();
    job::RunMemory memory;
    job::RunRequest request;
    request.sname = c.out;
    request.fname = c.fname;
    request.sname1 = c.sname1;
    request.sname2 = c.sname2;
    request.threshold = 0.25;
    request.colsstr = c.colsstr;
    const job::RunResult result = job::run_comparison(request, memory);
    EXPECT_EQ(result.text, c.result.empty() ? c.out : c.result);
    EXPECT_EQ(log_messages(dir_), c.log);
    // The reader's and the writer's reasons reach the caller as they reach the log.
    if (c.result == "e: 指定されたファイルを開けませんでした") {
      EXPECT_EQ("e, " + result.open_failure, c.log.back());
    } else {
      EXPECT_EQ(result.open_failure, "");
    }
    if (c.result == "e: 指定されたファイルに保存できませんでした") {
      EXPECT_EQ("e, " + result.save_failure, c.log.back());
    } else {
      EXPECT_EQ(result.save_failure, "");
    }
    EXPECT_EQ(fs::exists(c.out), c.saved);
    // Only a run that builds the detail sheet and the summary table takes table numbers.
    const bool built = c.saved || c.out == bad_out;
    EXPECT_EQ(report::table_counter(), tno + (built ? 4 : 0));
    EXPECT_EQ(memory.columns.diffstr2, "target_columns=\"" + c.colsstr + "\"");
  }
}

TEST_F(RunTest, ProgressRisesToOneAndTheOutputPathComesBackAsPassed) {
  std::vector<double> seen;
  fs::current_path(dir_);
  const std::string out = "./report.xlsx";
  job::RunRequest request;
  request.sname = out;
  request.fname = book_;
  request.sname1 = "A";
  request.sname2 = "B";
  job::RunMemory memory;
  EXPECT_EQ(job::velmora(request, memory, [&](double f) { seen.push_back(f); }), out);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), 1.0);
  for (std::size_t k = 1; k < seen.size(); ++k) EXPECT_LE(seen[k - 1], seen[k]) << k;
  EXPECT_GE(seen.front(), 0.0);
  EXPECT_TRUE(fs::exists(dir_ / "report.xlsx"));
}

}  // namespace
