// Renders the main window, as it looks after a workbook was chosen, into a PNG file for the
// documentation; with --options, the "詳細設定" area open. Run under a virtual display:
// xvfb-run velmora_window_screenshot [--options] docs/window.png
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPixmap>
#include <QTimer>
#include <QToolButton>
#include <cstdio>
#include <cstring>

#include "window/velmora_window.h"

namespace {

// Answers the Browse dialog with a fixed path; no other dialog is opened here.
class ShowcaseDialogs : public window::Dialogs {
 public:
  QString open_file(QWidget*) override { return QStringLiteral("/home/user/data/book.xlsx"); }
  QString save_file(QWidget*, const QString&, const QString&) override { return {}; }
  void show_message(QWidget*, const QString&, const QString&) override {}
};

}  // namespace

int main(int argc, char** argv) {
  const bool options_open = argc == 3 && std::strcmp(argv[1], "--options") == 0;
  if (argc != 2 && !options_open) {
    std::fprintf(stderr, "usage: %s [--options] <output.png>\n", argv[0]);
    return 2;
  }
  const QString output = QString::fromLocal8Bit(argv[argc - 1]);
  QApplication application(argc, argv);
  ShowcaseDialogs dialogs;
  window::WindowServices services;
  services.dialogs = &dialogs;
  services.worksheet_titles = [](const std::string&) {
    return std::vector<std::string>{"2024年度", "2025年度"};
  };
  services.log = [](std::string_view, std::source_location) {};
  window::VelmoraWindow root(std::move(services));
  root.select_file(root.entry1());
  root.dp2().setCurrentIndex(1);
  if (options_open) root.options_panel().toggle().click();
  root.show();
  int status = 1;
  QTimer::singleShot(500, &root, [&] {
    status = root.grab().save(output) ? 0 : 1;
    application.quit();
  });
  application.exec();
  return status;
}
