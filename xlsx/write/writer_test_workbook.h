#pragma once

#include <string>

#include "xlsx/model/workbook.h"

// Workbooks that writer tests share: one that uses every feature the reports use.
namespace xlsx::writer_test {

inline constexpr const char* kDetail = "詳細シート";

// Sheet "data": a table over A4:C8 with row stripes and style "s_table2", values of several
// kinds, a conditional format with two ranges, an external and an in-workbook hyperlink, widths,
// a hidden column, a row height and panes frozen at N5. Sheet "詳細シート": formulas over
// "data" (COUNTIF, SUMPRODUCT, IF with Japanese texts) in column B.
inline Workbook report_like_workbook() {
  Workbook book;
  book.creator = "velmora";
  Worksheet& ws = book.add_sheet("data");
  ws.set_value(1, 1, std::string("比較結果"));
  Font title;
  title.size = 22;
  title.bold = true;
  ws.set_font(1, 1, title);
  ws.set_value(2, 1, std::string("home"));
  ws.set_named_style(2, 1, NamedStyle::hyperlink);
  ws.hyperlinks().push_back(Hyperlink{2, 1, "https://velmora.example.org/", ""});
  ws.set_value(2, 2, std::string("詳細"));
  ws.set_named_style(2, 2, NamedStyle::hyperlink);
  ws.hyperlinks().push_back(Hyperlink{2, 2, "", std::string("'") + kDetail + "'!A1"});
  const char* headers[] = {"No", "名前", "x"};
  for (int c = 1; c <= 3; ++c) ws.set_value(4, c, std::string(headers[c - 1]));
  const char* names[] = {"あ", "い", "う", "え"};
  const char* flags[] = {"x", "", "x", "x"};
  for (int r = 5; r <= 8; ++r) {
    ws.set_value(r, 1, std::int64_t{r - 4});
    ws.set_value(r, 2, std::string(names[r - 5]));
    ws.set_value(r, 3, std::string(flags[r - 5]));
    ws.set_fill(r, 3, Fill::solid(Color::from_rgb(0xB09EB9)));
    Border b;
    b.bottom = BorderSide{"thin", Color::from_rgb(0x696969)};
    ws.set_border(r, 3, b);
  }
  ws.tables().push_back(Table{"t_table1", "A4:C8", "s_table2", false, false, true, false});
  ConditionalRule rule;
  rule.op = "notEqual";
  rule.formula = "\"\"";
  rule.stop_if_true = true;
  rule.format.fill = Fill::solid(Color::from_rgb(0xC0C0C0));
  rule.format.font = Font();
  rule.format.font->color = Color::from_rgb(0xFF0000);
  ws.conditional_formats().push_back(ConditionalFormat{"C5:C8 E5:E8", {rule}});
  ws.set_column_width(1, 4.5);
  ws.set_column_width(2, 20);
  ws.set_column_hidden(4, true);
  ws.set_row_height(1, 30);
  ws.set_freeze_panes(5, 14);

  Worksheet& detail = book.add_sheet(kDetail);
  detail.set_value(1, 1, std::string("差分行数"));
  detail.set_value(1, 2, Formula{"=COUNTIF(data!C5:C8,\"x\")"});
  detail.set_value(2, 1, std::string("合計"));
  detail.set_value(2, 2, Formula{"=SUMPRODUCT((data!C5:C8=\"x\")*data!A5:A8)"});
  detail.set_value(3, 1, std::string("判定"));
  detail.set_value(3, 2, Formula{"=IF(B1>=3,\"要確認\",\"問題なし\")"});
  detail.set_value(4, 1, std::string("=not a formula"));
  return book;
}

}  // namespace xlsx::writer_test
