/*
 * Fills the cover sheet of a comparison report by writing texts, formulas, links, borders and one
 * table into cells at fixed rows. The head runs down to row 22, result rows start at 23, and the
 * tail lays the table around them and puts notes and footer underneath. The row layout is not
 * stored anywhere, so the later functions work out their places from `pairs`, and a caller has to
 * pass the same number throughout. The formulas read the detail sheets live, while the values
 * cached beside them are fixed when a row is written. Notes that apply to some runs share a single
 * cell above the footer.
 */
#include "report/summary_sheet.h"

#include <chrono>
#include <ctime>
#include <optional>

#include "matching/text_form.h"
#include "report/compare_settings.h"
#include "report/constants.h"
#include "report/detail_frame.h"
#include "report/result_counts.h"
#include "report/table_names.h"

namespace report {
namespace {

// Rows of the result table: its heading row and the one result row.
constexpr int heading_row = 22;
// Has to stay directly under the heading row: the table reference in write_summary_tail starts at
// a literal C22 and runs without a gap to the last result row.
constexpr int result_row = 23;

void put(xlsx::Worksheet& ws, int row, int col, std::string_view text) {
  ws.set_value(row, col, std::string(text));
}

xlsx::BorderSide grey_thin() { return {"thin", xlsx::Color::from_rgb(bcolor)}; }
xlsx::BorderSide plain_thin() { return {"thin", std::nullopt}; }

// The sides come in the order left, right, top, bottom. All four have one type, so the compiler
// accepts a swapped pair.
xlsx::Border box(xlsx::BorderSide left, xlsx::BorderSide right, xlsx::BorderSide top,
                 xlsx::BorderSide bottom) {
  xlsx::Border b;
  b.left = std::move(left);
  b.right = std::move(right);
  b.top = std::move(top);
  b.bottom = std::move(bottom);
  return b;
}

// Three stamp boxes, one per reviewer: a closed label cell above a two-row box for the stamp.
void write_stamp_boxes(xlsx::Worksheet& ws) {
  xlsx::Alignment centred;
  centred.horizontal = "center";
  centred.vertical = "center";
  // A default side draws no line. Row 3 gets it at the bottom and row 4 at the top, so the two
  // cells look like one tall box without being merged.
  const xlsx::BorderSide none;
  const std::string_view labels[] = {check1, check2, check3};
  for (int k = 0; k < 3; ++k) {
    const int col = 9 + k;  // I, J, K
    put(ws, 2, col, labels[k]);
    ws.set_border(2, col, box(plain_thin(), grey_thin(), grey_thin(), grey_thin()));
    ws.set_alignment(2, col, centred);
    ws.set_border(3, col, box(grey_thin(), grey_thin(), grey_thin(), none));
    ws.set_alignment(3, col, centred);
    ws.set_border(4, col, box(grey_thin(), grey_thin(), none, grey_thin()));
    ws.set_alignment(4, col, centred);
  }
}

// Has to be the system clock, counted from its epoch: the result is set against `stm`, a
// wall-clock reading the caller took earlier.
double wall_clock_seconds() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

// localtime_r fills the struct given to it, so no static result is shared between threads. A
// four-digit year gives 19 characters, well inside the 32 of `buf`, and the length strftime
// returns bounds the copy.
std::string local_time_text() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[32];
  const std::size_t n = std::strftime(buf, sizeof buf, "%Y/%m/%d %H:%M:%S", &local);
  return std::string(buf, n);
}

// For links that leave the workbook: the address goes into the target and the location stays
// empty.
void put_link(xlsx::Worksheet& ws, int row, int col, std::string_view text,
              std::string_view target) {
  put(ws, row, col, text);
  ws.hyperlinks().push_back({row, col, std::string(target), ""});
  ws.set_named_style(row, col, xlsx::NamedStyle::hyperlink);
}

}  // namespace

void write_summary_head(xlsx::Worksheet& ws, std::string_view fname, std::string_view sname1,
                        std::string_view sname2) {
  ws.set_title(std::string(toolname));
  ws.set_column_width(1, 3);
  ws.set_column_width(2, 3);
  ws.set_column_width(3, 15);
  ws.set_column_width(8, 30);

  put(ws, 1, 1, "エクセルシートの比較・差分結果報告書");
  xlsx::Font title_font;
  title_font.size = 22;
  title_font.bold = true;
  ws.set_font(1, 1, title_font);

  write_stamp_boxes(ws);
  put(ws, 3, 2, "以下のエクセルファイルのシートを比較・確認したので、差分結果について報告します");
  put(ws, 5, 3, "ファイル名  " + with_platform_separators(fname));
  put(ws, 6, 3, "シート(L)   " + std::string(sname1));
  put(ws, 7, 3, "シート(R)   " + std::string(sname2));
  put(ws, 9, 2, "報告の要約を以下に列挙します");
  put(ws, 11, 3, "本書の活用手順");
  put(ws, 12, 3,
      "1. 差分を確認する：詳細シートで、Ｆ列に \"x\" のある行の ＤＥＧ列 に必要事項を記入する");
  put(ws, 13, 3,
      "2. 差分を確認する：本シート（下表）で ＩＪ列 が OK になることを確認する （NG "
      "の場合、↑ の対応漏れです）");
  put(ws, 14, 3,
      "3. 報告をまとめる：「何と何（前提：ファイルの素性）」 を 「なんのため（目的）」 "
      "に比較したのか 「ゴールの状態は何か（目標）」 を、この手順を記載した領域に記載する");
  put(ws, 15, 3,
      "4. 報告をまとめる：詳細シートを確認した結果の要約やポイント、報告すべきことを、"
      "この手順を記載した領域に列挙する");
  put(ws, 20, 2, "比較結果、および その結果の目視確認結果を下表に記します");

  // Eight headings for columns C to J, the span that the table reference and the border loop in
  // write_summary_tail also cover. A column added here has to be added there and in
  // write_result_rows as well.
  const std::string_view headings[] = {"シート名", "L",    "R",    "差分",
                                       "差分行数", "備考", check1, check2};
  for (int k = 0; k < 8; ++k) put(ws, heading_row, 3 + k, headings[k]);
}

// Counts over `detail` at the moment of the call, so the detail rows have to be complete by then.
// Rows flagged afterwards would leave the cached values behind what the formulas give.
void write_result_row(xlsx::Worksheet& ws, const xlsx::Worksheet& detail, std::string_view sname1,
                      std::string_view sname2) {
  write_result_rows(ws, {{std::string(detail_sheet_title), std::string(sname1), std::string(sname2),
                          count_results(detail)}});
}

void write_result_rows(xlsx::Worksheet& ws, const std::vector<ResultRow>& rows) {
  int row = result_row;
  for (const ResultRow& r : rows) {
    // The quotes let a formula name a sheet whose title holds spaces or brackets, such as 詳細シート
    // (2). An apostrophe inside a title is not doubled, so titles have to come without one.
    const std::string sheet = "'" + r.detail_title + "'";
    const std::string g = "G" + std::to_string(row);
    put(ws, row, 3, r.detail_title);
    // An empty target with a location makes this a jump inside the workbook.
    ws.hyperlinks().push_back({row, 3, "", sheet + "!A1"});
    ws.set_named_style(row, 3, xlsx::NamedStyle::hyperlink);
    put(ws, row, 4, r.sname1);
    put(ws, row, 5, r.sname2);
    const std::optional<ResultCounts>& counts = r.counts;
    // Without counts the value passed in is dropped and the formula goes out bare, so the zeros
    // that stand in for missing counts below never reach a cell.
    const auto formula = [&](std::string text, xlsx::FormulaResult value) {
      return counts ? xlsx::Formula{std::move(text), std::move(value)}
                    : xlsx::Formula{std::move(text)};
    };
    const std::int64_t flagged = counts ? counts->flagged : 0;
    // The cached text has to follow the same test as the formula: 3 flagged rows give あり, 0 give
    // なし.
    ws.set_value(row, 6,
                 formula("=IF(" + g + " <> 0, \"あり\", \"なし\")",
                         std::string(flagged != 0 ? "あり" : "なし")));
    ws.set_value(row, 7,
                 formula("=COUNTIF(" + sheet + "!F:F, \"x\")", static_cast<double>(flagged)));
    for (const auto& [col, checker] : {std::pair{9, 'D'}, std::pair{10, 'E'}}) {
      const std::int64_t checked = !counts          ? 0
                                   : checker == 'D' ? counts->checked1
                                                    : counts->checked2;
      // Each product is 1 where a row is flagged and its check cell is filled, else 0, so the sum
      // counts the flagged rows already checked. With G at 2 and one of them checked, 1 = 2 fails
      // and gives NG. With nothing flagged, 0 = 0 gives OK.
      ws.set_value(row, col,
                   formula("=IF(SUMPRODUCT((" + sheet + "!F:F=\"x\")*(" + sheet + "!" + checker +
                               ":" + checker + "<>\"\"))=" + g + ", \"OK\", \"NG\")",
                           std::string(checked == flagged ? "OK" : "NG")));
    }
    ++row;
  }
}

// The first pair keeps the plain title, so a report on one pair shows no number; k = 3 gives 詳細シート
// (3).
std::string detail_title(int k) {
  const std::string title(detail_sheet_title);
  return k <= 1 ? title : title + " (" + std::to_string(k) + ")";
}

int write_unpaired_titles(xlsx::Worksheet& ws, int pairs, const std::vector<std::string>& left_only,
                          const std::vector<std::string>& right_only) {
  // With one pair the advertisement is in row 39 and row 40 stays blank. With 3 pairs everything
  // sits two rows lower, so the heading lands in row 43.
  int row = 41 + pairs - 1;
  // With nothing to list, the unused start row itself comes back, so another block can begin
  // there.
  if (left_only.empty() && right_only.empty()) return row;
  put(ws, row++, 2, "＜片方のブックにのみあるシート（比較対象外）＞");
  for (const std::string& title : left_only) put(ws, row++, 2, "　・(L) " + title);
  for (const std::string& title : right_only) put(ws, row++, 2, "　・(R) " + title);
  return row;
}

void write_one_sided_columns(xlsx::Worksheet& ws, int row,
                             const std::vector<OneSidedColumn>& columns) {
  if (columns.empty()) return;
  put(ws, row++, 2, "＜片方のシートにのみある列（各行の差分には数えていません）＞");
  for (const OneSidedColumn& c : columns) {
    std::string line = "　・" + c.detail_sheet + (c.left ? " (L) " : " (R) ") + c.letters + " 列";
    if (!c.name.empty()) line += "「" + c.name + "」";
    put(ws, row++, 2, line);
  }
}

// The one free row between the notes and the footer holds every note a run adds, one after the
// other in its cell.
void add_note(xlsx::Worksheet& ws, int pairs, std::string_view note) {
  const int row = 37 + pairs - 1;
  // No text in the cell means this is the first note. Otherwise the joined string is built in full
  // before put overwrites the cell that `before` points into.
  const auto* before = xlsx::get_if<xlsx::Text>(&ws.value(row, 2));
  put(ws, row, 2, before == nullptr ? std::string(note) : before->str() + std::string(note));
}

// Notes stand in the shared cell in the order of the calls, and calling this twice would repeat
// its text.
void write_moved_note(xlsx::Worksheet& ws, int pairs) {
  add_note(ws, pairs,
           "　・キー列で対応付けた行のうち、ファイル（R）での並び順から外れた（移動した）行は、"
           "詳細シートの（R）側の行番号をオレンジ色にしています");
}

void write_uncalculated_note(xlsx::Worksheet& ws, int pairs) {
  add_note(ws, pairs,
           "　・保存された値のない数式セルがあり、空のセルとして比較しました。--formulas "
           "で数式を比較するか、ブックを再計算・保存してから比較してください");
}

// `pairs` has to equal the number of rows given to write_result_rows: a smaller one leaves result
// rows outside the table, a larger one takes blank rows into it.
void write_summary_tail(xlsx::Worksheet& ws, double stm, double threshold,
                        std::string_view diffstr2, int pairs,
                        const matching::CompareOptions& options) {
  const int last_result_row = result_row + pairs - 1;
  // With 3 pairs the last result row is 25 and the reference becomes C22:J25.
  ws.tables().push_back(report_table(ws, "C22:J" + std::to_string(last_result_row)));

  const xlsx::Border all_sides = box(grey_thin(), grey_thin(), grey_thin(), grey_thin());
  for (int r = heading_row; r <= last_result_row; ++r) {
    for (int c = 3; c <= 10; ++c) ws.set_border(r, c, all_sides);
  }
  // Everything below the table keeps its place relative to the table's last row.
  auto put_below = [&ws, shift = pairs - 1](int row, int col, std::string_view text) {
    // Rows are passed as they stand in a report on one pair. With 3 pairs the shift is 2, so row
    // 25 becomes 27 and one blank row still separates it from the table.
    ws.set_value(row + shift, col, std::string(text));
  };

  put_below(25, 2, "詳細は各シートを参照ください");
  put_below(27, 2, "＜補足・注意事項＞");
  put_below(
      28, 2,
      "　・本シート（上表）の Ｇ列 で示す数値は、詳細シートの Ｆ列 が \"x\" の行数を入れています");
  put_below(29, 2,
            "　・本シート（上表）の ＩＪ列 で示す値 (OK/NG) は、詳細シートの差分のあるすべての行の "
            "ＤＥ列 に値が入っていたら OK を入れ、");
  put_below(30, 2, "　　そうでなければ NG を入れています");
  put_below(31, 2,
            "　・詳細シートの Ｎ列 以降に、３つの領域に分けて、左からファイル（L）のシートの内容、"
            "ファイル（R）のシートの内容、");
  put_below(32, 2, "　　ファイル（L）/（R）の差分を１つにまとめたシートの内容を入れています");
  put_below(33, 2,
            "　・詳細シートで差分のある行は、Ｆ列 に \"x\" "
            "を入れ、該当する差分のあるセルは薄紫塗にしています");
  put_below(34, 2,
            "　　尚、差分比較する列を限定している場合、Ｆ列 の \"x\" "
            "は限定列のみを対象、差分セルの薄紫塗は全列を対象としています");
  put_below(35, 2, "　・計算式の入ったセルは、セルの値をコピー・比較します");
  put_below(36, 2, "　・オブジェクト、メモ、コメント、セル結合、行・列の幅などは非対応です");

  // Read after the rest of the sheet is written, so the time shown takes in that work but nothing
  // done after this call.
  const double etm = wall_clock_seconds();
  std::string footer = "Created by ";
  footer += toolname;
  footer += " v.";
  footer += version;
  footer += " on ";
  footer += local_time_text();
  footer += ". It took ";
  footer += format_time(etm - stm);
  footer += " second. threshold=";
  footer += matching::real_text(threshold);
  footer += ". ";
  footer += diffstr2;
  footer += ".";
  // Adds to the same string, so the settings end up behind `diffstr2` and its full stop.
  append_compare_settings(footer, options);
  put_link(ws, 38 + pairs - 1, 2, footer, home_page_address());
  put_link(ws, 39 + pairs - 1, 2,
           "広告: エクセル同士の差分抽出・可視化するツール（tarnwick / "
           "quellmar）もどうぞよろしくお願い致します",
           product_page_address());
}

}  // namespace report
