// The velmora program for a person at a terminal: --summary (golden text on the sample, colours
// only on a terminal), --no-report against a full run, and the labels that stand for the paths.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e_fixtures.h"
#include "tests/program_run.h"
#include "xlsx/read/reader.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

class Terminal : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = e2e::fresh_folder("terminal");
    e2e::save(e2e::steps_workbook(), dir_ / "book.xlsx");
    fs::copy_file("examples/sample.xlsx", dir_ / "sample.xlsx");
  }
  void TearDown() override { fs::remove_all(dir_); }
  e2e::ProgramResult run(const std::vector<std::string>& args) {
    return e2e::run_program(VELMORA_PROGRAM, args, dir_, dir_);
  }
  // The program on a pseudo-terminal made by script(1), after `environment` (NAME=value words).
  e2e::ProgramResult run_on_terminal(const std::string& environment,
                                     const std::vector<std::string>& args) {
    std::string command = environment + " " + e2e::shell_quoted(VELMORA_PROGRAM);
    for (const auto& a : args) command += " " + e2e::shell_quoted(a);
    return e2e::run_program("/usr/bin/script", {"-q", "-e", "-c", command, "/dev/null"}, dir_,
                            dir_);
  }
  fs::path dir_;
};

// The sample's two sheets, summarised on standard output as the golden text says; the summary
// does not change what else the run does.
TEST_F(Terminal, SummaryOfTheSampleIsTheGoldenText) {
  const auto result = run({"sample.xlsx", "改訂前", "改訂後", "-o", "out.xlsx", "--summary"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, e2e::slurp("tests/golden/sample_summary.txt"));
  EXPECT_TRUE(fs::exists(dir_ / "out.xlsx"));
}

// A screenful per pair unless every row is asked for, and colours only on a terminal without
// NO_COLOR.
TEST_F(Terminal, ScreenfulAndColours) {
  const std::vector<std::string> args = {"sample.xlsx", "改訂前", "改訂後", "--no-report"};
  struct Case {
    const char* name;
    std::string environment;
    std::vector<std::string> options;
    bool colour;
    bool cut;
  };
  const Case cases[] = {
      {"terminal", "LINES=8 COLUMNS=80 stty rows 8 cols 80;", {"--summary"}, true, true},
      {"terminal, all", "stty rows 8 cols 80;", {"--summary=all"}, true, false},
      {"NO_COLOR", "stty rows 8 cols 80; NO_COLOR=1", {"--summary"}, false, true},
      {"empty NO_COLOR", "stty rows 8 cols 80; NO_COLOR=", {"--summary=all"}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> all = args;
    all.insert(all.end(), c.options.begin(), c.options.end());
    const auto result = run_on_terminal(c.environment, all);
    ASSERT_EQ(result.status, 0) << result.out;
    EXPECT_EQ(result.out.find("\033[") != std::string::npos, c.colour) << result.out;
    EXPECT_EQ(result.out.find("more flagged rows") != std::string::npos, c.cut) << result.out;
  }
  // Off a terminal the sample's block fits the default screenful: nothing is cut, no colour.
  const auto piped = run({"sample.xlsx", "改訂前", "改訂後", "--no-report", "--summary"});
  EXPECT_EQ(piped.out.find("\033["), std::string::npos);
  EXPECT_EQ(piped.out.find("more flagged rows"), std::string::npos);
}

// Without the report the JSON summary is the full run's, but for the report's path; no file is
// written, and the exit status still says whether anything is flagged.
TEST_F(Terminal, NoReportAgreesWithTheFullRun) {
  for (const auto& [left, right] : {std::pair{"L", "R"}, {"L", "L"}}) {
    SCOPED_TRACE(std::string(left) + " against " + right);
    const auto full = run({"book.xlsx", left, right, "-o", "out.xlsx", "--json", "-"});
    const auto quick = run({"book.xlsx", left, right, "--no-report", "--json", "-", "--exit-code"});
    ASSERT_EQ(full.status, 0) << full.err;
    EXPECT_EQ(quick.status, std::string(right) == "R" ? 1 : 0) << quick.err;
    Json a = Json::parse(full.out);
    Json b = Json::parse(quick.out);
    EXPECT_EQ(a.at("report"), "out.xlsx");
    EXPECT_EQ(b.at("report"), nullptr);
    a.erase("report");
    b.erase("report");
    EXPECT_EQ(a, b);
    fs::remove(dir_ / "out.xlsx");
    for (const auto& entry : fs::directory_iterator(dir_)) {
      EXPECT_NE(entry.path().extension() == ".xlsx" && entry.path().filename() != "book.xlsx" &&
                    entry.path().filename() != "sample.xlsx",
                true)
          << entry.path();
    }
  }
  // An output path makes no sense without a report.
  const auto both = run({"book.xlsx", "L", "R", "--no-report", "-o", "out.xlsx"});
  EXPECT_EQ(both.status, 2);
  EXPECT_FALSE(fs::exists(dir_ / "out.xlsx"));
  // Nor does a summary that would run into the JSON on standard output.
  const auto mixed = run({"book.xlsx", "L", "R", "--summary", "--json", "-"});
  EXPECT_EQ(mixed.status, 2);
}

// The labels name the books everywhere a path would: the report's file lines, the JSON summary
// and the terminal summary.
TEST_F(Terminal, LabelsStandForThePaths) {
  fs::copy_file(dir_ / "book.xlsx", dir_ / "other.xlsx");
  const auto result = run({"book.xlsx", "L", "R", "--right-book", "other.xlsx", "-o", "out.xlsx",
                           "--label-left", "book.xlsx@abc1234", "--label-right",
                           "book.xlsx (working copy)", "--json", "out.json", "--summary"});
  ASSERT_EQ(result.status, 0) << result.err;
  const Json p = Json::parse(e2e::slurp(dir_ / "out.json")).at("pairs").at(0);
  EXPECT_EQ(p.at("left").at("book"), "book.xlsx@abc1234");
  EXPECT_EQ(p.at("right").at("book"), "book.xlsx (working copy)");
  EXPECT_NE(result.out.find("book.xlsx@abc1234 [L] ⇄ book.xlsx (working copy) [R]"),
            std::string::npos)
      << result.out;

  const xlsx::Workbook report = xlsx::read_workbook(dir_ / "out.xlsx");
  std::string texts;
  for (std::size_t i = 0; i < report.sheet_count(); ++i) {
    for (const xlsx::Row& row : report.sheet(i).rows()) {
      for (const xlsx::Cell& cell : row.cells) {
        if (const auto* s = xlsx::get_if<xlsx::Text>(&cell.value)) texts += s->str() + "\n";
      }
    }
  }
  EXPECT_NE(texts.find("(L) book.xlsx@abc1234  (R) book.xlsx (working copy)"), std::string::npos);
  EXPECT_EQ(texts.find("other.xlsx"), std::string::npos);
}

}  // namespace
