#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "xlsx/model/number_formats.h"
#include "xlsx/model/workbook.h"
#include "xlsx/read/zip_reader.h"

// The styles part: every cell format (cellXfs entry) becomes one style of the workbook's style
// table, entry 0 being the table's default. A format whose formatting equals the default's gets
// the default's id 0 too, so that a cell "has a style" exactly when it looks different from an
// unstyled cell. Colours are kept as the file states them.
namespace xlsx {

struct CellFormats {
  std::vector<std::uint32_t> style_ids;  // cellXfs index -> style id
  std::vector<NumberKind> kinds;         // cellXfs index -> what its number format shows
};

// Reads `part` (empty for a workbook without styles) into the workbook's style table and its
// custom indexed colours. Throws Error for a malformed part; a font, fill or border index past
// its list reads as the list's first entry.
CellFormats read_styles(const ZipPackage& package, const std::string& part, Workbook& workbook);

}  // namespace xlsx
