/*
 * Numbers report tables from one atomic counter shared by the whole process, and builds table
 * descriptions whose names draw on it.
 */
#include "report/table_names.h"

#include <atomic>
#include <utility>

namespace report {
namespace {

std::atomic<int> tno{0};

}  // namespace

// The atomic pre-increment returns the new value, so concurrent callers get different numbers and
// the first is table1.
std::string repchar(std::string_view /*title*/) { return "table" + std::to_string(++tno); }

int table_counter() { return tno.load(); }

xlsx::Table report_table(const xlsx::Worksheet& ws, std::string ref) {
  xlsx::Table table;
  table.display_name = "t_" + repchar(ws.title());
  table.ref = std::move(ref);
  table.style_name = "s_" + repchar(ws.title());
  table.show_first_column = false;
  table.show_last_column = false;
  table.show_row_stripes = true;
  table.show_column_stripes = true;
  return table;
}

}  // namespace report
