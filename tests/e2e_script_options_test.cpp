// The velmora program in scripts: --version, --exit-code, --json and the progress line, checked
// by exit status, standard output, standard error and the files a run leaves.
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

// The rows of the report's detail sheet flagged "x", as step numbers.
std::vector<int> flagged_steps(const fs::path& report) {
  const xlsx::Workbook wb = xlsx::read_workbook(report);
  const xlsx::Worksheet* detail = wb.find_sheet("詳細シート");
  std::vector<int> steps;
  if (detail == nullptr) return steps;
  for (int r = 5; r <= detail->max_row(); ++r) {
    if (detail->value(r, 6) == xlsx::CellValue{std::string("x")}) steps.push_back(r - 4);
  }
  return steps;
}

class ScriptOptions : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = e2e::fresh_folder("script");
    e2e::save(e2e::steps_workbook(), dir_ / "book.xlsx");
  }
  void TearDown() override { fs::remove_all(dir_); }
  e2e::ProgramResult run(const std::vector<std::string>& args) {
    return e2e::run_program(VELMORA_PROGRAM, args, dir_, dir_);
  }
  // Runs the program on a pseudo-terminal made by script(1); its output is what the terminal
  // received, standard output and standard error together.
  e2e::ProgramResult run_on_terminal(const std::vector<std::string>& args) {
    std::string command = e2e::shell_quoted(VELMORA_PROGRAM);
    for (const auto& a : args) command += " " + e2e::shell_quoted(a);
    return e2e::run_program("/usr/bin/script", {"-q", "-e", "-c", command, "/dev/null"}, dir_,
                            dir_);
  }
  void clean() {
    for (const char* f : {"out.xlsx", "out.json", "velmora.log"}) fs::remove(dir_ / f);
  }
  fs::path dir_;
};

// Each comparison under each way of reporting: the statuses, the texts and the files.
TEST_F(ScriptOptions, StatusOutputAndFilesForEveryOutcome) {
  enum class Outcome { same, differs, failed, usage };
  struct Comparison {
    const char* name;
    std::vector<std::string> args;
    Outcome outcome;
    std::string err;          // standard error of a failed run or part of the parser's message
    std::string reason = {};  // what a failed run is about, on the line after its error text
  };
  const Comparison comparisons[] = {
      {"identical sheets", {"book.xlsx", "L", "L", "-o", "out.xlsx"}, Outcome::same, ""},
      {"differing sheets", {"book.xlsx", "L", "R", "-o", "out.xlsx"}, Outcome::differs, ""},
      {"missing file",
       {"missing.xlsx", "L", "R", "-o", "out.xlsx"},
       Outcome::failed,
       "e: 指定されたファイルを開けませんでした",
       "missing.xlsx: cannot open: No such file or directory"},
      {"missing sheet",
       {"book.xlsx", "L", "nope", "-o", "out.xlsx"},
       Outcome::failed,
       "e: 指定されたシートが存在しませんでした",
       "no sheet \"nope\" in book.xlsx (its sheets: \"L\", \"R\")"},
      {"bad option", {"book.xlsx", "L", "R", "-o", "out.xlsx", "--nope"}, Outcome::usage, "--nope"},
  };
  struct Reporting {
    const char* name;
    std::vector<std::string> options;
    bool exit_code;
    const char* json;    // nullptr, a file name or "-"
    bool stale = false;  // a longer file is there before the run
  };
  const Reporting reportings[] = {
      {"plain", {}, false, nullptr},
      {"--exit-code", {"--exit-code"}, true, nullptr},
      {"--json file", {"--json", "out.json"}, false, "out.json"},
      {"--json over a longer file", {"--json", "out.json"}, false, "out.json", true},
      {"--json - --exit-code", {"--json", "-", "--exit-code"}, true, "-"},
      {"--no-progress --exit-code", {"--no-progress", "--exit-code"}, true, nullptr},
  };
  for (const auto& c : comparisons) {
    for (const auto& r : reportings) {
      SCOPED_TRACE(std::string(c.name) + ", " + r.name);
      clean();
      if (r.stale) std::ofstream(dir_ / "out.json") << std::string(100000, 'x');
      std::vector<std::string> args = c.args;
      args.insert(args.end(), r.options.begin(), r.options.end());
      const auto result = run(args);

      int status = 0;
      switch (c.outcome) {
        case Outcome::same:
          status = 0;
          break;
        case Outcome::differs:
          status = r.exit_code ? 1 : 0;
          break;
        case Outcome::failed:
          status = r.exit_code ? 2 : 1;
          break;
        case Outcome::usage:
          status = 2;
          break;
      }
      EXPECT_EQ(result.status, status);

      const bool ran = c.outcome != Outcome::usage;
      const bool saved = c.outcome == Outcome::same || c.outcome == Outcome::differs;
      if (c.outcome == Outcome::usage) {
        EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
      } else {
        EXPECT_EQ(result.err,
                  (c.err.empty() ? "" : c.err + "\n") + (c.reason.empty() ? "" : c.reason + "\n"));
      }
      EXPECT_EQ(fs::exists(dir_ / "out.xlsx"), saved);
      EXPECT_EQ(fs::exists(dir_ / "velmora.log"), ran);

      const bool to_stdout = r.json != nullptr && std::string(r.json) == "-";
      const bool to_file = r.json != nullptr && !to_stdout;
      EXPECT_EQ(fs::exists(dir_ / "out.json"), (to_file && ran) || r.stale);
      if (!to_stdout) {
        EXPECT_EQ(result.out, "");
      }
      if (r.json == nullptr || !ran) continue;

      const std::string text = to_stdout ? result.out : e2e::slurp(dir_ / "out.json");
      const Json j = Json::parse(text, nullptr, false);
      ASSERT_FALSE(j.is_discarded()) << text;
      EXPECT_EQ(j.at("tool"), "velmora");
      EXPECT_EQ(j.at("version"), "1.05");
      if (!saved) {
        EXPECT_EQ(j, (Json{{"tool", "velmora"}, {"version", "1.05"}, {"error", c.err}}));
        continue;
      }
      EXPECT_EQ(j.at("report"), "out.xlsx");
      EXPECT_EQ(j.at("threshold"), 0.1);
      EXPECT_EQ(j.at("target_columns"), "");
      ASSERT_EQ(j.at("pairs").size(), 1u);
      const Json& p = j["pairs"][0];
      EXPECT_EQ(p.at("left"), (Json{{"book", "book.xlsx"}, {"sheet", "L"}}));
      EXPECT_EQ(p.at("right"), (Json{{"book", "book.xlsx"}, {"sheet", c.args[2]}}));
      std::vector<int> steps;
      for (const Json& d : p.at("differences")) steps.push_back(d.at("step").get<int>());
      EXPECT_EQ(steps, flagged_steps(dir_ / "out.xlsx"));
      EXPECT_EQ(p.at("flagged"), steps.size());
      EXPECT_EQ(p.at("flagged") == 0, c.outcome == Outcome::same);
    }
  }
}

// The differing pair in full: L against R gives pair, changed pair, left-only, pair,
// right-only (see steps_workbook).
TEST_F(ScriptOptions, SummaryOfTheDifferingPair) {
  const auto result = run({"book.xlsx", "L", "R", "-o", "out.xlsx", "--json", "-"});
  ASSERT_EQ(result.status, 0) << result.err;
  const Json p = Json::parse(result.out).at("pairs").at(0);
  EXPECT_EQ(p.at("rows"), (Json{{"left", 4}, {"right", 4}}));
  EXPECT_EQ(p.at("steps"), 5);
  EXPECT_EQ(p.at("equal"), 2);
  EXPECT_EQ(p.at("changed"), 1);
  EXPECT_EQ(p.at("left_only"), 1);
  EXPECT_EQ(p.at("right_only"), 1);
  EXPECT_EQ(p.at("flagged"), 3);
  EXPECT_EQ(p.at("differences"), Json::parse(R"([
    {"step": 2, "kind": "pair", "left_row": 2, "right_row": 2, "ratio": 0.7, "columns": ["C"],
     "cells": [{"column": "C", "left": null, "right": "new note"}]},
    {"step": 3, "kind": "left-only", "left_row": 3, "right_row": null, "ratio": null,
     "columns": ["A", "B"],
     "cells": [{"column": "A", "left": "k2", "right": null},
               {"column": "B", "left": "banana", "right": null}]},
    {"step": 5, "kind": "right-only", "left_row": null, "right_row": 4, "ratio": null,
     "columns": ["A", "B"],
     "cells": [{"column": "A", "left": null, "right": "k4"},
               {"column": "B", "left": null, "right": "date"}]}])"));
}

// Two books compared sheet by sheet: one entry per pair, in the left book's order, each with its
// own book and flags; the detail sheets' x flags add up to the summary's.
TEST_F(ScriptOptions, SummaryOfEveryPairOfTwoBooks) {
  xlsx::Workbook right;
  for (const char* title : {"R", "L", "only right"}) {
    xlsx::Worksheet& ws = right.add_sheet(title);
    ws.set_value(1, 1, std::string("code"));
    ws.set_value(1, 2, std::string("name"));
  }
  e2e::save(right, dir_ / "right.xlsx");
  const auto result =
      run({"book.xlsx", "-b", "right.xlsx", "-a", "-o", "out.xlsx", "--json", "-", "--exit-code"});
  ASSERT_EQ(result.status, 1) << result.err;
  const Json j = Json::parse(result.out);
  const Json& pairs = j.at("pairs");
  ASSERT_EQ(pairs.size(), 2u);
  const char* titles[] = {"L", "R"};
  long flagged = 0;
  for (std::size_t k = 0; k < 2; ++k) {
    SCOPED_TRACE(titles[k]);
    EXPECT_EQ(pairs[k].at("left"), (Json{{"book", "book.xlsx"}, {"sheet", titles[k]}}));
    EXPECT_EQ(pairs[k].at("right"), (Json{{"book", "right.xlsx"}, {"sheet", titles[k]}}));
    EXPECT_EQ(pairs[k].at("rows").at("right"), 1);
    // The header rows pair up equal; every other left row stands alone.
    EXPECT_EQ(pairs[k].at("equal"), 1);
    EXPECT_EQ(pairs[k].at("left_only"), 3);
    flagged += pairs[k].at("flagged").get<long>();
  }
  long x_flags = 0;
  const xlsx::Workbook report = xlsx::read_workbook(dir_ / "out.xlsx");
  for (std::size_t s = 1; s < report.sheet_count(); ++s) {
    const xlsx::Worksheet& detail = report.sheet(s);
    for (int r = 5; r <= detail.max_row(); ++r) {
      x_flags += detail.value(r, 6) == xlsx::CellValue{std::string("x")};
    }
  }
  EXPECT_EQ(flagged, x_flags);
  EXPECT_EQ(flagged, 6);
}

TEST_F(ScriptOptions, VersionHelpAndUnwritableSummary) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string out;  // exact, or a part of it for help
    std::string err;
    bool runs;
  };
  const Case cases[] = {
      {"version alone", {"--version"}, 0, "velmora 1.05\n", "", false},
      {"version wins over a comparison",
       {"book.xlsx", "L", "R", "--version", "-o", "out.xlsx"},
       0,
       "velmora 1.05\n",
       "",
       false},
      {"help lists the options", {"--help"}, 0, "--exit-code", "", false},
      {"summary folder missing",
       {"book.xlsx", "L", "R", "-o", "out.xlsx", "--json", "no/such/s.json"},
       1,
       "",
       "velmora: cannot write the summary to no/such/s.json: No such file or directory\n",
       false},
      {"summary folder missing, --exit-code",
       {"book.xlsx", "L", "R", "-o", "out.xlsx", "--json", "no/such/s.json", "--exit-code"},
       2,
       "",
       "velmora: cannot write the summary to no/such/s.json: No such file or directory\n",
       false},
      {"--json without its file", {"book.xlsx", "L", "R", "--json"}, 2, "", "--json", false},
      // Opening the summary's file would empty the workbook or overwrite the report.
      {"summary over the input",
       {"book.xlsx", "L", "R", "-o", "out.xlsx", "--json", "./book.xlsx", "--exit-code"},
       2,
       "",
       "velmora: will not write the summary over an input workbook or the report: ./book.xlsx\n",
       false},
      {"summary over the report",
       {"book.xlsx", "L", "R", "-o", "out.xlsx", "--json", "out.xlsx"},
       1,
       "",
       "velmora: will not write the summary over an input workbook or the report: out.xlsx\n",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clean();
    const auto result = run(c.args);
    EXPECT_EQ(result.status, c.status);
    if (std::string(c.name).starts_with("help")) {
      for (const char* option : {"--version", "--exit-code", "--json FILE", "--no-progress"}) {
        EXPECT_NE(result.out.find(option), std::string::npos) << option;
      }
    } else {
      EXPECT_EQ(result.out, c.out);
    }
    if (c.status == 2 && c.err == "--json") {
      EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
    } else {
      EXPECT_EQ(result.err, c.err);
    }
    EXPECT_EQ(fs::exists(dir_ / "velmora.log"), c.runs);
    EXPECT_FALSE(fs::exists(dir_ / "out.xlsx"));
    EXPECT_NO_THROW(xlsx::read_workbook(dir_ / "book.xlsx"));  // the input is untouched
  }
}

// On a terminal the run shows its progress and erases it; --no-progress and a pipe (every
// other test here) show nothing.
TEST_F(ScriptOptions, ProgressLineOnlyOnATerminal) {
  if (!fs::exists("/usr/bin/script")) GTEST_SKIP() << "script(1) is not installed";
  const auto shown = run_on_terminal({"book.xlsx", "L", "R", "-o", "out.xlsx"});
  EXPECT_EQ(shown.status, 0) << shown.out;
  EXPECT_NE(shown.out.find("\rvelmora: 100%"), std::string::npos) << shown.out;
  // The erased progress line leaves one line: where the report went, what it found.
  EXPECT_TRUE(shown.out.ends_with(
      "\r             \rvelmora: report written to out.xlsx (3 rows flagged)\r\n"))
      << shown.out;
  EXPECT_TRUE(fs::exists(dir_ / "out.xlsx"));

  clean();
  const auto quiet = run_on_terminal({"book.xlsx", "L", "R", "-o", "out.xlsx", "--no-progress"});
  EXPECT_EQ(quiet.status, 0) << quiet.out;
  EXPECT_EQ(quiet.out, "");
  EXPECT_TRUE(fs::exists(dir_ / "out.xlsx"));

  // An error text comes after the erased line, on a line of its own.
  clean();
  const auto failed = run_on_terminal({"book.xlsx", "L", "nope", "--exit-code"});
  EXPECT_EQ(failed.status, 2);
  EXPECT_NE(failed.out.find("e: 指定されたシートが存在しませんでした\r\nno sheet \"nope\" in "
                            "book.xlsx (its sheets: "),
            std::string::npos)
      << failed.out;
  EXPECT_EQ(failed.out.find("report written"), std::string::npos) << failed.out;
}

}  // namespace
