// Written workbooks against the file format's schemas and a real spreadsheet application.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/support/soffice.h"
#include "xlsx/writer.h"
#include "xlsx/writer_test_workbook.h"

namespace xlsx {
namespace {

namespace fs = std::filesystem;

// Relative, so the working directory of the test run decides whether the validator is found.
constexpr const char* kValidator = "../shared/ooxml-xsd/validate-xlsx.sh";

// Gives each test a folder of its own, named after the process id and the test, so that parallel
// runs do not overwrite each other's files.
class WrittenFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("velmora-writer-client-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // The variable only has to exist: an empty value also keeps the files.
    if (!std::getenv("KEEP_WRITER_FILES")) fs::remove_all(dir_);
  }
  // Goes through write_workbook, so the temporary file and the rename are exercised along with the
  // package.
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
  // std::system returns only a status, so both output streams go to a log that is read back. The
  // single quotes keep a path with spaces in one argument.
  const std::string cmd =
      std::string(kValidator) + " -q '" + file.string() + "' > '" + log.string() + "' 2>&1";
  const int status = std::system(cmd.c_str());
  std::ifstream in(log);
  output.assign(std::istreambuf_iterator<char>(in), {});
  // A command that did not exit normally, for example one ended by a signal, gives -1 and so
  // cannot pass for the 0 of a valid file.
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
  // A leap day with a time of day, followed by the first day of the 1900 date system, a time alone
  // and a negative duration: each takes its own branch in the cell writer.
  ws.set_value(10, 4, DateTime{2024, 2, 29, 13, 45, 30, 0});
  ws.set_value(10, 5, Date{1900, 1, 1});
  ws.set_value(10, 6, Time{6, 0, 0, 0});
  ws.set_value(10, 7, Duration{-90'000'000});
  // The leading blank needs xml:space="preserve", and XML 1.0 does not allow the control character
  // as it stands.
  ws.set_value(10, 8, std::string(" \x01 leading blank"));
  ws.set_default_column_width(12.5);
  book.indexed_colors = {0xFF000000, 0xFFFFFFFF, 0xFFFF0000};
  // A sheet without cells must still give a valid part.
  book.add_sheet("empty");
  std::string output;
  EXPECT_EQ(validate(save(book, "valid.xlsx"), output), 0) << output;
}

// LibreOffice opens the report-like workbook, computes the formulas over the other sheet and
// shows the texts and values as written.
TEST_F(WrittenFile, LibreOfficeComputesTheFormulas) {
  if (!soffice::installed()) GTEST_SKIP() << soffice::kNotInstalled;
  const fs::path file = save(writer_test::report_like_workbook(), "client.xlsx");
  const auto sheets = soffice::sheets_as_csv(file);
  // Asserted rather than expected, because at() below throws for a missing sheet.
  ASSERT_TRUE(sheets.count("data")) << "sheets: " << sheets.size();
  ASSERT_TRUE(sheets.count(writer_test::kDetail));
  const soffice::CsvRows& data = sheets.at("data");
  // Guards the indexing below, which goes up to data[7]. Indexes count from 0, so data[7][0] is
  // cell A8.
  ASSERT_GE(data.size(), 8u);
  EXPECT_EQ(data[0][0], "比較結果");
  EXPECT_EQ(data[3][1], "名前");
  EXPECT_EQ(data[5][1], "い");
  EXPECT_EQ(data[7][0], "4");
  const soffice::CsvRows& detail = sheets.at(writer_test::kDetail);
  ASSERT_GE(detail.size(), 4u);
  EXPECT_EQ(detail[0][1], "3");       // COUNTIF of "x"
  EXPECT_EQ(detail[1][1], "8");       // 1 + 3 + 4
  EXPECT_EQ(detail[2][1], "要確認");  // IF with Japanese texts
  // A text that starts with '=' must stay a text and not turn into a formula.
  EXPECT_EQ(detail[3][0], "=not a formula");
}

}  // namespace
}  // namespace xlsx
