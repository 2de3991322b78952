// What the window says about itself and about what happened: help on every control, the sheet
// titles in full, Enter on a focused button, warnings with their reason, the save dialog beside
// the workbook and the result box with the flagged rows and the report to open.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <stdexcept>

#include "window/control_help.h"
#include "window/test_support.h"
#include "window/velmora_window.h"

namespace window {
namespace {

// The scripted dialogs, also recording warnings and answering the result box.
class RecordingDialogs : public ScriptedDialogs {
 public:
  std::vector<std::string> warnings;  // "text | reason"
  std::vector<std::string> results;   // "text | details"
  // Starts as close, so a test that does not set it gets a result box after which nothing is
  // opened on the desktop.
  ResultChoice choice = ResultChoice::close;

  ResultChoice show_result(QWidget*, const QString&, const QString& text,
                           const QString& details) override {
    calls.push_back("result");
    results.push_back(text.toStdString() + " | " + details.toStdString());
    return choice;
  }
  // Keeps the reason next to the text, so a test can check both in one string; the entry in
  // `calls` also lets a test see that a warning came up at all.
  void show_warning(QWidget*, const QString&, const QString& text, const QString& reason) override {
    calls.push_back("warning");
    warnings.push_back(text.toStdString() + " | " + reason.toStdString());
  }
};

class WindowHelp : public ::testing::Test {
 protected:
  void SetUp() override {
    // Qt needs its application object before the first widget is constructed, so this precedes the
    // window.
    application();
    WindowServices services;
    services.dialogs = &dialogs_;
    // Stands in for the .xlsx reader, so the paths in these tests need not exist on disk. The
    // ending ".txt" selects the failing case; any other path yields the same two titles, one with
    // a trailing space and one long.
    services.worksheet_titles = [](const std::string& path) {
      if (path.ends_with(".txt")) {
        throw std::runtime_error(path + ": not a zip package (an .xlsx file is one)");
      }
      return std::vector<std::string>{"改訂前 ", "とても長いシート名の改訂後のシート"};
    };
    // Looks up result_ at the time of the call, so a test can replace it after the window is
    // built. It runs on the worker thread, so result_ may be changed only while the window is
    // idle.
    services.run = [this](const job::RunRequest& request, const job::RunProgress&) {
      return result_(request);
    };
    services.log = [](std::string_view, std::source_location) {};
    services.open_on_desktop = [this](const std::string& path) { opened_.push_back(path); };
    root_ = std::make_unique<VelmoraWindow>(std::move(services));
    root_->show();
  }
  // The worker is a detached thread that uses the window and, through the services, this fixture's
  // members. It must have ended before they are destroyed.
  void TearDown() override { EXPECT_TRUE(wait_until_idle(*root_)); }

  // The answer is queued first because the click opens the dialog and fills the lists before it
  // returns.
  void browse(const QString& answer) {
    dialogs_.open_answers.push_back(answer);
    root_->button1().click();
  }
  // Queue the save dialog's answer before calling this. A failed ASSERT here leaves only this
  // helper, and the calling test goes on.
  void submit() {
    root_->button().click();
    ASSERT_TRUE(wait_until_idle(*root_));
  }

  // Declared before root_, and so destroyed after it, because the window holds a plain pointer to
  // it.
  RecordingDialogs dialogs_;
  std::unique_ptr<VelmoraWindow> root_;
  std::vector<std::string> opened_;
  std::function<job::RunResult(const job::RunRequest&)> result_ = [](const job::RunRequest& r) {
    report::PairSummary pair;
    pair.left.sheet = r.sname1;
    pair.flagged = 2;
    return job::RunResult{r.sname, {pair}};
  };
};

// One character at or above U+3000 is enough, which takes in kana and kanji: "類" (U+985E) counts,
// while "0.10" or an empty text does not.
bool has_japanese(const QString& text) {
  for (const QChar c : text) {
    if (c.unicode() >= 0x3000) return true;
  }
  return false;
}

TEST_F(WindowHelp, EveryControlSaysWhatItIsInJapanese) {
  // The search is recursive and ignores visibility, so the controls of the closed options area are
  // checked too.
  const QList<QWidget*> controls = root_->findChildren<QWidget*>();
  int described = 0;
  for (QWidget* w : controls) {
    const bool control = qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                         qobject_cast<QAbstractButton*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
                         qobject_cast<QProgressBar*>(w);
    // The drop-downs' and spin boxes' own line edits belong to them.
    if (!control || qobject_cast<QComboBox*>(w->parentWidget()) ||
        qobject_cast<QAbstractSpinBox*>(w->parentWidget())) {
      continue;
    }
    SCOPED_TRACE(w->objectName().toStdString());
    EXPECT_TRUE(has_japanese(w->accessibleName())) << w->accessibleName().toStdString();
    EXPECT_TRUE(has_japanese(w->toolTip())) << w->toolTip().toStdString();
    ++described;
  }
  // Pins the number of controls, so a search that finds too few cannot pass unnoticed. Adding or
  // removing a control means changing this number.
  EXPECT_EQ(described, 21);
  // The threshold's help says what it means and its default.
  EXPECT_NE(root_->dropdown().toolTip().indexOf("0.10"), -1);
  EXPECT_NE(root_->dropdown().toolTip().indexOf("類似度"), -1);
}

TEST_F(WindowHelp, SheetDropDownsShowTheFullTitle) {
  browse("/data/book.xlsx");
  QComboBox& right = root_->dp2();
  right.setCurrentIndex(1);
  EXPECT_TRUE(right.toolTip().endsWith("「とても長いシート名の改訂後のシート」"))
      << right.toolTip().toStdString();
  // A trailing space stays visible inside the brackets.
  EXPECT_TRUE(root_->dp1().toolTip().endsWith("「改訂前 」"))
      << root_->dp1().toolTip().toStdString();
  // The list entry carries the bare title; only the tooltip of the drop-down itself adds the
  // brackets, after the general help text.
  EXPECT_EQ(right.itemData(1, Qt::ToolTipRole).toString(), "とても長いシート名の改訂後のシート");
  EXPECT_TRUE(right.toolTip().startsWith(control_help("dp2").tip));
}

TEST_F(WindowHelp, EnterActivatesTheFocusedButton) {
  dialogs_.open_answers.push_back("/data/book.xlsx");
  // Outside a dialog, Qt normally clicks a focused push button on Space but not on Enter, so the
  // window has to provide this itself.
  root_->button1().setFocus();
  QTest::keyClick(&root_->button1(), Qt::Key_Return);
  EXPECT_EQ(dialogs_.calls, std::vector<std::string>{"open"});
  EXPECT_EQ(root_->entry1().text(), "/data/book.xlsx");

  dialogs_.save_answers.push_back("/out/report.xlsx");
  QTest::keyClick(&root_->button(), Qt::Key_Enter);  // the keypad's Enter as well
  // The result box is opened on behalf of the worker, so the third call is certain to be recorded
  // only once the window is idle.
  ASSERT_TRUE(wait_until_idle(*root_));
  EXPECT_EQ(dialogs_.calls.size(), 3u);  // open, save, result
}

TEST_F(WindowHelp, AFileThatIsNotAWorkbookIsExplained) {
  browse("/data/notes.txt");
  EXPECT_EQ(dialogs_.warnings,
            std::vector<std::string>{"e: 指定されたファイルを開けませんでした | /data/notes.txt: "
                                     "not a zip package (an .xlsx file is one)"});
  EXPECT_EQ(root_->dp1().count(), 0);
}

TEST_F(WindowHelp, SaveDialogStartsBesideTheLeftWorkbook) {
  browse("/data/books/book.xlsx");
  // Only the folder offered to the dialog matters here, so the answer names no file.
  dialogs_.save_answers.push_back("");
  submit();
  EXPECT_EQ(dialogs_.save_folders, std::vector<std::string>{"/data/books"});
}

// The result box: the saved note, the flagged rows, and the report or its folder opened on the
// desktop as the user chooses.
TEST_F(WindowHelp, ResultBoxCountsFlaggedRowsAndOpensTheReport) {
  struct Case {
    Dialogs::ResultChoice choice;
    std::vector<std::string> opened;
  };
  const Case cases[] = {{Dialogs::ResultChoice::close, {}},
                        {Dialogs::ResultChoice::open_report, {"/out/report.xlsx"}},
                        {Dialogs::ResultChoice::open_folder, {"/out"}}};
  browse("/data/book.xlsx");
  for (const Case& c : cases) {
    dialogs_.choice = c.choice;
    // Both records are compared whole, so the entries of the previous round have to go first.
    dialogs_.results.clear();
    opened_.clear();
    dialogs_.save_answers.push_back("/out/report.xlsx");
    submit();
    EXPECT_EQ(dialogs_.results,
              std::vector<std::string>{"/out/report.xlsx に保存しました | x の付いた行: 2 行"});
    EXPECT_EQ(opened_, c.opened);
  }
}

TEST_F(WindowHelp, AFailedRunIsAWarningWithItsReason) {
  browse("/data/book.xlsx");
  // A failed run as the window receives it: an error text starting with "e: ", no sheet pairs, and
  // the reason in its own field.
  result_ = [](const job::RunRequest&) {
    job::RunResult r{"e: 指定されたシートが存在しませんでした", {}};
    r.reason = "no sheet \"X\" in /data/book.xlsx (its sheets: \"改訂前 \")";
    return r;
  };
  dialogs_.save_answers.push_back("/out/report.xlsx");
  submit();
  // The window appends the two chosen titles to the run's text. Both drop-downs still stand on
  // their first entry, so "改訂前 " appears twice, and its trailing space plus the separator's gives
  // two spaces before the bar.
  EXPECT_EQ(dialogs_.warnings, std::vector<std::string>{
                                   "e: 指定されたシートが存在しませんでした, 改訂前 , 改訂前  | "
                                   "no sheet \"X\" in /data/book.xlsx (its sheets: \"改訂前 \")"});
  EXPECT_TRUE(dialogs_.results.empty());
}

TEST_F(WindowHelp, AWorkbookGivenToTheProgramIsChosen) {
  root_->open_workbook("/data/book.xlsx");
  EXPECT_EQ(root_->entry1().text(), "/data/book.xlsx");
  EXPECT_EQ(root_->dp1().count(), 2);
  EXPECT_EQ(root_->dp2().currentText(), "改訂前 ");
  EXPECT_TRUE(dialogs_.calls.empty());  // no dialog asked
}

}  // namespace
}  // namespace window
