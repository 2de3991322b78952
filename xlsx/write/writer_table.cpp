/*
 * Turns one table of a worksheet into its XML part. The reference text is parsed into a range, the
 * first row of that range supplies the column names, and write_table emits the filter, columns and
 * style from them. A name passes through a fixed chain: cell value to text, a default when empty,
 * a suffix when repeated, then the workbook escapes and last the attribute escapes.
 */
#include "xlsx/write/writer_table.h"

#include <cmath>
#include <unordered_set>

#include "xlsx/model/ooxml_names.h"

namespace xlsx {
namespace {

// Only ASCII letters change; the bytes of multi-byte UTF-8 characters lie above 0x7F and pass
// through.
std::string fold_case(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The header text of a cell that holds no text.
std::string header_text(const CellValue& v) {
  if (const auto* i = xlsx::get_if<std::int64_t>(&v)) return std::to_string(*i);
  if (const auto* d = xlsx::get_if<double>(&v)) {
    // append_double requires a finite number; the empty text returned here ends up as a default
    // column name.
    if (!std::isfinite(*d)) return {};
    std::string s;
    append_double(s, *d);
    return s;
  }
  if (const auto* b = xlsx::get_if<bool>(&v)) return *b ? "TRUE" : "FALSE";
  if (const auto* e = xlsx::get_if<ErrorCode>(&v)) return e->code.str();
  return {};
}

// Table column names escape control characters the way cell texts do.
std::string escape_name(std::string_view name) {
  std::string text;
  append_text(text, name);
  // append_text also made XML entities; the attribute writer makes its own.
  std::string out;
  // One pass from left to right undoes exactly one level of entities: a name "&lt;" is "&amp;lt;"
  // in `text` and comes out as "&lt;" again.
  for (std::size_t i = 0; i < text.size();) {
    if (text.compare(i, 5, "&amp;") == 0) {
      out += '&';
      i += 5;
    } else if (text.compare(i, 4, "&lt;") == 0) {
      out += '<';
      i += 4;
    } else if (text.compare(i, 4, "&gt;") == 0) {
      out += '>';
      i += 4;
    } else {
      out += text[i++];
    }
  }
  return out;
}

}  // namespace

std::optional<CellRange> parse_range(std::string_view ref) {
  // Without a colon the first substr takes the whole text, and both corners are the same cell.
  const auto colon = ref.find(':');
  const CellRef a = parse_cell_ref(ref.substr(0, colon));
  const CellRef b = colon == std::string_view::npos ? a : parse_cell_ref(ref.substr(colon + 1));
  if (a.row == 0 || b.row == 0 || a.row > b.row || a.col > b.col) return std::nullopt;
  return CellRange{a.row, a.col, b.row, b.col};
}

std::vector<std::string> table_column_names(const Worksheet& ws, const Table&,
                                            const CellRange& range) {
  std::vector<std::string> names;
  std::unordered_set<std::string> taken;
  for (int col = range.first_col; col <= range.last_col; ++col) {
    const CellValue& v = ws.value(range.first_row, col);
    std::string name;
    if (const auto* s = xlsx::get_if<Text>(&v)) {
      name = std::string(s->view().substr(0, cell_text_length(*s)));
    } else {
      name = header_text(v);
    }
    // Counted from the table's first column, not the sheet's: an empty D4 in C4:E8 becomes
    // "Column2".
    if (name.empty()) name = "Column" + std::to_string(col - range.first_col + 1);
    std::string unique = name;
    // The insert both tests and records the folded name. Headers "x", "X", "x" give "x", "X2",
    // "x3": the suffix goes on the original name each time.
    for (int n = 2; !taken.insert(fold_case(unique)).second; ++n) {
      unique = name + std::to_string(n);
    }
    names.push_back(std::move(unique));
  }
  return names;
}

void write_table(XmlWriter& w, const Worksheet& ws, const Table& t, int id) {
  const CellRange range = *parse_range(t.ref);
  // A one-cell reference such as "A4" is written with both corners, "A4:A4".
  const std::string ref =
      cell_ref(range.first_row, range.first_col) + ":" + cell_ref(range.last_row, range.last_col);
  const std::vector<std::string> names = table_column_names(ws, t, range);
  w.declaration();
  w.root("table", ooxml::ns_main);
  w.attr("id", id);
  w.attr("name", t.display_name);
  w.attr("displayName", t.display_name);
  w.attr("ref", ref);
  w.attr("totalsRowShown", "0");
  w.close();
  w.open("autoFilter");
  w.attr("ref", ref);
  w.end_empty();
  w.open("tableColumns");
  w.attr("count", names.size());
  w.close();
  for (std::size_t i = 0; i < names.size(); ++i) {
    w.open("tableColumn");
    w.attr("id", i + 1);
    w.attr("name", escape_name(names[i]));
    w.end_empty();
  }
  w.end("tableColumns");
  w.open("tableStyleInfo");
  if (!t.style_name.empty()) w.attr("name", t.style_name);
  w.attr_bool("showFirstColumn", t.show_first_column);
  w.attr_bool("showLastColumn", t.show_last_column);
  w.attr_bool("showRowStripes", t.show_row_stripes);
  w.attr_bool("showColumnStripes", t.show_column_stripes);
  w.end_empty();
  w.raw("</table>");
  w.finish();
}

}  // namespace xlsx
