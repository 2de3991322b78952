#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "xlsx/model/worksheet.h"
#include "xlsx/read/zip_reader.h"

// Where a package keeps its workbook, its worksheets and the shared parts, found by following
// relationships from _rels/.rels.
namespace xlsx {

struct Relationship {
  std::string id;
  std::string type_tail;  // the relationship type after its last "/", e.g. "worksheet"
  std::string target;     // the resolved part name; empty for external targets
};

// The relationships of `part` (from its .rels part beside it); empty when there is none.
std::vector<Relationship> read_relationships(const ZipPackage& package, std::string_view part);

// A relationship target resolved against the part that holds the relationship: relative targets
// from that part's folder, absolute ones from the package root; percent escapes decoded.
std::string resolve_target(std::string_view source_part, std::string_view target);

struct SheetEntry {
  std::string title;
  SheetState state = SheetState::visible;
  std::string part;
};

struct WorkbookLayout {
  std::string workbook_part;
  bool date1904 = false;
  std::vector<SheetEntry> sheets;  // worksheets only, in workbook order
  std::string styles_part;         // empty when the workbook has none
  std::string shared_strings_part;
  std::string theme_part;
  std::string core_part;
};

// Throws Error when the package has no workbook part or the workbook part is malformed.
WorkbookLayout read_workbook_layout(const ZipPackage& package);

}  // namespace xlsx
