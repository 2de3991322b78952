/*
 * Checks the summary sheet of one compared pair against the expected texts, formulas, styles,
 * links and table, then the cached formula results and the time format on their own. The fixture
 * writes head, result row and tail in that order into a fresh workbook, and its tests just read
 * the outcome. The cached values are tested by filling a small detail sheet for each case and
 * looking at what the formula cells carry. The footer holds the time of the run, so it is matched
 * by a pattern, while the sheet's other texts are compared exactly.
 */
#include "report/summary_sheet.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>

#include "report/constants.h"
#include "report/test_sheets.h"

namespace report {
namespace {

using namespace report::testing;

// Uses the same clock and epoch as the footer's elapsed time; with another clock the difference
// between the two readings would mean nothing.
double now_seconds() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

// GoogleTest makes a new fixture object for each test, so the sheet is written afresh every time
// and no test sees another's changes.
class SummarySheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to be read before the tail creates the table: the expected table and style names are
    // built from this earlier reading, with offsets 1 and 2.
    tno0 = table_counter();
    write_summary_head(ws, "C:/data/book.xlsx", "Sheet 1 (old)", "Sheet#2");
    write_result_row(ws, detail, "Sheet 1 (old)", "Sheet#2");
    // Sets the start of the run 3725.5 seconds back, which is 1 hour, 2 minutes and 5.5 seconds,
    // so the footer's elapsed time is known almost to the last digit.
    write_summary_tail(ws, now_seconds() - 3725.5, 0.35, "target_columns=\"\"");
  }

  int tno0 = 0;
  xlsx::Workbook wb;
  // Members are initialised in the order they are declared, so `wb` has to stay above the two
  // references into it. `ws` is used after the second sheet is added, so add_sheet must leave
  // earlier references valid.
  xlsx::Worksheet& ws = wb.add_sheet("Sheet");
  xlsx::Worksheet& detail = wb.add_sheet("詳細シート");  // no differing row
};

TEST_F(SummarySheetTest, EveryCellText) {
  // The file line shows the path with the platform's own separator, so the text expected in C5
  // differs between systems. The cast is for platforms whose path character is wide.
  const std::string sep(1, static_cast<char>(std::filesystem::path::preferred_separator));
  const struct {
    const char* cell;
    xlsx::CellValue value;
  } cells[] = {
      {"A1", text("エクセルシートの比較・差分結果報告書")},
      {"I2", text("check1")},
      {"J2", text("check2")},
      {"K2", text("review")},
      {"B3",
       text("以下のエクセルファイルのシートを比較・確認したので、差分結果について報告します")},
      {"C5", text("ファイル名  C:" + sep + "data" + sep + "book.xlsx")},
      {"C6", text("シート(L)   Sheet 1 (old)")},
      {"C7", text("シート(R)   Sheet#2")},
      {"B9", text("報告の要約を以下に列挙します")},
      {"C11", text("本書の活用手順")},
      {"C12", text("1. 差分を確認する：詳細シートで、Ｆ列に \"x\" のある行の ＤＥＧ列 "
                   "に必要事項を記入する")},
      {"C13", text("2. 差分を確認する：本シート（下表）で ＩＪ列 が OK になることを確認する "
                   "（NG の場合、↑ の対応漏れです）")},
      {"C14",
       text("3. 報告をまとめる：「何と何（前提：ファイルの素性）」 を 「なんのため（目的）」 "
            "に比較したのか 「ゴールの状態は何か（目標）」 を、この手順を記載した領域に記"
            "載する")},
      {"C15", text("4. 報告をまとめる：詳細シートを確認した結果の要約やポイント、報告すべきことを"
                   "、この手順を記載した領域に列挙する")},
      {"B20", text("比較結果、および その結果の目視確認結果を下表に記します")},
      {"C22", text("シート名")},
      {"D22", text("L")},
      {"E22", text("R")},
      {"F22", text("差分")},
      {"G22", text("差分行数")},
      {"H22", text("備考")},
      {"I22", text("check1")},
      {"J22", text("check2")},
      {"C23", text("詳細シート")},
      {"D23", text("Sheet 1 (old)")},
      {"E23", text("Sheet#2")},
      {"F23", xlsx::Formula{"=IF(G23 <> 0, \"あり\", \"なし\")", std::string("なし")}},
      {"G23", xlsx::Formula{"=COUNTIF('詳細シート'!F:F, \"x\")", 0.0}},
      {"H23", none},
      {"I23",
       xlsx::Formula{"=IF(SUMPRODUCT(('詳細シート'!F:F=\"x\")*('詳細シート'!D:D<>\"\"))=G23, "
                     "\"OK\", \"NG\")",
                     std::string("OK")}},
      {"J23",
       xlsx::Formula{"=IF(SUMPRODUCT(('詳細シート'!F:F=\"x\")*('詳細シート'!E:E<>\"\"))=G23, "
                     "\"OK\", \"NG\")",
                     std::string("OK")}},
      {"B25", text("詳細は各シートを参照ください")},
      {"B27", text("＜補足・注意事項＞")},
      {"B28", text("　・本シート（上表）の Ｇ列 で示す数値は、詳細シートの Ｆ列 が \"x\" "
                   "の行数を入れています")},
      {"B29", text("　・本シート（上表）の ＩＪ列 で示す値 (OK/NG) "
                   "は、詳細シートの差分のあるすべての行の ＤＥ列 に値が入っていたら OK を入れ、")},
      {"B30", text("　　そうでなければ NG を入れています")},
      {"B31", text("　・詳細シートの Ｎ列 以降に、３つの領域に分けて、左からファイル（L）のシートの"
                   "内容、ファイル（R）のシートの内容、")},
      {"B32", text("　　ファイル（L）/（R）の差分を１つにまとめたシートの内容を入れています")},
      {"B33", text("　・詳細シートで差分のある行は、Ｆ列 に \"x\" "
                   "を入れ、該当する差分のあるセルは薄紫塗にしています")},
      {"B34", text("　　尚、差分比較する列を限定している場合、Ｆ列 の \"x\" "
                   "は限定列のみを対象、差分セルの薄紫塗は全列を対象としています")},
      {"B35", text("　・計算式の入ったセルは、セルの値をコピー・比較します")},
      {"B36", text("　・オブジェクト、メモ、コメント、セル結合、行・列の幅などは非対応です")},
      {"B39", text("広告: エクセル同士の差分抽出・可視化するツール（tarnwick / "
                   "quellmar）もどうぞよろしくお願い致します")},
  };
  std::size_t written = 0;
  for (const auto& c : cells) {
    EXPECT_EQ(at(ws, c.cell), c.value) << c.cell;
    // H23 is listed as empty to check that the remarks cell stays blank, so it must not add to the
    // count.
    if (xlsx::has_value(c.value)) ++written;
  }
  // B38 is the footer; nothing else holds a value.
  std::size_t stored = 0;
  for (const auto& row : ws.rows()) {
    // Counts values, not stored cells: a cell such as I3 has a border and an alignment but no
    // text.
    for (const auto& cell : row.cells) stored += xlsx::has_value(cell.value) ? 1 : 0;
  }
  // Catches cells written outside the list above: a stray text raises `stored` but not `written`.
  EXPECT_EQ(stored, written + 1);
  EXPECT_EQ(ws.title(), "velmora");

  // The last digit of the seconds is left open because time passes between the fixture's clock
  // reading and the tail's. A delay of up to about 0.09 seconds still shows as 5.5 and one more
  // digit; a longer one fails the match.
  const std::string footer = xlsx::get<xlsx::Text>(at(ws, "B38")).str();
  EXPECT_TRUE(std::regex_match(
      footer, std::regex(R"(Created by velmora v\.1\.05 on \d{4}/\d\d/\d\d \d\d:\d\d:\d\d\. )"
                         R"(It took 1:02:5\.5\d second\. threshold=0\.35\. target_columns=""\.)")))
      << footer;
}

TEST_F(SummarySheetTest, StylesBordersAndWidths) {
  xlsx::Font title;
  title.size = 22;
  title.bold = true;
  EXPECT_EQ(style_at(ws, "A1").font, title);

  const xlsx::BorderSide g{"thin", xlsx::Color::from_rgb(bcolor)};
  const xlsx::BorderSide plain{"thin", std::nullopt};
  // A default side means no line. It is expected where rows 3 and 4 meet, which makes them one box
  // to the eye.
  const xlsx::BorderSide no;
  const struct {
    const char* cell;
    xlsx::BorderSide left, right, top, bottom;
  } boxes[] = {
      {"I2", plain, g, g, g}, {"J2", plain, g, g, g}, {"K2", plain, g, g, g},
      {"I3", g, g, g, no},    {"J3", g, g, g, no},    {"K3", g, g, g, no},
      {"I4", g, g, no, g},    {"J4", g, g, no, g},    {"K4", g, g, no, g},
  };
  for (const auto& b : boxes) {
    const xlsx::Style& s = style_at(ws, b.cell);
    EXPECT_EQ(s.border.left, b.left) << b.cell;
    EXPECT_EQ(s.border.right, b.right) << b.cell;
    EXPECT_EQ(s.border.top, b.top) << b.cell;
    EXPECT_EQ(s.border.bottom, b.bottom) << b.cell;
    EXPECT_EQ(s.alignment.horizontal, "center") << b.cell;
    EXPECT_EQ(s.alignment.vertical, "center") << b.cell;
  }

  // Heading row and result row, columns C to J: the same area as the table reference, so borders
  // and table have to grow together.
  for (int r = 22; r <= 23; ++r) {
    for (int c = 3; c <= 10; ++c) {
      const xlsx::Border& b = ws.style(r, c).border;
      EXPECT_TRUE(b.left == g && b.right == g && b.top == g && b.bottom == g) << r << "," << c;
    }
  }
  // Name and font are checked separately, since a cell could carry the named style and still have
  // the plain font.
  for (const char* c : {"C23", "B38", "B39"}) {
    EXPECT_EQ(style_at(ws, c).named, xlsx::NamedStyle::hyperlink) << c;
    EXPECT_EQ(style_at(ws, c).font, xlsx::Style::hyperlink_font()) << c;
  }
  // A sample of cells that get a text and nothing else; a style on one of them would show that a
  // write changed more than the value.
  for (const char* c : {"A2", "B3", "C5", "C12", "B25", "B36"}) EXPECT_FALSE(styled_at(ws, c)) << c;

  const struct {
    int col;
    double width;
  } widths[] = {{1, 3}, {2, 3}, {3, 15}, {8, 30}};
  // The count makes a width set on a fifth column fail, which the loop over the expected widths
  // would not notice.
  EXPECT_EQ(ws.columns().size(), 4u);
  for (const auto& w : widths) EXPECT_EQ(ws.column_width(w.col), w.width) << w.col;
  EXPECT_FALSE(ws.freeze_panes());
}

TEST_F(SummarySheetTest, TableAndHyperlinks) {
  ASSERT_EQ(ws.tables().size(), 1u);
  const xlsx::Table& t = ws.tables()[0];
  EXPECT_EQ(t.display_name, table_name("t_", tno0, 1));
  EXPECT_EQ(t.style_name, table_name("s_", tno0, 2));
  EXPECT_EQ(t.ref, "C22:J23");
  EXPECT_FALSE(t.show_first_column);
  EXPECT_FALSE(t.show_last_column);
  EXPECT_TRUE(t.show_row_stripes);
  EXPECT_TRUE(t.show_column_stripes);

  // The link inside the workbook has a location and no target, the two outward ones the reverse.
  // Rows 38 and 39 hold footer and advertisement when there is one pair.
  const struct {
    int row, col;
    std::string target, location;
  } links[] = {{23, 3, "", "'詳細シート'!A1"},
               {38, 2, std::string(home_page_address()), ""},
               {39, 2, std::string(product_page_address()), ""}};
  ASSERT_EQ(ws.hyperlinks().size(), 3u);
  // Finds each link by its cell, so the order in which they were added does not matter. Three
  // stored links and three different cells found leave no room for an extra one.
  for (const auto& want : links) {
    bool found = false;
    for (const auto& h : ws.hyperlinks()) {
      if (h.row == want.row && h.col == want.col) {
        found = true;
        EXPECT_EQ(h.target, want.target) << want.row;
        EXPECT_EQ(h.location, want.location) << want.row;
      }
    }
    EXPECT_TRUE(found) << want.row;
  }
}

// The result row carries what its formulas give over the detail sheet, as the applications
// compute them: COUNTIF and "=" ignore letter case, an empty text equals "".
TEST(ResultRow, CachedValuesAreWhatTheFormulasGive) {
  using Rows = std::vector<std::vector<xlsx::CellValue>>;  // columns D, E, F of rows 5 on
  struct Case {
    const char* name;
    Rows rows;
    const char* f23;
    double g23;
    const char* i23;
    const char* j23;
  };
  const xlsx::CellValue x = text("x");
  // In "one check missing" both rows are flagged. Column D holds a text and the number 0, and 0 is
  // not an empty text, so 2 = 2 gives OK. Column E is filled in one row, so 1 = 2 gives NG.
  const Case cases[] = {
      {"no differing row", {{none, none, text("")}, {none, none, text("")}}, "なし", 0, "OK", "OK"},
      {"unchecked differing rows",
       {{none, none, x}, {none, none, text("")}, {none, none, x}},
       "あり",
       2,
       "NG",
       "NG"},
      {"one check missing",
       {{text("ok"), text("ok"), x}, {num(0), none, x}},
       "あり",
       2,
       "OK",
       "NG"},
      {"an empty text is no check", {{text(""), text("done"), x}}, "あり", 1, "NG", "OK"},
      {"a check on a row without x does not count",
       {{text("ok"), text("ok"), text("")}, {none, none, x}},
       "あり",
       1,
       "NG",
       "NG"},
      {"upper-case X counts, other texts do not",
       {{text("ok"), text("ok"), text("X")}, {none, none, text("x ")}, {none, none, num(1)}},
       "あり",
       1,
       "OK",
       "OK"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own workbook, so flags and checks left by one cannot be counted in the
    // next.
    xlsx::Workbook wb;
    xlsx::Worksheet& ws = wb.add_sheet("velmora");
    xlsx::Worksheet& detail = wb.add_sheet("詳細シート");
    // A heading in column F above the data rows. The formulas read the whole column, and as this
    // text is not x it must not raise the count.
    detail.set_value(3, 6, std::string("差分有無"));
    for (std::size_t k = 0; k < c.rows.size(); ++k) {
      const int row = 5 + static_cast<int>(k);
      for (int col = 4; col <= 6; ++col) {
        // Sheet columns 4 to 6 are entries 0 to 2 of a case row, hence the 4 taken off.
        const xlsx::CellValue& v = c.rows[k][static_cast<std::size_t>(col - 4)];
        // Cells given as none are never set, so a missing check is an absent cell; the case with
        // an empty text covers the other way a check can be blank.
        if (xlsx::has_value(v)) detail.set_value(row, col, v);
      }
    }
    write_result_row(ws, detail, "L", "R");
    const struct {
      const char* cell;
      xlsx::FormulaResult value;
    } expected[] = {{"F23", std::string(c.f23)},
                    {"G23", c.g23},
                    {"I23", std::string(c.i23)},
                    {"J23", std::string(c.j23)}};
    for (const auto& e : expected) {
      const auto* formula = xlsx::get_if<xlsx::Formula>(&at(ws, e.cell));
      ASSERT_NE(formula, nullptr) << e.cell;
      // A null here would mean the formula was written without counts. ASSERT leaves the test body
      // before the dereference below, so a failure also skips the cases that follow.
      ASSERT_NE(formula->cached(), nullptr) << e.cell;
      EXPECT_EQ(*formula->cached(), e.value) << e.cell;
    }
  }
}

// Hours run on past a day: 90061 seconds are 25 hours, 1 minute and 1 second. 59.996 rounds to
// 60.00 seconds with no carry into the minutes. 0.125 and 0.375 are exact in binary, so they are
// true ties between two decimals and are expected to go to the even digit, 0.12 and 0.38. Negative
// times show as zero.
TEST(FormatTime, Table) {
  const struct {
    double seconds;
    const char* text;
  } cases[] = {
      {5.123, "0:00:5.12"},   {65.5, "0:01:5.50"}, {3725.5, "1:02:5.50"}, {90061, "25:01:1.00"},
      {59.996, "0:00:60.00"}, {0, "0:00:0.00"},    {3600, "1:00:0.00"},   {0.125, "0:00:0.12"},
      {0.375, "0:00:0.38"},   {-0.5, "0:00:0.00"},  // a clock that stepped back
  };
  for (const auto& c : cases) EXPECT_EQ(format_time(c.seconds), c.text) << c.seconds;
}

}  // namespace
}  // namespace report
