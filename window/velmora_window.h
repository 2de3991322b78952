#pragma once

#include <QIcon>
#include <QWidget>
#include <atomic>
#include <functional>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "job/run.h"
#include "window/dialogs.h"

class QCloseEvent;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace window {

// What the window takes from the rest of the program. The program uses standard_services();
// tests replace any part.
struct WindowServices {
  Dialogs* dialogs = nullptr;  // not owned; outlives the window
  // The worksheet titles of a workbook in workbook order; throws when the file cannot be opened
  // as a workbook.
  std::function<std::vector<std::string>(const std::string& path)> worksheet_titles;
  // One comparison with job::velmora's contract; called on the worker thread.
  std::function<std::string(const std::string& sname, const std::string& fname,
                            const std::string& sname1, const std::string& sname2, double threshold,
                            const std::string& colsstr, const job::RunProgress& progress)>
      run;
  // One run-log line; `where` is the logging call inside the window.
  std::function<void(std::string_view message, std::source_location where)> log;
};

// The toolkit's dialogs (through `dialogs`), the .xlsx reader, job::velmora and job::dlog.
WindowServices standard_services(Dialogs& dialogs);

// The window icon: "icon.ico" beside the executable when one is there and readable, else the
// copy built into the program.
QIcon velmora_icon();

// The main window: path field, Browse, threshold drop-down, the two sheet drop-downs, the
// target-column field, Submit, and a progress bar beneath them. Fixed size.
//
// Threads: every member function runs on the event thread, except the worker that Submit starts.
// The worker reads and changes controls, opens dialogs and message boxes only through blocking
// calls carried out on the event thread, and reports progress through queued calls. At most one
// worker runs at a time (the busy flag thread_running_).
class VelmoraWindow : public QWidget {
 public:
  explicit VelmoraWindow(WindowServices services, QWidget* parent = nullptr);

  // Browse: asks for a workbook, shows its path in `entry` and lists its worksheets in both
  // sheet drop-downs (empty lists when it cannot be opened, with a log line).
  void select_file(QLineEdit& entry);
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
  QProgressBar& progress_bar() const { return *progress_; }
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
  void fill_sheet_lists(const std::vector<std::string>& titles);

  WindowServices services_;
  // Set by Submit, cleared by the worker as its last step.
  std::atomic<bool> thread_running_{false};
  QLineEdit* entry1_;
  QPushButton* button1_;
  QComboBox* dp1_;
  QComboBox* dp2_;
  QComboBox* dropdown_;
  QLineEdit* entry2_;
  QPushButton* button_;
  QProgressBar* progress_;
};

}  // namespace window
