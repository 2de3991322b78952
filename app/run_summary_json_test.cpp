#include "app/run_summary_json.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace app {
namespace {

using Json = nlohmann::json;

// Holds the values that must turn into null: a cell with no left text, a row number of 0 and a
// step without a ratio. The Japanese sheet names also take non-ASCII text through the writer.
report::PairSummary two_flagged_steps() {
  report::PairSummary p;
  p.left = {"data/book.xlsx", "改訂前"};
  p.right = {"data/book.xlsx", "改訂後"};
  p.left_rows = 4;
  p.right_rows = 5;
  p.steps = 6;
  p.equal = 4;
  p.changed = 1;
  p.right_only = 1;
  p.flagged = 2;
  p.differences = {
      {2, matching::StepKind::pair, 2, 2, 0.83, {{"B", "100", "120"}, {"D", std::nullopt, "new"}}},
      {6, matching::StepKind::right_only, 0, 5, std::nullopt, {{"A", std::nullopt, "k5"}}},
  };
  return p;
}

TEST(RunSummaryJson, SavedReportWithOnePair) {
  const job::RunResult result{"out/report.xlsx", {two_flagged_steps()}};
  // The options keep their defaults, so the expected object below has no header, key or moved
  // entries; an extra key would fail the comparison.
  const std::string text = run_summary_json(result, {0.1, "A:C/B"});
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  const Json expected = Json::parse(R"({
    "tool": "velmora", "version": "1.05", "report": "out/report.xlsx", "threshold": 0.1,
    "target_columns": "A:C/B",
    "pairs": [{
      "left": {"book": "data/book.xlsx", "sheet": "改訂前"},
      "right": {"book": "data/book.xlsx", "sheet": "改訂後"},
      "rows": {"left": 4, "right": 5}, "steps": 6, "equal": 4, "changed": 1, "left_only": 0,
      "right_only": 1, "flagged": 2,
      "differences": [
        {"step": 2, "kind": "pair", "left_row": 2, "right_row": 2, "ratio": 0.83,
         "columns": ["B", "D"],
         "cells": [{"column": "B", "left": "100", "right": "120"},
                   {"column": "D", "left": null, "right": "new"}]},
        {"step": 6, "kind": "right-only", "left_row": null, "right_row": 5, "ratio": null,
         "columns": ["A"], "cells": [{"column": "A", "left": null, "right": "k5"}]}]}]})");
  // This Json type sorts its keys, so the comparison ignores their order; the order is checked on
  // the raw text further down.
  EXPECT_EQ(Json::parse(text), expected) << text;
  // The ratio is written as the detail sheet shows it, not as a long binary expansion.
  EXPECT_NE(text.find("\"ratio\": 0.83,"), std::string::npos) << text;
  // Keys keep the documented order.
  EXPECT_LT(text.find("\"tool\""), text.find("\"version\""));
  EXPECT_LT(text.find("\"report\""), text.find("\"pairs\""));
}

TEST(RunSummaryJson, SeveralPairsAndNone) {
  // The second pair is left at its defaults to show that its differences come out as an empty
  // array and its flagged count as 0, not as null or missing keys.
  const job::RunResult several{"r.xlsx", {two_flagged_steps(), report::PairSummary{}}};
  const Json j = Json::parse(run_summary_json(several, {}));
  ASSERT_EQ(j.at("pairs").size(), 2u);
  EXPECT_EQ(j["pairs"][1]["differences"], Json::array());
  EXPECT_EQ(j["pairs"][1]["flagged"], 0);
  EXPECT_EQ(Json::parse(run_summary_json(job::RunResult{"r.xlsx", {}}, {}))["pairs"],
            Json::array());
}

// Reaches the error form by both routes, through a failed result and directly.
TEST(RunSummaryJson, ErrorForms) {
  const struct {
    const char* name;
    std::string text;
    std::string error;
  } cases[] = {
      {"failed run",
       run_summary_json(job::RunResult{"e: 指定されたシートが存在しませんでした", {}}, {}),
       "e: 指定されたシートが存在しませんでした"},
      {"uncaught failure", error_summary_json("book.xlsx: too wide"), "book.xlsx: too wide"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Compares whole objects, so a report path, settings or pairs slipping into the error form
    // would fail here.
    EXPECT_EQ(Json::parse(c.text),
              (Json{{"tool", "velmora"}, {"version", "1.05"}, {"error", c.error}}));
  }
}

// Header rows and keys add their keys only to the summary of a run that set them: the settings,
// the moved count, the column names, each cell's name and a moved difference's mark.
TEST(RunSummaryJson, HeaderRowsAndKeysAddTheirKeys) {
  report::PairSummary p = two_flagged_steps();
  // Set in all four cases, so when the count is missing from an unkeyed summary, the options left
  // it out and not the data.
  p.moved = 3;
  p.differences[0].moved = true;
  p.column_names = {{"A", "id"}, {"B", "price"}};
  const struct {
    int header_rows;
    const char* key;
  } cases[] = {{0, ""}, {1, ""}, {0, "A"}, {2, "A,C"}};
  // Covers neither setting, each one alone and both together, so a key tied to the wrong setting
  // shows up.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.header_rows) + " " + c.key);
    RunSettings settings{0.1, ""};
    settings.options.header_rows = c.header_rows;
    settings.options.key_text = c.key;
    // The columns are filled only along with the text, so the cases with an empty key stand for
    // runs without keys.
    if (*c.key != '\0') settings.options.key_columns = {1};
    const Json j = Json::parse(run_summary_json(job::RunResult{"r.xlsx", {p}}, settings));
    const bool named = c.header_rows > 0;
    const bool keyed = *c.key != '\0';
    EXPECT_EQ(j.contains("header_rows"), named);
    EXPECT_EQ(j.contains("key"), keyed);
    const Json& pair = j["pairs"][0];
    EXPECT_EQ(pair.contains("moved"), keyed);
    if (keyed) {
      EXPECT_EQ(pair["moved"], 3);
    }
    EXPECT_EQ(pair.contains("column_names"), named);
    if (named) {
      EXPECT_EQ(pair["column_names"], (Json{{"A", "id"}, {"B", "price"}}));
    }
    const Json& cells = pair["differences"][0]["cells"];
    // Names are looked up by column letter: the first cell is in column B, which is named "price".
    EXPECT_EQ(cells[0].contains("name"), named);
    if (named) {
      EXPECT_EQ(cells[0]["name"], "price");
      EXPECT_EQ(cells[1]["name"], nullptr);  // column D has no name
    }
    // A moved difference says so, whatever the options; the others carry no mark.
    EXPECT_EQ(pair["differences"][0]["moved"], true);
    EXPECT_FALSE(pair["differences"][1].contains("moved"));
  }
}

// Cell texts come from the input; one that is not UTF-8 must not stop the summary.
TEST(RunSummaryJson, InvalidUtf8IsReplaced) {
  report::PairSummary p = two_flagged_steps();
  // The byte 0xFF never occurs in UTF-8. The "b" is a literal of its own because a hex escape
  // would otherwise take it in as another digit.
  p.differences[0].cells[0].left = std::string("a\xff") + "b";
  const Json j = Json::parse(run_summary_json(job::RunResult{"r.xlsx", {p}}, {}));
  // The three bytes are U+FFFD in UTF-8, and the text on both sides of the bad byte must survive.
  EXPECT_EQ(j["pairs"][0]["differences"][0]["cells"][0]["left"],
            "a\xEF\xBF\xBD"
            "b");
}

// The summary is written a piece at a time, laid out as a dump of the whole would be: scripts
// that read it as text see what they saw when it was built whole.
TEST(RunSummaryJson, WrittenInPiecesAsTheWholeDumped) {
  report::PairSummary p = two_flagged_steps();
  p.column_names = {{"A", "id"}};
  p.uncalculated_left = 1;
  RunSettings settings{0.25, "A:B"};
  settings.options.header_rows = 1;
  for (const job::RunResult& result :
       {job::RunResult{"r.xlsx", {p, report::PairSummary{}}}, job::RunResult{"", {}}}) {
    const std::string text = run_summary_json(result, settings);
    const auto whole = nlohmann::ordered_json::parse(text);
    EXPECT_EQ(text, whole.dump(2) + "\n");
  }
  // Cell texts with every kind of character a string escapes, texts that do not decode, a cut
  // text, a step without cells, and the keys of matched columns and moved steps.
  report::PairSummary odd = two_flagged_steps();
  odd.differences[0].moved = true;
  odd.differences[1].cells.clear();
  const std::string texts[] = {"q\"b\\s/",
                               std::string("\b\f\n\r\t\x01\x1f\x7f", 8) + std::string(1, '\0'),
                               "\u6539\u8a02 \U0001F600",
                               "a\xff\xc3",
                               "\xed\xa0\x80",
                               std::string(shown_text_characters + 1, 'x') + "\xe3\x81"};
  for (const std::string& t : texts) {
    odd.differences[0].cells.push_back({"C", xlsx::Text(t), xlsx::Text("<" + t), "D"});
  }
  for (const bool matched : {false, true}) {
    SCOPED_TRACE(matched ? "columns matched" : "by letter");
    RunSettings odd_settings{0.1, ""};
    odd_settings.options.header_rows = 1;
    odd_settings.options.match_columns = matched;
    odd_settings.options.key_text = "A";
    odd_settings.options.key_columns = {1};
    const std::string text = run_summary_json(job::RunResult{"r.xlsx", {odd}}, odd_settings);
    EXPECT_EQ(text, nlohmann::ordered_json::parse(text).dump(2) + "\n");
  }
  // Many flagged steps, laid out on several threads a round at a time: the same text, every step
  // in its place.
  report::PairSummary many = odd;
  many.differences.clear();
  for (int k = 1; k <= 5000; ++k) {
    many.differences.push_back(odd.differences[static_cast<std::size_t>(k % 2)]);
    many.differences.back().step = k;
  }
  const std::string text = run_summary_json(job::RunResult{"r.xlsx", {many, p}}, settings);
  const auto whole = nlohmann::ordered_json::parse(text);
  EXPECT_EQ(text, whole.dump(2) + "\n");
  const auto& steps = whole.at("pairs").at(0).at("differences");
  ASSERT_EQ(steps.size(), 5000u);
  for (int k = 0; k < 5000; ++k) {
    ASSERT_EQ(steps[static_cast<std::size_t>(k)].at("step"), k + 1);
    ASSERT_EQ(steps[static_cast<std::size_t>(k)].at("cells").size(),
              odd.differences[static_cast<std::size_t>((k + 1) % 2)].cells.size());
  }
}

// A cell's text is shown up to shown_text_characters characters; a longer one is cut there,
// marked with "…", and its full length is given beside it. Characters, not bytes, count.
TEST(RunSummaryJson, LongCellTextsAreCutWithTheirLength) {
  const std::size_t n = shown_text_characters;
  const std::string kana = "\u3042";  // three bytes
  auto repeated = [](const std::string& unit, std::size_t times) {
    std::string t;
    for (std::size_t k = 0; k < times; ++k) t += unit;
    return t;
  };
  const struct {
    const char* name;
    std::string text;
    std::string shown;
    std::size_t length;  // 0: no length key
  } cases[] = {
      {"short", "abc", "abc", 0},
      {"exactly the limit", repeated(kana, n), repeated(kana, n), 0},
      {"one past the limit", repeated(kana, n + 1), repeated(kana, n) + "\u2026", n + 1},
      {"far past it", repeated("x", 5 * n), repeated("x", n) + "\u2026", 5 * n},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    report::PairSummary p = two_flagged_steps();
    // Two rows showing one text, as cells sharing a shared string do, and the right side too.
    p.differences[0].cells[0] = {"B", xlsx::Text(c.text), xlsx::Text(c.text)};
    p.differences[1].cells[0].right = p.differences[0].cells[0].left;
    const Json j = Json::parse(run_summary_json(job::RunResult{"r.xlsx", {p}}, {}));
    for (const Json& cell : {j["pairs"][0]["differences"][0]["cells"][0],
                             j["pairs"][0]["differences"][1]["cells"][0]}) {
      EXPECT_EQ(cell["right"], c.shown);
      EXPECT_EQ(cell.contains("right_length"), c.length > 0);
      if (c.length > 0) {
        EXPECT_EQ(cell["right_length"], c.length);
      }
    }
    const Json& both = j["pairs"][0]["differences"][0]["cells"][0];
    EXPECT_EQ(both["left"], c.shown);
    EXPECT_EQ(both.contains("left_length"), c.length > 0);
  }
}

}  // namespace
}  // namespace app
