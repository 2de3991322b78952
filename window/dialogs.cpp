#include "window/dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace window {

QString QtDialogs::open_file(QWidget* parent) { return QFileDialog::getOpenFileName(parent); }

QString QtDialogs::save_file(QWidget* parent, const QString& suggested_name) {
  QFileDialog dialog(parent);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(QStringLiteral("xlsx"));
  dialog.setNameFilters(
      {QStringLiteral("Excel files (*.xlsx)"), QStringLiteral("All files (*.*)")});
  dialog.selectFile(suggested_name);
  if (dialog.exec() != QDialog::Accepted) return {};
  const QStringList chosen = dialog.selectedFiles();
  return chosen.isEmpty() ? QString() : chosen.front();
}

void QtDialogs::show_message(QWidget* parent, const QString& title, const QString& text) {
  QMessageBox::information(parent, title, text);
}

}  // namespace window
