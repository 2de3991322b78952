// CSV files as input books: a CSV pair gives the report that the same data gives in an .xlsx
// pair, and a file that does not decode is an error naming its line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e_fixtures.h"
#include "tests/program_run.h"
#include "xlsx/model/cell_ref.h"
#include "xlsx/model/workbook.h"
#include "xlsx/read/reader.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps line ends and non-UTF-8 bytes exactly as given. The stream closes on return,
// so the file is complete before a program run reads it.
void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// The same records as a workbook with one sheet "data": numbers as integers, the rest as texts.
xlsx::Workbook as_workbook(const std::vector<std::vector<std::string>>& records) {
  xlsx::Workbook wb;
  xlsx::Worksheet& ws = wb.add_sheet("data");
  for (std::size_t r = 0; r < records.size(); ++r) {
    for (std::size_t c = 0; c < records[r].size(); ++c) {
      const std::string& v = records[r][c];
      // An empty field leaves its cell unset. This must come before the digit test, which is true
      // for an empty text and would lead std::stoll to throw.
      if (v.empty()) continue;
      const bool number =
          std::all_of(v.begin(), v.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
      // Only plain digits count as a number: "3" becomes the integer 3, while "k1" stays text. The
      // reports can match only if the CSV reader draws the same line for these records.
      ws.set_value(static_cast<int>(r) + 1, static_cast<int>(c) + 1,
                   number ? xlsx::CellValue(std::int64_t{std::stoll(v)}) : xlsx::CellValue(v));
    }
  }
  return wb;
}

std::string as_csv(const std::vector<std::vector<std::string>>& records) {
  std::string out;
  for (const auto& record : records) {
    for (std::size_t c = 0; c < record.size(); ++c) {
      if (c > 0) out += ',';
      const std::string& v = record[c];
      // Only a field with a comma, a quote or a line feed is quoted, and quotes inside it are
      // doubled: plum, "red" becomes "plum, ""red""". Short records stay short, without trailing
      // commas.
      if (v.find_first_of(",\"\n") == std::string::npos) {
        out += v;
        continue;
      }
      out += '"';
      for (char ch : v) out += ch == '"' ? std::string("\"\"") : std::string(1, ch);
      out += '"';
    }
    out += "\r\n";
  }
  return out;
}

// Texts of the summary sheet with their digits blanked: its footer holds the time of the run.
std::string without_digits(std::string text) {
  // Each digit becomes 0 and none is removed, so 12:05 and 09:41 both turn into 00:00 while a
  // different number of digits still shows.
  std::replace_if(
      text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }, '0');
  return text;
}

// Compares titles, sizes, styles, values, row heights and column widths. The first checks are
// ASSERTs because the loops use the first report's dimensions to read both.
void expect_same_reports(const fs::path& a, const fs::path& b) {
  const xlsx::Workbook x = xlsx::read_workbook(a);
  const xlsx::Workbook y = xlsx::read_workbook(b);
  ASSERT_EQ(x.sheet_titles(), y.sheet_titles());
  for (std::size_t i = 0; i < x.sheet_count(); ++i) {
    const xlsx::Worksheet& s = x.sheet(i);
    const xlsx::Worksheet& t = y.sheet(i);
    ASSERT_EQ(s.max_row(), t.max_row()) << s.title();
    ASSERT_EQ(s.max_col(), t.max_col()) << s.title();
    for (int r = 1; r <= s.max_row(); ++r) {
      for (int c = 1; c <= s.max_col(); ++c) {
        const std::string where = s.title() + "!" + xlsx::column_letters(c) + std::to_string(r);
        EXPECT_TRUE(s.style(r, c) == t.style(r, c)) << where;
        const auto* u = xlsx::get_if<xlsx::Text>(&s.value(r, c));
        const auto* v = xlsx::get_if<xlsx::Text>(&t.value(r, c));
        // Digits are blanked only for texts on the first sheet. Numbers there, and all values on
        // the other sheets, must be equal exactly.
        if (i == 0 && u != nullptr && v != nullptr) {
          EXPECT_EQ(without_digits(u->str()), without_digits(v->str())) << where;
        } else {
          EXPECT_TRUE(s.value(r, c) == t.value(r, c)) << where;
        }
      }
      EXPECT_EQ(s.row_height(r), t.row_height(r)) << s.title() << " row " << r;
    }
    for (int c = 1; c <= s.max_col(); ++c) {
      EXPECT_EQ(s.column_width(c), t.column_width(c)) << s.title() << " column " << c;
    }
  }
}

class Csv : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = e2e::fresh_folder("csv"); }
  void TearDown() override { fs::remove_all(dir_); }
  e2e::ProgramResult run(const std::vector<std::string>& args) {
    return e2e::run_program(VELMORA_PROGRAM, args, dir_, dir_);
  }
  fs::path dir_;
};

TEST_F(Csv, SameReportAsTheSameDataInWorkbooks) {
  // The records cover a changed number, a row missing on either side, quoting, a line break inside
  // a field, an empty field, and records shorter and longer than the header.
  const std::vector<std::vector<std::string>> left = {
      {"code", "name", "qty"},      {"k1", "apple", "3"},     {"k2", "pear", "5"},
      {"k3", "plum, \"red\"", "7"}, {"k4", "two\nlines", ""}, {"k5", "fig"}};
  const std::vector<std::vector<std::string>> right = {{"code", "name", "qty"},
                                                       {"k1", "apple", "4"},
                                                       {"k3", "plum, \"red\"", "7"},
                                                       {"k4", "two\nlines", "1"},
                                                       {"k6", "kiwi", "2", "new"}};
  // Two folders let both sides use the file name data. A CSV's sheet is named after its file, so
  // it matches the sheet "data" of the workbooks.
  for (const char* side : {"a", "b"}) fs::create_directory(dir_ / side);
  write_file(dir_ / "a" / "data.csv", as_csv(left));
  write_file(dir_ / "b" / "data.csv", as_csv(right));
  e2e::save(as_workbook(left), dir_ / "a" / "data.xlsx");
  e2e::save(as_workbook(right), dir_ / "b" / "data.xlsx");
  for (const char* ext : {"csv", "xlsx"}) {
    // Both runs get the same labels, so the labels cannot make the two reports differ.
    const auto result =
        run({std::string("a/data.") + ext, "--right-book", std::string("b/data.") + ext,
             "--all-sheets", "-o", std::string("report_") + ext + ".xlsx", "--label-left", "old",
             "--label-right", "new"});
    ASSERT_EQ(result.status, 0) << ext << ": " << result.err;
  }
  expect_same_reports(dir_ / "report_csv.xlsx", dir_ / "report_xlsx.xlsx");
}

TEST_F(Csv, EncodingsAndErrors) {
  // "品目,価格" and a changed price, in CP932 with CRLF, against UTF-8 with a byte order mark.
  write_file(dir_ / "sjis.csv", "\x95\x69\x96\xDA,\x89\xBF\x8A\x69\r\n\x95\x5C,100\r\n");
  // The byte order mark must not become part of the first header, and the line ends here are LF
  // against CRLF in the other file.
  write_file(dir_ / "utf8.csv", "\xEF\xBB\xBF品目,価格\n表,120\n");
  write_file(dir_ / "bad.csv", "a,b\nc,d\n\xFF\xFE,x\n");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  // With --exit-code a difference gives 1 and an error 2; without it an error gives 1. The third
  // case leaves the option out, so its 1 is an error.
  const Case cases[] = {
      {"detected", {"sjis.csv", "sjis", "utf8", "--right-book", "utf8.csv", "--exit-code"}, 1, ""},
      {"named", {"sjis.csv", "sjis", "sjis", "--encoding", "cp932", "--exit-code"}, 0, ""},
      {"named wrongly",
       {"sjis.csv", "sjis", "sjis", "--encoding", "UTF-8"},
       1,
       "e: 指定されたファイルを開けませんでした\nsjis.csv: line 1: bytes that are not UTF-8\n"},
      {"undecodable",
       {"bad.csv", "bad", "bad", "--exit-code"},
       2,
       "e: 指定されたファイルを開けませんでした\nbad.csv: line 3: bytes that are not CP932\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--no-report", "--summary=all"});
    const auto result = run(args);
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_EQ(result.err, c.err);
    // A status of 1 can mean a difference or an error, so the empty error text picks out the case
    // whose output must show the changed price.
    if (c.status == 1 && c.err.empty()) {
      EXPECT_NE(result.out.find("row 2 ⇄ row 2  B: 100 → 120"), std::string::npos) << result.out;
    }
  }
}

}  // namespace
