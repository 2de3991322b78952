#pragma once
// Helpers shared by the window's tests: the application object, scripted dialogs and waiting
// with the event loop turning.

#include <QApplication>
#include <QThread>
#include <chrono>
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "window/dialogs.h"
#include "window/velmora_window.h"

namespace window {

inline QApplication& application() {
  static int argc = 1;
  static char name[] = "window_test";
  static char* argv[] = {name, nullptr};
  // Never destroyed: the toolkit outlives every test, and the process ends with it.
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

inline bool on_event_thread() { return QThread::currentThread() == application().thread(); }

// Shows the window as the program does, except that nothing of it is painted: these tests look
// at controls, not pixels, and the toolkit paints large areas on a thread pool of its own, whose
// hand-overs ThreadSanitizer cannot follow inside the uninstrumented libraries.
inline void show_unpainted(QWidget& window) {
  window.setAttribute(Qt::WA_DontShowOnScreen);  // no window on the screen that needs painting
  window.setUpdatesEnabled(false);               // nor updates of the controls
  window.show();
}

// Answers each dialog from a script and records what was asked, in order.
class ScriptedDialogs : public Dialogs {
 public:
  std::deque<QString> open_answers;
  std::deque<QString> save_answers;
  std::vector<std::string> calls;
  std::vector<std::string> messages;
  std::vector<std::string> save_folders;  // where each save dialog started
  bool all_on_event_thread = true;
  bool save_dialog_fails = false;  // save_file throws, as a dialog that runs out of memory would

  QString open_file(QWidget*) override {
    all_on_event_thread &= on_event_thread();
    calls.push_back("open");
    return next(open_answers);
  }
  QString save_file(QWidget*, const QString& suggested, const QString& folder) override {
    all_on_event_thread &= on_event_thread();
    calls.push_back("save " + suggested.toStdString());
    save_folders.push_back(folder.toStdString());
    if (save_dialog_fails) throw std::runtime_error("the save dialog failed");
    return next(save_answers);
  }
  void show_message(QWidget*, const QString& title, const QString& text) override {
    all_on_event_thread &= on_event_thread();
    calls.push_back("message");
    messages.push_back(title.toStdString() + " | " + text.toStdString());
  }

 private:
  static QString next(std::deque<QString>& answers) {
    if (answers.empty()) return {};
    QString answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

// Keeps the event loop turning until `condition` holds; false after 30 seconds.
template <class Condition>
bool wait_for(Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  QCoreApplication::processEvents();
  return true;
}

// Until the worker has finished and cleared the busy flag.
inline bool wait_until_idle(const VelmoraWindow& window) {
  return wait_for([&window] { return !window.busy(); });
}

}  // namespace window
