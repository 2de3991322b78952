#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xlsx/model/workbook.h"
#include "xlsx/read/text_budget.h"
#include "xlsx/read/text_pool.h"

namespace xlsx {

// What a workbook may make the reader hold besides the package's own limits (see zip_reader.h).
struct ReadLimits {
  // The text of all cells of all worksheets together, a shared string counted once per cell
  // that shows it.
  std::uint64_t cell_text_bytes = 2ULL << 30;  // 2 GiB
  // Where set, the cells' text is counted here instead, against this budget's own limit: the
  // books of one run share one, so reading a book twice does not double what a run may hold.
  std::shared_ptr<TextBudget> shared_text = nullptr;
};

// What the reader keeps besides the values; by default nothing.
struct ReadOptions {
  // Each formula cell's text beside its value (Worksheet::formula_texts), a shared formula
  // expanded for each cell as the application shows it.
  bool formula_texts = false;
  // The texts that cells hold of their own (inline strings, the cached texts of formulas) kept
  // once per book, each repeat sharing one block: less memory for a little more time reading.
  bool texts_once = true;
  // Where set (and `texts_once`), the texts are kept once here instead: books read side by side
  // with one pool share their texts too.
  std::shared_ptr<TextPool> shared_texts = nullptr;
};

// Opens a whole workbook with values only: a formula cell yields its cached value, or no value
// when it has none. Reads cell values, styles, column widths, the default column width, row
// heights, the theme part and the worksheet list in workbook order (chart, dialog and macro
// sheets are skipped; hidden sheets are worksheets). Throws Error naming the file, the part and
// the place for anything that is not a readable workbook, or that passes `limits`. Cells that show
// one shared string share one copy of its text.
// Formula cells without a stored value are counted on their sheet whatever the options.
Workbook read_workbook(const std::filesystem::path& path, const ReadLimits& limits = {},
                       const ReadOptions& options = {});

// The same from bytes in memory; `name` stands for the file in error messages.
Workbook read_workbook_from_memory(std::string_view bytes, const std::string& name,
                                   const ReadLimits& limits = {}, const ReadOptions& options = {});

// The worksheet titles of a workbook in order, without reading the sheets' cells.
std::vector<std::string> read_worksheet_titles(const std::filesystem::path& path);

}  // namespace xlsx
