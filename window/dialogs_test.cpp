// The toolkit's dialogs as the window configures them, answered by a timer instead of a person.
#include "window/dialogs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileDialog>
#include <QTimer>

#include "window/test_support.h"

namespace window {
namespace {

TEST(QtDialogs, SaveOffersExcelFilesFirstAndAddsTheExtension) {
  application();
  QStringList filters;
  QString initial;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    filters = dialog->nameFilters();
    initial = dialog->selectedFiles().value(0);
    dialog->selectFile(QDir::temp().filePath(QStringLiteral("velmora_dialog_test_report")));
    QMetaObject::invokeMethod(dialog, "accept");  // the Save button's slot
  });
  QtDialogs dialogs;
  const QString chosen =
      dialogs.save_file(nullptr, QStringLiteral("251103140509_velmora_t0.10_result.xlsx"));
  EXPECT_EQ(filters, (QStringList{"Excel files (*.xlsx)", "All files (*.*)"}));
  EXPECT_TRUE(initial.endsWith("/251103140509_velmora_t0.10_result.xlsx")) << initial.toStdString();
  EXPECT_EQ(chosen, QDir::temp().filePath(QStringLiteral("velmora_dialog_test_report.xlsx")));
}

TEST(QtDialogs, CancelledSaveGivesNoPath) {
  application();
  QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
  QtDialogs dialogs;
  EXPECT_TRUE(dialogs.save_file(nullptr, QStringLiteral("x.xlsx")).isEmpty());
}

}  // namespace
}  // namespace window
