/*
 * Implements the window's dialogs with Qt's own file dialogs and message boxes. Each call blocks
 * in a modal event loop until the user answers, then turns the outcome into a plain path or a
 * ResultChoice. An empty path stands for cancelling, and no state is kept between calls.
 */
#include "window/dialogs.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace window {

QString QtDialogs::open_file(QWidget* parent) { return QFileDialog::getOpenFileName(parent); }

QString QtDialogs::save_file(QWidget* parent, const QString& suggested_name,
                             const QString& folder) {
  QFileDialog dialog(parent);
  if (!folder.isEmpty()) dialog.setDirectory(folder);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(QStringLiteral("xlsx"));
  dialog.setNameFilters(
      {QStringLiteral("Excel files (*.xlsx)"), QStringLiteral("All files (*.*)")});
  // Comes after setDirectory, so that a bare suggested name is resolved in the given folder.
  dialog.selectFile(suggested_name);
  if (dialog.exec() != QDialog::Accepted) return {};
  const QStringList chosen = dialog.selectedFiles();
  return chosen.isEmpty() ? QString() : chosen.front();
}

void QtDialogs::show_message(QWidget* parent, const QString& title, const QString& text) {
  QMessageBox::information(parent, title, text);
}

Dialogs::ResultChoice QtDialogs::show_result(QWidget* parent, const QString& title,
                                             const QString& text, const QString& details) {
  QMessageBox box(QMessageBox::Information, title, text, QMessageBox::NoButton, parent);
  box.setInformativeText(details);
  QPushButton* open = box.addButton(QStringLiteral("報告書を開く"), QMessageBox::ActionRole);
  open->setToolTip(QStringLiteral("報告書を既定のアプリケーションで開きます"));
  QPushButton* folder = box.addButton(QStringLiteral("フォルダを開く"), QMessageBox::ActionRole);
  folder->setToolTip(QStringLiteral("報告書のあるフォルダを開きます"));
  QPushButton* close = box.addButton(QMessageBox::Ok);
  box.setDefaultButton(close);
  // Escape or the title bar's close button counts as clicking Ok, so neither can lead to an open
  // action.
  box.setEscapeButton(close);
  box.exec();
  // The buttons belong to the box, so these pointers are good only while it is in scope. Anything
  // but the two action buttons falls through to close.
  if (box.clickedButton() == open) return ResultChoice::open_report;
  if (box.clickedButton() == folder) return ResultChoice::open_folder;
  return ResultChoice::close;
}

void QtDialogs::show_warning(QWidget* parent, const QString& title, const QString& text,
                             const QString& reason) {
  QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
  box.setInformativeText(reason);
  box.exec();
}

}  // namespace window
