#pragma once

#include <QIcon>
#include <QWidget>
#include <atomic>
#include <functional>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "job/run.h"
#include "window/dialogs.h"
#include "window/options_panel.h"

class QCheckBox;
class QCloseEvent;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace window {

class EventThreadCalls;

// What the window takes from the rest of the program. The program uses standard_services();
// tests replace any part.
struct WindowServices {
  Dialogs* dialogs = nullptr;  // not owned; outlives the window
  // The worksheet titles of a workbook in workbook order; throws when the file cannot be opened
  // as a workbook.
  std::function<std::vector<std::string>(const std::string& path)> worksheet_titles;
  // One comparison with job::run_comparison's contract; called on the worker thread.
  std::function<job::RunResult(const job::RunRequest& request, const job::RunProgress& progress)>
      run;
  // Opens a file or a folder with the desktop's default application; on the event thread. May be
  // empty.
  std::function<void(const std::string& path)> open_on_desktop;
  // One run-log line; `where` is the logging call inside the window.
  std::function<void(std::string_view message, std::source_location where)> log;
  // Called as the window ends the process, possibly while a run is saving: removes what the run
  // leaves half-written. May be empty.
  std::function<void()> abandon_run;
};

// The toolkit's dialogs (through `dialogs`), the .xlsx reader, job::velmora, job::dlog and the
// writer's removal of unfinished saves.
WindowServices standard_services(Dialogs& dialogs);

// The window icon: "icon.ico" beside the executable when one is there and readable, else the
// copy built into the program.
QIcon velmora_icon();

// The main window: path field, Browse, threshold drop-down, the two sheet drop-downs, the
// target-column field, Submit; below them the optional right workbook (its path field, Browse and
// Clear) and the all-sheets box with the "詳細設定" toggle beside it, which opens the options
// area (OptionsPanel: every comparison option of the command line) below them, closed at first;
// a progress bar beneath everything. Fixed size, set again as the options area opens or closes.
//
// Without a right workbook both sheet drop-downs list the worksheets of the workbook in entry1.
// With one, dp2 lists the right workbook's worksheets, and the all-sheets box (enabled only then)
// compares every worksheet title the two books share; while it is checked both sheet drop-downs
// are disabled.
//
// Threads: every member function runs on the event thread, except the worker that Submit starts.
// The worker reads and changes controls, opens dialogs and message boxes only through blocking
// calls carried out on the event thread, and reports progress through queued calls, both handed
// over by calls_. At most one worker runs at a time (the busy flag thread_running_).
class VelmoraWindow : public QWidget {
 public:
  explicit VelmoraWindow(WindowServices services, QWidget* parent = nullptr);

  // Browse: asks for a workbook, shows its path in `entry` and lists its worksheets in both
  // sheet drop-downs (empty lists when it cannot be opened, with a log line and a warning that
  // gives the reason).
  void select_file(QLineEdit& entry);
  // The workbook at `path` chosen as Browse chooses it (the program's file argument).
  void open_workbook(const QString& path);
  // The right workbook's Browse: asks for a workbook, shows its path in right_book_entry and lists
  // its worksheets in dp2 (an empty list when it cannot be opened, with a log line); enables Clear
  // and the all-sheets box.
  void select_right_file();
  // Clear: forgets the right workbook; dp2 lists the first workbook's worksheets again and the
  // all-sheets box is unchecked and disabled.
  void clear_right_file();
  // The all-sheets box was checked or unchecked: disables or re-enables both sheet drop-downs.
  void on_all_sheets_toggled();
  // A choice from the threshold list: the target-column field becomes editable and empty at
  // "1.00", disabled and empty at any other value.
  void on_change();
  // Submit: says "処理中です" while a run is going on; otherwise sets the busy flag, disables the
  // controls and starts the worker.
  void on_button_click();
  // Ends the process at once with status 0, also while a worker runs.
  [[noreturn]] void on_close();

  QLineEdit& entry1() const { return *entry1_; }
  QPushButton& button1() const { return *button1_; }
  QComboBox& dp1() const { return *dp1_; }
  QComboBox& dp2() const { return *dp2_; }
  QComboBox& dropdown() const { return *dropdown_; }
  QLineEdit& entry2() const { return *entry2_; }
  QPushButton& button() const { return *button_; }
  QLineEdit& right_book_entry() const { return *right_book_entry_; }
  QPushButton& right_browse_button() const { return *right_browse_button_; }
  QPushButton& right_clear_button() const { return *right_clear_button_; }
  QCheckBox& all_sheets_box() const { return *all_sheets_box_; }
  QProgressBar& progress_bar() const { return *progress_; }
  OptionsPanel& options_panel() const { return *options_; }
  // Whether a worker is running. Safe from any thread.
  bool busy() const { return thread_running_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // The worker's body; runs on its own detached thread.
  void long_running_task();
  // Reads the controls, asks for the output path, runs and shows the result message.
  void compare_once();
  void restore_controls();
  void show_message(const std::string& text);
  void show_warning(const std::string& text, const std::string& reason);
  // The result box of a saved report, and what the user chose in it.
  void show_saved(const std::string& text, const job::RunResult& result);
  // Reads the worksheet titles of the chosen file after showing it in `entry`; empty, with a log
  // line and a warning, when it cannot be opened. Empty optional when the user cancelled.
  std::optional<std::vector<std::string>> choose_workbook(QLineEdit& entry);
  std::vector<std::string> load_workbook(QLineEdit& entry, const QString& path);
  bool has_right_book() const;
  // The state of the controls that depend on whether a right workbook is chosen and on the
  // all-sheets box; outside a run only.
  void apply_right_book_rules();

  WindowServices services_;
  // The worker's calls to the event thread; a child of the window.
  EventThreadCalls* calls_;
  // Set by Submit, cleared by the worker as its last step.
  std::atomic<bool> thread_running_{false};
  QLineEdit* entry1_;
  QPushButton* button1_;
  QComboBox* dp1_;
  QComboBox* dp2_;
  QComboBox* dropdown_;
  QLineEdit* entry2_;
  QPushButton* button_;
  QLineEdit* right_book_entry_;
  QPushButton* right_browse_button_;
  QPushButton* right_clear_button_;
  QCheckBox* all_sheets_box_;
  OptionsPanel* options_;
  QProgressBar* progress_;
  // The worksheet titles of the workbook in entry1, for dp2 when the right workbook is cleared.
  std::vector<std::string> left_titles_;
};

}  // namespace window
