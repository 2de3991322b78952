/*
 * Checks that a workbook fits the format, then writes its parts into one zip in a fixed order.
 * Each part is produced by an XmlWriter that feeds the open zip entry, so a part must be complete
 * before the next begins. The sheets share one StylesPart and one SharedStrings, which gather
 * formats and texts while cells are written; that is why those two parts come after the sheets.
 */
#include "xlsx/writer_package.h"

#include <ctime>

#include "xlsx/error.h"
#include "xlsx/office_theme.h"
#include "xlsx/ooxml_names.h"
#include "xlsx/writer_shared_strings.h"
#include "xlsx/writer_sheet.h"
#include "xlsx/writer_styles.h"
#include "xlsx/writer_table.h"
#include "xlsx/writer_workbook.h"

namespace xlsx {
namespace {

std::string sheet_place(const Worksheet& ws) { return "sheet '" + ws.title() + "'"; }

// XFD1048576 is the last cell of a worksheet; XFD is column 24 * 676 + 6 * 26 + 4 = 16384.
[[noreturn]] void beyond(const Worksheet& ws, const std::string& what) {
  throw Error(sheet_place(ws) + ": " + what + " is beyond XFD1048576");
}

// Gives the form 2024-02-29T13:45:30Z, 20 characters, which fits the buffer with its terminator.
std::string utc_now() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

// Hands the XML of one part to the zip entry in large pieces.
XmlWriter entry_writer(ZipWriter& zip) {
  // The callback refers to `zip`, which must outlive the returned writer. take() empties the chunk
  // and leaves it a buffer to fill again.
  return XmlWriter([&zip](std::string& chunk) { zip.take(chunk); });
}

// Wraps one part in its zip entry. `write` has to call w.finish() itself, as the sheet and shared
// string writers do, because nothing here does so before the entry is closed.
template <class F>
void part(ZipWriter& zip, const std::string& name, F&& write) {
  zip.begin_entry(name);
  XmlWriter w = entry_writer(zip);
  write(w);
  zip.end_entry();
}

}  // namespace

void check_row_writable(const Worksheet& ws, const Row& r, std::size_t styles) {
  if (r.index < 1 || r.index > kMaxRows) beyond(ws, "row " + std::to_string(r.index));
  for (const Cell& c : r.cells) {
    if (c.col < 1 || c.col > kMaxColumns) {
      beyond(ws, "cell in row " + std::to_string(r.index) + ", column " + std::to_string(c.col));
    }
    // Styles are indexes from 0, so a workbook with 3 styles accepts 0 to 2. The column was
    // checked above, so cell_ref gets a valid position for the message.
    if (c.style >= styles) {
      throw Error(sheet_place(ws) + ": cell " + cell_ref(r.index, c.col) + " refers to style " +
                  std::to_string(c.style) + ", which the workbook lacks");
    }
  }
}

void check_writable(const Workbook& book) {
  if (book.sheet_count() == 0) throw Error("a workbook needs at least one worksheet");
  const std::size_t styles = book.styles().size();
  for (std::size_t i = 0; i < book.sheet_count(); ++i) {
    const Worksheet& ws = book.sheet(i);
    for (const Row& r : ws.rows()) check_row_writable(ws, r, styles);
    for (const auto& [col, dim] : ws.columns()) {
      if (col < 1 || col > kMaxColumns) beyond(ws, "column " + std::to_string(col));
    }
    for (const Hyperlink& h : ws.hyperlinks()) {
      if (h.row < 1 || h.row > kMaxRows || h.col < 1 || h.col > kMaxColumns) {
        beyond(ws, "hyperlink cell in row " + std::to_string(h.row) + ", column " +
                       std::to_string(h.col));
      }
    }
    if (const auto f = ws.freeze_panes();
        f && (f->row < 1 || f->row > kMaxRows || f->col < 1 || f->col > kMaxColumns)) {
      beyond(ws, "frozen pane cell");
    }
    for (const Table& t : ws.tables()) {
      // The sheet writer dereferences parse_range(t.ref) without a test, so a bad range has to be
      // stopped here.
      if (!parse_range(t.ref)) {
        throw Error(sheet_place(ws) + ": table '" + t.display_name + "' has no valid range: '" +
                    t.ref + "'");
      }
    }
  }
}

void write_package(const Workbook& book, ZipSink& sink, const WriteProgress& progress) {
  std::uint64_t total = 0;
  for (std::size_t i = 0; i < book.sheet_count(); ++i) {
    for (const Row& r : book.sheet(i).rows()) total += r.cells.size();
    if (const RowStream* stream = book.sheet(i).row_stream()) total += stream->cells();
  }
  std::uint64_t done = 0;
  auto report = [&](std::uint64_t cells) {
    done += cells;
    // Held at 0.99 because the styles, the strings and the central directory follow the cells; 1.0
    // is reported after finish(). With 65536 of 131072 cells done this gives 0.5. A total of 0 is
    // never divided by.
    if (progress && total > 0) progress(std::min(0.99, static_cast<double>(done) / total));
  };

  // Counted ahead, because the content types part comes first and needs the number of tables.
  int tables = 0;
  for (std::size_t i = 0; i < book.sheet_count(); ++i) {
    tables += static_cast<int>(book.sheet(i).tables().size());
  }
  ZipWriter zip(sink);
  StylesPart styles(book.styles());
  SharedStrings strings;

  part(zip, std::string(ooxml::part_content_types),
       [&](XmlWriter& w) { write_content_types(w, book.sheet_count(), tables); });
  part(zip, std::string(ooxml::part_root_rels), [&](XmlWriter& w) { write_root_rels(w); });
  part(zip, std::string(ooxml::part_app_properties),
       [&](XmlWriter& w) { write_app_properties(w, book); });
  part(zip, std::string(ooxml::part_core_properties),
       [&](XmlWriter& w) { write_core_properties(w, book.creator, utc_now()); });
  part(zip, std::string(ooxml::part_workbook), [&](XmlWriter& w) { write_workbook_part(w, book); });
  part(zip, std::string(ooxml::part_workbook_rels),
       [&](XmlWriter& w) { write_workbook_rels(w, book.sheet_count()); });

  SheetWriteContext ctx{styles, strings, book.date1904, report};
  int table_number = 1;
  for (std::size_t i = 0; i < book.sheet_count(); ++i) {
    const Worksheet& ws = book.sheet(i);
    const int n = static_cast<int>(i) + 1;
    // Planned once and passed to both parts, so that the ids used in the sheet match those in its
    // relationships.
    const SheetRels rels = plan_sheet_rels(ws);
    part(zip, ooxml::worksheet_part(n),
         [&](XmlWriter& w) { write_sheet(w, ws, i == 0, rels, ctx); });
    // Runs before the table loop, while table_number is still that of this sheet's first table.
    // Numbers go on across sheets: after two tables on the first sheet, the next sheet starts at
    // 3.
    if (!rels.empty()) {
      part(zip, ooxml::worksheet_rels_part(n),
           [&](XmlWriter& w) { write_sheet_rels(w, ws, rels, table_number); });
    }
    for (const Table& t : ws.tables()) {
      part(zip, ooxml::table_part(table_number),
           [&](XmlWriter& w) { write_table(w, ws, t, table_number); });
      ++table_number;
    }
  }

  zip.add_entry(std::string(ooxml::part_theme),
                book.theme_xml.empty() ? office_theme_xml() : std::string_view(book.theme_xml));
  // After the sheets: conditional formats and calendar values add formats while sheets are written.
  part(zip, std::string(ooxml::part_styles),
       [&](XmlWriter& w) { styles.write(w, book.indexed_colors); });
  // Also after the sheets, since their cells and table headers add the texts.
  part(zip, std::string(ooxml::part_shared_strings), [&](XmlWriter& w) { strings.write(w); });
  zip.finish();
  if (progress) progress(1.0);
}

}  // namespace xlsx
