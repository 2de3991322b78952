/*
 * Checks the window's text helpers against literal expected strings and numbers, and the resource
 * lookup against the running program's own directory. The result, flagged-row and
 * threshold-parsing tests each walk a table of cases, so a new case is one more row. Japanese
 * messages are compared in full, so a change of wording or punctuation needs its row changed too.
 * The tests share no state and can run in any order. The last one reads /proc/self/exe, which ties
 * it to Linux.
 */
#include "window/window_texts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "window/resource_path.h"

namespace window {
namespace {

TEST(ThresholdTexts, NineteenStepsOfFiveHundredths) {
  const std::vector<std::string>& texts = threshold_texts();
  // An assertion that stops the test, because front() and back() below need a non-empty list.
  ASSERT_EQ(texts.size(), 19u);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // Counting in whole hundredths keeps floating-point rounding out of the expected text: i = 0
    // gives 10 and "0.10", i = 18 gives 100 and "1.00".
    const int hundredths = 10 + 5 * static_cast<int>(i);
    char expected[16];
    std::snprintf(expected, sizeof expected, "%d.%02d", hundredths / 100, hundredths % 100);
    EXPECT_EQ(texts[i], expected) << "entry " << i;
  }
  EXPECT_EQ(texts.front(), "0.10");
  EXPECT_EQ(texts.back(), all_columns_threshold);
}

TEST(SuggestedFileName, StampToolAndThresholdTextAsShown) {
  std::tm time{};
  // std::tm counts years from 1900 and months from 0, so 125 and 10 here must come out as "2511".
  time.tm_year = 2025 - 1900;
  time.tm_mon = 10;  // November
  time.tm_mday = 3;
  time.tm_hour = 14;
  time.tm_min = 5;
  time.tm_sec = 9;
  EXPECT_EQ(suggested_file_name(time, "0.10"), "251103140509_velmora_t0.10_result.xlsx");
  // A typed threshold goes in unchanged; early hours keep their leading zero.
  time.tm_hour = 4;
  EXPECT_EQ(suggested_file_name(time, ".5"), "251103040509_velmora_t.5_result.xlsx");
}

TEST(ResultMessage, ErrorTextsCarryBothSheetsOthersTheSavedNote) {
  struct Case {
    std::string result, expected;
  };
  const Case cases[] = {
      {"out/r.xlsx", "out/r.xlsx に保存しました"},
      {"e: 指定されたシートが存在しませんでした",
       "e: 指定されたシートが存在しませんでした, 左, 右"},
      {"e: 指定されたファイルを開けませんでした",
       "e: 指定されたファイルを開けませんでした, 左, 右"},
      // Any "e:" counts, wherever it stands: a path holding it reads as an error text.
      {"/tmp/type:e:/r.xlsx", "/tmp/type:e:/r.xlsx, 左, 右"},
      {"", " に保存しました"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(result_message(c.result, "左", "右"), c.expected) << c.result;
  }
}

TEST(FlaggedRowsText, OnePairOrEachPairByItsLeftSheet) {
  // Fills only the left sheet's name and the count; the expected texts name no right sheet.
  const auto pair = [](const char* sheet, long flagged) {
    report::PairSummary p;
    p.left.sheet = sheet;
    p.flagged = flagged;
    return p;
  };
  struct Case {
    std::vector<report::PairSummary> pairs;
    std::string expected;
  };
  const Case cases[] = {
      {{}, ""},
      {{pair("改訂前", 0)}, "x の付いた行: 0 行"},
      {{pair("改訂前", 7)}, "x の付いた行: 7 行"},
      {{pair("売上", 2), pair("在庫", 0)}, "x の付いた行:\n売上: 2 行\n在庫: 0 行"},
  };
  for (const Case& c : cases) EXPECT_EQ(flagged_rows_text(c.pairs), c.expected);
}

// Values are compared exactly, so "0.10" and "1e-1" must both give the double nearest to 0.1.
// Numbers outside the drop-down's range, such as -0.2 and 2, still parse: this step does not check
// the range.
TEST(ParseThreshold, NumbersAsTypedAndEverythingElseRefused) {
  struct Case {
    const char* text;
    std::optional<double> expected;
  };
  const Case cases[] = {
      {"0.10", 0.1},
      {"1.00", 1.0},
      {"0.5", 0.5},
      {".5", 0.5},
      {" 0.25 ", 0.25},
      {"+0.3", 0.3},
      {"-0.2", -0.2},
      {"1e-1", 0.1},
      {"2", 2.0},
      {"", std::nullopt},
      {" ", std::nullopt},
      {"0,5", std::nullopt},
      {"abc", std::nullopt},
      {"0.5x", std::nullopt},
      {"+-1", std::nullopt},
      {"nan", std::nullopt},
      {"inf", std::nullopt},
      {"1e999", std::nullopt},
      {"０.５", std::nullopt},  // full-width digits are not a number here
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_threshold(c.text), c.expected) << '"' << c.text << '"';
  }
}

TEST(OneLine, LineBreaksBecomeSingleSpaces) {
  // Each run counts once however it is mixed: "\n" with two spaces, and "\r\n\t", each become one
  // space.
  EXPECT_EQ(one_line("book.xlsx: sheet1.xml:\n  row 5\r\n\tbad"),
            "book.xlsx: sheet1.xml: row 5 bad");
  EXPECT_EQ(one_line("\n\nplain\n"), "plain");
  EXPECT_EQ(one_line(""), "");
}

TEST(ResourcePath, BesideTheRunningProgram) {
  const std::filesystem::path icon = get_resource_path("icon.ico");
  EXPECT_EQ(icon.filename(), "icon.ico");
  EXPECT_TRUE(icon.is_absolute());
  // The link names the executable itself, so the result must not depend on the current working
  // directory.
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
  EXPECT_EQ(icon.parent_path(), program.parent_path());
  EXPECT_EQ(get_resource_path("名前.txt").filename(), std::filesystem::path(u8"名前.txt"));
}

}  // namespace
}  // namespace window
