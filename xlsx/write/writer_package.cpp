/*
 * Turns a workbook into the entries of one xlsx zip, written one after another into the sink. A
 * function for each part produces its XML, which passes through an XmlWriter into the open zip
 * entry. The sheets share one style table and one string table and add to them while they are
 * written, so those two parts come last. Cells and tables are counted first, for the progress
 * fraction and the content types.
 */
#include "xlsx/write/writer_package.h"

#include <algorithm>
#include <ctime>
#include <thread>

#include "xlsx/model/office_theme.h"
#include "xlsx/model/ooxml_names.h"
#include "xlsx/write/task_pool.h"
#include "xlsx/write/writer_shared_strings.h"
#include "xlsx/write/writer_sheet.h"
#include "xlsx/write/writer_styles.h"
#include "xlsx/write/writer_table.h"
#include "xlsx/write/writer_workbook.h"

namespace xlsx {
namespace {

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
  return XmlWriter([&zip](std::string& chunk) { zip.take(chunk); });
}

template <class F>
void part(ZipWriter& zip, const std::string& name, F&& write) {
  // write has to pass on all its text before it returns, because the entry is closed while w still
  // exists.
  zip.begin_entry(name);
  XmlWriter w = entry_writer(zip);
  write(w);
  zip.end_entry();
}

}  // namespace

void write_package(const Workbook& book, ZipSink& sink, const WriteProgress& progress) {
  std::uint64_t total = 0;
  for (std::size_t i = 0; i < book.sheet_count(); ++i) {
    for (const Row& r : book.sheet(i).rows()) total += r.cells.size();
    if (const RowStream* stream = book.sheet(i).row_stream()) total += stream->cells();
  }
  std::uint64_t done = 0;
  // done is a plain counter, so calls must not overlap. With 1000 cells, 500 done give 0.5 and all
  // 1000 give 0.99; a workbook without cells reports nothing before the final 1.0.
  auto report = [&](std::uint64_t cells) {
    done += cells;
    if (progress && total > 0) progress(std::min(0.99, static_cast<double>(done) / total));
  };

  // The content types are the first entry and list the table parts, so the tables must be counted
  // before any sheet is written.
  int tables = 0;
  for (std::size_t i = 0; i < book.sheet_count(); ++i) {
    tables += static_cast<int>(book.sheet(i).tables().size());
  }
  // One set of workers for the whole package, which make the long parts' XML and deflate it: the
  // threads that allocate while a report is written are few, and the memory a thread freed after
  // one part serves the next.
  TaskPool workers(std::clamp(std::thread::hardware_concurrency(), 2u, 4u));
  ZipWriter zip(sink, 1, &workers);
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

  SheetWriteContext ctx{styles, strings, book.date1904, report, &workers};
  // Table numbers run through the package: after a first sheet with two tables, the next sheet's
  // table is number 3.
  int table_number = 1;
  for (std::size_t i = 0; i < book.sheet_count(); ++i) {
    const Worksheet& ws = book.sheet(i);
    const int n = static_cast<int>(i) + 1;
    const SheetRels rels = plan_sheet_rels(ws);
    part(zip, ooxml::worksheet_part(n),
         [&](XmlWriter& w) { write_sheet(w, ws, i == 0, rels, ctx); });
    // The relationships take the number of the sheet's first table, so they are written before the
    // loop below moves it on.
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
  part(zip, std::string(ooxml::part_shared_strings),
       [&](XmlWriter& w) { strings.write(w, &workers); });
  zip.finish();
  if (progress) progress(1.0);
}

}  // namespace xlsx
