// Rows a sheet makes while it is written: the package is the one the same rows stored would
// give, and a stream that fails or makes a row that cannot be written ends the save.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "xlsx/model/error.h"
#include "xlsx/read/zip_reader.h"
#include "xlsx/write/writer.h"

namespace xlsx {
namespace {

using ::testing::HasSubstr;

// Row `r` of the test sheets: texts repeated across the whole sheet, made anew for every row (so
// a text the writer met in an earlier batch has long been freed by the stream), a number, and a
// styled date.
Row test_row(int r, std::uint32_t style) {
  Row row{r, std::nullopt, {}};
  row.cells.push_back(Cell{Text("repeated text number " + std::to_string(r % 997)), 1, 0});
  row.cells.push_back(Cell{std::int64_t{r}, 2, style});
  row.cells.push_back(Cell{Text("row " + std::to_string(r)), 3, 0});
  if (r % 100 == 0) row.cells.push_back(Cell{Date{2024, 1 + r % 12, 1}, 4, style});
  return row;
}

class TestStream : public RowStream {
 public:
  TestStream(int first_row, std::size_t n, std::uint32_t style)
      : first_row_(first_row), n_(n), style_(style) {}
  std::size_t size() const override { return n_; }
  std::uint64_t cells() const override { return n_ * 3; }
  void make(std::size_t first, std::size_t last, std::vector<Row>& out) const override {
    for (std::size_t k = first; k < last; ++k) {
      if (fail_at_ && k == *fail_at_)
        throw std::runtime_error("the stream broke at row " + std::to_string(k));
      out.push_back(test_row(first_row_ + static_cast<int>(k), style_));
      if (bad_col_ && k == *bad_col_)
        out.back().cells.push_back(Cell{std::int64_t{1}, kMaxColumns + 1, 0});
      if (repeat_at_ && k == *repeat_at_) out.back().index = first_row_ - 1;
    }
  }
  std::optional<std::size_t> fail_at_, bad_col_, repeat_at_;

 private:
  int first_row_;
  std::size_t n_;
  std::uint32_t style_;
};

constexpr int rows = 40000;  // several batches and blocks

// A workbook whose sheet stores rows 1 and 2 and has the rest either stored too or streamed.
Workbook test_book(std::shared_ptr<TestStream> stream) {
  Workbook book;
  Worksheet& ws = book.add_sheet("long");
  ws.set_value(1, 1, "title");
  ws.set_value(2, 2, "repeated text number 5");
  Font bold;
  bold.bold = true;
  ws.set_font(2, 2, bold);
  const std::uint32_t style = ws.style_id(2, 2);
  if (stream) {
    ws.set_row_stream(stream, rows + 2, 4);
  } else {
    for (int r = 3; r <= rows + 2; ++r) ws.add_row(test_row(r, style));
  }
  return book;
}

std::shared_ptr<TestStream> test_stream() {
  Workbook probe = test_book(nullptr);
  return std::make_shared<TestStream>(3, rows, probe.sheet(0).style_id(2, 2));
}

TEST(WriterRowStream, StreamedRowsWriteTheSamePartsAsStoredOnes) {
  const std::string stored = write_workbook_to_memory(test_book(nullptr));
  const std::string streamed = write_workbook_to_memory(test_book(test_stream()));
  const ZipPackage a(stored, "stored.xlsx"), b(streamed, "streamed.xlsx");
  for (const char* part : {"xl/worksheets/sheet1.xml", "xl/sharedStrings.xml", "xl/styles.xml"}) {
    EXPECT_TRUE(a.read(part) == b.read(part)) << part;
  }
  EXPECT_THAT(b.read("xl/worksheets/sheet1.xml"), HasSubstr("<dimension ref=\"A1:D40002\"/>"));
}

TEST(WriterRowStream, AStreamThatCannotBeWrittenEndsTheSave) {
  struct Case {
    const char* what;
    void (*spoil)(TestStream&);
    const char* message;
  };
  const Case cases[] = {
      {"a failing stream", [](TestStream& s) { s.fail_at_ = 30000; },
       "the stream broke at row 30000"},
      {"a cell beyond XFD", [](TestStream& s) { s.bad_col_ = 25000; }, "beyond XFD1048576"},
      {"a row out of order", [](TestStream& s) { s.repeat_at_ = 0; }, "comes after row 2"},
  };
  for (const Case& c : cases) {
    auto stream = test_stream();
    c.spoil(*stream);
    try {
      write_workbook_to_memory(test_book(stream));
      ADD_FAILURE() << c.what << " was written";
    } catch (const std::exception& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.message)) << c.what;
    }
  }
}

}  // namespace
}  // namespace xlsx
