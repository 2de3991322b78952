// The window wired to the real reader, comparison run and run log, and the program's start
// without a display.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "window/control_state.h"
#include "window/test_support.h"
#include "window/velmora_window.h"
#include "xlsx/read/reader.h"
#include "xlsx/write/writer.h"

namespace window {
namespace {

namespace fs = std::filesystem;

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class WindowRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    application();
    // The run log goes to the temporary directory; keep this suite's lines to itself.
    scratch_ = new fs::path(fs::temp_directory_path() /
                            ("velmora_window_run_" + std::to_string(::getpid())));
    fs::create_directories(*scratch_);
    const char* tmpdir = std::getenv("TMPDIR");
    saved_tmpdir_ = new std::string(tmpdir != nullptr ? tmpdir : "");
    ::setenv("TMPDIR", scratch_->c_str(), 1);
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    fs::remove_all(*scratch_, ignored);
    delete scratch_;
    if (saved_tmpdir_->empty()) {
      ::unsetenv("TMPDIR");
    } else {
      ::setenv("TMPDIR", saved_tmpdir_->c_str(), 1);
    }
    delete saved_tmpdir_;
  }

  void SetUp() override {
    root_ = std::make_unique<VelmoraWindow>(standard_services(dialogs_));
    show_unpainted(*root_);
  }
  void TearDown() override { EXPECT_TRUE(wait_until_idle(*root_)); }

  void browse(const fs::path& path) {
    dialogs_.open_answers.push_back(QString::fromStdString(path.string()));
    root_->button1().click();
  }
  void browse_right(const fs::path& path) {
    dialogs_.open_answers.push_back(QString::fromStdString(path.string()));
    root_->right_browse_button().click();
  }
  void submit(const fs::path& output) {
    dialogs_.save_answers.push_back(QString::fromStdString(output.string()));
    root_->button().click();
    ASSERT_TRUE(wait_until_idle(*root_));
  }

  static fs::path* scratch_;
  static std::string* saved_tmpdir_;
  ScriptedDialogs dialogs_;
  std::unique_ptr<VelmoraWindow> root_;
};

fs::path* WindowRun::scratch_ = nullptr;
std::string* WindowRun::saved_tmpdir_ = nullptr;

TEST_F(WindowRun, ComparesTheSampleAndSavesTheReport) {
  const fs::path sample = "examples/sample.xlsx";
  ASSERT_TRUE(fs::exists(sample)) << "run from the repository root";
  browse(sample);
  ASSERT_EQ(root_->dp1().count(), 2);
  EXPECT_EQ(root_->dp1().currentText(), "改訂前");
  root_->dp2().setCurrentIndex(1);
  EXPECT_EQ(root_->dp2().currentText(), "改訂後");

  int furthest = 0;
  QObject::connect(&root_->progress_bar(), &QProgressBar::valueChanged,
                   [&furthest](int value) { furthest = std::max(furthest, value); });
  const fs::path report = *scratch_ / "report.xlsx";
  submit(report);
  EXPECT_EQ(furthest, 1000);  // the run's progress reached the bar
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0], "velmora | " + report.string() + " に保存しました");
  ASSERT_TRUE(fs::exists(report));
  EXPECT_EQ(xlsx::read_worksheet_titles(report),
            (std::vector<std::string>{"velmora", "詳細シート"}));
  EXPECT_EQ(root_->progress_bar().value(), 0);
  EXPECT_TRUE(root_->button().isEnabled());

  // A typed sheet title the workbook lacks: the run's error text with both titles.
  root_->dp2().lineEdit()->setText("無いシート");
  submit(*scratch_ / "never.xlsx");
  ASSERT_EQ(dialogs_.messages.size(), 2u);
  EXPECT_EQ(dialogs_.messages[1],
            "velmora | e: 指定されたシートが存在しませんでした, 改訂前, 無いシート");
  EXPECT_FALSE(fs::exists(*scratch_ / "never.xlsx"));
}

std::vector<std::string> items(const QComboBox& box) {
  std::vector<std::string> list;
  for (int i = 0; i < box.count(); ++i) list.push_back(box.itemText(i).toStdString());
  return list;
}

// The text of a cell of the report, or "" when it holds no text.
std::string text_at(const xlsx::Workbook& book, const std::string& sheet, int row, int col) {
  const xlsx::Worksheet* ws = book.find_sheet(sheet);
  if (ws == nullptr) return "";
  const auto* text = xlsx::get_if<xlsx::Text>(&ws->value(row, col));
  return text != nullptr ? text->str() : "";
}

TEST_F(WindowRun, ComparesWithASecondWorkbook) {
  const fs::path sample = "examples/sample.xlsx";
  ASSERT_TRUE(fs::exists(sample)) << "run from the repository root";
  // The right book shares one title with the sample and has two of its own.
  const fs::path right = *scratch_ / "right.xlsx";
  {
    xlsx::Workbook book;
    int n = 0;
    for (const char* title : {"改訂後", "別シート", "改訂前"}) {
      xlsx::Worksheet& ws = book.add_sheet(title);
      ws.set_value(1, 1, std::string("見出し"));
      ws.set_value(2, 1, std::string("値") + std::to_string(++n));
    }
    xlsx::write_workbook(book, right);
  }
  browse(sample);
  browse_right(right);
  EXPECT_EQ(items(root_->dp1()), (std::vector<std::string>{"改訂前", "改訂後"}));
  EXPECT_EQ(items(root_->dp2()), (std::vector<std::string>{"改訂後", "別シート", "改訂前"}));

  // One pair: the left sheet from the sample, the right one from the second book.
  root_->dp2().setCurrentIndex(1);
  const fs::path one_pair = *scratch_ / "one_pair.xlsx";
  submit(one_pair);
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0], "velmora | " + one_pair.string() + " に保存しました");
  const xlsx::Workbook first = xlsx::read_workbook(one_pair);
  EXPECT_EQ(first.sheet_titles(), (std::vector<std::string>{"velmora", "詳細シート"}));
  EXPECT_NE(text_at(first, "velmora", 5, 3).find(right.string()), std::string::npos)
      << text_at(first, "velmora", 5, 3);
  // The result row names the pair.
  EXPECT_EQ(text_at(first, "velmora", 23, 4), "改訂前");
  EXPECT_EQ(text_at(first, "velmora", 23, 5), "別シート");

  // All sheets: one detail sheet for each of the two shared titles.
  root_->all_sheets_box().click();
  const fs::path all = *scratch_ / "all.xlsx";
  submit(all);
  ASSERT_EQ(dialogs_.messages.size(), 2u);
  EXPECT_EQ(dialogs_.messages[1], "velmora | " + all.string() + " に保存しました");
  EXPECT_EQ(xlsx::read_worksheet_titles(all),
            (std::vector<std::string>{"velmora", "詳細シート", "詳細シート (2)"}));
  EXPECT_FALSE(root_->dp1().isEnabled());

  // Cleared: the sample alone again, both lists from it.
  root_->right_clear_button().click();
  EXPECT_EQ(items(root_->dp2()), (std::vector<std::string>{"改訂前", "改訂後"}));
  EXPECT_TRUE(root_->dp1().isEnabled());
}

// The rows of the detail sheet flagged "x" (column F, from row 5).
int flagged_rows(const xlsx::Workbook& report) {
  int flagged = 0;
  for (int row = 5; row < 5 + 100; ++row) flagged += text_at(report, "詳細シート", row, 6) == "x";
  return flagged;
}

// The options area's fields reach the real run: what they let pass is not flagged, and the
// summary's footer names them.
TEST_F(WindowRun, OptionFieldsDecideWhatCountsAsADifference) {
  // Each row below the header differs in one way that one option lets pass.
  const fs::path book = *scratch_ / "options.xlsx";
  {
    xlsx::Workbook wb;
    xlsx::Worksheet& left = wb.add_sheet("L");
    xlsx::Worksheet& right = wb.add_sheet("R");
    for (xlsx::Worksheet* ws : {&left, &right}) {
      ws->set_value(1, 1, std::string("名前"));
      ws->set_value(1, 2, std::string("値"));
      ws->set_value(1, 3, std::string("更新"));
    }
    left.set_value(2, 1, std::string("Apple"));
    right.set_value(2, 1, std::string("APPLE"));  // case
    left.set_value(3, 1, std::string("pear tree"));
    right.set_value(3, 1, std::string(" pear\u3000 tree"));  // white space
    for (xlsx::Worksheet* ws : {&left, &right}) {
      ws->set_value(4, 1, std::string("plum"));
      ws->set_value(5, 1, std::string("fig"));
    }
    left.set_value(4, 2, 10.0);
    right.set_value(4, 2, 10.2);  // within the tolerance
    left.set_value(5, 3, std::string("09:00"));
    right.set_value(5, 3, std::string("10:00"));  // in an ignored column
    xlsx::write_workbook(wb, book);
  }
  browse(book);
  root_->dp2().setCurrentIndex(1);
  const fs::path plain = *scratch_ / "plain.xlsx";
  submit(plain);
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(flagged_rows(xlsx::read_workbook(plain)), 4);

  OptionsPanel& panel = root_->options_panel();
  panel.toggle().click();
  panel.match_columns().setChecked(true);  // header rows 0: the run takes the first row
  panel.tolerance().setText("0.25");
  panel.ignore_case().setChecked(true);
  panel.ignore_space().setChecked(true);
  panel.ignored_columns().setText("C");
  panel.formulas().setChecked(true);
  const fs::path loose = *scratch_ / "loose.xlsx";
  submit(loose);
  ASSERT_EQ(dialogs_.messages.size(), 2u);
  EXPECT_EQ(dialogs_.messages[1], "velmora | " + loose.string() + " に保存しました");
  const xlsx::Workbook report = xlsx::read_workbook(loose);
  EXPECT_EQ(flagged_rows(report), 0);
  const std::string footer = text_at(report, "velmora", 38, 2);
  EXPECT_TRUE(
      footer.ends_with(" header_rows=1. match_columns. tolerance=0.25. ignore_case. ignore_space. "
                       "ignore_columns=\"C\". formulas."))
      << footer;
}

TEST_F(WindowRun, SavingOverTheInputIsRefusedAndTheInputKept) {
  const fs::path book = *scratch_ / "book.xlsx";
  fs::copy_file("examples/sample.xlsx", book, fs::copy_options::overwrite_existing);
  const std::string before = read_text(book);
  browse(book);
  root_->dp2().setCurrentIndex(1);
  // The save dialog's answer names the book by another path: through "sub/.." and a link.
  fs::create_directories(*scratch_ / "sub");
  fs::create_symlink(book, *scratch_ / "link.xlsx");
  for (const fs::path& chosen : {*scratch_ / "sub" / ".." / "book.xlsx", *scratch_ / "link.xlsx"}) {
    SCOPED_TRACE(chosen.string());
    dialogs_.messages.clear();
    submit(chosen);
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0], "velmora | e: 出力先が入力ファイルと同じです, 改訂前, 改訂後");
    EXPECT_EQ(read_text(book), before);
    EXPECT_TRUE(root_->button().isEnabled());
  }
  fs::remove(*scratch_ / "link.xlsx");
}

TEST_F(WindowRun, AFileThatIsNoWorkbookIsLogged) {
  const fs::path notes = *scratch_ / "notes.xlsx";
  std::ofstream(notes) << "plain text, not a workbook\n";
  browse(notes);
  EXPECT_EQ(root_->entry1().text().toStdString(), notes.string());
  EXPECT_EQ(root_->dp1().count(), 0);
  EXPECT_EQ(root_->dp2().currentText(), "");
  const std::string log = read_text(*scratch_ / "velmora.log");
  EXPECT_NE(log.find(", e, 指定されたファイル（" + notes.string() + "）が開けませんでした\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find(", e, " + notes.string() + ": not a zip package"), std::string::npos) << log;
  // The user is told too: the error text (the reason goes below it in the toolkit's box).
  EXPECT_EQ(dialogs_.messages,
            std::vector<std::string>{"velmora | e: 指定されたファイルを開けませんでした"});
}

// Started without arguments and without a display, the program says so in one line and ends
// with status 1 instead of aborting.
TEST(ProgramStart, WithoutADisplayOneLineAndStatusOne) {
  const fs::path err = fs::temp_directory_path() / ("velmora_start_" + std::to_string(::getpid()));
  const std::string program = VELMORA_PROGRAM;
  struct Case {
    std::string environment, arguments;
  };
  const Case cases[] = {
      {"env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM", ""},
      {"env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:977", ""},  // named but not there
      // A workbook alone, as a file manager opens it with the program, asks for the window too.
      {"env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM", " examples/sample.xlsx"},
  };
  for (const auto& [environment, arguments] : cases) {
    const std::string command = environment + " '" + program + "'" + arguments +
                                " </dev/null >/dev/null 2>'" + err.string() + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << environment;
    EXPECT_EQ(WEXITSTATUS(status), 1) << environment;
    const std::string message = read_text(err);
    EXPECT_TRUE(message.starts_with("velmora: cannot open the window")) << message;
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
  }
  fs::remove(err);
}

}  // namespace
}  // namespace window
