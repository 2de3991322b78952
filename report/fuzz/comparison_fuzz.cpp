// Fuzz target over the whole comparison: the workbook is read, the row texts of two sheets are
// made and aligned, the detail and summary sheets are built and the report is written and read
// back. Four bits of the input's length choose the road, so every input takes one:
// - a second book: the right sheet comes from the same package read again under another palette,
//   so its colours are resolved to RGB as a two-book run resolves them;
// - streamed rows: the detail rows are made while the report is saved, as the program makes them;
// - a file: the report is saved into a temporary folder through the real save, not to memory;
// - matched columns: the columns pair by the texts of the first row, not by letter.
//
// An input that looks like a zip package is read as one; its first and last worksheets are
// compared (a one-sheet workbook with itself), at a threshold and target columns chosen by the
// input's length. Any other input is cut at NUL bytes into a control line
// "threshold;target columns", the left sheet's body, the right sheet's body, a styles part and a
// shared-string part, packed into a two-sheet workbook.
//
// Refusals are expected: input the reader refuses, target columns that do not parse, sheets too
// large for a report. Anything else thrown, and a report that does not read back, is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "matching/compare_options.h"
#include "matching/target_columns.h"
#include "report/constants.h"
#include "report/detail_sheet.h"
#include "report/report_error.h"
#include "report/report_workbook.h"
#include "report/summary_sheet.h"
#include "xlsx/model/cell_ref.h"
#include "xlsx/model/error.h"
#include "xlsx/read/reader.h"
#include "xlsx/test_support/zip_parts.h"
#include "xlsx/write/writer.h"

#include <stdlib.h>

namespace {

struct Comparison {
  std::string package;
  double threshold = 0.1;
  std::string colsstr;
};

// Sheets this long or wide make every execution slow without reaching new code; longer sheets
// than a report can hold are still compared, as they fail at once.
constexpr int fuzz_rows = 2000;
constexpr int fuzz_columns = 256;

std::string two_sheet_package(const std::string (&parts)[4]) {
  const std::string ns_main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  const std::string ns_r = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  std::string rels =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" Type=\"" +
      ns_r + "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" +
      ns_r + "/worksheet\" Target=\"worksheets/sheet2.xml\"/>";
  std::map<std::string, std::string> extra;
  if (!parts[2].empty()) {
    extra["xl/styles.xml"] = parts[2];
    rels += "<Relationship Id=\"rId3\" Type=\"" + ns_r + "/styles\" Target=\"styles.xml\"/>";
  }
  if (!parts[3].empty()) {
    extra["xl/sharedStrings.xml"] = parts[3];
    rels += "<Relationship Id=\"rId4\" Type=\"" + ns_r +
            "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
  }
  extra["xl/_rels/workbook.xml.rels"] = rels + "</Relationships>";
  extra["xl/workbook.xml"] = "<workbook xmlns=\"" + ns_main + "\" xmlns:r=\"" + ns_r +
                             "\"><sheets><sheet name=\"左\" sheetId=\"1\" r:id=\"rId1\"/>"
                             "<sheet name=\"右\" sheetId=\"2\" r:id=\"rId2\"/></sheets></workbook>";
  extra["xl/worksheets/sheet2.xml"] =
      "<worksheet xmlns=\"" + ns_main + "\" xmlns:r=\"" + ns_r + "\">" + parts[1] + "</worksheet>";
  return xlsx::zip_parts(xlsx::one_sheet_parts(parts[0], extra));
}

Comparison comparison_of(std::string_view input) {
  Comparison c;
  if (input.starts_with("PK") || input.starts_with("\xD0\xCF")) {
    static const char* const columns[] = {"", "A:C", "/B", "A,C/A:D", "B:B/A", "?"};
    c.package = std::string(input);
    c.threshold = static_cast<double>(input.size() % 11) / 10.0;
    c.colsstr = columns[input.size() / 11 % std::size(columns)];
    return c;
  }
  const std::size_t end = input.find('\0');
  const std::string control(input.substr(0, end));
  input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
  const std::size_t semicolon = control.find(';');
  const std::string number = control.substr(0, semicolon);
  char* stop = nullptr;
  const double threshold = std::strtod(number.c_str(), &stop);
  if (!number.empty() && stop == number.c_str() + number.size()) c.threshold = threshold;
  if (semicolon != std::string::npos) c.colsstr = control.substr(semicolon + 1);
  std::string parts[4];
  for (int i = 0; i < 4; ++i) {
    const std::size_t cut = i < 3 ? input.find('\0') : std::string_view::npos;
    parts[i] = std::string(input.substr(0, cut));
    input = cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1);
  }
  c.package = two_sheet_package(parts);
  return c;
}

bool worth_comparing(const xlsx::Worksheet& ws1, const xlsx::Worksheet& ws2) {
  const int rows = std::max(ws1.max_row(), ws2.max_row());
  const int columns = std::max(ws1.max_col(), ws2.max_col());
  const bool too_long_for_a_report = rows > xlsx::kMaxRows - 4;
  const bool too_wide_for_a_report = columns > 5455;
  return (rows <= fuzz_rows || too_long_for_a_report) &&
         (columns <= fuzz_columns || too_wide_for_a_report);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Comparison c = comparison_of(std::string_view(reinterpret_cast<const char*>(data), size));

  matching::TargetColumns columns;
  try {
    matching::set_target_columns(columns, c.colsstr);
  } catch (const matching::TargetColumnsError&) {
    // A text that does not parse leaves the settings as they were; the run goes on.
  }
  columns.diffstr2 = "target_columns=\"" + c.colsstr + "\"";

  xlsx::Workbook sb;
  try {
    sb = xlsx::read_workbook_from_memory(c.package, "fuzz.xlsx");
  } catch (const xlsx::Error&) {
    return 0;
  }
  if (sb.sheet_count() == 0) return 0;
  const xlsx::Worksheet& ws1 = sb.sheet(0);
  const xlsx::Worksheet& last = sb.sheet(sb.sheet_count() - 1);
  if (!worth_comparing(ws1, last)) return 0;

  const bool second_book = (size & 1) != 0;
  const bool streamed = (size & 2) != 0;
  const bool to_file = (size & 4) != 0;
  // Columns matched by the texts of the first row, for half of the inputs.
  matching::CompareOptions options;
  if ((size & 8) != 0) {
    options.match_columns = true;
    options.header_rows = 1;
  }

  // The right book: the same bytes under a palette of its own, whose colours the report shows
  // resolved to RGB under the left book's theme and palette.
  xlsx::Workbook right;
  if (second_book) {
    right = xlsx::read_workbook_from_memory(c.package, "right.xlsx");
    right.indexed_colors.assign(64, 0xFF336699u);
    report::match_right_book_colors(sb, right);
  }
  const xlsx::Worksheet& ws2 = second_book ? right.sheet(right.sheet_count() - 1) : last;

  report::ReportWorkbook twb(sb);
  xlsx::Worksheet& ws = twb.summary();
  report::write_summary_head(ws, "fuzz.xlsx", ws1.title(), ws2.title());
  xlsx::Worksheet& tws = twb.add_detail_sheet(1);
  report::RunHooks hooks;
  hooks.stream_rows = streamed;
  report::PairSummary summary;
  try {
    summary = report::cr_ws(tws, ws1, ws2, "fuzz.xlsx", ws1.title(), ws2.title(), c.threshold,
                            columns, hooks, options);
  } catch (const report::Error&) {
    return 0;  // too large for a report: refused before any row is built
  }
  report::write_result_rows(
      ws, {{tws.title(), ws1.title(), ws2.title(), report::new_sheet_results(summary.flagged)}});
  report::write_summary_tail(ws, 0.0, c.threshold, columns.diffstr2, 1);

  xlsx::Workbook back;
  if (to_file) {
    std::string folder = (std::filesystem::temp_directory_path() / "velmora_fuzz_XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) std::abort();
    const std::string path = folder + "/report.xlsx";
    twb.save(path, {});
    back = xlsx::read_workbook(path);
    std::filesystem::remove_all(folder);
  } else {
    back = xlsx::read_workbook_from_memory(xlsx::write_workbook_to_memory(twb.release()),
                                           "report.xlsx");
  }
  // The summary, then the frame's four rows and one detail row per step.
  if (back.sheet_count() != 2 || back.sheet(1).max_row() != 4 + summary.steps) std::abort();
  return 0;
}
