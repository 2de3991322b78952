#include "report/detail_sheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "matching/fast_align.h"
#include "matching/row_text.h"
#include "matching/step.h"
#include "matching/target_columns.h"
#include "matching/text_form.h"
#include "report/constants.h"
#include "report/detail_limits.h"
#include "report/detail_row_stream.h"
#include "report/report_error.h"
#include "report/style_memo.h"
#include "report/summary_sheet.h"
#include "report/test_sheets.h"
#include "xlsx/model/error.h"

namespace report {
namespace {

using namespace report::testing;

class DetailSheetTest : public ::testing::Test {
 protected:
  const int tno0 = table_counter();
  matching::TargetColumns columns;

  // Builds the detail sheet of ws1 against ws2 into a new report sheet.
  xlsx::Worksheet& build(double threshold = 0.1, std::string_view fname = "data/book.xlsx",
                         const RunHooks& hooks = {}) {
    xlsx::Worksheet& tws = report.add_sheet(std::string(detail_sheet_title));
    cr_ws(tws, ws1, ws2, fname, "Sheet1", "Sheet2", threshold, columns, hooks);
    return tws;
  }

  xlsx::Workbook src;
  xlsx::Worksheet& ws1 = src.add_sheet("Sheet1");
  xlsx::Worksheet& ws2 = src.add_sheet("Sheet2");
  xlsx::Workbook report;
};

TEST_F(DetailSheetTest, FrameOfThreeColumnsAndTenRows) {
  for (int r = 1; r <= 10; ++r) {
    put_row(ws1, r, {text("k" + std::to_string(r)), num(r), num(r * 2)});
    put_row(ws2, r, {text("k" + std::to_string(r)), num(r), num(r * 2)});
  }
  const xlsx::Worksheet& tws = build(0.8);
  EXPECT_EQ(tws.max_row(), 14);

  const struct {
    const char* cell;
    xlsx::CellValue value;
  } cells[] = {
      {"A1", text("velmora 比較・差分結果 詳細シート")},
      {"A3", text("#")},
      {"B3", text("結合文字(L)")},
      {"C3", text("結合文字(R)")},
      {"D3", text("check1")},
      {"E3", text("check2")},
      {"F3", text("差分有無")},
      {"G3", text("差分理由")},
      {"H3", none},
      {"N3", none},
      {"O3", text("Sheet1")},
      {"S3", text("Sheet2")},
      {"W3", text("Sheet1 ⇒ Sheet2")},
      {"A4", text("label1")},
      {"Y4", text("label25")},
      {"Z4", none},
      {"A14", xlsx::Formula{"=ROW() - 4"}},
      {"N14", num(10)},
      {"Z14", num(10)},
  };
  for (const auto& c : cells) EXPECT_EQ(at(tws, c.cell), c.value) << c.cell;
  const std::string sep(1, static_cast<char>(std::filesystem::path::preferred_separator));
  EXPECT_EQ(at(tws, "R1"), text("ファイル名: data" + sep +
                                "book.xlsx @ Created by velmora v.1.05. threshold=0.8. "
                                "target_columns=\"\"."));

  // Fonts.
  xlsx::Font title;
  title.size = 22;
  title.bold = true;
  EXPECT_EQ(style_at(tws, "A1").font, title);
  xlsx::Font heading;
  heading.size = 18;
  heading.bold = true;
  for (const char* c : {"O3", "S3", "W3"}) EXPECT_EQ(style_at(tws, c).font, heading) << c;
  xlsx::Font hash;
  hash.size = 18;
  EXPECT_EQ(style_at(tws, "A3").font, hash);
  EXPECT_EQ(style_at(tws, "A3").named, xlsx::NamedStyle::hyperlink);
  EXPECT_EQ(style_at(tws, "R1").named, xlsx::NamedStyle::hyperlink);
  EXPECT_EQ(style_at(tws, "R1").font, xlsx::Style::hyperlink_font());
  xlsx::Font faint;
  faint.color = xlsx::Color::from_rgb(grey);
  EXPECT_EQ(style_at(tws, "N3").font, faint);
  EXPECT_EQ(style_at(tws, "A4").font, faint);

  // Grey: row 2 and row 4 over A:Y, the first three gutters from row 2 (row 3 down by the
  // gutter fill), the last gutter from row 1; R1 stays unfilled.
  const xlsx::Fill g = solid(grey);
  for (const char* c :
       {"A2", "Y2", "A4", "Y4", "N2", "N3", "N14", "R3", "R14", "V3", "V14", "Z1", "Z2", "Z14"}) {
    EXPECT_EQ(style_at(tws, c).fill, g) << c;
  }
  for (const char* c : {"R1", "N1", "V1", "O5", "A5", "Y1"}) {
    EXPECT_NE(style_at(tws, c).fill, g) << c;
  }
  EXPECT_EQ(tws.find(15, 14), nullptr);  // fills end at the last detail row
  EXPECT_EQ(tws.row_height(2), 2.0);

  // Widths and hidden columns.
  const struct {
    int col;
    std::optional<double> width;
    bool hidden;
  } cols[] = {{1, 5, false},  {2, {}, true},  {3, {}, true}, {4, {}, false}, {5, {}, false},
              {6, 3, false},  {7, 15, false}, {8, {}, true}, {13, {}, true}, {14, 5, false},
              {18, 5, false}, {22, 5, false}, {26, 5, false}};
  for (const auto& c : cols) {
    const auto it = tws.columns().find(c.col);
    const bool hidden = it != tws.columns().end() && it->second.hidden;
    EXPECT_EQ(tws.column_width(c.col), c.width) << c.col;
    EXPECT_EQ(hidden, c.hidden) << c.col;
  }

  ASSERT_EQ(tws.tables().size(), 1u);
  const xlsx::Table& t = tws.tables()[0];
  EXPECT_EQ(t.display_name, table_name("t_", tno0, 1));
  EXPECT_EQ(t.style_name, table_name("s_", tno0, 2));
  EXPECT_EQ(t.ref, "A4:Y14");
  EXPECT_FALSE(t.show_first_column);
  EXPECT_FALSE(t.show_last_column);
  EXPECT_TRUE(t.show_row_stripes);
  EXPECT_TRUE(t.show_column_stripes);

  ASSERT_TRUE(tws.freeze_panes());
  EXPECT_EQ(tws.freeze_panes()->row, 5);
  EXPECT_EQ(tws.freeze_panes()->col, 14);

  ASSERT_EQ(tws.conditional_formats().size(), 2u);
  const struct {
    const char* sqref;
    const char* formula;
  } cfs[] = {{"O5:Q14", "S5"}, {"S5:U14", "O5"}};
  for (int k = 0; k < 2; ++k) {
    const auto& cf = tws.conditional_formats()[k];
    EXPECT_EQ(cf.sqref, cfs[k].sqref);
    ASSERT_EQ(cf.rules.size(), 1u);
    const auto& rule = cf.rules[0];
    EXPECT_EQ(rule.type, "cellIs");
    EXPECT_EQ(rule.op, "notEqual");
    EXPECT_EQ(rule.formula, cfs[k].formula);
    EXPECT_TRUE(rule.stop_if_true);
    EXPECT_EQ(rule.format.font, bold_only());
    EXPECT_EQ(rule.format.fill, solid(ccolor));
  }

  ASSERT_EQ(tws.hyperlinks().size(), 2u);
  for (const auto& h : tws.hyperlinks()) {
    if (h.row == 1) {
      EXPECT_EQ(h.col, 18);
      EXPECT_EQ(h.target, home_page_address());
      EXPECT_EQ(h.location, "");
    } else {
      EXPECT_EQ(h.row, 3);
      EXPECT_EQ(h.col, 1);
      EXPECT_EQ(h.target, "");
      EXPECT_EQ(h.location, "'velmora'!A1");
    }
  }
}

TEST_F(DetailSheetTest, OneColumnSheets) {
  put_row(ws1, 1, {text("ab")});
  put_row(ws2, 1, {text("ac")});  // similar enough to pair: one detail row
  const xlsx::Worksheet& tws = build();
  for (const char* c : {"O3", "Q3", "S3"}) EXPECT_TRUE(xlsx::has_value(at(tws, c))) << c;
  EXPECT_EQ(at(tws, "S4"), text("label19"));
  EXPECT_EQ(at(tws, "T4"), none);
  EXPECT_EQ(tws.tables().at(0).ref, "A4:S5");
  EXPECT_EQ(tws.conditional_formats().at(0).sqref, "O5:O5");
  EXPECT_EQ(tws.conditional_formats().at(0).rules.at(0).formula, "Q5");
  EXPECT_EQ(tws.conditional_formats().at(1).sqref, "Q5:Q5");
  for (int gutter : {14, 16, 18, 20}) EXPECT_EQ(tws.column_width(gutter), 5.0) << gutter;
  // The file-name line stays in R1 although R is now the merged block's gutter.
  EXPECT_EQ(tws.style(1, 18).named, xlsx::NamedStyle::hyperlink);
}

// The alignment decides the steps: a deleted and an inserted row show as one-sided rows, in order.
TEST_F(DetailSheetTest, RowsFollowTheAlignmentAcrossDifferentWidths) {
  put_row(ws1, 1, {text("head"), text("x")});
  put_row(ws1, 2, {text("gone"), text("zzz")});
  put_row(ws1, 3, {text("same"), text("y")});
  put_row(ws2, 1, {text("head"), text("x"), text("wide")});
  put_row(ws2, 2, {text("same"), text("y")});
  put_row(ws2, 3, {text("new"), text("qqqqqq"), text("ppp")});
  const xlsx::Worksheet& tws = build(0.5);
  const struct {
    int row;
    xlsx::CellValue n, r, f;
  } rows[] = {
      {5, num(1), num(1), text("x")},  // the left row ends with a space for column C
      {6, num(2), none, text("x")},
      {7, num(3), num(2), text("")},
      {8, none, num(3), text("x")},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(tws.value(r.row, 14), r.n) << r.row;
    EXPECT_EQ(tws.value(r.row, 18), r.r) << r.row;
    EXPECT_EQ(tws.value(r.row, 6), r.f) << r.row;
  }
  EXPECT_EQ(at(tws, "B5"), text("headx "));
  EXPECT_EQ(at(tws, "Y5"), text(std::string(chgmk) + "wide"));
  EXPECT_EQ(tws.tables().at(0).ref, "A4:Y8");
}

// A detail row is built once at the width the frame leaves it with: a row that has to grow
// later copies all its cells, and spare room in every row adds up over a long sheet.
TEST_F(DetailSheetTest, DetailRowsNeitherGrowNorKeepSpareRoom) {
  put_row(ws1, 1, {text("head"), text("x")});
  put_row(ws1, 2, {text("gone"), text("zzz")});
  put_row(ws2, 1, {text("head"), text("x")});
  put_row(ws2, 2, {text("new"), text("qqqqqq")});
  const xlsx::Worksheet& tws = build(0.9);
  ASSERT_EQ(tws.max_row(), 7);          // a pair, then a row from each side alone
  EXPECT_EQ(tws.value(5, 17), num(1));  // the right row number beside the left one
  for (int r = 5; r <= 7; ++r) {
    const xlsx::Row* row = tws.find_row(r);
    ASSERT_NE(row, nullptr) << r;
    EXPECT_EQ(row->cells.capacity(), row->cells.size()) << r;
  }
}

TEST_F(DetailSheetTest, TableNamesKeepCountingAcrossRuns) {
  put_row(ws1, 1, {text("a")});
  put_row(ws2, 1, {text("a")});
  for (int run = 0; run < 2; ++run) {
    const xlsx::Worksheet& tws = build();
    xlsx::Worksheet& ws = report.add_sheet("velmora");
    write_summary_tail(ws, 0, 0.1, "target_columns=\"\"");
    const int k = 4 * run;
    EXPECT_EQ(tws.tables().at(0).display_name, table_name("t_", tno0, k + 1));
    EXPECT_EQ(tws.tables().at(0).style_name, table_name("s_", tno0, k + 2));
    EXPECT_EQ(ws.tables().at(0).display_name, table_name("t_", tno0, k + 3));
    EXPECT_EQ(ws.tables().at(0).style_name, table_name("s_", tno0, k + 4));
  }
  EXPECT_EQ(repchar("ignored"), table_name("", tno0, 9));
  EXPECT_EQ(repchar(""), table_name("", tno0, 10));
  EXPECT_EQ(table_counter(), tno0 + 10);
}

TEST_F(DetailSheetTest, LogsStartAndReportsProgressUpToOne) {
  put_row(ws1, 1, {text("a")});
  put_row(ws2, 1, {text("b")});
  std::vector<std::string> lines;
  std::vector<double> fractions;
  RunHooks hooks;
  hooks.log = [&](std::string_view m, std::source_location where) {
    lines.emplace_back(m);
    EXPECT_GT(where.line(), 0u);
    EXPECT_NE(std::string(where.file_name()).find("report"), std::string::npos);
  };
  hooks.progress = [&](double f) { fractions.push_back(f); };
  build(0.1, "book.xlsx", hooks);
  EXPECT_EQ(lines, std::vector<std::string>{"-, start(Sheet1)"});
  ASSERT_FALSE(fractions.empty());
  EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
  EXPECT_EQ(fractions.back(), 1.0);
}

TEST_F(DetailSheetTest, FileNameLineShowsThresholdAndTargetColumns) {
  put_row(ws1, 1, {text("a")});
  put_row(ws2, 1, {text("a")});
  ASSERT_TRUE(matching::set_target_columns(columns, "A/B"));
  const xlsx::Worksheet& tws = build(1, "book.xlsx");
  EXPECT_EQ(at(tws, "R1"), text("ファイル名: book.xlsx @ Created by velmora v.1.05. threshold=1.0. "
                                "target_columns=\"A/B\"."));
}

// Sheets whose detail sheet would pass row 1048576 or column XFD fail before any detail row is
// built, with a message that names the workbook, both sheets and the limit.
TEST_F(DetailSheetTest, SheetsTooLongOrTooWideFailBeforeAnyDetailRow) {
  struct Case {
    const char* name;
    void (*fill)(xlsx::Worksheet& ws1, xlsx::Worksheet& ws2);
    const char* limit;  // in the message
  };
  const Case cases[] = {
      {"a value in column 5500",
       [](xlsx::Worksheet& a, xlsx::Worksheet& b) {
         a.set_value(1, 1, std::string("a"));
         b.set_value(1, 5500, std::string("far"));
       },
       "16384"},
      {"a value in column 5456, one too many",
       [](xlsx::Worksheet& a, xlsx::Worksheet&) { a.set_value(1, 5456, std::string("far")); },
       "at most 5455 columns"},
      {"a styled empty cell in the last row",
       [](xlsx::Worksheet& a, xlsx::Worksheet& b) {
         a.set_value(1, 1, std::string("a"));
         b.set_fill(xlsx::kMaxRows, 1, solid(0xFFFF00));
       },
       "1048576"},
      {"1048573 rows, one too many below the four heading rows",
       [](xlsx::Worksheet& a, xlsx::Worksheet&) { a.set_value(1048573, 1, std::string("z")); },
       "at most 1048572 rows"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    xlsx::Workbook source;
    xlsx::Worksheet& left = source.add_sheet("L");
    xlsx::Worksheet& right = source.add_sheet("R");
    c.fill(left, right);
    xlsx::Workbook out;
    xlsx::Worksheet& tws = out.add_sheet(std::string(detail_sheet_title));
    std::vector<std::string> lines;
    RunHooks hooks;
    hooks.log = [&](std::string_view m, std::source_location) { lines.emplace_back(m); };
    try {
      cr_ws(tws, left, right, "in/book.xlsx", "左", "右", 0.1, columns, hooks);
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      const std::string what = e.what();
      EXPECT_TRUE(what.starts_with("in/book.xlsx: sheets '左' and '右': ")) << what;
      EXPECT_NE(what.find(c.limit), std::string::npos) << what;
    }
    EXPECT_TRUE(tws.rows().empty()) << "detail rows were built";
    EXPECT_EQ(lines, std::vector<std::string>{"-, start(L)"});
  }
}

TEST(DetailSheetLimits, StepsAndWidthsUpToTheSheetLimits) {
  struct Case {
    long steps;
    int cmax;
    bool fits;
  };
  const Case cases[] = {
      {1, 1, true},     {1048572, 1, true},    {1048573, 1, false}, {1, 5455, true},
      {1, 5456, false}, {1048572, 5455, true}, {2097152, 1, false}, {1, 16384, false},
  };
  for (const Case& c : cases) {
    bool threw = false;
    try {
      check_detail_sheet_fits(c.steps, c.cmax, "b.xlsx", "A", "B");
    } catch (const Error&) {
      threw = true;
    }
    EXPECT_EQ(!threw, c.fits) << c.steps << " steps, blocks " << c.cmax << " wide";
  }
}

// A sheet as wide as three blocks allow still builds; its last gutter is column XFB, as the next
// column would need three more.
TEST_F(DetailSheetTest, WidestSheetThatFitsBuilds) {
  put_row(ws1, 1, {text("a")});
  ws2.set_value(1, 5455, std::string("far"));
  const xlsx::Worksheet& tws = build();
  EXPECT_EQ(tws.max_col(), xlsx::kMaxColumns - 2);
}

// Two threads make the same rows with the same style ids as one, even when styles first show
// up in the second half, in the order the single thread meets them.
// 3000 rows a side, long enough for two threads: every 7th row differs, every 50th is missing
// on the right, and styles appear late (a fill per band of 400 rows, a font from row 2500 on).
void fill_long_pair(xlsx::Worksheet& ws1, xlsx::Worksheet& ws2) {
  constexpr int rows = 3000;
  for (int r = 1; r <= rows; ++r) {
    put_row(ws1, r, {text("k" + std::to_string(r)), num(r % 97), text("v" + std::to_string(r))});
    if (r % 50 != 0) {
      put_row(ws2, r,
              {text("k" + std::to_string(r)), num(r % 7 == 0 ? -1 : r % 97),
               text("v" + std::to_string(r))});
    }
    ws1.set_fill(r, 2, solid(0x101010u * static_cast<unsigned>(1 + r / 400)));
    if (r >= 2500) ws2.set_font(r, 3, bold_only());
  }
}

// The same cells, values and style ids, row by row.
void expect_same_rows(const std::vector<xlsx::Row>& a, const std::vector<xlsx::Row>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    const xlsx::Row& ra = a[i];
    const xlsx::Row& rb = b[i];
    ASSERT_EQ(ra.index, rb.index);
    ASSERT_EQ(ra.cells.size(), rb.cells.size()) << "row " << ra.index;
    for (std::size_t c = 0; c < ra.cells.size(); ++c) {
      EXPECT_EQ(ra.cells[c].col, rb.cells[c].col);
      EXPECT_TRUE(ra.cells[c].value == rb.cells[c].value) << "row " << ra.index;
      EXPECT_EQ(ra.cells[c].style, rb.cells[c].style) << "row " << ra.index;
    }
  }
}

void expect_same_styles(const xlsx::Workbook& one, const xlsx::Workbook& two) {
  ASSERT_EQ(one.styles().size(), two.styles().size());
  for (std::uint32_t id = 0; id < one.styles().size(); ++id) {
    EXPECT_TRUE(one.styles().get(id) == two.styles().get(id)) << "style " << id;
  }
}

TEST_F(DetailSheetTest, TwoThreadsBuildTheSameRowsAndStylesAsOne) {
  fill_long_pair(ws1, ws2);
  std::vector<std::string> l1, l2;
  for (int r = 1; r <= ws1.max_row(); ++r)
    l1.push_back(matching::gt(ws1, r, ws1.max_col(), columns));
  for (int r = 1; r <= ws2.max_row(); ++r)
    l2.push_back(matching::gt(ws2, r, ws2.max_col(), columns));
  const auto steps = matching::align(l1, l2, 0.1);
  ASSERT_GT(steps.size(), 2048u);

  auto build_rows = [&](xlsx::Workbook& wb, int threads) -> const xlsx::Worksheet& {
    xlsx::Worksheet& tws = wb.add_sheet(std::string(detail_sheet_title));
    write_detail_rows(ws1, ws2, steps, detail_layout(3), columns, tws, threads);
    return tws;
  };
  xlsx::Workbook one, two;
  const xlsx::Worksheet& a = build_rows(one, 1);
  const xlsx::Worksheet& b = build_rows(two, 2);

  expect_same_styles(one, two);
  expect_same_rows(a.rows(), b.rows());
}

// Long sheets whose rows differ in case or spacing only where the options ignore it: their row
// texts are made in parts on several threads and the steps' outcomes on more threads than the
// plain run's, and they still pair and flag as the sheets without those differences do.
TEST_F(DetailSheetTest, LongSheetsUnderTextOptionsFlagAsWithoutTheDifferencesTheyIgnore) {
  fill_long_pair(ws1, ws2);
  const PairSummary plain = cr_ws(report.add_sheet("plain"), ws1, ws2, "data/book.xlsx", "Sheet1",
                                  "Sheet2", 0.1, columns);
  struct Case {
    bool ignore_case;
    std::string (*changed)(const std::string&);
  };
  const Case cases[] = {
      {true, [](const std::string& t) { return "K" + t.substr(1); }},
      {false, [](const std::string& t) { return " " + t + "\u3000 "; }},
  };
  for (const Case& c : cases) {
    xlsx::Workbook books;
    xlsx::Worksheet& left = books.add_sheet("L");
    xlsx::Worksheet& right = books.add_sheet("R");
    fill_long_pair(left, right);
    for (int r = 3; r <= right.max_row(); r += 3) {
      if (const auto* t = xlsx::get_if<xlsx::Text>(&right.value(r, 1))) {
        right.set_value(r, 1, c.changed(t->str()));
      }
    }
    matching::CompareOptions options;
    options.ignore_case = c.ignore_case;
    options.ignore_space = !c.ignore_case;
    const PairSummary loose = cr_ws(report.add_sheet(c.ignore_case ? "case" : "space"), left, right,
                                    "data/book.xlsx", "L", "R", 0.1, columns, {}, options);
    EXPECT_EQ(loose.equal, plain.equal) << c.ignore_case;
    EXPECT_EQ(loose.changed, plain.changed) << c.ignore_case;
    EXPECT_EQ(loose.flagged, plain.flagged) << c.ignore_case;

    // The same outcomes, x flags, ratios and texts, on one thread as on four.
    std::vector<std::string> l1, l2;
    for (int r = 1; r <= left.max_row(); ++r)
      l1.push_back(matching::gt(left, r, 3, columns, options));
    for (int r = 1; r <= right.max_row(); ++r)
      l2.push_back(matching::gt(right, r, 3, columns, options));
    const auto steps = matching::align(l1, l2, 0.1);
    const auto one = step_outcomes(left, right, steps, detail_layout(3), columns, 1, {}, options);
    const auto four = step_outcomes(left, right, steps, detail_layout(3), columns, 4, {}, options);
    ASSERT_EQ(one.size(), four.size());
    for (std::size_t k = 0; k < one.size(); ++k) {
      EXPECT_EQ(one[k].x, four[k].x) << k;
      EXPECT_EQ(one[k].ratio, four[k].ratio) << k;
      EXPECT_EQ(one[k].left, four[k].left) << k;
      EXPECT_EQ(one[k].right, four[k].right) << k;
    }
  }
}

// Left to the save, the detail rows come out of the row stream as they would have been stored,
// with the same style table, the frame's rows stored and the sheet's extent that of all rows.
TEST_F(DetailSheetTest, StreamedRowsAreTheRowsStored) {
  fill_long_pair(ws1, ws2);
  xlsx::Workbook streamed_report;
  xlsx::Worksheet& streamed = streamed_report.add_sheet(std::string(detail_sheet_title));
  RunHooks hooks;
  hooks.stream_rows = true;
  const PairSummary left_to_save =
      cr_ws(streamed, ws1, ws2, "data/book.xlsx", "Sheet1", "Sheet2", 0.1, columns, hooks);
  xlsx::Worksheet& stored = report.add_sheet(std::string(detail_sheet_title));
  const PairSummary stored_summary =
      cr_ws(stored, ws1, ws2, "data/book.xlsx", "Sheet1", "Sheet2", 0.1, columns);

  ASSERT_NE(streamed.row_stream(), nullptr);
  EXPECT_EQ(stored.row_stream(), nullptr);
  EXPECT_EQ(streamed.max_row(), stored.max_row());
  EXPECT_EQ(streamed.max_col(), stored.max_col());
  EXPECT_EQ(left_to_save.flagged, stored_summary.flagged);
  expect_same_styles(report, streamed_report);

  const std::vector<xlsx::Row>& all = stored.rows();
  const auto body = std::find_if(all.begin(), all.end(),
                                 [](const xlsx::Row& r) { return r.index >= first_detail_row; });
  expect_same_rows({all.begin(), body}, streamed.rows());
  std::vector<xlsx::Row> made;
  streamed.row_stream()->make(0, streamed.row_stream()->size(), made);
  expect_same_rows({body, all.end()}, made);
}

// Once frozen, the memo only reads: making every row, on two threads at once as the writer and
// the store do, adds no style to the report's table, and a style the memo has not met is refused
// with an internal error rather than added behind the writer's back.
TEST_F(DetailSheetTest, FrozenStyleMemoNeverGrowsTheStyleTable) {
  fill_long_pair(ws1, ws2);
  xlsx::Worksheet& tws = report.add_sheet(std::string(detail_sheet_title));
  RunHooks hooks;
  hooks.stream_rows = true;
  cr_ws(tws, ws1, ws2, "data/book.xlsx", "Sheet1", "Sheet2", 0.1, columns, hooks);
  const xlsx::RowStream* stream = tws.row_stream();
  ASSERT_NE(stream, nullptr);
  const std::size_t styles = report.styles().size();
  const std::size_t half = stream->size() / 2;
  std::vector<xlsx::Row> first, second;
  std::thread other([&] { stream->make(half, stream->size(), second); });
  stream->make(0, half, first);
  other.join();
  EXPECT_EQ(first.size() + second.size(), stream->size());
  EXPECT_EQ(report.styles().size(), styles);

  StyleMemo memo(tws);
  xlsx::Style unmet;
  unmet.font.italic = true;
  const std::uint32_t id = report.styles().intern(unmet);
  xlsx::Style struck = unmet;
  struck.font.strike = true;
  xlsx::StyleTable source;
  const std::uint32_t source_id = source.intern(struck);
  memo.freeze();
  const std::size_t before = report.styles().size();
  EXPECT_THROW(memo.aligned_left_top(id), std::logic_error);
  EXPECT_THROW(memo.copied(0, source, source_id), std::logic_error);
  EXPECT_EQ(report.styles().size(), before);
}

// The row texts stand in for the joined texts only where both are made over the same columns of
// sheets of one width; then the steps' outcomes are the ones the joined texts give.
TEST_F(DetailSheetTest, RowTextsStandInForJoinedTextsOverTheSameColumns) {
  const struct {
    const char* columns;
    int cmax1, cmax2;
    bool same;
  } cases[] = {
      {"", 3, 3, true},     {"", 3, 4, false},   {"A,C/A,C", 3, 3, true},  {"A:D/A:C", 3, 3, true},
      {"A,C", 3, 3, false}, {"/B", 3, 3, false}, {"A,C/A,B", 3, 3, false},
  };
  for (const auto& c : cases) {
    matching::TargetColumns settings;
    ASSERT_TRUE(matching::set_target_columns(settings, c.columns)) << c.columns;
    EXPECT_EQ(row_texts_are_joined_texts(settings, c.cmax1, c.cmax2), c.same) << c.columns;
  }

  for (int r = 1; r <= 6; ++r) {
    put_row(ws1, r, {text("k" + std::to_string(r)), num(r), text("v")});
    if (r != 4) put_row(ws2, r, {text("k" + std::to_string(r)), num(r == 2 ? 9 : r), text("w")});
  }
  ASSERT_TRUE(matching::set_target_columns(columns, "A,B/A,B"));
  std::vector<xlsx::Text> l1, l2;  // the row texts, as the detail sheet keeps them
  for (int r = 1; r <= 6; ++r) l1.push_back(matching::gt(ws1, r, 3, columns));
  for (int r = 1; r <= 6; ++r) l2.push_back(matching::gt(ws2, r, 3, columns));
  const std::vector<matching::Step> steps = matching::align(l1, l2, 0.1);
  xlsx::Worksheet& a = report.add_sheet("a");
  xlsx::Worksheet& b = report.add_sheet("b");
  const DetailRows made(ws1, ws2, steps, detail_layout(3), columns, a, 1);
  const DetailRows known(ws1, ws2, steps, detail_layout(3), columns, b, 1, {&l1, &l2});
  long flagged = 0;
  for (std::size_t k = 0; k < steps.size(); ++k) {
    const StepOutcome& x = made.outcomes()[k];
    const StepOutcome& y = known.outcomes()[k];
    EXPECT_EQ(x.x, y.x) << k;
    EXPECT_EQ(x.left, y.left) << k;
    EXPECT_EQ(x.right, y.right) << k;
    EXPECT_EQ(x.ratio, y.ratio) << k;
    flagged += x.x;
  }
  // Row 2 changed in B and row 4 is empty on the right; the rest are equal.
  EXPECT_GE(flagged, 2);
  EXPECT_LT(flagged, static_cast<long>(steps.size()));
}

// Under options that normalise texts the row texts stand in for the joined texts only in the
// rows the normalising left as they are; the other rows' joined texts show the cells as they are,
// made again or kept beside the row texts.
TEST_F(DetailSheetTest, NormalisedRowTextsStandInOnlyForRowsLeftAsTheyAre) {
  const char* left[] = {"a b", "Tokyo", "x  y", "same", " pad"};
  const char* right[] = {"a b", "tokyo", "x y", "same", "pad "};
  for (int r = 1; r <= 5; ++r) {
    put_row(ws1, r, {text(left[r - 1]), num(r)});
    put_row(ws2, r, {text(right[r - 1]), num(r == 4 ? 7 : r)});
  }
  matching::CompareOptions options;
  options.ignore_case = true;
  options.ignore_space = true;
  std::vector<xlsx::Text> l1, l2, shown1, shown2;
  std::vector<bool> as_is1, as_is2;
  for (int r = 1; r <= 5; ++r) {
    bool same = false;
    std::string shown;
    l1.emplace_back(matching::gt(ws1, r, 2, columns, options, 0, same, shown));
    shown1.emplace_back(shown);
    as_is1.push_back(same);
    shown.clear();
    l2.emplace_back(matching::gt(ws2, r, 2, columns, options, 0, same, shown));
    shown2.emplace_back(shown);
    as_is2.push_back(same);
  }
  EXPECT_EQ(as_is1, (std::vector<bool>{true, false, false, true, false}));
  EXPECT_EQ(as_is2, (std::vector<bool>{true, true, true, true, false}));
  EXPECT_EQ(shown1, (std::vector<xlsx::Text>{"", "Tokyo2", "x  y3", "", " pad5"}));
  EXPECT_EQ(shown2, (std::vector<xlsx::Text>{"", "", "", "", "pad 5"}));
  const std::vector<matching::Step> steps = matching::align(l1, l2, 0.1);
  ASSERT_EQ(steps.size(), 5u);
  xlsx::Worksheet& a = report.add_sheet("a");
  xlsx::Worksheet& b = report.add_sheet("b");
  const DetailLayout g = detail_layout(2);
  const DetailRows made(ws1, ws2, steps, g, columns, a, 1, {}, options);
  xlsx::Worksheet& c = report.add_sheet("c");
  const DetailRows known(ws1, ws2, steps, g, columns, b, 1, {&l1, &l2, &as_is1, &as_is2}, options);
  const DetailRows shown(ws1, ws2, steps, g, columns, c, 1,
                         {&l1, &l2, &as_is1, &as_is2, &shown1, &shown2}, options);
  for (std::size_t k = 0; k < steps.size(); ++k) {
    const StepOutcome& x = made.outcomes()[k];
    for (const DetailRows* rows : {&known, &shown}) {
      const StepOutcome& y = rows->outcomes()[k];
      EXPECT_EQ(x.x, y.x) << k;
      EXPECT_EQ(x.left, y.left) << k;
      EXPECT_EQ(x.right, y.right) << k;
      EXPECT_EQ(x.ratio, y.ratio) << k;
    }
    EXPECT_EQ(x.left, std::string(left[k]) + std::to_string(k + 1)) << k;
  }
  // Only row 4's number differs; case and spacing do not count.
  for (std::size_t k = 0; k < steps.size(); ++k) EXPECT_EQ(made.outcomes()[k].x, k == 3) << k;
}

}  // namespace
}  // namespace report
