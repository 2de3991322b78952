/*
 * Lays out the main window and carries one comparison from Submit to the result dialog. Browse
 * fills the sheet lists; Submit locks the controls and starts a detached worker, which copies the
 * control texts, checks them, asks for a save path, runs the comparison through the injected
 * services and reports the outcome. The worker reaches controls and dialogs only through calls_,
 * which executes them on the event thread in the order given. thread_running_ admits one run at a
 * time and is cleared after the controls are restored. Closing the window ends the process, even
 * during a run.
 */
#include "window/velmora_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>

#include "job/failure_reason.h"
#include "report/constants.h"
#include "window/control_help.h"
#include "window/control_state.h"
#include "window/event_thread_calls.h"
#include "window/resource_path.h"
#include "window/window_texts.h"

namespace window {

namespace {

// The bar's full value; progress fractions from 0 to 1 are scaled to it.
constexpr int progress_steps = 1000;

// The length is passed along because a string_view need not end in a null character.
QString qt_text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Paths go to the file system as the platform's file-name bytes, not as display text.
std::string file_name_bytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

// Runs `call` on the event thread and waits for its result; the worker's only way to reach a
// control or a dialog. A failure of the call comes back to the waiting thread (EventThreadCalls).
template <class Call>
auto on_event_thread(EventThreadCalls& calls, Call&& call) {
  using Result = std::invoke_result_t<Call&>;
  // A void call has no result to store, so it needs a branch of its own.
  if constexpr (std::is_void_v<Result>) {
    calls.run([&call] { call(); });
  } else {
    // Result must be default-constructible and assignable. Capturing locals by reference works
    // because run() does not return before the call is finished. On the event thread itself run()
    // executes the call at once, so these helpers serve both threads.
    Result result{};
    calls.run([&result, &call] { result = call(); });
    return result;
  }
}

// A character-count width: `chars` digits of the control's font plus the frame its style draws.
void set_width_in_chars(QLineEdit& edit, int chars) {
  const QFontMetrics metrics = edit.fontMetrics();
  // QLineEdit's own size hint is 17 'x' wide plus the frame; keep the frame, change the text part.
  const int frame = edit.sizeHint().width() - 17 * metrics.horizontalAdvance(QLatin1Char('x'));
  // With an 'x' 7 pixels wide and a size hint of 125, the frame is 125 - 119 = 6; 40 digits of 8
  // pixels then give 326. The max keeps a style whose hint is below 17 'x' from shrinking the text
  // part.
  edit.setFixedWidth(chars * metrics.horizontalAdvance(QLatin1Char('0')) + std::max(frame, 0));
}

void set_width_in_chars(QComboBox& box, int chars) {
  box.setMinimumContentsLength(chars);
  // With this policy the width follows from `chars` and not from the longest item, so a long sheet
  // title cannot widen the window. The size hint is read only after both settings are made.
  box.setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  box.setFixedWidth(box.sizeHint().width());
}

QComboBox* new_drop_down(QWidget* parent, const char* name, int chars) {
  auto* box = new QComboBox(parent);
  box->setObjectName(QLatin1String(name));
  box->setMaxVisibleItems(8);
  // Text typed into the box while it is editable is not added to its list.
  box->setInsertPolicy(QComboBox::NoInsert);
  set_width_in_chars(*box, chars);
  set_state(*box, ControlState::readonly);
  return box;
}

QLineEdit* new_entry(QWidget* parent, const char* name, int chars) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QLatin1String(name));
  set_width_in_chars(*edit, chars);
  set_state(*edit, ControlState::readonly);
  return edit;
}

QPushButton* new_button(QWidget* parent, const char* name, const char* text) {
  auto* button = new QPushButton(QLatin1String(text), parent);
  button->setObjectName(QLatin1String(name));
  button->setAutoDefault(false);
  return button;
}

// One grid cell with its own outer spacing, in pixels on each side.
void place(QGridLayout& grid, QWidget* control, int row, int column, int column_span, int pad_x,
           int pad_y) {
  // The window's grid has no margins or spacing, so this wrapping layout supplies them for each
  // cell.
  auto* cell = new QHBoxLayout;
  cell->setContentsMargins(pad_x, pad_y, pad_x, pad_y);
  cell->addWidget(control);
  grid.addLayout(cell, row, column, 1, column_span);
}

// A drop-down's list becomes `titles`, the first shown (an empty text when there are none).
void fill_sheet_list(QComboBox& box, const std::vector<std::string>& titles) {
  box.clear();
  for (const std::string& title : titles) box.addItem(qt_text(title));
  box.setCurrentIndex(titles.empty() ? -1 : 0);
  // An editable box can hold typed text that belongs to no item, so it is emptied explicitly.
  // compare_once relies on an empty text to mean that no sheet is chosen.
  if (titles.empty() && box.isEditable()) box.setEditText(QString());
  set_title_tips(box);
}

// Compares the shown text, not the index, so typing the same text counts as choosing the item.
bool is_all_columns(const QComboBox& dropdown) {
  return dropdown.currentText() == qt_text(all_columns_threshold);
}

std::tm local_now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // compare_once calls this on the worker thread; localtime_r fills the caller's buffer, where
  // localtime would use one shared by all threads.
  localtime_r(&now, &local);
  return local;
}

}  // namespace

QIcon velmora_icon() {
  // An icon file beside the executable takes precedence over the one built into the program.
  const QString beside_program = QFile::decodeName(get_resource_path("icon.ico").c_str());
  if (QFileInfo::exists(beside_program)) {
    QIcon icon(beside_program);
    // QIcon accepts a file it cannot decode without reporting an error. An empty size list reveals
    // that, and the built-in icon is used instead.
    if (!icon.availableSizes().isEmpty()) return icon;
  }
  return QIcon(QStringLiteral(":/velmora/icon.ico"));
}

VelmoraWindow::VelmoraWindow(WindowServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), calls_(new EventThreadCalls(this)) {
  setWindowTitle(qt_text(report::toolname));
  setWindowIcon(velmora_icon());

  // Creation order is also the keyboard focus order.
  entry1_ = new_entry(this, "entry1", 40);
  button1_ = new_button(this, "button1", "Browse");
  dp1_ = new_drop_down(this, "dp1", 12);
  dp2_ = new_drop_down(this, "dp2", 12);
  dropdown_ = new_drop_down(this, "dropdown", 4);
  for (const std::string& text : threshold_texts()) dropdown_->addItem(qt_text(text));
  dropdown_->setCurrentIndex(0);
  entry2_ = new_entry(this, "entry2", 6);
  button_ = new_button(this, "button", "Submit");
  right_book_entry_ = new_entry(this, "right_book_entry", 40);
  right_book_entry_->setPlaceholderText(QStringLiteral("右シートのブック（省略可）"));
  right_browse_button_ = new_button(this, "right_browse_button", "Browse");
  right_clear_button_ = new_button(this, "right_clear_button", "Clear");
  all_sheets_box_ = new QCheckBox(QStringLiteral("全シートを比較"), this);
  all_sheets_box_->setObjectName(QStringLiteral("all_sheets"));
  options_ = new OptionsPanel(this);
  progress_ = new QProgressBar(this);
  progress_->setObjectName(QStringLiteral("progress"));
  progress_->setRange(0, progress_steps);
  progress_->setValue(0);
  progress_->setTextVisible(false);
  progress_->setFixedHeight(progress_->fontMetrics().height() / 2 + 2);  // a slim bar, no field

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  place(*grid, entry1_, 0, 0, 2, 3, 3);
  place(*grid, button1_, 0, 2, 1, 3, 3);
  place(*grid, dropdown_, 0, 3, 1, 3, 3);
  place(*grid, dp1_, 1, 0, 1, 3, 3);
  place(*grid, dp2_, 1, 1, 1, 3, 3);
  place(*grid, entry2_, 1, 2, 1, 3, 3);
  place(*grid, button_, 1, 3, 1, 0, 3);
  place(*grid, right_book_entry_, 2, 0, 2, 3, 3);
  place(*grid, right_browse_button_, 2, 2, 1, 3, 3);
  place(*grid, right_clear_button_, 2, 3, 1, 3, 3);
  place(*grid, all_sheets_box_, 3, 0, 2, 3, 3);
  place(*grid, &options_->toggle(), 3, 2, 2, 3, 0);
  // Closed, the area takes no room: the window keeps its usual size.
  grid->addWidget(options_, 4, 0, 1, 4);
  place(*grid, progress_, 5, 0, 4, 3, 3);
  // No right workbook is chosen yet, so this disables Clear and the all-sheets box and leaves both
  // sheet lists enabled.
  apply_right_book_rules();
  // The size follows from the controls and never changes; the user cannot resize the window.
  setFixedSize(sizeHint());

  describe_controls(*this);

  connect(button1_, &QPushButton::clicked, this, [this] { select_file(*entry1_); });
  // activated fires for the user's choice only, not for setCurrentIndex, so filling the list from
  // code does not clear entry2_.
  connect(dropdown_, &QComboBox::activated, this, [this] { on_change(); });
  connect(button_, &QPushButton::clicked, this, [this] { on_button_click(); });
  connect(right_browse_button_, &QPushButton::clicked, this, [this] { select_right_file(); });
  connect(right_clear_button_, &QPushButton::clicked, this, [this] { clear_right_file(); });
  connect(all_sheets_box_, &QCheckBox::toggled, this, [this] { on_all_sheets_toggled(); });
  // Slots run in the order they were connected. The panel connected its own in its constructor, so
  // it is already shown or hidden when the window is measured here.
  connect(&options_->toggle(), &QToolButton::toggled, this, [this] {
    // Recomputes the layout now; otherwise sizeHint could still describe the window before the
    // panel changed.
    layout()->activate();
    setFixedSize(sizeHint());
  });
}

// Tells two outcomes apart: nullopt means the dialog was cancelled and callers change nothing,
// while an empty list means the file could not be read and callers empty their sheet lists.
std::optional<std::vector<std::string>> VelmoraWindow::choose_workbook(QLineEdit& entry) {
  const QString chosen = services_.dialogs->open_file(this);
  if (chosen.isEmpty()) return std::nullopt;
  return load_workbook(entry, chosen);
}

std::vector<std::string> VelmoraWindow::load_workbook(QLineEdit& entry, const QString& chosen) {
  // The path is shown before the file is read, so one that fails to open stays visible beside its
  // empty sheet list.
  set_state(entry, ControlState::normal);
  entry.clear();
  entry.insert(chosen);
  set_state(entry, ControlState::disabled);

  const std::string path = file_name_bytes(chosen);
  try {
    return services_.worksheet_titles(path);
  } catch (...) {
    // Any failure to open means the same to the user: no sheets to choose from. The log keeps
    // the reader's reason.
    services_.log("e, 指定されたファイル（" + path + "）が開けませんでした",
                  std::source_location::current());
    const std::string reason = job::current_failure_reason();
    services_.log("e, " + reason, std::source_location::current());
    show_warning("e: 指定されたファイルを開けませんでした", reason);
    return std::vector<std::string>{};
  }
}

void VelmoraWindow::open_workbook(const QString& path) {
  // Follows the same route as Browse without the dialog, so there is no cancelled case: an
  // unreadable file leaves an empty list.
  left_titles_ = load_workbook(*entry1_, path);
  fill_sheet_list(*dp1_, left_titles_);
  if (!has_right_book()) fill_sheet_list(*dp2_, left_titles_);
}

void VelmoraWindow::select_file(QLineEdit& entry) {
  std::optional<std::vector<std::string>> titles = choose_workbook(entry);
  if (!titles) return;
  // Kept so that clear_right_file can refill dp2_ without reading the left workbook again.
  left_titles_ = std::move(*titles);
  fill_sheet_list(*dp1_, left_titles_);
  // With a right workbook chosen, dp2 keeps that book's worksheets.
  if (!has_right_book()) fill_sheet_list(*dp2_, left_titles_);
}

void VelmoraWindow::select_right_file() {
  const std::optional<std::vector<std::string>> titles = choose_workbook(*right_book_entry_);
  if (!titles) return;
  fill_sheet_list(*dp2_, *titles);
  // The entry now holds a path, so this enables Clear and the all-sheets box. It also does so for
  // a book that could not be read, since has_right_book looks at the text alone.
  apply_right_book_rules();
}

void VelmoraWindow::clear_right_file() {
  set_state(*right_book_entry_, ControlState::normal);
  right_book_entry_->clear();
  set_state(*right_book_entry_, ControlState::readonly);
  // If the box was checked, this emits toggled and applies the rules at once. The entry is emptied
  // first so that they already see no right book.
  all_sheets_box_->setChecked(false);
  fill_sheet_list(*dp2_, left_titles_);
  // Still needed when the box was unchecked, because then no signal was emitted.
  apply_right_book_rules();
}

void VelmoraWindow::on_all_sheets_toggled() { apply_right_book_rules(); }

bool VelmoraWindow::has_right_book() const { return !right_book_entry_->text().isEmpty(); }

// Derives four enabled states from the right-book text and the all-sheets box. It keeps no state,
// so it can be called again after either changes.
void VelmoraWindow::apply_right_book_rules() {
  const bool right_book = has_right_book();
  right_clear_button_->setEnabled(right_book);
  all_sheets_box_->setEnabled(right_book);
  // Enabling alone, not set_state: each drop-down comes back readonly or editable as it was.
  const bool all_sheets = right_book && all_sheets_box_->isChecked();
  dp1_->setEnabled(!all_sheets);
  dp2_->setEnabled(!all_sheets);
}

// Column text can be entered only for the all-columns choice. Each choice discards what was typed
// before, even when the same item is picked again.
void VelmoraWindow::on_change() {
  const bool all_columns = is_all_columns(*dropdown_);
  set_state(*entry2_, ControlState::normal);
  entry2_->clear();
  if (!all_columns) set_state(*entry2_, ControlState::disabled);
}

void VelmoraWindow::on_button_click() {
  // exchange tests and sets the flag in one step. The worker re-enables the button shortly before
  // it clears the flag, so a click in between gets this message instead of a second run.
  if (thread_running_.exchange(true)) {
    show_message("処理中です");
    return;
  }
  // Whatever is locked from here on has to be released in restore_controls. The two path entries
  // are left out because the user cannot type in them anyway.
  set_state(*entry2_, ControlState::disabled);
  set_state(*dp1_, ControlState::disabled);
  set_state(*dp2_, ControlState::disabled);
  set_state(*dropdown_, ControlState::disabled);
  button1_->setEnabled(false);
  button_->setEnabled(false);
  right_browse_button_->setEnabled(false);
  right_clear_button_->setEnabled(false);
  all_sheets_box_->setEnabled(false);
  options_->set_fields_enabled(false);
  try {
    // Detached: the worker never keeps the process alive, and closing the window ends it.
    std::thread([this] { long_running_task(); }).detach();
  } catch (const std::exception& error) {
    // The thread did not start, so no worker will undo the lock; it is undone here before the
    // message appears.
    restore_controls();
    thread_running_ = false;
    show_message("e: 処理を開始できませんでした: " + one_line(error.what()));
  }
}

// The worker's entry point. An exception leaving a thread's function would terminate the program,
// so failures of compare_once become a text here. Its early returns also pass through the
// restoring below.
void VelmoraWindow::long_running_task() {
  std::string failure;
  try {
    compare_once();
  } catch (const std::exception& error) {
    failure = one_line(error.what());
  } catch (...) {
    failure = "原因不明のエラー";
  }
  if (!failure.empty()) {
    const std::string text = "e: 処理中にエラーが発生しました: " + failure;
    // Drops the three characters "e: " and puts the log's "e, " in their place: "e: X" is logged
    // as "e, X".
    services_.log("e, " + text.substr(3), std::source_location::current());
    show_warning(text, "");
  }
  restore_controls();
  // Cleared last, so whoever sees busy() turn false also finds the controls restored.
  thread_running_ = false;
}

void VelmoraWindow::compare_once() {
  // A copy of the controls' contents; after taking it the worker does not look at the controls'
  // texts again.
  struct Texts {
    std::string path, threshold, left, right, columns, right_book;
    bool all_sheets = false;
    QString folder;  // the left workbook's, where the save dialog starts
    std::optional<matching::CompareOptions> options;
    std::string options_problem;
  };
  // Everything is read in one call, so the values belong to the same moment.
  const Texts texts = on_event_thread(*calls_, [this] {
    // The initialisers are positional and must follow the order of the members of Texts.
    Texts t{file_name_bytes(entry1_->text()),
            dropdown_->currentText().toStdString(),
            dp1_->currentText().toStdString(),
            dp2_->currentText().toStdString(),
            entry2_->text().toStdString(),
            file_name_bytes(right_book_entry_->text()),
            has_right_book() && all_sheets_box_->isChecked(),
            QFileInfo(entry1_->text()).absolutePath(),
            std::nullopt,
            {}};
    // Parsed here because options() reads the controls. A problem is only stored, and is reported
    // after the threshold has been checked.
    t.options = options_->options(t.columns, t.options_problem);
    return t;
  });
  // Comparing all sheets needs no sheet titles.
  if (texts.path.empty() || (!texts.all_sheets && (texts.left.empty() || texts.right.empty()))) {
    // Ends without a message; long_running_task then unlocks the controls.
    return;
  }

  // A typed threshold is checked before the save dialog, so nobody picks a path for a run that
  // cannot take place.
  const std::optional<double> threshold = parse_threshold(texts.threshold);
  if (!threshold) {
    const std::string text = "e: しきい値が数値ではありません（" + texts.threshold + "）";
    services_.log("e, " + text.substr(3), std::source_location::current());
    show_message(text);
    return;
  }

  // So are the options.
  if (!texts.options) {
    services_.log("e, " + texts.options_problem.substr(3), std::source_location::current());
    show_message(texts.options_problem);
    return;
  }

  const QString suggested = qt_text(suggested_file_name(local_now(), texts.threshold));
  const QString chosen = on_event_thread(*calls_, [this, &suggested, &texts] {
    return services_.dialogs->save_file(this, suggested, texts.folder);
  });
  // An empty path means the user cancelled the save dialog.
  if (chosen.isEmpty()) return;

  QProgressBar* bar = progress_;
  EventThreadCalls* calls = calls_;
  // `shown` starts at -1, so even a first report of 0 is posted. Later reports that land on the
  // same step are dropped: 0.5001 and 0.5004 both give 500 and cost one post.
  const job::RunProgress progress = [bar, calls, shown = -1](double fraction) mutable {
    // Clamped before the conversion: NaN or a value out of range never reaches the bar.
    const double share = fraction >= 0 ? std::min(fraction, 1.0) : 0.0;
    // The cast cuts off the remainder: 0.4567 gives 456, while 1.7 was clamped to 1 and gives
    // 1000.
    const int step = static_cast<int>(share * progress_steps);
    if (step == shown) return;
    shown = step;
    // Queued, not blocking: the run never waits for the screen.
    calls->post([bar, step] { bar->setValue(step); });
  };
  job::RunRequest request;
  request.sname = file_name_bytes(chosen);
  request.fname = texts.path;
  // Empty when no right workbook is chosen.
  request.right_book = texts.right_book;
  request.sname1 = texts.left;
  request.sname2 = texts.right;
  request.all_sheets = texts.all_sheets;
  request.threshold = *threshold;
  request.colsstr = texts.columns;
  request.options = *texts.options;
  // Runs on the worker thread and blocks it until the comparison ends, while the event loop goes
  // on serving the window.
  const job::RunResult result = services_.run(request, progress);
  const std::string text = result_message(result.text, texts.left, texts.right);
  if (result.failed()) {
    show_warning(text, result.reason);
  } else {
    show_saved(text, result);
  }
}

// Called by the worker after each run, and by on_button_click on the event thread when no worker
// could start.
void VelmoraWindow::restore_controls() {
  on_event_thread(*calls_, [this] {
    // The same rule as in on_change, but the typed columns are kept for the next run.
    set_state(*entry2_, is_all_columns(*dropdown_) ? ControlState::normal : ControlState::disabled);
    // The drop-downs come back as normal whatever state they had before the run.
    set_state(*dp1_, ControlState::normal);
    set_state(*dp2_, ControlState::normal);
    set_state(*dropdown_, ControlState::normal);
    button1_->setEnabled(true);
    button_->setEnabled(true);
    right_browse_button_->setEnabled(true);
    options_->set_fields_enabled(true);
    // Has to follow the set_state calls: with all sheets chosen it disables dp1_ and dp2_ again.
    apply_right_book_rules();
    // Calls run in the order they were handed over, so progress steps posted by the run are done
    // before this reset and cannot overwrite it.
    progress_->setValue(0);
  });
}

void VelmoraWindow::show_message(const std::string& text) {
  on_event_thread(*calls_, [this, &text] {
    services_.dialogs->show_message(this, qt_text(report::toolname), qt_text(text));
  });
}

void VelmoraWindow::show_warning(const std::string& text, const std::string& reason) {
  // The strings are captured by reference, which holds because the calling thread waits until the
  // dialog call returns.
  on_event_thread(*calls_, [this, &text, &reason] {
    services_.dialogs->show_warning(this, qt_text(report::toolname), qt_text(text),
                                    qt_text(reason));
  });
}

void VelmoraWindow::show_saved(const std::string& text, const job::RunResult& result) {
  on_event_thread(*calls_, [this, &text, &result] {
    const Dialogs::ResultChoice choice = services_.dialogs->show_result(
        this, qt_text(report::toolname), qt_text(text), qt_text(flagged_rows_text(result.pairs)));
    // Opening on the desktop is an optional service; without it the choice has no effect.
    if (choice == Dialogs::ResultChoice::close || !services_.open_on_desktop) return;
    // For a successful run result.text is the report's path in file-name bytes, hence decodeName
    // and not qt_text.
    const QFileInfo report(QFile::decodeName(result.text.c_str()));
    // For "out/a.xlsx" in /home/u this is /home/u/out/a.xlsx for the report, and /home/u/out for
    // the remaining choice, its folder.
    const QString target = choice == Dialogs::ResultChoice::open_report ? report.absoluteFilePath()
                                                                        : report.absolutePath();
    services_.open_on_desktop(file_name_bytes(target));
  });
}

// Ends the process without running destructors, since a detached worker may still be using this
// window and its services. _Exit does not flush the C streams, so that is done by hand, and
// abandon_run gets its chance to clean up before the exit.
void VelmoraWindow::on_close() {
  hide();
  std::fflush(nullptr);
  if (services_.abandon_run) services_.abandon_run();
  std::_Exit(0);
}

void VelmoraWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  // Does not return, so nothing after the event loop is reached this way.
  on_close();
}

}  // namespace window
