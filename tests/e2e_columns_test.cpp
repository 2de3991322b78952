// Columns matched by their header texts (-m): a table of edits to a small table's columns, each
// checked through the JSON summary, and one report read back: its blocks in one column order,
// the label row naming the source letters, the footer, the log, and the list of one-sided
// columns on the summary sheet.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "tests/package_part.h"
#include "tests/program_run.h"
#include "tests/support/soffice.h"
#include "xlsx/read/reader.h"
#include "xlsx/write/writer.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// A column of a table: its header and the values of its five rows.
struct Column {
  std::string header;
  std::vector<std::string> values;
};
using Table = std::vector<Column>;

const Column id{"id", {"k1", "k2", "k3", "k4", "k5"}};
const Column name{"name", {"apple", "pear", "plum", "fig", "kiwi"}};
const Column price{"price", {"100", "200", "300", "400", "500"}};
const Column qty{"qty", {"5", "6", "7", "8", "9"}};
const Table base{id, name, price, qty};

Column with(Column c, std::size_t row, std::string value) {
  c.values[row] = std::move(value);
  return c;
}
Column headed(Column c, std::string header) {
  c.header = std::move(header);
  return c;
}

void put_table(xlsx::Worksheet& ws, const Table& table) {
  for (std::size_t c = 0; c < table.size(); ++c) {
    const int col = static_cast<int>(c) + 1;
    if (!table[c].header.empty()) ws.set_value(1, col, table[c].header);
    for (std::size_t r = 0; r < table[c].values.size(); ++r) {
      ws.set_value(static_cast<int>(r) + 2, col, table[c].values[r]);
    }
  }
}

struct ColumnCase {
  const char* name;
  Table left;
  Table right;
  int flagged;
  Json only_left;
  Json only_right;
};

class ColumnsRun : public ::testing::TestWithParam<ColumnCase> {
 protected:
  void SetUp() override { dir_ = e2e::fresh_folder("columns"); }
  void TearDown() override { fs::remove_all(dir_); }
  void write_book(const Table& left, const Table& right) {
    xlsx::Workbook wb;
    put_table(wb.add_sheet("L"), left);
    put_table(wb.add_sheet("R"), right);
    xlsx::write_workbook(wb, dir_ / "book.xlsx");
  }
  e2e::ProgramResult run(std::vector<std::string> args) {
    args.insert(args.begin(), {"book.xlsx", "L", "R"});
    return e2e::run_program(VELMORA_PROGRAM, args, dir_, dir_);
  }
  Json pair_of(const std::vector<std::string>& args) {
    std::vector<std::string> all = args;
    all.insert(all.end(), {"--no-report", "--json", "-"});
    const auto result = run(all);
    EXPECT_EQ(result.status, 0) << result.err;
    return Json::parse(result.out).at("pairs").at(0);
  }
  fs::path dir_;
};

TEST_P(ColumnsRun, FlagsOnlyWhatChanged) {
  const ColumnCase& c = GetParam();
  write_book(c.left, c.right);
  const Json p = pair_of({"-m"});
  EXPECT_EQ(p.at("flagged"), c.flagged) << p.dump(1);
  EXPECT_EQ(p.at("columns_only_left"), c.only_left);
  EXPECT_EQ(p.at("columns_only_right"), c.only_right);
}

const Json none = Json::array();
Json one(const char* letters, const char* header) {
  return Json::array({{{"column", letters}, {"name", header}}});
}

INSTANTIATE_TEST_SUITE_P(
    Edits, ColumnsRun,
    ::testing::Values(
        // Two values changed beside an inserted column.
        ColumnCase{"inserted",
                   base,
                   {id,
                    name,
                    {"stock", {"1", "2", "3", "4", "5"}},
                    with(price, 1, "250"),
                    with(qty, 3, "80")},
                   2,
                   none,
                   one("C", "stock")},
        ColumnCase{"deleted", base, {id, name, with(price, 2, "350")}, 1, one("D", "qty"), none},
        ColumnCase{"moved", base, {with(price, 0, "150"), id, name, qty}, 1, none, none},
        // The header row itself differs: it is flagged, as any pair is.
        ColumnCase{"renamed", base, {id, name, headed(price, "Price (JPY)"), qty}, 1, none, none},
        ColumnCase{"swapped", base, {id, price, name, qty}, 0, none, none},
        ColumnCase{
            "duplicate headers",
            {id, headed(name, "val"), headed(qty, "val")},
            {id, headed(name, "val"), {"new", {"a", "b", "c", "d", "e"}}, headed(qty, "val")},
            0,
            none,
            one("C", "new")},
        ColumnCase{"empty headers",
                   {id, headed(name, ""), price},
                   {id, {"extra", {"x", "x", "x", "x", "x"}}, headed(name, ""), price},
                   0,
                   none,
                   one("B", "extra")},
        ColumnCase{
            "case only",
            base,
            {headed(id, "ID"), headed(name, "NAME"), headed(price, "PRICE"), headed(qty, "QTY")},
            1,
            none,
            none}),
    [](const auto& info) {
      std::string n = info.param.name;
      for (char& ch : n) {
        if (ch == ' ') ch = '_';
      }
      return n;
    });

TEST_F(ColumnsRun, WithoutMatchingAnInsertedColumnFlagsEveryRow) {
  write_book(base, {id, name, {"stock", {"1", "2", "3", "4", "5"}}, price, qty});
  const Json p = pair_of({});
  EXPECT_EQ(p.at("flagged"), 6);
  EXPECT_FALSE(p.contains("columns_only_right"));
}

TEST_F(ColumnsRun, ReportLaysTheBlocksOutInOneColumnOrder) {
  // The right sheet moves price first, inserts stock and changes k2's quantity.
  xlsx::Workbook book;
  put_table(book.add_sheet("L"), base);
  xlsx::Worksheet& right_sheet = book.add_sheet("R");
  put_table(right_sheet,
            {price, id, name, {"stock", {"1", "2", "3", "4", "5"}}, with(qty, 1, "60")});
  right_sheet.set_column_width(4, 30);
  xlsx::write_workbook(book, dir_ / "book.xlsx");
  const auto result = run({"-m", "-o", "report.xlsx", "--json", "-"});
  ASSERT_EQ(result.status, 0) << result.err;
  const Json j = Json::parse(result.out);
  EXPECT_EQ(j.at("match_columns"), true);
  EXPECT_EQ(j.at("header_rows"), 1);
  const Json& p = j.at("pairs").at(0);
  EXPECT_EQ(p.at("column_names"), (Json{{"A", "id"}, {"B", "name"}, {"C", "price"}, {"D", "qty"}}));
  ASSERT_EQ(p.at("differences").size(), 1u);
  const Json& d = p.at("differences").at(0);
  EXPECT_EQ(d.at("columns"), (Json::array({{{"name", "qty"}, {"left", "D"}, {"right", "E"}}})));
  EXPECT_EQ(d.at("cells"), (Json::array({{{"column", "D"},
                                          {"right_column", "E"},
                                          {"left", "6"},
                                          {"right", "60"},
                                          {"name", "qty"}}})));

  // Unified order: id, name, stock (after name, which precedes it on the right), price, qty.
  // Blocks of 5 columns: left O..S, right U..Y, merged AA..AE.
  const xlsx::Workbook wb = xlsx::read_workbook(dir_ / "report.xlsx");
  const xlsx::Worksheet& detail = wb.sheet(1);
  auto text = [&](int row, int col) {
    const auto* t = xlsx::get_if<xlsx::Text>(&detail.value(row, col));
    return t != nullptr ? t->str() : std::string("<none>");
  };
  const std::vector<std::string> left_labels = {"左 A", "左 B", "左 — (右 D)", "左 C", "左 D"};
  const std::vector<std::string> right_labels = {"右 B", "右 C", "右 D", "右 A", "右 E"};
  const std::vector<std::string> merged_labels = {"A → B", "B → C", "— → D", "C → A", "D → E"};
  for (int u = 1; u <= 5; ++u) {
    EXPECT_EQ(text(4, 14 + u), left_labels[u - 1]);
    EXPECT_EQ(text(4, 20 + u), right_labels[u - 1]);
    EXPECT_EQ(text(4, 26 + u), merged_labels[u - 1]);
  }
  EXPECT_EQ(detail.style(4, 17).fill.pattern, "lightUp");  // the left block lacks stock
  EXPECT_EQ(detail.column_width(23), 30);                  // stock in the right block
  EXPECT_EQ(detail.column_width(29), 30);                  // and in the merged block
  // Row 6 is k1: its price stands in the fourth column of both blocks, stock only on the right,
  // and the merged block shows the right sheet's stock as it is.
  EXPECT_EQ(text(6, 18), "100");
  EXPECT_EQ(text(6, 24), "100");
  EXPECT_EQ(text(6, 17), "<none>");
  EXPECT_EQ(text(6, 23), "1");
  EXPECT_EQ(text(6, 29), "1");
  EXPECT_NE(detail.style(6, 29).fill.pattern, "solid");
  EXPECT_EQ(text(6, 6), "");   // k1 unchanged
  EXPECT_EQ(text(7, 6), "x");  // k2's quantity
  // The conditional formats leave out the column only the right sheet has.
  const std::string xml =
      e2e::package_part(dir_ / "report.xlsx", "xl/worksheets/sheet2.xml").value();
  static const std::regex sqref(R"re(<conditionalFormatting sqref="([^"]+)")re");
  std::vector<std::string> ranges;
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), sqref); it != std::sregex_iterator();
       ++it) {
    ranges.push_back((*it)[1].str());
  }
  EXPECT_EQ(ranges, (std::vector<std::string>{"O5:P10", "U5:V10", "R5:S10", "X5:Y10"}));

  const xlsx::Worksheet& summary = wb.sheet(0);
  const auto& footer = xlsx::get<xlsx::Text>(summary.value(38, 2));
  EXPECT_TRUE(std::string_view(footer).ends_with("header_rows=1. match_columns."))
      << std::string_view(footer);
  EXPECT_EQ(xlsx::get<xlsx::Text>(summary.value(41, 2)).str(),
            "＜片方のシートにのみある列（各行の差分には数えていません）＞");
  EXPECT_EQ(xlsx::get<xlsx::Text>(summary.value(42, 2)).str(), "　・詳細シート (R) D 列「stock」");
  const auto messages = e2e::log_messages(dir_);
  ASSERT_GE(messages.size(), 2u);
  EXPECT_EQ(messages[1], "-, book.xlsx, L, R, 0.1, report.xlsx, -H 1, -m");
}

TEST_F(ColumnsRun, KeysAndTargetColumnsNameTheLeftSheetsColumns) {
  // Re-sorted rows and moved columns: the key A (id) and -d C (price) follow the headers.
  Table right = {with(price, 1, "250"), name, id};
  for (Column& c : right) std::swap(c.values[0], c.values[4]);
  write_book(base, right);
  const Json p = pair_of({"-m", "-k", "A", "-d", "C/C"});
  EXPECT_EQ(p.at("flagged"), 1);
  EXPECT_EQ(p.at("differences").at(0).at("left_row"), 3);
  EXPECT_EQ(p.at("columns_only_left"), one("D", "qty"));
  // A key on a column the right sheet lacks cannot pair anything.
  const auto result = run({"-m", "-k", "D", "--no-report", "--json", "-", "--exit-code"});
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(
      Json::parse(result.out).at("error").get<std::string>().find("キー列 D（見出し「qty」）"),
      std::string::npos)
      << result.out;
}

TEST_F(ColumnsRun, TargetColumnsBeyondTheLeftSheetLeaveNothingToCompare) {
  write_book(base, {id, name, {"stock", {"1", "2", "3", "4", "5"}}, price, qty});
  EXPECT_EQ(run({"-d", "E", "--no-report", "--exit-code"}).status, 1);  // E is the right's qty
  const auto result = run({"-m", "-d", "E", "--no-report", "--json", "-", "--exit-code"});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(Json::parse(result.out).at("error"), "e: 比較する列が残っていません");
}

TEST_F(ColumnsRun, EachSheetPairOfTwoBooksIsMatchedOnItsOwn) {
  xlsx::Workbook old_book, new_book;
  put_table(old_book.add_sheet("A"), base);
  put_table(old_book.add_sheet("B"), base);
  put_table(new_book.add_sheet("A"), {id, name, price});
  put_table(new_book.add_sheet("B"), {qty, id, {"stock", {"1", "2", "3", "4", "5"}}, name, price});
  xlsx::write_workbook(old_book, dir_ / "old.xlsx");
  xlsx::write_workbook(new_book, dir_ / "new.xlsx");
  const auto result = e2e::run_program(
      VELMORA_PROGRAM, {"old.xlsx", "-b", "new.xlsx", "-a", "-m", "--no-report", "--json", "-"},
      dir_, dir_);
  ASSERT_EQ(result.status, 0) << result.err;
  const Json pairs = Json::parse(result.out).at("pairs");
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs[0].at("flagged"), 0);
  EXPECT_EQ(pairs[0].at("columns_only_left"), one("D", "qty"));
  EXPECT_EQ(pairs[1].at("flagged"), 0);
  EXPECT_EQ(pairs[1].at("columns_only_right"), one("C", "stock"));
}

TEST_F(ColumnsRun, LibreOfficeShowsTheMatchedBlocks) {
  if (!soffice::installed()) GTEST_SKIP() << soffice::kNotInstalled;
  write_book(base, {id, name, {"stock", {"1", "2", "3", "4", "5"}}, with(price, 1, "250"), qty});
  ASSERT_EQ(run({"-m", "-o", "report.xlsx"}).status, 0);
  const auto sheets = soffice::sheets_as_csv(dir_ / "report.xlsx");
  const auto& detail = sheets.at("詳細シート");
  // Row 7 is k2: price in the fourth unified column of each block (left R, right X, merged AD).
  const auto& row = detail.at(6);
  ASSERT_GE(row.size(), 31u);
  EXPECT_EQ(row[17], "200");
  EXPECT_EQ(row[23], "250");
  EXPECT_EQ(row[29], "200\n ⇒ \n250");
  EXPECT_EQ(sheets.at("velmora").at(22).at(6), "1");  // one flagged row
}

}  // namespace
