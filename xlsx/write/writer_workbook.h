#pragma once

#include <string>
#include <vector>

#include "xlsx/model/workbook.h"
#include "xlsx/write/xml_writer.h"

// Writers of the package-level parts: content types, relationships, the workbook part and the
// document properties.
namespace xlsx {

// `tables` is the number of table parts (xl/tables/table1.xml ...).
void write_content_types(XmlWriter& w, std::size_t sheets, int tables);
void write_root_rels(XmlWriter& w);
// The workbook part: sheets in order, the first active, date system and full recalculation on
// load (formulas are written without cached values).
void write_workbook_part(XmlWriter& w, const Workbook& book);
// Sheets are rId1..rIdN, then styles, theme and shared strings.
void write_workbook_rels(XmlWriter& w, std::size_t sheets);
// `now` is the W3C date-time of creation, e.g. "2026-12-15T14:40:00Z".
void write_core_properties(XmlWriter& w, const std::string& creator, const std::string& now);
void write_app_properties(XmlWriter& w, const Workbook& book);

}  // namespace xlsx
