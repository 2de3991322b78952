// Written workbooks against the file format's schemas and real spreadsheet applications.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "tests/support/gnumeric.h"
#include "tests/support/soffice.h"
#include "xlsx/write/writer.h"
#include "xlsx/write/writer_test_workbook.h"

namespace xlsx {
namespace {

namespace fs = std::filesystem;

constexpr const char* kValidator = "../shared/ooxml-xsd/validate-xlsx.sh";

class WrittenFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // Parameterised tests are named "Test/Parameter": one folder all the same.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '-');
    dir_ = fs::temp_directory_path() /
           ("velmora-writer-client-" + std::to_string(::getpid()) + "-" + name);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    if (!std::getenv("KEEP_WRITER_FILES")) fs::remove_all(dir_);
  }
  fs::path save(const Workbook& book, const std::string& name) {
    const fs::path path = dir_ / name;
    write_workbook(book, path);
    return path;
  }
  fs::path dir_;
};

// Runs the schema validator; returns its exit status and fills `output`.
int validate(const fs::path& file, std::string& output) {
  const fs::path log = file.string() + ".log";
  const std::string cmd =
      std::string(kValidator) + " -q '" + file.string() + "' > '" + log.string() + "' 2>&1";
  const int status = std::system(cmd.c_str());
  std::ifstream in(log);
  output.assign(std::istreambuf_iterator<char>(in), {});
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(WrittenFile, EveryPartIsValidAgainstTheSchemas) {
  if (!fs::exists(kValidator)) GTEST_SKIP() << "../shared/ is absent";
  Workbook book = writer_test::report_like_workbook();
  // Facets and value kinds the report-like workbook leaves out.
  Worksheet& ws = book.sheet(0);
  Style s;
  s.font.italic = true;
  s.font.underline = "double";
  s.font.strike = true;
  s.font.vert_align = "superscript";
  s.font.color = Color::from_theme(4, -0.25);
  s.fill.kind = Fill::Kind::gradient;
  s.fill.degree = 90;
  s.fill.stops = {{0, Color::from_indexed(10)}, {1, Color::automatic()}};
  s.border.diagonal = BorderSide{"dashed", Color::automatic()};
  s.border.diagonal_up = true;
  s.number_format = NumberFormat{164, "0.000%"};
  s.protection = Protection{false, true};
  s.alignment.horizontal = "center";
  s.alignment.wrap_text = true;
  s.alignment.text_rotation = 45;
  ws.set_style(10, 1, s);
  ws.set_value(10, 1, 0.125);
  ws.set_value(10, 2, true);
  ws.set_value(10, 3, ErrorCode{"#N/A"});
  ws.set_value(10, 4, DateTime{2024, 2, 29, 13, 45, 30, 0});
  ws.set_value(10, 5, Date{1900, 1, 1});
  ws.set_value(10, 6, Time{6, 0, 0, 0});
  ws.set_value(10, 7, Duration{-90'000'000});
  ws.set_value(10, 8, std::string(" \x01 leading blank"));
  ws.set_default_column_width(12.5);
  book.indexed_colors = {0xFF000000, 0xFFFFFFFF, 0xFFFF0000};
  book.add_sheet("empty");
  std::string output;
  EXPECT_EQ(validate(save(book, "valid.xlsx"), output), 0) << output;
}

// The spreadsheet applications the tests open written files with: each gives the values of
// every sheet as it displays them, formulas computed.
struct Client {
  const char* name;
  bool (*installed)();
  std::map<std::string, clients::CsvRows> (*open)(const fs::path&);
};

void PrintTo(const Client& client, std::ostream* os) { *os << client.name; }

std::map<std::string, clients::CsvRows> open_in_libreoffice(const fs::path& file) {
  return soffice::sheets_as_csv(file);
}

std::map<std::string, clients::CsvRows> open_in_gnumeric(const fs::path& file) {
  gnumeric::Converted converted = gnumeric::sheets_as_csv(file);
  EXPECT_TRUE(converted.complaints.empty()) << ::testing::PrintToString(converted.complaints);
  return std::move(converted.sheets);
}

const Client kClients[] = {{"LibreOffice", soffice::installed, open_in_libreoffice},
                           {"Gnumeric", gnumeric::installed, open_in_gnumeric}};

class InClient : public WrittenFile, public ::testing::WithParamInterface<Client> {
 protected:
  void SetUp() override {
    WrittenFile::SetUp();
    if (!GetParam().installed()) GTEST_SKIP() << GetParam().name << " not installed";
  }
  std::map<std::string, clients::CsvRows> open(const fs::path& file) {
    return GetParam().open(file);
  }
};

// The report-like workbook opens, its formulas are computed over the other sheet, and texts and
// values show as written. A cached value that is wrong on purpose is replaced by the computed
// one: the applications calculate, they do not echo the file.
TEST_P(InClient, ComputesTheFormulas) {
  Workbook book = writer_test::report_like_workbook();
  book.sheet(1).set_value(5, 2, Formula{"=B1*2", 999.0});
  book.sheet(1).set_value(6, 2, Formula{"=IF(B1>=3,\"多い\",\"少ない\")", std::string("wrong")});
  const auto sheets = open(save(book, "client.xlsx"));
  ASSERT_TRUE(sheets.count("data")) << "sheets: " << sheets.size();
  ASSERT_TRUE(sheets.count(writer_test::kDetail));
  const clients::CsvRows& data = sheets.at("data");
  ASSERT_GE(data.size(), 8u);
  EXPECT_EQ(data[0][0], "比較結果");
  EXPECT_EQ(data[3][1], "名前");
  EXPECT_EQ(data[5][1], "い");
  EXPECT_EQ(data[7][0], "4");
  const clients::CsvRows& detail = sheets.at(writer_test::kDetail);
  ASSERT_GE(detail.size(), 6u);
  EXPECT_EQ(detail[0][1], "3");       // COUNTIF of "x"
  EXPECT_EQ(detail[1][1], "8");       // 1 + 3 + 4
  EXPECT_EQ(detail[2][1], "要確認");  // IF with Japanese texts
  EXPECT_EQ(detail[3][0], "=not a formula");
  EXPECT_EQ(detail[4][1], "6");
  EXPECT_EQ(detail[5][1], "多い");
}

// Built-in ids that workbooks redefine (a currency, a long date) show with the workbook's own
// code, not with the application's built-in format.
TEST_P(InClient, RedefinedBuiltInFormatsShowTheirOwnCode) {
  Workbook book;
  Worksheet& ws = book.add_sheet("formats");
  ws.set_value(1, 1, 44.99);
  ws.set_number_format(1, 1, NumberFormat{8, "\"£\"#,##0.00"});
  ws.set_value(1, 2, DateTime{2015, 10, 16});
  ws.set_number_format(1, 2, NumberFormat{59, "mmmm d, yyyy"});
  ws.set_value(1, 3, 0.5);
  ws.set_number_format(1, 3, NumberFormat{10, "0.00%"});
  const auto sheets = open(save(book, "formats.xlsx"));
  ASSERT_TRUE(sheets.count("formats"));
  const clients::CsvRows& rows = sheets.at("formats");
  ASSERT_FALSE(rows.empty());
  ASSERT_GE(rows[0].size(), 3u);
  EXPECT_EQ(rows[0][0], "£44.99");
  EXPECT_EQ(rows[0][1], "October 16, 2015");
  EXPECT_EQ(rows[0][2], "50.00%");
}

INSTANTIATE_TEST_SUITE_P(Applications, InClient, ::testing::ValuesIn(kClients),
                         [](const ::testing::TestParamInfo<Client>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace xlsx
