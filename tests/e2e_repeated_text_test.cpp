// Workbooks of a few kilobytes whose cells all show one long shared string: the run's memory
// must follow what the books hold, not how often their cells show it, with and without --json.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/program_run.h"
#include "xlsx/model/utf8.h"
#include "xlsx/test_support/repeated_text_books.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORA_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VELMORA_UNDER_ASAN 1
#endif

// A text just long enough to be decoded into storage of its own (65 536 characters and up), shown
// by every row of a sheet: 210 KB a cell, 31 MB a sheet, in a book of a few kilobytes.
constexpr std::size_t kCharacters = 70'000;
constexpr int kRows = 150;
// These runs peak at 55 to 85 MB (the detail rows are made a thousand at a time, each merged cell
// with as much of the text as a cell shows). A copy of the text per row (a row text, a joined
// text, a listed cell) is 31 MB a sheet, its code points per row nine times that: the runs
// peaked at 360 to 490 MB before.
constexpr long kPeakBoundKib = 128 * 1024;
// A cell's text in the JSON summary is cut after this many characters.
constexpr std::size_t kShownCharacters = 1000;

class RepeatedText : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = e2e::fresh_folder("repeated"); }
  void TearDown() override { fs::remove_all(dir_); }
  void write(const fs::path& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << xlsx::repeated_text_workbook(text, kRows);
  }
  fs::path dir_;
};

std::size_t characters(const std::string& text) {
  std::size_t n = 0;
  for (std::size_t pos = 0; pos < text.size(); ++n) xlsx::next_code_point(text, pos);
  return n;
}

// The first listed cell whose text is not shown as its first kShownCharacters characters, "…"
// and its full length, described; "" when every one is.
std::string first_badly_cut_cell(const Json& pair) {
  for (const Json& d : pair["differences"]) {
    for (const Json& cell : d["cells"]) {
      for (const std::string side : {"left", "right"}) {
        if (cell[side].is_null()) continue;
        const std::string shown = cell[side];
        const bool marked = shown.size() >= 3 && shown.substr(shown.size() - 3) == "\u2026";
        if (characters(shown) != kShownCharacters + 1 || !marked ||
            cell.value(side + "_length", Json()) != kCharacters) {
          return "step " + d["step"].dump() + " " + side + ": " +
                 std::to_string(characters(shown)) + " characters, length " +
                 cell.value(side + "_length", Json()).dump();
        }
      }
    }
  }
  return "";
}

TEST_F(RepeatedText, MemoryFollowsTheBooksNotTheirRepetition) {
  const std::string text = xlsx::ideograph_text(kCharacters);
  struct Case {
    const char* name;
    std::string right;  // the text every right row shows
    int changed, left_only, right_only;
  };
  const Case cases[] = {
      {"rows similar but not equal", xlsx::with_first_changed(text), kRows, 0, 0},
      {"rows alike in nothing", xlsx::ideograph_text(kCharacters, 2000, U'\u6000'), 0, kRows,
       kRows},
  };
  write("left.xlsx", text);
  for (const Case& c : cases) {
    write("right.xlsx", c.right);
    for (const bool json : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (json ? " with --json" : ""));
      std::vector<std::string> args = {"left.xlsx",  "Sheet1", "Sheet1",  "--right-book",
                                       "right.xlsx", "-o",     "out.xlsx"};
      if (json) args.insert(args.end(), {"--json", "out.json"});
      const e2e::ProgramResult r = e2e::run_program(VELMORA_PROGRAM, args, dir_, dir_);
      ASSERT_EQ(r.status, 0) << r.err;
#if !defined(VELMORA_UNDER_ASAN)  // the sanitizer's shadow and quarantine are no measure
      EXPECT_LT(r.peak_kib, kPeakBoundKib);
#endif
      if (!json) continue;
      const Json j = Json::parse(e2e::slurp(dir_ / "out.json"));
      const Json& pair = j["pairs"][0];
      EXPECT_EQ(pair["changed"], c.changed);
      EXPECT_EQ(pair["left_only"], c.left_only);
      EXPECT_EQ(pair["right_only"], c.right_only);
      // Every listed cell shows the beginning of its text, the cut marked, and the full length.
      EXPECT_EQ(first_badly_cut_cell(pair), "");
    }
  }
}

}  // namespace
