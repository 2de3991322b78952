#pragma once

#include <QString>

class QWidget;

namespace window {

// The window's dialogs, behind one seam so that every flow can run without a person at the
// screen. All three are modal and are called on the event thread only.
class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // The chosen workbook path; empty when the user cancelled.
  virtual QString open_file(QWidget* parent) = 0;
  // The chosen report path (".xlsx" added when typed without one); empty when cancelled. The
  // dialog starts in `folder` (the left workbook's), or where the toolkit chooses when empty.
  virtual QString save_file(QWidget* parent, const QString& suggested_name,
                            const QString& folder) = 0;
  // An information message box; returns when the user has closed it.
  virtual void show_message(QWidget* parent, const QString& title, const QString& text) = 0;

  // What the user chose in the result box of a saved report.
  enum class ResultChoice { close, open_report, open_folder };
  // The result box of a saved report: `text` and below it `details` (the flagged rows per pair);
  // it offers to open the report or its folder. Without a box of its own, the message box shows
  // `text` alone.
  virtual ResultChoice show_result(QWidget* parent, const QString& title, const QString& text,
                                   const QString& details) {
    (void)details;
    show_message(parent, title, text);
    return ResultChoice::close;
  }
  // A failure: `text` with a warning icon and below it `reason`, what the failure is about.
  // Without a box of its own, the message box shows `text` alone.
  virtual void show_warning(QWidget* parent, const QString& title, const QString& text,
                            const QString& reason) {
    (void)reason;
    show_message(parent, title, text);
  }
};

// The toolkit's own dialogs.
class QtDialogs : public Dialogs {
 public:
  QString open_file(QWidget* parent) override;
  QString save_file(QWidget* parent, const QString& suggested_name, const QString& folder) override;
  void show_message(QWidget* parent, const QString& title, const QString& text) override;
  ResultChoice show_result(QWidget* parent, const QString& title, const QString& text,
                           const QString& details) override;
  void show_warning(QWidget* parent, const QString& title, const QString& text,
                    const QString& reason) override;
};

}  // namespace window
