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
        "e: 指定されたシートが存在しませんでした",
        "e, no sheet \"B \" in " + book_ + " (its sheets: \"A\", \"B\")"},
       false},
      {"only the left sheet",
       book_,
       "A",
       "b",
       "",
       out,
       "e: 指定されたシートが存在しませんでした",
       {"-, " + book_ + ", A, b, 0.25, " + out, "-, A, find ok",
        "e: 指定されたシートが存在しませんでした",
        "e, no sheet \"b\" in " + book_ + " (its sheets: \"A\", \"B\")"},
       false},
      {"save fails",
       book_,
       "A",
       "B",
       "",
       bad_out,
       "e: 指定されたファイルに保存できませんでした",
       // The output folder is checked before anything is read.
       {"-, " + book_ + ", A, B, 0.25, " + bad_out,
        "e, 指定されたファイル（" + bad_out + "）に保存できませんでした",
        "e, the folder " + (dir_ / "no").string() + " does not exist"},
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
    // The reason reaches the caller as it reaches the log: the reader's, the sheets', the
    // folder's or the writer's.
    if (result.failed()) {
      const std::string& why = result.save_failure.empty() ? result.reason : result.save_failure;
      EXPECT_EQ("e, " + why, c.log.back());
    } else {
      EXPECT_EQ(result.reason, "");
      EXPECT_EQ(result.save_failure, "");
    }
    EXPECT_EQ(fs::exists(c.out), c.saved);
    // Only a run that builds the detail sheet and the summary table takes table numbers.
    const bool built = c.saved;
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

namespace {

// What a failed or doubtful run says it is about: the titles not found with the titles there are
// (quoted, so a trailing space shows), the output folder's problem, the target-column piece that
// does not parse (a warning; the report is still saved).
TEST_F(RunTest, MessagesNameWhatTheyAreAbout) {
  struct Case {
    const char* name;
    std::string sname1, sname2, right_book, colsstr, out;
    std::string text;    // empty: saved
    std::string reason;  // RunResult::reason
    std::vector<std::string> warnings;
  };
  const std::string out = (dir_ / "out.xlsx").string();
  const std::string file = (dir_ / "plain").string();
  std::ofstream(file) << "a file, not a folder";
  const std::string other = (dir_ / "other.xlsx").string();
  {
    xlsx::Workbook wb;
    wb.add_sheet("R \"1\"").set_value(1, 1, std::string("x"));
    xlsx::write_workbook(wb, other);
  }
  const std::string sheet_error = "e: 指定されたシートが存在しませんでした";
  const std::string save_error = "e: 指定されたファイルに保存できませんでした";
  const std::string sheets = " (its sheets: \"A\", \"B\")";
  const Case cases[] = {
      {"left missing",
       "A ",
       "B",
       "",
       "",
       out,
       sheet_error,
       "no sheet \"A \" in " + book_ + sheets,
       {}},
      {"both missing",
       "a",
       "C",
       "",
       "",
       out,
       sheet_error,
       "no sheets \"a\" and \"C\" in " + book_ + sheets,
       {}},
      {"the same title missing twice",
       "Z",
       "Z",
       "",
       "",
       out,
       sheet_error,
       "no sheet \"Z\" in " + book_ + sheets,
       {}},
      {"right missing from the right book",
       "A",
       "R 1",
       other,
       "",
       out,
       sheet_error,
       "no sheet \"R 1\" in " + other + " (its sheets: \"R \\\"1\\\"\")",
       {}},
      {"both missing from two books",
       "x",
       "y",
       other,
       "",
       out,
       sheet_error,
       "no sheet \"x\" in " + book_ + sheets + "; no sheet \"y\" in " + other +
           " (its sheets: \"R \\\"1\\\"\")",
       {}},
      {"output folder missing",
       "A",
       "B",
       "",
       "",
       (dir_ / "no" / "out.xlsx").string(),
       save_error,
       "the folder " + (dir_ / "no").string() + " does not exist",
       {}},
      {"output folder is a file",
       "A",
       "B",
       "",
       "",
       file + "/out.xlsx",
       save_error,
       file + " is not a folder",
       {}},
      {"a range with a dash",
       "A",
       "B",
       "",
       "A-C",
       out,
       "",
       "",
       {"target columns \"A-C\" not understood (不正な列指定: A-C); the rows are aligned on every "
        "column"}},
      {"numbers for columns",
       "A",
       "B",
       "",
       "A/1,2",
       out,
       "",
       "",
       {"target columns \"A/1,2\" not understood (不正な列指定: 1); the rows are aligned on every "
        "column"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(out);
    job::RunMemory memory;
    job::RunRequest request;
    request.sname = c.out;
    request.fname = book_;
    request.right_book = c.right_book;
    request.sname1 = c.sname1;
    request.sname2 = c.sname2;
    request.colsstr = c.colsstr;
    const job::RunResult result = job::run_comparison(request, memory);
    EXPECT_EQ(result.text, c.text.empty() ? c.out : c.text);
    EXPECT_EQ(result.reason, c.reason);
    EXPECT_EQ(result.warnings, c.warnings);
    EXPECT_EQ(fs::exists(out), c.text.empty());
  }
}

// A folder the user cannot write to fails before the comparison, with the system's reason.
TEST_F(RunTest, UnwritableOutputFolderFailsFirst) {
  const fs::path locked = dir_ / "locked";
  fs::create_directory(locked);
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
  if (::access(locked.c_str(), W_OK) == 0) {
    fs::permissions(locked, fs::perms::owner_all);
    GTEST_SKIP() << "running with rights that write anywhere";
  }
  job::RunMemory memory;
  job::RunRequest request;
  request.sname = (locked / "out.xlsx").string();
  request.fname = book_;
  request.sname1 = "A";
  request.sname2 = "B";
  const job::RunResult result = job::run_comparison(request, memory);
  fs::permissions(locked, fs::perms::owner_all);
  EXPECT_EQ(result.text, "e: 指定されたファイルに保存できませんでした");
  EXPECT_EQ(result.reason, "cannot write in the folder " + locked.string() + ": Permission denied");
  EXPECT_FALSE(fs::exists(locked / "out.xlsx"));
}

}  // namespace

namespace {

// Row i's text in letters of its own alphabet: a left row and a right row share no character, so
// no two are similar and every search visits all its candidates (rows x candidates in all).
std::string letters(int i, char first) {
  std::string text;
  do {
    text += static_cast<char>(first + i % 10);
    i /= 10;
  } while (i > 0);
  return text;
}

// On sheets with no similar rows the alignment's searches are most of the work: the progress
// moves with them, in small steps, instead of resting at the start and leaping at the end.
TEST_F(RunTest, ProgressMovesWithTheWorkWhenNoRowsAreSimilar) {
  constexpr int rows = 1500;
  xlsx::Workbook wb;
  auto& left = wb.add_sheet("L");
  auto& right = wb.add_sheet("R");
  for (int r = 1; r <= rows; ++r) {
    left.set_value(r, 1, letters(r, 'a'));
    right.set_value(r, 1, letters(r, 'k'));
  }
  const std::string book = (dir_ / "dissimilar.xlsx").string();
  xlsx::write_workbook(wb, book);

  std::vector<double> seen;
  job::RunRequest request;
  request.sname = (dir_ / "out.xlsx").string();
  request.fname = book;
  request.sname1 = "L";
  request.sname2 = "R";
  job::RunMemory memory;
  EXPECT_EQ(job::velmora(request, memory, [&](double f) { seen.push_back(f); }), request.sname);
  ASSERT_GE(seen.size(), 100u);
  EXPECT_EQ(seen.front(), 0.05);  // the books are read
  EXPECT_EQ(seen.back(), 1.0);
  // The alignment is paced by the pairs its searches visit, not by the rows it consumes: most of
  // the way is covered in small steps (the row texts before it and the save after it are
  // reported in larger ones on a sheet this small).
  double in_small_steps = 0;
  for (std::size_t k = 1; k < seen.size(); ++k) {
    EXPECT_LE(seen[k - 1], seen[k]) << k;
    if (seen[k] - seen[k - 1] < 0.01) in_small_steps += seen[k] - seen[k - 1];
  }
  EXPECT_GT(in_small_steps, 0.6) << ::testing::PrintToString(seen);
}

}  // namespace
