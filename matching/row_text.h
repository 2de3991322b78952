#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "matching/compare_options.h"
#include "matching/row_keys.h"
#include "matching/target_columns.h"
#include "xlsx/model/text.h"
#include "xlsx/model/worksheet.h"

namespace matching {

// The row text of `row` over columns 1..cmax: the text forms of the cells joined, one space for a
// cell without a value; only the alignment-part columns count while that filter is on.
// `capacity` is room to reserve up front (a neighbouring row's length saves growing the text
// step by step).
std::string gt(const xlsx::Worksheet& ws, int row, int cmax, const TargetColumns& columns,
               std::size_t capacity = 0);

// The same under comparison options: ignored columns take no part, and texts count in the form
// the options compare them (a row that differs only in case or spacing has the same row text).
std::string gt(const xlsx::Worksheet& ws, int row, int cmax, const TargetColumns& columns,
               const CompareOptions& options, std::size_t capacity = 0);
// The same, telling in `as_is` whether the options left every text of the row as it is: the row
// text is then the text of the same cells without the options. Where they did not, `as_shown`
// gets that text (it is left empty otherwise).
std::string gt(const xlsx::Worksheet& ws, int row, int cmax, const TargetColumns& columns,
               const CompareOptions& options, std::size_t capacity, bool& as_is,
               std::string& as_shown);
// The same, appending the row text to `out` and returning `as_is`; `as_shown` is cleared first.
bool append_gt(std::string& out, std::string& as_shown, const xlsx::Worksheet& ws, int row,
               int cmax, const TargetColumns& columns, const CompareOptions& options);

// Asked, where given, for each row's text as it is made: a text equal to `made` that the caller
// holds, which the row then shares instead of a block of its own, or nullptr.
using HeldText = std::function<const xlsx::Text*(int row, std::string_view made)>;

// The row texts of rows 1..rmax (row r at r - 1) as gt() under `options` makes them. Where one
// column alone makes the row texts (a sheet one column wide, one target column, or one column not
// ignored) and no option changes its texts, the row text of a row whose cell holds a text is that
// text itself, sharing the cell's storage: a sheet repeating one long text costs it once.
std::vector<xlsx::Text> row_texts(const xlsx::Worksheet& ws, int rmax, int cmax,
                                  const TargetColumns& columns, const CompareOptions& options);
// The same for rows first..last (row r at r - first).
std::vector<xlsx::Text> row_texts(const xlsx::Worksheet& ws, int first, int last, int cmax,
                                  const TargetColumns& columns, const CompareOptions& options,
                                  const HeldText& held = {});
// The same, adding each row's key over `key_columns` (row_key) to `keys` right after its text,
// while the row's cells are in the cache.
std::vector<xlsx::Text> row_texts(const xlsx::Worksheet& ws, int first, int last, int cmax,
                                  const TargetColumns& columns, const CompareOptions& options,
                                  const std::vector<int>& key_columns, RowKeys& keys,
                                  const HeldText& held = {});

}  // namespace matching
