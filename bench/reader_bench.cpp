// Opening and reading a generated workbook: 200 000 rows x 20 columns of integers, reals, shared
// texts and dates with a few styles, on one sheet or on each of two sheets (as a comparison run
// reads them).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "xlsx/read/reader.h"
#include "xlsx/test_support/zip_parts.h"

namespace {

// Column names are built as one letter from 'A', so this can't go above 26. At 20, each of the
// five cell kinds chosen by c % 5 fills four columns.
constexpr int kColumns = 20;

// A cell's s attribute is a zero-based position in cellXfs, so the order of the xf entries
// matters: s="1" picks number format 14, a built-in date format, and s="2" picks fontId 1, the
// bold font. Cells without s use the first, plain entry.
const char* kStyles =
    R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<fonts count="2"><font><sz val="11"/><name val="Calibri"/></font><font><b/><sz val="11"/><name val="Calibri"/></font></fonts>)"
    R"(<fills count="1"><fill><patternFill patternType="none"/></fill></fills>)"
    R"(<borders count="1"><border/></borders>)"
    R"(<cellXfs count="3"><xf/><xf numFmtId="14"/><xf fontId="1"/></cellXfs></styleSheet>)";

// Builds the worksheet part as one string, with rows numbered from 1 and the cell kind fixed per
// column by c % 5. The texts argument must be the number of entries in the shared string table and
// not zero, since it is used as a modulus.
std::string sheet_xml(int rows, int texts) {
  std::string xml =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)";
  std::vector<std::string> letters;
  for (int c = 0; c < kColumns; ++c) letters.push_back(std::string(1, static_cast<char>('A' + c)));
  for (int r = 1; r <= rows; ++r) {
    std::string rn = std::to_string(r);
    xml += "<row r=\"" + rn + "\">";
    for (int c = 0; c < kColumns; ++c) {
      xml += "<c r=\"" + letters[c] + rn + "\"";
      switch (c % 5) {
        case 0:
          xml += "><v>" + std::to_string(r * 7 + c) + "</v></c>";
          break;
        case 1:
          // The fraction is joined on as text and always has four digits, from 1037 in column 1 to
          // 1592 in column 16; row 3, column 6 gives 3.1222.
          xml += "><v>" + std::to_string(r) + "." + std::to_string(1000 + c * 37) + "</v></c>";
          break;
        case 2:
          // With t="s" the value is an index into the shared strings, and the modulo keeps it
          // inside the table. Row 200, column 2 gives 6202 % 5000 = 1202, which is the entry "item
          // text 1202".
          xml += " t=\"s\"><v>" + std::to_string((r * 31 + c) % texts) + "</v></c>";
          break;
        case 3:
          // Dates are stored as serial day numbers, here 40000 to 42999; only the style marks them
          // as dates.
          xml += " s=\"1\"><v>" + std::to_string(40000 + r % 3000) + "</v></c>";
          break;
        default:
          xml += " s=\"2\"><v>" + std::to_string(r % 1000) + "</v></c>";
      }
    }
    xml += "</row>";
  }
  return xml + "</sheetData></worksheet>";
}

// Starts from the parts of a one-sheet package and swaps in its own workbook, relationships and
// sheet data by part name. Every sheet gets the same XML, so two sheets mean exactly twice the
// cells.
std::string workbook_bytes(int rows, int sheets) {
  const int texts = 5000;
  std::string sst = R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)";
  for (int i = 0; i < texts; ++i) sst += "<si><t>item text " + std::to_string(i) + "</t></si>";
  sst += "</sst>";
  std::map<std::string, std::string> extra{{"xl/styles.xml", kStyles},
                                           {"xl/sharedStrings.xml", sst}};
  std::string sheet = sheet_xml(rows, texts);
  std::vector<xlsx::ZipMember> members = xlsx::one_sheet_parts("", extra);
  std::string sheets_xml, rels;
  for (int s = 1; s <= sheets; ++s) {
    sheets_xml += "<sheet name=\"Sheet" + std::to_string(s) + "\" sheetId=\"" + std::to_string(s) +
                  "\" r:id=\"rIdS" + std::to_string(s) + "\"/>";
    // The Id has to equal the r:id written in the sheet element above, and the Target has to match
    // the part name used below, or the sheet can't be found.
    rels += "<Relationship Id=\"rIdS" + std::to_string(s) +
            "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
            "worksheet\" Target=\"worksheets/sheet" +
            std::to_string(s) + ".xml\"/>";
  }
  for (auto& [name, data] : members) {
    if (name == "xl/workbook.xml") {
      data = R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
             R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
             "<sheets>" +
             sheets_xml + "</sheets></workbook>";
    } else if (name == "xl/_rels/workbook.xml.rels") {
      // Inserting before the closing tag keeps the relationships already there, such as those for
      // other parts.
      data.insert(data.find("</Relationships>"), rels);
    } else if (name == "xl/worksheets/sheet1.xml") {
      data = sheet;
    }
  }
  // Starts at 2 because the first sheet's part already exists and was filled in the loop above.
  for (int s = 2; s <= sheets; ++s) {
    members.emplace_back("xl/worksheets/sheet" + std::to_string(s) + ".xml", sheet);
  }
  return xlsx::zip_parts(members);
}

void BM_ReadWorkbook(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const int sheets = static_cast<int>(state.range(1));
  // Generating and zipping the workbook happens before the timed loop. The file has to outlive the
  // loop, as its size is read at the end.
  xlsx::TempFile file(workbook_bytes(rows, sheets));
  std::size_t cells = 0;
  for (auto _ : state) {
    xlsx::Workbook wb = xlsx::read_workbook(file.path());
    // Reset on each pass so that the total is that of a single read: 4,000,000 cells for one
    // sheet, 8,000,000 for two.
    cells = 0;
    for (std::size_t s = 0; s < wb.sheet_count(); ++s) {
      for (const auto& row : wb.sheet(s).rows()) cells += row.cells.size();
    }
    benchmark::DoNotOptimize(cells);
  }
  state.counters["cells"] = static_cast<double>(cells);
  // The count covers one iteration, so this flag multiplies it by the number of iterations before
  // dividing by the time.
  state.counters["cells/s"] =
      benchmark::Counter(static_cast<double>(cells), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(file.path())) / 1e6;
}

BENCHMARK(BM_ReadWorkbook)
    ->Args({200000, 1})
    ->Args({200000, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace
