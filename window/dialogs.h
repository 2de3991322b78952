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
  // The chosen report path (".xlsx" added when typed without one); empty when cancelled.
  virtual QString save_file(QWidget* parent, const QString& suggested_name) = 0;
  // An information message box; returns when the user has closed it.
  virtual void show_message(QWidget* parent, const QString& title, const QString& text) = 0;
};

// The toolkit's own dialogs.
class QtDialogs : public Dialogs {
 public:
  QString open_file(QWidget* parent) override;
  QString save_file(QWidget* parent, const QString& suggested_name) override;
  void show_message(QWidget* parent, const QString& title, const QString& text) override;
};

}  // namespace window
