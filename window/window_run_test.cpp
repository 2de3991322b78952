// The window wired to the real reader, comparison run and run log, and the program's start
// without a display.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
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
#include "xlsx/reader.h"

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
    root_->show();
  }
  void TearDown() override { EXPECT_TRUE(wait_until_idle(*root_)); }

  void browse(const fs::path& path) {
    dialogs_.open_answers.push_back(QString::fromStdString(path.string()));
    root_->button1().click();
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
  EXPECT_TRUE(dialogs_.messages.empty());
}

// Started without arguments and without a display, the program says so in one line and ends
// with status 1 instead of aborting.
TEST(ProgramStart, WithoutADisplayOneLineAndStatusOne) {
  const fs::path err = fs::temp_directory_path() / ("velmora_start_" + std::to_string(::getpid()));
  const std::string program = VELMORA_PROGRAM;
  const std::string cases[] = {
      "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM",
      "env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:977",  // named but not there
  };
  for (const std::string& environment : cases) {
    const std::string command =
        environment + " '" + program + "' </dev/null >/dev/null 2>'" + err.string() + "'";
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
