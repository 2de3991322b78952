#pragma once

#include <string>
#include <vector>

#include "xlsx/model/worksheet.h"
#include "xlsx/write/sheet_write_context.h"
#include "xlsx/write/xml_writer.h"

namespace xlsx {

// The relationships of one worksheet part: external hyperlinks first, then tables.
struct SheetRels {
  std::vector<std::string> hyperlink_ids;  // per hyperlink; empty for an in-workbook location
  std::vector<std::string> table_ids;      // per table
  bool empty() const { return table_ids.empty() && next == 1; }
  int next = 1;
};

SheetRels plan_sheet_rels(const Worksheet& ws);

// Writes xl/worksheets/_rels/sheet<n>.xml.rels; tables are numbered from `first_table`.
void write_sheet_rels(XmlWriter& w, const Worksheet& ws, const SheetRels& rels, int first_table);

// Writes xl/worksheets/sheet<n>.xml, streaming the cells through `w`. REQUIRES: the sheet passed
// the package's checks (cells inside XFD1048576, table refs that parse).
void write_sheet(XmlWriter& w, const Worksheet& ws, bool selected, const SheetRels& rels,
                 SheetWriteContext& ctx);

}  // namespace xlsx
