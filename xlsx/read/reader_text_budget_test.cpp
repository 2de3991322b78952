// Cells that show one shared string share its text, and the text a workbook's cells show is
// counted against a limit: a few kilobytes of zip must not become gigabytes of cells.
#include <gtest/gtest.h>

#include <string>

#include "xlsx/model/error.h"
#include "xlsx/read/reader.h"
#include "xlsx/test_support/zip_parts.h"

namespace xlsx {
namespace {

constexpr std::size_t kLongText = 64 * 1024;
constexpr int kCells = 200;

std::string shared_strings(const std::string& text) {
  return R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>)" +
         text + "</t></si></sst>";
}

// `cells` cells in one row, each showing the one shared string, or each holding `text` inline.
std::string workbook(const std::string& text, int cells, bool inline_strings) {
  std::string data = "<sheetData><row r=\"1\">";
  for (int c = 0; c < cells; ++c) {
    data += inline_strings ? "<c t=\"inlineStr\"><is><t>" + text + "</t></is></c>"
                           : std::string("<c t=\"s\"><v>0</v></c>");
  }
  data += "</row></sheetData>";
  return one_sheet_workbook(data, {{"xl/sharedStrings.xml", shared_strings(text)}});
}

TEST(ReaderTextBudget, CellsShowingOneSharedStringShareOneCopy) {
  const std::string text(kLongText, 'a');
  const std::string bytes = workbook(text, kCells, false);
  EXPECT_LT(bytes.size(), 4096u);  // the zip of 200 cells of 64 KiB each
  const Workbook wb = read_workbook_from_memory(bytes, "amplified.xlsx");
  const Row* row = wb.sheet(0).find_row(1);
  ASSERT_NE(row, nullptr);
  ASSERT_EQ(row->cells.size(), static_cast<std::size_t>(kCells));
  const Text& first = xlsx::get<Text>(row->cells.front().value);
  ASSERT_NE(first.storage(), nullptr);
  EXPECT_EQ(first, text);
  for (const Cell& cell : row->cells) {
    // One 64 KiB copy held by every cell, not 200 copies (12.5 MiB).
    EXPECT_EQ(xlsx::get<Text>(cell.value).storage(), first.storage()) << "column " << cell.col;
  }
}

TEST(ReaderTextBudget, CellTextPastTheLimitIsAClearError) {
  struct Case {
    const char* name;
    bool inline_strings;
    int cells;
    std::uint64_t limit;
    bool fails;
  };
  const std::uint64_t total = std::uint64_t{kLongText} * kCells;
  const Case cases[] = {
      {"shared string counted per cell, past the limit", false, kCells, total - 1, true},
      {"shared string counted per cell, at the limit", false, kCells, total, false},
      {"inline strings past the limit", true, kCells, total - 1, true},
      {"inline strings within the limit", true, kCells, total, false},
      {"default limit", false, kCells, ReadLimits{}.cell_text_bytes, false},
  };
  const std::string text(kLongText, 'b');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = workbook(text, c.cells, c.inline_strings);
    ReadLimits limits;
    limits.cell_text_bytes = c.limit;
    if (!c.fails) {
      EXPECT_NO_THROW(read_workbook_from_memory(bytes, "book.xlsx", limits));
      continue;
    }
    try {
      read_workbook_from_memory(bytes, "book.xlsx", limits);
      ADD_FAILURE() << "read past the limit";
    } catch (const Error& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find("book.xlsx: xl/worksheets/sheet1.xml: "), std::string::npos)
          << message;
      EXPECT_NE(message.find("limit of " + std::to_string(c.limit) + " bytes"), std::string::npos)
          << message;
    }
  }
}

// Two sheets read side by side draw on one budget. Rows of numbers, which take nothing of the
// budget, make the sheets together larger than the 1 MiB from which the reader gives each sheet a
// thread of its own, so the two really are read at once (and ThreadSanitizer sees them so).
TEST(ReaderTextBudget, SheetsShareTheBudget) {
  const std::string text(kLongText, 'c');
  std::string data = "<sheetData><row r=\"1\">";
  for (int c = 0; c < 100; ++c) data += "<c t=\"s\"><v>0</v></c>";
  data += "</row>";
  for (int r = 2; r <= 30000; ++r) {
    data += "<row r=\"" + std::to_string(r) + "\"><c><v>" + std::to_string(r) + "</v></c></row>";
  }
  data += "</sheetData>";
  ASSERT_GT(data.size() * 2, std::size_t{1} << 20);
  std::vector<ZipMember> parts =
      one_sheet_parts(data, {{"xl/sharedStrings.xml", shared_strings(text)}});
  std::string sheet;
  for (auto& [name, bytes] : parts) {
    if (name == "xl/worksheets/sheet1.xml") sheet = bytes;
    if (name == "xl/workbook.xml") {
      bytes.insert(bytes.find("</sheets>"), R"(<sheet name="Sheet2" sheetId="2" r:id="rId9"/>)");
    }
    if (name == "xl/_rels/workbook.xml.rels") {
      bytes.insert(
          bytes.find("</Relationships>"),
          R"(<Relationship Id="rId9" Type="http://schemas.openxmlformats.org/)"
          R"(officeDocument/2006/relationships/worksheet" Target="worksheets/sheet2.xml"/>)");
    }
  }
  parts.emplace_back("xl/worksheets/sheet2.xml", sheet);
  const std::string bytes = zip_parts(parts);
  ReadLimits limits;
  limits.cell_text_bytes = std::uint64_t{kLongText} * 150;  // each sheet alone is within it
  EXPECT_THROW(read_workbook_from_memory(bytes, "two.xlsx", limits), Error);
  limits.cell_text_bytes = std::uint64_t{kLongText} * 200;
  const Workbook wb = read_workbook_from_memory(bytes, "two.xlsx", limits);
  EXPECT_EQ(wb.sheet_count(), 2u);
}

// Books read against one shared budget count together: a book that fits alone does not fit twice.
TEST(ReaderTextBudget, BooksSharingABudgetCountTogether) {
  const std::string bytes = workbook(std::string(kLongText, 'a'), kCells, false);
  const std::uint64_t one_book = std::uint64_t{kLongText} * kCells;
  ReadLimits limits;
  limits.shared_text = std::make_shared<TextBudget>(one_book + one_book / 2);
  EXPECT_NO_THROW(read_workbook_from_memory(bytes, "left.xlsx", limits));
  EXPECT_THROW(read_workbook_from_memory(bytes, "right.xlsx", limits), Error);
  // Each book alone, with a budget of its own, fits.
  ReadLimits own;
  own.cell_text_bytes = one_book + one_book / 2;
  EXPECT_NO_THROW(read_workbook_from_memory(bytes, "right.xlsx", own));
}

}  // namespace
}  // namespace xlsx
