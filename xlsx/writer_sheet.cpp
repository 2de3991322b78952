/*
 * Writes the XML of one worksheet and of its relationships. plan_sheet_rels must run first, since
 * both writers take their ids from its result. write_sheet emits the elements in schema order and
 * leaves the rows to write_sheet_data, which merges stored cells with table header names and
 * passes them to a CellWriter. Cells append straight to the XmlWriter's buffer, and they register
 * styles and texts in the shared context, which must therefore be written out after the sheets.
 */
#include "xlsx/writer_sheet.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "xlsx/cell_ref.h"
#include "xlsx/ooxml_names.h"
#include "xlsx/serial_date.h"
#include "xlsx/writer_table.h"

namespace xlsx {
namespace {

// Cells between two progress reports: 65536.
constexpr std::uint64_t kProgressStep = 1 << 16;

// Names of the header cells of the sheet's tables, by row and column.
using HeaderNames = std::map<int, std::map<int, std::string>>;

// Collects the header names of the tables, because a header cell must hold the same text as the
// table's column name.
HeaderNames header_names(const Worksheet& ws) {
  HeaderNames out;
  for (const Table& t : ws.tables()) {
    // Relies on check_writable having refused a table whose ref does not parse.
    const CellRange r = *parse_range(t.ref);
    std::vector<std::string> names = table_column_names(ws, t, r);
    for (int c = r.first_col; c <= r.last_col; ++c) {
      // Names count from 0 at the table's first column: for B2:D9, names[0] goes to column 2 and
      // names[2] to column 4.
      out[r.first_row][c] = std::move(names[static_cast<std::size_t>(c - r.first_col)]);
    }
  }
  return out;
}

// Writes the view with its frozen panes. The frozen cell is the first one that scrolls: C2 gives
// xSplit 2 and ySplit 1, with bottomRight active. A1 splits nothing and is written like a sheet
// without frozen panes.
void write_sheet_view(XmlWriter& w, const Worksheet& ws, bool selected) {
  w.raw("<sheetViews>");
  w.open("sheetView");
  if (selected) w.attr("tabSelected", "1");
  w.attr("workbookViewId", "0");
  const auto frozen = ws.freeze_panes();
  const int x_split = frozen ? frozen->col - 1 : 0;
  const int y_split = frozen ? frozen->row - 1 : 0;
  if (x_split <= 0 && y_split <= 0) {
    w.end_empty();
    w.raw("</sheetViews>");
    return;
  }
  // The tag stays open until here, because the case without panes ends it as an empty element.
  w.close();
  const std::string top_left = cell_ref(frozen->row, frozen->col);
  const char* active = x_split > 0 && y_split > 0 ? "bottomRight"
                       : y_split > 0              ? "bottomLeft"
                                                  : "topRight";
  w.open("pane");
  if (x_split > 0) w.attr("xSplit", x_split);
  if (y_split > 0) w.attr("ySplit", y_split);
  w.attr("topLeftCell", top_left);
  w.attr("activePane", active);
  w.attr("state", "frozen");
  w.end_empty();
  auto selection = [&](const char* pane, const std::string& cell) {
    w.open("selection");
    w.attr("pane", pane);
    w.attr("activeCell", cell);
    w.attr("sqref", cell);
    w.end_empty();
  };
  // A split both ways makes four panes, so the two beside the active one get selections as well.
  // With C2 these are C1 for topRight and A2 for bottomLeft.
  if (x_split > 0 && y_split > 0) {
    selection("topRight", cell_ref(1, frozen->col));
    selection("bottomLeft", cell_ref(frozen->row, 1));
  }
  selection(active, top_left);
  w.raw("</sheetView></sheetViews>");
}

// Writes the column widths and hidden columns. The <cols> element is opened at the first column
// that has something to say, since the schema does not allow an empty one. Columns 2 to 4 and 6 of
// equal width give two elements, 2 to 4 and 6 to 6, because a gap ends a run.
void write_cols(XmlWriter& w, const Worksheet& ws) {
  bool any = false;
  const auto& cols = ws.columns();
  for (auto it = cols.begin(); it != cols.end();) {
    // A run of neighbouring columns that look the same becomes one element.
    auto last = it;
    for (auto next = std::next(it);
         next != cols.end() && next->first == last->first + 1 &&
         next->second.width == it->second.width && next->second.hidden == it->second.hidden;
         ++next) {
      last = next;
    }
    const ColumnDimension& d = it->second;
    if (d.width || d.hidden) {
      if (!any) w.raw("<cols>");
      any = true;
      w.open("col");
      w.attr("min", it->first);
      w.attr("max", last->first);
      if (d.width) {
        w.attr_double("width", *d.width);
        w.attr("customWidth", "1");
      }
      if (d.hidden) w.attr("hidden", "1");
      w.end_empty();
    }
    it = std::next(last);
  }
  if (any) w.raw("</cols>");
}

// Tells the styles which calendar format a value may need; values that are no date, time or
// duration give none.
DateKind date_kind(const CellValue& v) {
  return std::visit(overloaded{[](const DateTime&) { return DateKind::date_time; },
                               [](const Date&) { return DateKind::date; },
                               [](const Time&) { return DateKind::time; },
                               [](const Duration&) { return DateKind::duration; },
                               [](const auto&) { return DateKind::none; }},
                    v);
}

// Writes the cells of one sheet, row by row. start_row must be called before the cells of a row,
// since its number is kept as text and appended to each reference, and done() after the last row.
// It holds references to the writer's buffer and to the context, so both must outlive it.
class CellWriter {
 public:
  CellWriter(XmlWriter& w, SheetWriteContext& ctx) : w_(w), buf_(w.buffer()), ctx_(ctx) {}

  void start_row(int row) {
    row_text_.clear();
    append_int(row_text_, row);
  }

  // Returns whether anything was written.
  bool cell(int col, const CellValue& v, std::uint32_t style) {
    // An empty cell is still written when it has a style, or its look would be lost.
    if (!has_value(v) && style == 0) return false;
    const DateKind kind = date_kind(v);
    // A calendar value passes its kind along, so that the styles can supply a format that shows
    // the serial number as a date or time.
    const std::uint32_t xf =
        kind == DateKind::none ? ctx_.styles.xf(style) : ctx_.styles.xf(style, kind);
    buf_ += "<c r=\"";
    buf_ += column(col);
    buf_ += row_text_;
    buf_ += '"';
    // The attribute may be left out for 0, which is its default.
    if (xf != 0) {
      buf_ += " s=\"";
      append_int(buf_, xf);
      buf_ += '"';
    }
    // The <c> tag is still open here, so that each branch can add its type attribute; every branch
    // has to close both the tag and the element.
    std::visit(overloaded{
                   [&](std::monostate) { buf_ += "/>"; },
                   [&](const Text& s) {
                     buf_ += " t=\"s\"><v>";
                     append_int(buf_, ctx_.strings.index(s));
                     buf_ += "</v></c>";
                   },
                   [&](std::int64_t i) {
                     buf_ += "><v>";
                     append_int(buf_, i);
                     buf_ += "</v></c>";
                   },
                   [&](double d) { number(d); },
                   [&](bool b) { buf_ += b ? " t=\"b\"><v>1</v></c>" : " t=\"b\"><v>0</v></c>"; },
                   [&](const DateTime& d) { number(date_time_to_serial(d, ctx_.date1904)); },
                   [&](const Date& d) { number(date_to_serial(d, ctx_.date1904)); },
                   [&](const Time& t) { number(time_to_serial(t)); },
                   [&](const Duration& d) { number(duration_to_serial(d)); },
                   [&](const ErrorCode& e) {
                     buf_ += " t=\"e\"><v>";
                     append_text(buf_, e.code);
                     buf_ += "</v></c>";
                   },
                   [&](const Formula& f) { formula(f); },
               },
               v);
    // Reports and flushes within a row too, so a long row does not pile up in the buffer. This
    // does not upset the rollback in write_sheet_data: the cell just written returns true, so its
    // row is kept.
    if (++since_progress_ == kProgressStep) {
      if (ctx_.progress) ctx_.progress(since_progress_);
      since_progress_ = 0;
      w_.maybe_flush();
    }
    return true;
  }

  // A header cell of a table: its name as text, keeping the cell's style.
  void header(int col, const std::string& name, std::uint32_t style) {
    buf_ += "<c r=\"";
    buf_ += column(col);
    buf_ += row_text_;
    buf_ += '"';
    if (const std::uint32_t xf = ctx_.styles.xf(style); xf != 0) {
      buf_ += " s=\"";
      append_int(buf_, xf);
      buf_ += '"';
    }
    buf_ += " t=\"s\"><v>";
    // Copied, because the name belongs to a map local to write_sheet_data, while the strings are
    // written after all sheets.
    append_int(buf_, ctx_.strings.index_copy(name));
    buf_ += "</v></c>";
  }

  void done() {
    // Reports what is left after the last full step: of 150000 cells, two steps cover 131072 and
    // this adds 18928.
    if (ctx_.progress && since_progress_ > 0) ctx_.progress(since_progress_);
    since_progress_ = 0;
  }

 private:
  // A number; one that is not finite is no number in a sheet and is written as #NUM!.
  void number(double d) {
    if (!std::isfinite(d)) {
      buf_ += " t=\"e\"><v>#NUM!</v></c>";
      return;
    }
    buf_ += "><v>";
    append_double(buf_, d);
    buf_ += "</v></c>";
  }

  // A formula, with its cached value when it has one: a text (type str), a number, or #NUM!
  // for a number that is not finite.
  void formula(const Formula& formula) {
    std::string_view f = formula.text();
    // The file holds formulas without the equals sign: "=SUM(A1:A3)" becomes <f>SUM(A1:A3)</f>.
    if (!f.empty() && f.front() == '=') f.remove_prefix(1);
    const FormulaResult* cached = formula.cached();
    // Without a cached value both pointers are null, and the cell gets its formula but no <v>.
    const std::string* text = cached != nullptr ? std::get_if<std::string>(cached) : nullptr;
    const double* number = cached != nullptr ? std::get_if<double>(cached) : nullptr;
    if (text != nullptr) buf_ += " t=\"str\"";
    if (number != nullptr && !std::isfinite(*number)) buf_ += " t=\"e\"";
    buf_ += "><f>";
    append_text(buf_, f);
    buf_ += "</f>";
    if (text != nullptr) {
      buf_ += "<v>";
      // Cut to the same length as a shared string, since the limit on a cell's text holds for
      // results too.
      append_text(buf_, std::string_view(*text).substr(0, cell_text_length(*text)));
      buf_ += "</v>";
    } else if (number != nullptr) {
      buf_ += "<v>";
      if (std::isfinite(*number)) {
        append_double(buf_, *number);
      } else {
        buf_ += "#NUM!";
      }
      buf_ += "</v>";
    }
    buf_ += "</c>";
  }

  // Works out the letters of a column once and keeps them for later rows; column 28 gives "AB".
  // The entry for 0 stays empty, as columns count from 1. The reference holds until a later call
  // enlarges the vector.
  const std::string& column(int col) {
    const auto i = static_cast<std::size_t>(col);
    if (i >= columns_.size()) columns_.resize(i + 1);
    if (columns_[i].empty()) columns_[i] = column_letters(col);
    return columns_[i];
  }

  XmlWriter& w_;
  std::string& buf_;
  SheetWriteContext& ctx_;
  std::string row_text_;
  std::vector<std::string> columns_;
  std::uint64_t since_progress_ = 0;
};

// Sets `wrote` when a cell is written and never clears it, so the caller's starting value counts.
void write_row_cells(CellWriter& cw, const Row& row, const std::map<int, std::string>* headers,
                     bool& wrote) {
  if (headers == nullptr) {
    for (const Cell& c : row.cells) wrote |= cw.cell(c.col, c.value, c.style);
    return;
  }
  // Merge the stored cells with the header cells of tables.
  auto h = headers->begin();
  // The merge needs both sides in ascending column order; the map gives that for the headers, and
  // the row's cells must already have it.
  auto c = row.cells.begin();
  while (h != headers->end() || c != row.cells.end()) {
    // On the same column the header name replaces the stored value but keeps its style. Headers at
    // 2 and 3 with cells at 1, 3 and 5 give cell 1, header 2, header 3 in the style of cell 3,
    // then cell 5.
    if (h != headers->end() && (c == row.cells.end() || h->first <= c->col)) {
      const bool same = c != row.cells.end() && c->col == h->first;
      cw.header(h->first, h->second, same ? c->style : 0);
      wrote = true;
      if (same) ++c;
      ++h;
    } else {
      wrote |= cw.cell(c->col, c->value, c->style);
      ++c;
    }
  }
}

// Writes the rows in ascending order, adding those that exist only because a table has its header
// there. It works on pointers, so the stored rows are neither copied nor changed.
void write_sheet_data(XmlWriter& w, const Worksheet& ws, SheetWriteContext& ctx) {
  const HeaderNames headers = header_names(ws);
  std::vector<const Row*> rows;
  rows.reserve(ws.rows().size() + headers.size());
  for (const Row& r : ws.rows()) rows.push_back(&r);
  // Header rows the sheet does not store still get their names.
  std::vector<Row> header_rows;
  header_rows.reserve(headers.size());
  for (const auto& [index, names] : headers) {
    if (ws.find_row(index) == nullptr) {
      header_rows.push_back(Row{index, std::nullopt, {}});
    }
  }
  // Pointers are taken only once header_rows is complete, as a vector that grows moves its
  // elements.
  for (const Row& r : header_rows) rows.push_back(&r);
  auto by_index = [](const Row* a, const Row* b) { return a->index < b->index; };
  // Added header rows stand at the end: stored rows 1 and 5 with a header row 3 come as 1, 5, 3
  // and have to be sorted. Rows already in order skip the sort.
  if (!std::is_sorted(rows.begin(), rows.end(), by_index)) {
    std::stable_sort(rows.begin(), rows.end(), by_index);
  }

  CellWriter cw(w, ctx);
  std::string& buf = w.buffer();
  w.raw("<sheetData>");
  for (const Row* row : rows) {
    // Remembers where the row starts, so that a row that turns out empty can be cut off again.
    const std::size_t mark = buf.size();
    buf += "<row r=\"";
    cw.start_row(row->index);
    append_int(buf, row->index);
    buf += '"';
    if (row->height) {
      buf += " ht=\"";
      append_double(buf, *row->height);
      buf += "\" customHeight=\"1\"";
    }
    buf += '>';
    // A height of its own is reason enough to keep a row without cells.
    bool wrote = row->height.has_value();
    const auto h = headers.find(row->index);
    write_row_cells(cw, *row, h == headers.end() ? nullptr : &h->second, wrote);
    if (!wrote) {
      buf.resize(mark);  // a row of cells without value or style says nothing
      continue;
    }
    buf += "</row>";
    w.maybe_flush();
  }
  cw.done();
  w.raw("</sheetData>");
}

void write_conditional_formats(XmlWriter& w, const Worksheet& ws, StylesPart& styles) {
  for (const ConditionalFormat& cf : ws.conditional_formats()) {
    // The schema wants at least one rule in the element.
    if (cf.rules.empty()) continue;
    w.open("conditionalFormatting");
    w.attr("sqref", cf.sqref);
    w.close();
    for (const ConditionalRule& r : cf.rules) {
      w.open("cfRule");
      w.attr("type", r.type);
      // dxf() adds the format to the styles and gives its index, so this must happen before the
      // styles part is written. A rule without font or fill refers to no format.
      if (r.format.font || r.format.fill) w.attr("dxfId", styles.dxf(r.format));
      w.attr("priority", r.priority);
      if (r.stop_if_true) w.attr("stopIfTrue", "1");
      if (!r.op.empty()) w.attr("operator", r.op);
      w.close();
      std::string_view f = r.formula;
      if (!f.empty() && f.front() == '=') f.remove_prefix(1);
      w.text_element("formula", f);
      w.end("cfRule");
    }
    w.end("conditionalFormatting");
  }
}

// Writes links in the order of ws.hyperlinks(). A target outside the workbook is named by
// relationship id, a place inside it by location, and a link may have both. One with neither is
// skipped, and the wrapper appears only if some link is left. "#data!A1" is written as "data!A1".
void write_hyperlinks(XmlWriter& w, const Worksheet& ws, const SheetRels& rels) {
  bool any = false;
  for (std::size_t i = 0; i < ws.hyperlinks().size(); ++i) {
    const Hyperlink& h = ws.hyperlinks()[i];
    std::string_view location = h.location;
    if (!location.empty() && location.front() == '#') location.remove_prefix(1);
    if (rels.hyperlink_ids[i].empty() && location.empty()) continue;
    if (!any) w.raw("<hyperlinks>");
    any = true;
    w.open("hyperlink");
    w.attr("ref", cell_ref(h.row, h.col));
    if (!rels.hyperlink_ids[i].empty()) w.attr("r:id", rels.hyperlink_ids[i]);
    if (!location.empty()) w.attr("location", location);
    w.end_empty();
  }
  if (any) w.raw("</hyperlinks>");
}

}  // namespace

// Hands out relationship ids, links first and then tables. hyperlink_ids keeps one entry per link,
// empty where there is no target, so that it can be indexed like ws.hyperlinks(). If the first and
// third of three links have targets, the third gets the id right after the first.
SheetRels plan_sheet_rels(const Worksheet& ws) {
  SheetRels rels;
  for (const Hyperlink& h : ws.hyperlinks()) {
    rels.hyperlink_ids.push_back(h.target.empty() ? std::string()
                                                  : "rId" + std::to_string(rels.next++));
  }
  for (std::size_t i = 0; i < ws.tables().size(); ++i) {
    rels.table_ids.push_back("rId" + std::to_string(rels.next++));
  }
  return rels;
}

// `rels` must come from plan_sheet_rels for the same sheet, as links and ids are matched by
// position. `first_table` is the package-wide number of the sheet's first table.
void write_sheet_rels(XmlWriter& w, const Worksheet& ws, const SheetRels& rels, int first_table) {
  w.declaration();
  w.root("Relationships", ooxml::ns_package_rels);
  w.close();
  for (std::size_t i = 0; i < ws.hyperlinks().size(); ++i) {
    if (rels.hyperlink_ids[i].empty()) continue;
    w.open("Relationship");
    w.attr("Id", rels.hyperlink_ids[i]);
    w.attr("Type", ooxml::rel_hyperlink);
    w.attr("Target", ws.hyperlinks()[i].target);
    // Keeps the target from being taken for a part of the package.
    w.attr("TargetMode", "External");
    w.end_empty();
  }
  for (std::size_t i = 0; i < rels.table_ids.size(); ++i) {
    w.open("Relationship");
    w.attr("Id", rels.table_ids[i]);
    w.attr("Type", ooxml::rel_table);
    // Relative to the folder of the sheet parts, hence the step up. With first_table 3, the
    // sheet's second table is part 4, the number write_package gives it.
    w.attr("Target", "../" + std::string(ooxml::in_workbook_folder(
                                 ooxml::table_part(first_table + static_cast<int>(i)))));
    w.end_empty();
  }
  w.raw("</Relationships>");
  w.finish();
}

// The schema fixes the order of the child elements, from dimension to tableParts, so the calls
// below cannot be rearranged.
void write_sheet(XmlWriter& w, const Worksheet& ws, bool selected, const SheetRels& rels,
                 SheetWriteContext& ctx) {
  w.declaration();
  w.root("worksheet", ooxml::ns_main, ooxml::ns_rel_doc);
  w.close();
  w.open("dimension");
  // A sheet that reaches no further than its first cell gets "A1" instead of the range "A1:A1".
  w.attr("ref", ws.max_row() == 1 && ws.max_col() == 1
                    ? std::string("A1")
                    : "A1:" + cell_ref(ws.max_row(), ws.max_col()));
  w.end_empty();
  write_sheet_view(w, ws, selected);
  w.open("sheetFormatPr");
  if (ws.default_column_width()) w.attr_double("defaultColWidth", *ws.default_column_width());
  w.attr("defaultRowHeight", "15");
  w.end_empty();
  write_cols(w, ws);
  write_sheet_data(w, ws, ctx);
  write_conditional_formats(w, ws, ctx.styles);
  write_hyperlinks(w, ws, rels);
  w.raw(
      "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
      "footer=\"0.3\"/>");
  // Each id leads through the sheet's relationships to a table part; the element is left out when
  // there are no tables.
  if (!rels.table_ids.empty()) {
    w.open("tableParts");
    w.attr("count", rels.table_ids.size());
    w.close();
    for (const std::string& id : rels.table_ids) {
      w.open("tablePart");
      w.attr("r:id", id);
      w.end_empty();
    }
    w.end("tableParts");
  }
  w.raw("</worksheet>");
  w.finish();
}

}  // namespace xlsx
