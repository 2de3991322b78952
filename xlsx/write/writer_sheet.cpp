/*
 * Turns one worksheet into its sheet XML and into the relationships part that belongs to it.
 * plan_sheet_rels hands out the rId numbers first; write_sheet and write_sheet_rels then read the
 * same plan, so an r:id in the sheet finds its Relationship. The hyperlink ids are matched to the
 * hyperlinks by position, so that list must not change between planning and writing. write_sheet
 * emits the children of the worksheet element in the sequence the schema fixes, which makes the
 * order of its calls part of the format.
 */
#include "xlsx/write/writer_sheet.h"

#include <string>

#include "xlsx/model/cell_ref.h"
#include "xlsx/model/ooxml_names.h"
#include "xlsx/write/writer_sheet_data.h"

namespace xlsx {
namespace {

void write_sheet_view(XmlWriter& w, const Worksheet& ws, bool selected) {
  w.raw("<sheetViews>");
  w.open("sheetView");
  if (selected) w.attr("tabSelected", "1");
  w.attr("workbookViewId", "0");
  const auto frozen = ws.freeze_panes();
  // The freeze cell is the first one that scrolls, so each split is one less than its row or
  // column: a freeze at B3 gives xSplit 1 and ySplit 2. A freeze at A1 gives 0 and 0 and is
  // written like no freeze.
  const int x_split = frozen ? frozen->col - 1 : 0;
  const int y_split = frozen ? frozen->row - 1 : 0;
  if (x_split <= 0 && y_split <= 0) {
    w.end_empty();
    w.raw("</sheetViews>");
    return;
  }
  w.close();
  const std::string top_left = cell_ref(frozen->row, frozen->col);
  // The active pane is the one that scrolls in every split direction.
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
  // Two splits make four panes, and the two beside the active one get a selection on their own
  // edge. For a freeze at B3 these are B1 and A3, and the active pane then gets B3.
  if (x_split > 0 && y_split > 0) {
    selection("topRight", cell_ref(1, frozen->col));
    selection("bottomLeft", cell_ref(frozen->row, 1));
  }
  selection(active, top_left);
  w.raw("</sheetView></sheetViews>");
}

void write_cols(XmlWriter& w, const Worksheet& ws) {
  // The cols element may not be empty, so it is opened only when the first col is due.
  bool any = false;
  const auto& cols = ws.columns();
  for (auto it = cols.begin(); it != cols.end();) {
    // A run of neighbouring columns that look the same becomes one element.
    auto last = it;
    // Each candidate must directly follow the last column taken and match the first one of the
    // run. Columns 2, 3, 4 and 6, all 12 wide, give one element for 2 to 4 and another for 6.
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

// Asking for a dxfId may add a format to the styles, so the styles part has to be written after
// the sheets.
void write_conditional_formats(XmlWriter& w, const Worksheet& ws, StylesPart& styles) {
  for (const ConditionalFormat& cf : ws.conditional_formats()) {
    if (cf.rules.empty()) continue;
    w.open("conditionalFormatting");
    w.attr("sqref", cf.sqref);
    w.close();
    for (const ConditionalRule& r : cf.rules) {
      w.open("cfRule");
      w.attr("type", r.type);
      if (r.format.font || r.format.fill) w.attr("dxfId", styles.dxf(r.format));
      w.attr("priority", r.priority);
      if (r.stop_if_true) w.attr("stopIfTrue", "1");
      if (!r.op.empty()) w.attr("operator", r.op);
      w.close();
      std::string_view f = r.formula;
      // The file stores formulas without the leading equals sign.
      if (!f.empty() && f.front() == '=') f.remove_prefix(1);
      w.text_element("formula", f);
      w.end("cfRule");
    }
    w.end("conditionalFormatting");
  }
}

void write_hyperlinks(XmlWriter& w, const Worksheet& ws, const SheetRels& rels) {
  bool any = false;
  for (std::size_t i = 0; i < ws.hyperlinks().size(); ++i) {
    const Hyperlink& h = ws.hyperlinks()[i];
    std::string_view location = h.location;
    if (!location.empty() && location.front() == '#') location.remove_prefix(1);
    // A link with neither a target nor a location has nothing to point at and is dropped. The test
    // comes before the list is opened, so a sheet with only such links gets no hyperlinks element.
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

// Keeps one entry per hyperlink, empty where no relationship is needed, so positions still line
// up. Links with a target, without one and with one, followed by a table, give rId1, an empty id,
// rId2 and rId3.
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
    w.attr("TargetMode", "External");
    w.end_empty();
  }
  for (std::size_t i = 0; i < rels.table_ids.size(); ++i) {
    w.open("Relationship");
    w.attr("Id", rels.table_ids[i]);
    w.attr("Type", ooxml::rel_table);
    // The target is relative to the worksheets folder, hence the step up. With first_table 4, two
    // tables point at table parts 4 and 5, so the caller must number the table parts the same way.
    w.attr("Target", "../" + std::string(ooxml::in_workbook_folder(
                                 ooxml::table_part(first_table + static_cast<int>(i)))));
    w.end_empty();
  }
  w.raw("</Relationships>");
  w.finish();
}

void write_sheet(XmlWriter& w, const Worksheet& ws, bool selected, const SheetRels& rels,
                 SheetWriteContext& ctx) {
  w.declaration();
  w.root("worksheet", ooxml::ns_main, ooxml::ns_rel_doc);
  w.close();
  w.open("dimension");
  // A sheet of one cell is given as A1 and not as a range.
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
