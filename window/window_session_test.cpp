// The window through whole sessions, driven by the user's actions: every dialog, the worksheet
// list and the run are scripted behind the window's seams.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>
#include <QToolButton>
#include <chrono>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "window/control_state.h"
#include "window/test_support.h"
#include "window/velmora_window.h"

namespace window {
namespace {

struct RunCall {
  std::string sname, fname, right_book, sname1, sname2, colsstr;
  bool all_sheets = false;
  double threshold = 0;
  bool on_worker = false;
  matching::CompareOptions options = {};
};

class WindowSession : public ::testing::Test {
 protected:
  void SetUp() override {
    application();
    open_window();
  }

  // A new window in place of the current one, as the program opens it.
  void open_window() {
    if (root_) {
      ASSERT_TRUE(wait_until_idle(*root_));
    }
    WindowServices services;
    services.dialogs = &dialogs_;
    services.worksheet_titles = [this](const std::string& path) {
      if (path.ends_with(".txt")) throw std::runtime_error(path + ": not a workbook");
      return path.starts_with("/right/") ? right_titles_ : titles_;
    };
    services.run = [this](const job::RunRequest& request, const job::RunProgress& progress) {
      {
        std::lock_guard lock(mutex_);
        runs_.push_back({request.sname, request.fname, request.right_book, request.sname1,
                         request.sname2, request.colsstr, request.all_sheets, request.threshold,
                         !on_event_thread(), request.options});
      }
      return job::RunResult{run_(request.sname, progress), {}};
    };
    services.log = [this](std::string_view message, std::source_location) {
      log_.emplace_back(message);
    };
    services.abandon_run = [this] {
      if (abandon_run_) abandon_run_();
    };
    root_ = std::make_unique<VelmoraWindow>(std::move(services));
    show_unpainted(*root_);
  }

  void TearDown() override {
    EXPECT_TRUE(wait_until_idle(*root_));
    EXPECT_TRUE(dialogs_.all_on_event_thread);
  }

  void browse(const QString& answer) {
    dialogs_.open_answers.push_back(answer);
    root_->button1().click();
  }

  void browse_right(const QString& answer) {
    dialogs_.open_answers.push_back(answer);
    root_->right_browse_button().click();
  }

  void submit() {
    root_->button().click();
    ASSERT_TRUE(wait_until_idle(*root_));
  }

  // A choice from the threshold list, as the user makes it with the mouse.
  void choose_threshold(const QString& text) {
    QComboBox& box = root_->dropdown();
    const int index = box.findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    box.setCurrentIndex(index);
    emit box.activated(index);
  }

  // Typing into the threshold drop-down's text field, finished with Enter.
  void type_threshold(const QString& text) {
    QComboBox& box = root_->dropdown();
    ASSERT_TRUE(box.isEditable());
    box.lineEdit()->setText(text);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(box.lineEdit(), &enter);
  }

  // The states of all controls in creation order, e.g. "readonly normal readonly ...".
  std::string states() const {
    const auto button = [](const QPushButton& b) { return b.isEnabled() ? "normal" : "disabled"; };
    return std::string(state_name(state_of(root_->entry1()))) + " " + button(root_->button1()) +
           " " + state_name(state_of(root_->dp1())) + " " + state_name(state_of(root_->dp2())) +
           " " + state_name(state_of(root_->dropdown())) + " " +
           state_name(state_of(root_->entry2())) + " " + button(root_->button());
  }

  // The states of the right-workbook controls: right_book_entry right_browse_button
  // right_clear_button all_sheets, the box as "checked" or "unchecked" after its state.
  std::string right_states() const {
    const auto button = [](const QAbstractButton& b) {
      return b.isEnabled() ? "normal" : "disabled";
    };
    const QCheckBox& box = root_->all_sheets_box();
    return std::string(state_name(state_of(root_->right_book_entry()))) + " " +
           button(root_->right_browse_button()) + " " + button(root_->right_clear_button()) + " " +
           button(box) + (box.isChecked() ? " checked" : " unchecked");
  }

  // The fields of the options area, each "name:normal" or "name:disabled", in creation order.
  std::string option_states() const {
    std::string text;
    for (QWidget* field :
         root_->options_panel().findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (field->objectName().isEmpty()) continue;  // the form's labels
      text += (text.empty() ? "" : " ") + field->objectName().toStdString() +
              (field->isEnabled() ? ":normal" : ":disabled");
    }
    return text;
  }

  static std::vector<std::string> items(const QComboBox& box) {
    std::vector<std::string> list;
    for (int i = 0; i < box.count(); ++i) list.push_back(box.itemText(i).toStdString());
    return list;
  }

  std::vector<RunCall> runs() {
    std::lock_guard lock(mutex_);
    return runs_;
  }

  ScriptedDialogs dialogs_;
  std::vector<std::string> titles_ = {"Sheet1", "Sheet2", "Sheet3"};
  // The worksheets of any workbook under /right/.
  std::vector<std::string> right_titles_ = {"右1", "右2"};
  std::function<void()> abandon_run_;
  std::function<std::string(const std::string&, const job::RunProgress&)> run_ =
      [](const std::string& sname, const job::RunProgress&) { return sname; };
  std::vector<std::string> log_;
  std::unique_ptr<VelmoraWindow> root_;

 private:
  std::mutex mutex_;
  std::vector<RunCall> runs_;
};

// entry1 button1 dp1 dp2 dropdown entry2 button
constexpr const char* at_start = "readonly normal readonly readonly readonly readonly normal";
constexpr const char* chosen = "disabled normal readonly readonly readonly readonly normal";
constexpr const char* while_busy = "disabled disabled disabled disabled disabled disabled disabled";
constexpr const char* after_run = "disabled normal normal normal normal disabled normal";

constexpr const char* no_right_book = "readonly normal disabled disabled unchecked";
constexpr const char* right_book = "disabled normal normal normal unchecked";
constexpr const char* right_book_all = "disabled normal normal normal checked";

TEST_F(WindowSession, OpensWithItsControlsInPlace) {
  EXPECT_EQ(states(), at_start);
  EXPECT_EQ(root_->windowTitle(), "velmora");
  EXPECT_TRUE(root_->entry1().text().isEmpty());
  EXPECT_TRUE(root_->entry2().text().isEmpty());
  EXPECT_EQ(root_->dp1().count(), 0);
  EXPECT_EQ(root_->dp1().currentText(), "");
  EXPECT_EQ(root_->dp2().count(), 0);
  EXPECT_EQ(root_->dropdown().count(), 19);
  EXPECT_EQ(root_->dropdown().currentText(), "0.10");
  EXPECT_EQ(root_->dropdown().maxVisibleItems(), 8);
  EXPECT_EQ(root_->button1().text(), "Browse");
  EXPECT_EQ(root_->button().text(), "Submit");
  EXPECT_EQ(root_->progress_bar().value(), 0);

  // Fixed size: the window cannot be resized.
  EXPECT_EQ(root_->minimumSize(), root_->maximumSize());

  // Creation order, which is also the focus order.
  std::vector<std::string> names;
  for (QObject* child : root_->children()) {
    if (child->isWidgetType() && !child->objectName().isEmpty()) {
      names.push_back(child->objectName().toStdString());
    }
  }
  EXPECT_EQ(names, (std::vector<std::string>{
                       "entry1", "button1", "dp1", "dp2", "dropdown", "entry2", "button",
                       "right_book_entry", "right_browse_button", "right_clear_button",
                       "all_sheets", "options_panel", "options_toggle", "progress"}));

  // The grid: the path field spans both sheet drop-downs, Browse stands over the target-column
  // field, the threshold over Submit, the progress bar beneath everything.
  const QRect entry1 = root_->entry1().geometry();
  EXPECT_LT(entry1.bottom(), root_->dp1().geometry().top());
  EXPECT_LE(entry1.left(), root_->dp1().geometry().left());
  EXPECT_GE(entry1.right(), root_->dp2().geometry().right());
  EXPECT_LT(root_->dp1().geometry().right(), root_->dp2().geometry().left());
  EXPECT_LT(entry1.right(), root_->button1().geometry().left());
  EXPECT_LT(root_->button1().geometry().right(), root_->dropdown().geometry().left());
  EXPECT_LT(root_->dp2().geometry().right(), root_->entry2().geometry().left());
  EXPECT_LT(root_->entry2().geometry().right(), root_->button().geometry().left());
  // The right workbook's row lies below them, laid out as the first row, and the all-sheets box
  // below that, above the progress bar.
  const QRect right_book_entry = root_->right_book_entry().geometry();
  EXPECT_LT(root_->button().geometry().bottom(), right_book_entry.top());
  EXPECT_EQ(right_book_entry.left(), entry1.left());
  EXPECT_EQ(right_book_entry.width(), entry1.width());
  EXPECT_EQ(root_->right_browse_button().geometry().left(), root_->button1().geometry().left());
  EXPECT_LT(root_->right_browse_button().geometry().right(),
            root_->right_clear_button().geometry().left());
  EXPECT_LT(right_book_entry.bottom(), root_->all_sheets_box().geometry().top());
  EXPECT_LT(root_->all_sheets_box().geometry().bottom(), root_->progress_bar().geometry().top());
  EXPECT_EQ(root_->right_browse_button().text(), "Browse");
  EXPECT_EQ(root_->right_clear_button().text(), "Clear");
  EXPECT_EQ(root_->all_sheets_box().text(), "全シートを比較");
  EXPECT_TRUE(root_->right_book_entry().text().isEmpty());
  EXPECT_EQ(right_states(), "readonly normal disabled disabled unchecked");
  EXPECT_GT(entry1.width(), 4 * root_->entry2().width());
  EXPECT_EQ(entry1.left(), 3);  // outer spacing

  // The icon is built in, with all its sizes.
  const QList<QSize> sizes = root_->windowIcon().availableSizes();
  for (const int side : {16, 32, 48, 256}) {
    EXPECT_TRUE(sizes.contains(QSize(side, side))) << side;
  }
}

TEST_F(WindowSession, BrowseFillsCancelsAndFails) {
  browse("");  // cancelled before anything was chosen
  EXPECT_EQ(states(), at_start);
  EXPECT_TRUE(root_->entry1().text().isEmpty());

  browse("/data/book.xlsx");
  EXPECT_EQ(states(), chosen);
  EXPECT_EQ(root_->entry1().text(), "/data/book.xlsx");
  EXPECT_EQ(items(root_->dp1()), titles_);
  EXPECT_EQ(items(root_->dp2()), titles_);
  EXPECT_EQ(root_->dp1().currentText(), "Sheet1");
  EXPECT_EQ(root_->dp2().currentText(), "Sheet1");

  root_->dp2().setCurrentIndex(2);
  browse("");  // cancelling keeps path, lists and choices
  EXPECT_EQ(root_->entry1().text(), "/data/book.xlsx");
  EXPECT_EQ(root_->dp2().currentText(), "Sheet3");
  EXPECT_TRUE(log_.empty());

  browse("/data/notes.txt");  // not a workbook: path kept, lists emptied, logged with the reason
  EXPECT_EQ(states(), chosen);
  EXPECT_EQ(root_->entry1().text(), "/data/notes.txt");
  EXPECT_EQ(root_->dp1().count(), 0);
  EXPECT_EQ(root_->dp1().currentText(), "");
  EXPECT_EQ(root_->dp2().currentText(), "");
  EXPECT_EQ(log_,
            (std::vector<std::string>{"e, 指定されたファイル（/data/notes.txt）が開けませんでした",
                                      "e, /data/notes.txt: not a workbook"}));

  titles_ = {"唯一のシート"};  // one worksheet: both sides show it
  browse("/data/one.xlsx");
  EXPECT_EQ(root_->dp1().currentText(), "唯一のシート");
  EXPECT_EQ(root_->dp2().currentText(), "唯一のシート");

  dialogs_.save_answers.push_back("/out/same.xlsx");
  submit();  // and Submit compares that sheet with itself
  ASSERT_EQ(runs().size(), 1u);
  EXPECT_EQ(runs()[0].sname1, "唯一のシート");
  EXPECT_EQ(runs()[0].sname2, "唯一のシート");

  // Only the dialogs asked for were opened, and no message box but the failed open's warning
  // and the result.
  EXPECT_EQ(dialogs_.calls.size(), 8u);
  EXPECT_EQ(dialogs_.messages.size(), 2u);
}

// The options area is closed until its toggle opens it; its fields go into the run, locked while
// it goes on, and a key text that does not parse stops the run before the save dialog.
TEST_F(WindowSession, OptionsAreaOpensOnRequestAndFeedsTheRun) {
  OptionsPanel& panel = root_->options_panel();
  const QSize closed = root_->size();
  EXPECT_FALSE(panel.isVisible());
  EXPECT_FALSE(panel.toggle().isChecked());
  EXPECT_EQ(panel.toggle().text(), "詳細設定");
  // The toggle shares the all-sheets box's row, so the closed window keeps its height.
  EXPECT_EQ(panel.toggle().geometry().center().y(),
            root_->all_sheets_box().geometry().center().y());

  panel.toggle().click();
  ASSERT_TRUE(panel.isVisible());
  EXPECT_GT(root_->height(), closed.height());
  EXPECT_EQ(root_->minimumSize(), root_->maximumSize());
  EXPECT_LT(root_->all_sheets_box().geometry().bottom(), panel.geometry().top());
  EXPECT_LT(panel.geometry().bottom(), root_->progress_bar().geometry().top());

  browse("/data/book.xlsx");
  const struct {
    int header_rows;
    const char* key;
    bool sent;
  } cases[] = {{0, "", true}, {2, "A,C", true}, {1, "1", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    panel.header_rows().setValue(c.header_rows);
    panel.key_columns().setText(QString::fromUtf8(c.key));
    const std::size_t runs_before = runs().size();
    const std::size_t messages_before = dialogs_.messages.size();
    dialogs_.save_answers = {"/out/report.xlsx"};
    submit();
    EXPECT_TRUE(panel.header_rows().isEnabled());
    ASSERT_EQ(runs().size() - runs_before, c.sent ? 1u : 0u);
    if (!c.sent) {
      ASSERT_EQ(dialogs_.messages.size(), messages_before + 1);
      EXPECT_EQ(dialogs_.messages.back(), "velmora | e: キー列の指定が正しくありません（1）");
      EXPECT_EQ(dialogs_.save_answers.size(), 1u);  // no save dialog
      continue;
    }
    const matching::CompareOptions sent = runs().back().options;  // runs() is a copy
    EXPECT_EQ(sent.header_rows, c.header_rows);
    EXPECT_EQ(sent.key_text, c.key);
    EXPECT_EQ(sent.keyed(), c.key[0] != '\0');
  }

  panel.toggle().click();
  EXPECT_FALSE(panel.isVisible());
  EXPECT_EQ(root_->size(), closed);
}

// The options a run received in one line: "H<header rows>", then each setting that is on.
std::string settings(const matching::CompareOptions& o) {
  std::ostringstream text;
  text << "H" << o.header_rows;
  if (o.keyed()) text << " key=" << o.key_text;
  if (o.match_columns) text << " match";
  if (o.tolerance_abs) text << " abs=" << *o.tolerance_abs;
  if (o.tolerance_rel) text << " rel=" << *o.tolerance_rel;
  if (o.ignore_case) text << " case";
  if (o.ignore_space) text << " space";
  if (!o.ignored_columns.empty()) {
    text << " ignore=" << o.ignored_columns_text << ":";
    for (int c : o.ignored_columns) text << " " << c;
  }
  if (o.formulas) text << " formulas";
  return text.str();
}

// Each field of the options area reaches the run as its command-line option would; a text that
// does not parse, or ignored columns that leave no target column, stop the run before the save
// dialog with an error text that names the field, and the log keeps it.
TEST_F(WindowSession, EveryOptionFieldReachesTheRunOrStopsIt) {
  OptionsPanel& panel = root_->options_panel();
  panel.toggle().click();
  browse("/data/book.xlsx");
  using Set = std::function<void(OptionsPanel&)>;
  const auto text = [](QLineEdit& (OptionsPanel::*field)() const, const char* typed) {
    return Set([field, typed](OptionsPanel& p) { (p.*field)().setText(QString::fromUtf8(typed)); });
  };
  const auto check = [](QCheckBox& (OptionsPanel::*box)() const) {
    return Set([box](OptionsPanel& p) { (p.*box)().setChecked(true); });
  };
  const auto header_rows = [](int n) {
    return Set([n](OptionsPanel& p) { p.header_rows().setValue(n); });
  };
  struct Case {
    std::vector<Set> set;
    const char* target_columns;  // typed at threshold 1.00; "" leaves the threshold at 0.10
    const char* outcome;         // the run's options, or the error text when there is no run
  };
  const Case cases[] = {
      {{}, "", "H0"},
      {{text(&OptionsPanel::tolerance, "0.25")}, "", "H0 abs=0.25"},
      {{text(&OptionsPanel::tolerance, " 0,0.5 ")}, "", "H0 abs=0 rel=0.5"},
      {{check(&OptionsPanel::ignore_case)}, "", "H0 case"},
      {{check(&OptionsPanel::ignore_space)}, "", "H0 space"},
      {{text(&OptionsPanel::ignored_columns, "E,b:c")}, "", "H0 ignore=E,b:c: 2 3 5"},
      {{check(&OptionsPanel::formulas)}, "", "H0 formulas"},
      // Columns matched by their header: the first row is the header unless told otherwise.
      {{check(&OptionsPanel::match_columns)}, "", "H1 match"},
      {{check(&OptionsPanel::match_columns), header_rows(2)}, "", "H2 match"},
      {{header_rows(1), text(&OptionsPanel::key_columns, "A"), check(&OptionsPanel::match_columns),
        text(&OptionsPanel::tolerance, "1e-9"), check(&OptionsPanel::ignore_case),
        check(&OptionsPanel::ignore_space), text(&OptionsPanel::ignored_columns, "C"),
        check(&OptionsPanel::formulas)},
       "A:D",
       "H1 key=A match abs=1e-09 case space ignore=C: 3 formulas"},
      {{text(&OptionsPanel::tolerance, "0.1;0.2")},
       "",
       "e: 許容差の指定が正しくありません（0.1;0.2）"},
      {{text(&OptionsPanel::tolerance, "-1")}, "", "e: 許容差の指定が正しくありません（-1）"},
      {{text(&OptionsPanel::tolerance, "1,")}, "", "e: 許容差の指定が正しくありません（1,）"},
      {{text(&OptionsPanel::ignored_columns, "C:1")},
       "",
       "e: 無視する列の指定が正しくありません（C:1）"},
      {{text(&OptionsPanel::ignored_columns, "B:C")},
       "A/C",
       "e: 無視する列を除くと対象列に比較する列が残っていません（B:C）"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.outcome);
    // Every field back at its default, then the case's fields.
    panel.header_rows().setValue(0);
    for (QLineEdit* edit : {&panel.key_columns(), &panel.tolerance(), &panel.ignored_columns()}) {
      edit->clear();
    }
    for (QCheckBox* box :
         {&panel.match_columns(), &panel.ignore_case(), &panel.ignore_space(), &panel.formulas()}) {
      box->setChecked(false);
    }
    for (const Set& set : c.set) set(panel);
    choose_threshold(*c.target_columns != '\0' ? "1.00" : "0.10");
    root_->entry2().setText(QString::fromUtf8(c.target_columns));

    const std::size_t runs_before = runs().size();
    const std::size_t messages_before = dialogs_.messages.size();
    dialogs_.save_answers = {"/out/report.xlsx"};
    submit();
    const bool refused = std::string_view(c.outcome).starts_with("e: ");
    ASSERT_EQ(runs().size() - runs_before, refused ? 0u : 1u);
    if (refused) {
      ASSERT_EQ(dialogs_.messages.size(), messages_before + 1);
      EXPECT_EQ(dialogs_.messages.back(), std::string("velmora | ") + c.outcome);
      EXPECT_EQ(dialogs_.save_answers.size(), 1u);  // no save dialog
      EXPECT_EQ(log_.back(), "e, " + std::string(c.outcome).substr(3));
      continue;
    }
    const RunCall sent = runs().back();  // runs() is a copy
    EXPECT_EQ(settings(sent.options), c.outcome);
    EXPECT_EQ(sent.colsstr, c.target_columns);
  }
  choose_threshold("0.10");
}

TEST_F(WindowSession, RightBookListsItsOwnSheetsUntilCleared) {
  browse("/data/book.xlsx");
  browse_right("");  // cancelled: nothing changes
  EXPECT_EQ(right_states(), no_right_book);
  EXPECT_EQ(items(root_->dp2()), titles_);

  browse_right("/right/other.xlsx");
  EXPECT_EQ(states(), chosen);
  EXPECT_EQ(right_states(), right_book);
  EXPECT_EQ(root_->right_book_entry().text(), "/right/other.xlsx");
  EXPECT_EQ(items(root_->dp1()), titles_);
  EXPECT_EQ(items(root_->dp2()), right_titles_);
  EXPECT_EQ(root_->dp2().currentText(), "右1");

  // Another first workbook refills the left list only.
  titles_ = {"新1", "新2"};
  root_->dp2().setCurrentIndex(1);
  browse("/data/new.xlsx");
  EXPECT_EQ(items(root_->dp1()), titles_);
  EXPECT_EQ(items(root_->dp2()), right_titles_);
  EXPECT_EQ(root_->dp2().currentText(), "右2");

  // A right file that is no workbook: its path kept, the right list emptied, logged with the
  // reason.
  browse_right("/right/notes.txt");
  EXPECT_EQ(root_->right_book_entry().text(), "/right/notes.txt");
  EXPECT_EQ(right_states(), right_book);
  EXPECT_EQ(root_->dp2().count(), 0);
  EXPECT_EQ(root_->dp2().currentText(), "");
  EXPECT_EQ(items(root_->dp1()), titles_);
  EXPECT_EQ(log_,
            (std::vector<std::string>{"e, 指定されたファイル（/right/notes.txt）が開けませんでした",
                                      "e, /right/notes.txt: not a workbook"}));

  root_->all_sheets_box().click();
  root_->right_clear_button()
      .click();  // Clear: both lists from the first workbook again, box unchecked
  EXPECT_EQ(right_states(), no_right_book);
  EXPECT_TRUE(root_->right_book_entry().text().isEmpty());
  EXPECT_EQ(states(), chosen);
  EXPECT_EQ(items(root_->dp1()), titles_);
  EXPECT_EQ(items(root_->dp2()), titles_);
  EXPECT_EQ(root_->dp2().currentText(), "新1");

  // And a Browse fills both lists, as with one workbook.
  titles_ = {"唯一"};
  browse("/data/one.xlsx");
  EXPECT_EQ(items(root_->dp2()), titles_);
}

// What Submit passes for each way of choosing the books and the all-sheets box, and the state of
// the right-workbook controls and sheet lists before the run and after it.
TEST_F(WindowSession, RequestCarriesTheRightBookAndAllSheets) {
  struct Sent {
    std::string right_book;
    bool all_sheets;
    std::string sname1, sname2;
  };
  struct Case {
    const char* name;
    std::vector<std::function<void()>> steps;  // the user's actions, in order
    const char* right_controls;
    bool sheet_lists_enabled;
    std::optional<Sent> sent;  // none: Submit runs nothing
  };
  const auto book = [this] { browse("/data/book.xlsx"); };
  const auto right = [this] { browse_right("/right/r.xlsx"); };
  const auto bad_right = [this] { browse_right("/right/bad.txt"); };
  const auto all = [this] { root_->all_sheets_box().click(); };
  const auto clear = [this] { root_->right_clear_button().click(); };
  const auto second_right_sheet = [this] { root_->dp2().setCurrentIndex(1); };
  const Sent one_book{"", false, "Sheet1", "Sheet1"};
  const Case cases[] = {
      {"one workbook", {book}, no_right_book, true, one_book},
      {"all-sheets box without a right workbook", {book, all}, no_right_book, true, one_book},
      {"right workbook",
       {book, right, second_right_sheet},
       right_book,
       true,
       Sent{"/right/r.xlsx", false, "Sheet1", "右2"}},
      {"right workbook chosen first",
       {right, book},
       right_book,
       true,
       Sent{"/right/r.xlsx", false, "Sheet1", "右1"}},
      {"right workbook alone", {right}, right_book, true, std::nullopt},
      {"all sheets",
       {book, right, all},
       right_book_all,
       false,
       Sent{"/right/r.xlsx", true, "Sheet1", "右1"}},
      {"all sheets unchecked again",
       {book, right, all, all},
       right_book,
       true,
       Sent{"/right/r.xlsx", false, "Sheet1", "右1"}},
      {"all sheets, then cleared", {book, right, all, clear}, no_right_book, true, one_book},
      {"right file that is no workbook", {book, bad_right}, right_book, true, std::nullopt},
      // The sheet lists do not matter then; the run reports what it finds in the books.
      {"all sheets with a right file that is no workbook",
       {book, bad_right, all},
       right_book_all,
       false,
       Sent{"/right/bad.txt", true, "Sheet1", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open_window();
    const std::size_t runs_before = runs().size();
    for (const auto& step : c.steps) step();
    EXPECT_EQ(right_states(), c.right_controls);
    EXPECT_EQ(root_->dp1().isEnabled(), c.sheet_lists_enabled);
    EXPECT_EQ(root_->dp2().isEnabled(), c.sheet_lists_enabled);

    dialogs_.save_answers = {"/out/report.xlsx"};
    submit();
    // The right-workbook controls and the sheet lists come back as they were.
    EXPECT_EQ(right_states(), c.right_controls);
    EXPECT_EQ(root_->dp1().isEnabled(), c.sheet_lists_enabled);
    EXPECT_EQ(root_->dp2().isEnabled(), c.sheet_lists_enabled);
    EXPECT_TRUE(root_->button().isEnabled());
    EXPECT_TRUE(root_->button1().isEnabled());

    const std::vector<RunCall> all_runs = runs();
    ASSERT_EQ(all_runs.size() - runs_before, c.sent ? 1u : 0u);
    if (!c.sent) continue;
    const RunCall& run = all_runs.back();
    EXPECT_EQ(run.fname, "/data/book.xlsx");
    EXPECT_EQ(run.right_book, c.sent->right_book);
    EXPECT_EQ(run.all_sheets, c.sent->all_sheets);
    EXPECT_EQ(run.sname1, c.sent->sname1);
    EXPECT_EQ(run.sname2, c.sent->sname2);
  }
}

TEST_F(WindowSession, UncheckingAfterARunGivesBackEditableSheetLists) {
  browse("/data/book.xlsx");
  browse_right("/right/r.xlsx");
  root_->all_sheets_box().click();
  EXPECT_EQ(state_of(root_->dp1()), ControlState::disabled);
  dialogs_.save_answers = {"/out/a.xlsx"};
  submit();
  EXPECT_EQ(state_of(root_->dp1()), ControlState::disabled);
  EXPECT_EQ(state_of(root_->dp2()), ControlState::disabled);
  root_->all_sheets_box().click();
  // As after any run: the sheet drop-downs take typed text.
  EXPECT_EQ(states(), after_run);
  EXPECT_EQ(right_states(), right_book);
  root_->right_clear_button().click();
  EXPECT_EQ(states(), after_run);
  EXPECT_EQ(root_->dp2().currentText(), "Sheet1");
}

TEST_F(WindowSession, ThresholdChoicesSwitchTheTargetColumnField) {
  choose_threshold("1.00");
  EXPECT_EQ(state_of(root_->entry2()), ControlState::normal);
  root_->entry2().setText("A:C");
  choose_threshold("1.00");  // a renewed choice empties it too
  EXPECT_EQ(state_of(root_->entry2()), ControlState::normal);
  EXPECT_TRUE(root_->entry2().text().isEmpty());
  root_->entry2().setText("B");
  choose_threshold("0.50");
  EXPECT_EQ(state_of(root_->entry2()), ControlState::disabled);
  EXPECT_TRUE(root_->entry2().text().isEmpty());
  choose_threshold("0.10");
  EXPECT_EQ(state_of(root_->entry2()), ControlState::disabled);
  EXPECT_EQ(state_of(root_->dropdown()), ControlState::readonly);
}

TEST_F(WindowSession, SubmitWithoutWorkbookRestoresAtOnce) {
  submit();
  EXPECT_TRUE(dialogs_.calls.empty());
  EXPECT_TRUE(runs().empty());
  EXPECT_EQ(states(), "readonly normal normal normal normal disabled normal");
  EXPECT_FALSE(root_->busy());

  browse("/data/notes.txt");  // a failed open leaves empty sheet texts: again nothing happens
  submit();
  // The failed open's warning is the only message.
  EXPECT_EQ(dialogs_.calls, (std::vector<std::string>{"open", "message"}));
  EXPECT_TRUE(runs().empty());
}

TEST_F(WindowSession, CancelledSaveRunsNothing) {
  browse("/data/book.xlsx");
  submit();
  ASSERT_EQ(dialogs_.calls.size(), 2u);
  EXPECT_TRUE(
      std::regex_match(dialogs_.calls[1], std::regex(R"(save \d{12}_velmora_t0\.10_result\.xlsx)")))
      << dialogs_.calls[1];
  EXPECT_TRUE(runs().empty());
  EXPECT_TRUE(dialogs_.messages.empty());
  EXPECT_EQ(states(), after_run);
}

TEST_F(WindowSession, RunOnTheWorkerWithProgressAndBusyGuard) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  run_ = [released](const std::string& sname, const job::RunProgress& progress) {
    progress(0.5);
    released.wait();
    progress(1.0);
    return sname;
  };
  const QSize size = root_->size();
  browse("/data/book.xlsx");
  root_->dp2().setCurrentIndex(1);
  dialogs_.save_answers.push_back("/out/report.xlsx");
  root_->button().click();

  ASSERT_TRUE(wait_for([&] { return root_->progress_bar().value() == 500; }));
  EXPECT_EQ(states(), while_busy);
  EXPECT_EQ(right_states(), "readonly disabled disabled disabled unchecked");
  EXPECT_EQ(option_states(),
            "header_rows:disabled key_columns:disabled match_columns:disabled "
            "tolerance:disabled ignore_case:disabled ignore_space:disabled "
            "ignored_columns:disabled formulas:disabled");
  EXPECT_TRUE(root_->options_panel().toggle().isEnabled());
  root_->on_button_click();  // a second Submit while the first runs
  EXPECT_EQ(dialogs_.messages, std::vector<std::string>{"velmora | 処理中です"});
  EXPECT_EQ(states(), while_busy);
  release.set_value();
  ASSERT_TRUE(wait_until_idle(*root_));

  const std::vector<RunCall> all_runs = runs();
  ASSERT_EQ(all_runs.size(), 1u);
  const RunCall& run = all_runs[0];
  EXPECT_TRUE(run.on_worker);
  EXPECT_EQ(run.sname, "/out/report.xlsx");
  EXPECT_EQ(run.fname, "/data/book.xlsx");
  EXPECT_EQ(run.sname1, "Sheet1");
  EXPECT_EQ(run.sname2, "Sheet2");
  EXPECT_DOUBLE_EQ(run.threshold, 0.1);
  EXPECT_EQ(run.colsstr, "");
  EXPECT_EQ(run.right_book, "");
  EXPECT_FALSE(run.all_sheets);
  EXPECT_EQ(dialogs_.messages.back(), "velmora | /out/report.xlsx に保存しました");
  EXPECT_EQ(states(), after_run);
  EXPECT_EQ(right_states(), no_right_book);
  EXPECT_EQ(root_->progress_bar().value(), 0);  // idle again
  EXPECT_EQ(root_->size(), size);
  EXPECT_EQ(option_states(),
            "header_rows:normal key_columns:normal match_columns:normal tolerance:normal "
            "ignore_case:normal ignore_space:normal ignored_columns:normal formulas:normal");
}

TEST_F(WindowSession, TargetColumnsAtFullThresholdSurviveRunsAndTyping) {
  browse("/data/book.xlsx");
  choose_threshold("1.00");
  root_->entry2().setText("A:C,E");
  dialogs_.save_answers = {"/out/a.xlsx", "/out/b.xlsx", "/out/c.xlsx"};
  submit();
  EXPECT_EQ(states(), "disabled normal normal normal normal normal normal");
  EXPECT_EQ(root_->entry2().text(), "A:C,E");
  submit();  // the same text goes to the next run

  // Typing a threshold (Enter included) is no list choice: the field keeps its state and text,
  // and the typed text names the suggested file and feeds the run.
  type_threshold("0.50");
  EXPECT_EQ(state_of(root_->entry2()), ControlState::normal);
  EXPECT_EQ(root_->entry2().text(), "A:C,E");
  type_threshold("1.00");
  EXPECT_EQ(root_->entry2().text(), "A:C,E");
  type_threshold("0.5");
  submit();

  ASSERT_EQ(runs().size(), 3u);
  for (const RunCall& run : runs()) EXPECT_EQ(run.colsstr, "A:C,E");
  EXPECT_DOUBLE_EQ(runs()[0].threshold, 1.0);
  EXPECT_DOUBLE_EQ(runs()[2].threshold, 0.5);
  const std::string& last_save = dialogs_.calls[dialogs_.calls.size() - 2];
  EXPECT_TRUE(last_save.ends_with("_velmora_t0.5_result.xlsx")) << last_save;
  // After a run at a typed threshold other than "1.00" the field is disabled, its text kept.
  EXPECT_EQ(state_of(root_->entry2()), ControlState::disabled);
  EXPECT_EQ(root_->entry2().text(), "A:C,E");
}

TEST_F(WindowSession, TypedSheetTitleReachesTheRunAndItsErrorText) {
  browse("/data/book.xlsx");
  dialogs_.save_answers = {"/out/a.xlsx", "/out/b.xlsx"};
  submit();
  // From the first run on the sheet drop-downs take typed text.
  root_->dp2().lineEdit()->setText("無いシート");
  run_ = [](const std::string&, const job::RunProgress&) {
    return std::string("e: 指定されたシートが存在しませんでした");
  };
  submit();
  ASSERT_EQ(runs().size(), 2u);
  EXPECT_EQ(runs()[1].sname2, "無いシート");
  EXPECT_EQ(dialogs_.messages.back(),
            "velmora | e: 指定されたシートが存在しませんでした, Sheet1, 無いシート");
  EXPECT_EQ(states(), after_run);
}

TEST_F(WindowSession, FailuresInsideTheWorkerAreShownAndClearTheBusyState) {
  browse("/data/book.xlsx");
  dialogs_.save_answers = {"/out/a.xlsx"};
  run_ = [](const std::string&, const job::RunProgress&) -> std::string {
    throw std::runtime_error("book.xlsx: xl/worksheets/sheet1.xml:\n  bad cell reference");
  };
  submit();
  EXPECT_EQ(dialogs_.messages,
            std::vector<std::string>{"velmora | e: 処理中にエラーが発生しました: book.xlsx: "
                                     "xl/worksheets/sheet1.xml: bad cell reference"});
  EXPECT_EQ(states(), after_run);
  EXPECT_FALSE(root_->busy());
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_TRUE(log_[0].starts_with("e, 処理中にエラーが発生しました")) << log_[0];

  // A typed threshold that is no number: no save dialog, no run, a message, controls back.
  type_threshold("abc");
  dialogs_.calls.clear();
  submit();
  EXPECT_EQ(dialogs_.calls, std::vector<std::string>{"message"});
  EXPECT_EQ(dialogs_.messages.back(), "velmora | e: しきい値が数値ではありません（abc）");
  EXPECT_EQ(runs().size(), 1u);
  EXPECT_EQ(states(), after_run);
  EXPECT_FALSE(root_->busy());
}

// A call the worker makes on the event thread that throws: the failure comes back to the worker,
// which shows it and frees the controls; it never unwinds through the event loop.
TEST_F(WindowSession, FailureOfACallOnTheEventThreadComesBackToTheWorker) {
  browse("/data/book.xlsx");
  dialogs_.save_dialog_fails = true;
  submit();
  EXPECT_EQ(dialogs_.messages,
            std::vector<std::string>{
                "velmora | e: 処理中にエラーが発生しました: the save dialog failed"});
  EXPECT_TRUE(runs().empty());
  EXPECT_EQ(states(), after_run);
  EXPECT_FALSE(root_->busy());
}

TEST_F(WindowSession, ClosingEndsTheProcessAtOnceEvenDuringARun) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        run_ = [](const std::string& sname, const job::RunProgress&) {
          std::promise<void>().get_future().wait();  // never returns
          return sname;
        };
        browse("/data/book.xlsx");
        dialogs_.save_answers.push_back("/out/never.xlsx");
        root_->button().click();
        wait_for([&] { return !runs().empty(); });
        root_->close();
        std::_Exit(3);  // not reached
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(states(), at_start);  // this process carried on untouched
}

TEST_F(WindowSession, ClosingDuringARunAbandonsItsHalfWrittenSave) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        run_ = [](const std::string& sname, const job::RunProgress&) {
          std::promise<void>().get_future().wait();  // never returns
          return sname;
        };
        abandon_run_ = [] { std::_Exit(4); };  // shows that closing got here
        browse("/data/book.xlsx");
        dialogs_.save_answers.push_back("/out/never.xlsx");
        root_->button().click();
        wait_for([&] { return !runs().empty(); });
        root_->close();
        std::_Exit(3);  // not reached
      },
      ::testing::ExitedWithCode(4), "");
}

}  // namespace
}  // namespace window
