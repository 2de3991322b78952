#include "window/velmora_gui.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QUrl>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "job/run.h"
#include "job/run_log.h"
#include "window/velmora_window.h"
#include "xlsx/read/reader.h"
#include "xlsx/write/unfinished_saves.h"

namespace window {

namespace {

bool has_value(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// Whether the toolkit has any chance of opening a window. On X11 and Wayland desktops a display
// is named in the environment; without one, constructing the application would abort.
bool display_named() {
#if defined(__linux__) || defined(__unix__)
#if !defined(__APPLE__)
  return has_value("QT_QPA_PLATFORM") || has_value("DISPLAY") || has_value("WAYLAND_DISPLAY");
#endif
#endif
  return true;
}

void say_no_display(const char* detail) {
  std::fprintf(stderr,
               "velmora: cannot open the window (%s); give a workbook and two sheet titles to use "
               "the command line\n",
               detail);
}

// While the application object is being made, a display that is named but cannot be reached
// makes the toolkit report a fatal error and abort. This handler turns that into one line and
// exit status 1; the toolkit's other start-up chatter is dropped meanwhile.
void start_up_message_handler(QtMsgType type, const QMessageLogContext&, const QString&) {
  if (type != QtFatalMsg) return;
  const char* display = std::getenv("DISPLAY");
  const std::string detail = display != nullptr && *display != '\0'
                                 ? std::string("no display could be opened at ") + display
                                 : std::string("no display could be opened");
  say_no_display(detail.c_str());
  std::fflush(stderr);
  std::_Exit(1);
}

}  // namespace

WindowServices standard_services(Dialogs& dialogs) {
  WindowServices services;
  services.dialogs = &dialogs;
  services.worksheet_titles = [](const std::string& path) {
    return xlsx::read_worksheet_titles(path);
  };
  // The window's runs share one memory, so target columns carry over from run to run.
  auto memory = std::make_shared<job::RunMemory>();
  services.run = [memory](const job::RunRequest& request, const job::RunProgress& progress) {
    return job::run_comparison(request, *memory, progress);
  };
  services.open_on_desktop = [](const std::string& path) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFile::decodeName(path.c_str())));
  };
  services.log = [](std::string_view message, std::source_location where) {
    job::dlog(message, where);
  };
  services.abandon_run = [] { xlsx::remove_unfinished_saves(); };
  return services;
}

int velmora_gui(int argc, char** argv) {
  if (!display_named()) {
    say_no_display("no display is set");
    return 1;
  }
  // Taken before the toolkit reads the arguments; it may remove the ones it knows.
  const QString workbook = argc == 2 ? QFile::decodeName(argv[1]) : QString();
  const QtMessageHandler toolkit_handler = qInstallMessageHandler(start_up_message_handler);
  QApplication application(argc, argv);
  qInstallMessageHandler(toolkit_handler);

  QtDialogs dialogs;
  VelmoraWindow root(standard_services(dialogs));
  root.show();
  // A workbook given to the program (a file manager's "Open with") is chosen as Browse would.
  if (!workbook.isEmpty()) root.open_workbook(workbook);
  // The event loop ends only through the window's close handler, which ends the process.
  return application.exec();
}

}  // namespace window
