// The toolkit's dialogs as the window configures them, answered by a timer instead of a person.
#include "window/dialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "window/test_support.h"

namespace window {
namespace {

// The timer is queued before save_file blocks and fires inside the dialog's own event loop, when
// the dialog is the active modal widget. The locals captured by reference are still alive then,
// because save_file has not returned.
TEST(QtDialogs, SaveOffersExcelFilesFirstAndAddsTheExtension) {
  application();
  QStringList filters;
  QString initial;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    filters = dialog->nameFilters();
    initial = dialog->selectedFiles().value(0);
    // This name has no extension, so the ".xlsx" in the returned path can come only from the
    // default suffix.
    dialog->selectFile(QDir::temp().filePath(QStringLiteral("velmora_dialog_test_report")));
    // accept is protected in QFileDialog, so it is invoked by name through the meta-object.
    QMetaObject::invokeMethod(dialog, "accept");  // the Save button's slot
  });
  QtDialogs dialogs;
  // The dialog starts in the folder it is given (the left workbook's).
  const QString chosen = dialogs.save_file(
      nullptr, QStringLiteral("251103140509_velmora_t0.10_result.xlsx"), QDir::tempPath());
  EXPECT_EQ(filters, (QStringList{"Excel files (*.xlsx)", "All files (*.*)"}));
  EXPECT_EQ(initial,
            QDir::temp().filePath(QStringLiteral("251103140509_velmora_t0.10_result.xlsx")));
  EXPECT_EQ(chosen, QDir::temp().filePath(QStringLiteral("velmora_dialog_test_report.xlsx")));
}

// Closing the dialog rejects it, so exec does not return Accepted and save_file gives its empty
// string. The empty folder also covers the branch that skips setDirectory.
TEST(QtDialogs, CancelledSaveGivesNoPath) {
  application();
  QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
  QtDialogs dialogs;
  EXPECT_TRUE(dialogs.save_file(nullptr, QStringLiteral("x.xlsx"), QString()).isEmpty());
}

// The result box offers the report and its folder; each button gives its choice, and Enter (the
// default button) or Escape closes it.
TEST(QtDialogs, ResultBoxOffersTheReportAndItsFolder) {
  application();
  struct Case {
    const char* button;  // clicked; nullptr: Enter on the box
    Dialogs::ResultChoice expected;
  };
  const Case cases[] = {{"報告書を開く", Dialogs::ResultChoice::open_report},
                        {"フォルダを開く", Dialogs::ResultChoice::open_folder},
                        {nullptr, Dialogs::ResultChoice::close}};
  for (const Case& c : cases) {
    QString text, details;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      text = box->text();
      details = box->informativeText();
      EXPECT_EQ(box->icon(), QMessageBox::Information);
      if (c.button == nullptr) {
        // The key goes to the box itself, which passes Return on to its default button, Ok.
        QTest::keyClick(box, Qt::Key_Return);
        return;
      }
      for (QAbstractButton* b : box->buttons()) {
        // Buttons added with a role and a text have no standard id to look up, so they are found
        // by their label.
        if (b->text() == QString::fromUtf8(c.button)) {
          EXPECT_FALSE(b->toolTip().isEmpty());
          // A click ends the box's event loop, but show_result cannot return before this callback
          // does, so the remaining buttons stay valid for the loop.
          b->click();
        }
      }
    });
    QtDialogs dialogs;
    EXPECT_EQ(dialogs.show_result(nullptr, "velmora", "/out/r.xlsx に保存しました",
                                  "フラグ（x）の付いた行: 3"),
              c.expected)
        << (c.button ? c.button : "Enter");
    EXPECT_EQ(text, "/out/r.xlsx に保存しました");
    EXPECT_EQ(details, "フラグ（x）の付いた行: 3");
  }
}

TEST(QtDialogs, WarningShowsTheReasonWithAWarningIcon) {
  application();
  // Starts at a value the warning box does not use, so the check below fails if the callback never
  // ran.
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QString text, reason;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    // Copied out because the box is destroyed before the checks run.
    icon = box->icon();
    text = box->text();
    reason = box->informativeText();
    box->accept();
  });
  QtDialogs dialogs;
  dialogs.show_warning(nullptr, "velmora", "e: 指定されたファイルを開けませんでした",
                       "notes.txt: not a zip package (an .xlsx file is one)");
  EXPECT_EQ(icon, QMessageBox::Warning);
  EXPECT_EQ(text, "e: 指定されたファイルを開けませんでした");
  EXPECT_EQ(reason, "notes.txt: not a zip package (an .xlsx file is one)");
}

}  // namespace
}  // namespace window
