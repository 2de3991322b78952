#include "app/book_text.h"

#include <gtest/gtest.h>

#include <sstream>

#include "xlsx/model/workbook.h"

namespace {

TEST(BookText, EscapesKeepARowOnOneLine) {
  struct Case {
    const char* text;
    bool first;
    const char* escaped;
  };
  const Case cases[] = {
      {"plain 改訂", false, "plain 改訂"},
      {"a\tb", false, "a\\tb"},
      {"line\r\nbreak", false, "line\\r\\nbreak"},
      {"back\\slash", false, "back\\\\slash"},
      {"bell\x07", false, "bell\\x07"},
      {"\x7f", false, "\\x7F"},
      {"[Sheet]", true, "\\[Sheet]"},  // a first cell that would read as a sheet's header
      {"[Sheet]", false, "[Sheet]"},
      {"", true, ""},
  };
  for (const Case& c : cases) {
    std::string out;
    app::append_escaped_cell(out, c.text, c.first);
    EXPECT_EQ(out, c.escaped) << c.text;
  }
}

TEST(BookText, HeaderPerSheetAndOneLinePerRow) {
  xlsx::Workbook wb;
  xlsx::Worksheet& a = wb.add_sheet("A");
  a.set_value(1, 1, std::string("name"));
  a.set_value(1, 3, std::int64_t{42});  // a gap keeps its tab
  a.set_value(3, 2, 0.5);               // row 2 is empty, row 3 starts with an empty cell
  a.set_value(3, 4, true);
  a.set_style_id(4, 5, 0);  // a cell without a value is an empty line's worth
  a.set_value(5, 1, std::string("[x]\ty"));
  xlsx::Worksheet& b = wb.add_sheet("B C");
  b.set_value(2, 1, xlsx::Date{2024, 2, 29});
  wb.add_sheet("Empty");
  std::ostringstream out;
  app::write_book_text(wb, out);
  EXPECT_EQ(out.str(),
            "[A]\n"
            "name\t\t42\n"
            "\n"
            "\t0.5\t\tTrue\n"
            "\n"
            "\\[x]\\ty\n"
            "[B C]\n"
            "\n"
            "2024-02-29\n"
            "[Empty]\n");
}

}  // namespace
