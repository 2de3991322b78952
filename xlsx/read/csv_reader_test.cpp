/*
 * Checks the CSV reader on byte strings held in memory, so encodings, quoting, number rules, row
 * positions and error messages are covered without opening a file. Good input is compared through
 * dump, which flattens a sheet into one line of typed cells and expects style 0 on each of them.
 * Bad input is compared by the exact message of the Error it raises. The last test looks only at
 * how a path's extension is judged.
 */
#include "xlsx/read/csv_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "xlsx/model/cell_ref.h"
#include "xlsx/model/error.h"

namespace {

// A sheet's cells as "A1=s:text B1=i:5 C1=r:0.5 / A3=..." (s text, i integer, r real), rows
// separated by " / ".
std::string dump(const xlsx::Worksheet& ws) {
  std::string out;
  for (const xlsx::Row& row : ws.rows()) {
    if (!out.empty()) out += " / ";
    bool first = true;
    for (const xlsx::Cell& cell : row.cells) {
      if (!first) out += ' ';
      first = false;
      // The row number comes from the row and the column from the cell, so gaps stay visible:
      // "e,,f" as the fourth record gives A4 and C4.
      out += xlsx::column_letters(cell.col) + std::to_string(row.index) + "=";
      if (const auto* t = xlsx::get_if<xlsx::Text>(&cell.value)) out += "s:" + t->str();
      if (const auto* i = xlsx::get_if<std::int64_t>(&cell.value)) out += "i:" + std::to_string(*i);
      // std::to_string prints six decimals, which is why 2.5 is expected as 2.500000.
      if (const auto* r = xlsx::get_if<double>(&cell.value)) out += "r:" + std::to_string(*r);
      // A fatal ASSERT cannot stand here, since it returns without a value and this function
      // returns a string.
      EXPECT_EQ(cell.style, 0u);
    }
  }
  return out;
}

TEST(CsvReader, Records) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string encoding;
    char delimiter;
    std::string cells;
  };
  // In "ragged rows" the empty third record stores no row but is still counted, so the cells jump
  // from A2 to A4.
  const Case cases[] = {
      {"plain", "a,b\n1,2.5\n", "", ',', "A1=s:a B1=s:b / A2=i:1 B2=r:2.500000"},
      {"no line break at the end", "a,b", "", ',', "A1=s:a B1=s:b"},
      {"CRLF and CR", "a\r\nb\rc\r\n", "", ',', "A1=s:a / A2=s:b / A3=s:c"},
      {"quoting", "\"x,y\",\"say \"\"hi\"\"\",\"\"\n", "", ',', "A1=s:x,y B1=s:say \"hi\""},
      {"quoted line breaks", "\"two\nlines\",\"crlf\r\nkept\"\nnext\n", "", ',',
       "A1=s:two\nlines B1=s:crlf\r\nkept / A2=s:next"},
      {"text after a closing quote", "\"ab\"c,d\n", "", ',', "A1=s:abc B1=s:d"},
      {"a quote inside a field", "5\"inch,x\n", "", ',', "A1=s:5\"inch B1=s:x"},
      {"UTF-8 byte order mark", "\xEF\xBB\xBF品目,価格\n", "", ',', "A1=s:品目 B1=s:価格"},
      {"Shift_JIS detected", "\x95\x69\x96\xDA,\"\x95\x5C\"\n", "", ',', "A1=s:品目 B1=s:表"},
      {"Shift_JIS named", "\x95\x69\x96\xDA\n", "shift_jis", ',', "A1=s:品目"},
      {"CP932 named in capitals", "\x95\x69\x96\xDA\n", "CP932", ',', "A1=s:品目"},
      {"ragged rows", "a\nb,c,d\n\ne,,f\n", "", ',',
       "A1=s:a / A2=s:b B2=s:c C2=s:d / A4=s:e C4=s:f"},
      {"empty file", "", "", ',', ""},
      {"only a byte order mark", "\xEF\xBB\xBF", "", ',', ""},
      {"tabs", "a,b\tc\n", "", '\t', "A1=s:a,b B1=s:c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const xlsx::Workbook wb =
        xlsx::read_csv_from_memory(c.bytes, "dir/data.csv", c.encoding, c.delimiter);
    // Fatal, because the next lines use sheet 0.
    ASSERT_EQ(wb.sheet_count(), 1u);
    EXPECT_EQ(wb.sheet(0).title(), "data");
    EXPECT_EQ(dump(wb.sheet(0)), c.cells);
  }
}

TEST(CsvReader, PlainNumbers) {
  // The last but one value is 2^63, one more than a 64-bit signed integer holds, so it is expected
  // as a real. A leading plus or space makes a text, while quotes around 42 do not.
  const xlsx::Workbook wb = xlsx::read_csv_from_memory(
      "-12,007,1e3,.5,5.,+5, 5,1 000,0x1F,inf,\"42\",9223372036854775808,-0.25E-1\n", "n.csv", "",
      ',');
  EXPECT_EQ(dump(wb.sheet(0)),
            "A1=i:-12 B1=i:7 C1=r:1000.000000 D1=r:0.500000 E1=r:5.000000 F1=s:+5 G1=s: 5 "
            "H1=s:1 000 I1=s:0x1F J1=s:inf K1=i:42 L1=r:9223372036854775808.000000 "
            "M1=r:-0.025000");
}

TEST(CsvReader, ErrorsNameTheLine) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string encoding;
    std::string message;
  };
  const Case cases[] = {
      {"not CP932", "a\nb\n\xFF\xFF\n", "cp932", "data.csv: line 3: bytes that are not cp932"},
      {"neither UTF-8 nor CP932", "a\nb\nc\n\x80\n", "",
       "data.csv: line 4: bytes that are not CP932"},
      {"not UTF-8 after a byte order mark",
       "\xEF\xBB\xBF"
       "a\n\xC3\x28\n",
       "", "data.csv: line 2: bytes that are not UTF-8"},
      {"not UTF-8 when named", "ok\n\xC3\x28\n", "utf-8",
       "data.csv: line 2: bytes that are not utf-8"},
      {"CR line ends", "a\rb\r\"c\rd\re\xFF\r", "cp932",
       "data.csv: line 5: bytes that are not cp932"},
      {"unknown encoding", "a\n", "klingon", "data.csv: unknown encoding klingon"},
      {"a quoted field that never ends", "a\n\"b\nc\n", "",
       "data.csv: line 2: a quoted field that never ends"},
      {"a record after a quoted line break", "\"a\r\nb\"\r\n\"c\n", "",
       "data.csv: line 3: a quoted field that never ends"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      xlsx::read_csv_from_memory(c.bytes, "data.csv", c.encoding, ',');
      // Not fatal, so the remaining cases still run.
      ADD_FAILURE() << "no error";
    } catch (const xlsx::Error& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(CsvReader, DelimiterByExtension) {
  EXPECT_TRUE(xlsx::is_delimited_text_path("a/B.CSV"));
  EXPECT_TRUE(xlsx::is_delimited_text_path("b.tsv"));
  EXPECT_FALSE(xlsx::is_delimited_text_path("c.xlsx"));
  // A bare "csv" is a file name without an extension.
  EXPECT_FALSE(xlsx::is_delimited_text_path("csv"));
}

}  // namespace
