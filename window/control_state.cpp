/*
 * Maps three named states onto Qt's enabled, editable and read-only flags, and reads them back
 * from the same flags. No state is stored besides the widgets' own. A drop-down becomes editable
 * through make_editable, which also installs the filter that swallows Enter.
 */
#include "window/control_state.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace window {

namespace {

// An editable QComboBox turns Enter in its text field into a selection when the typed text
// matches an item; here only a choice from the list selects, so Enter is swallowed.
class EnterKeyFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  // Accepting ShortcutOverride makes Qt deliver Enter as a key press instead of triggering a
  // shortcut. That key press is then stopped here by returning true, before the text field sees
  // it.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        event->accept();
        return event->type() == QEvent::KeyPress;
      }
    }
    return QObject::eventFilter(watched, event);
  }
};

void make_editable(QComboBox& box) {
  // Keeps typed text when the box is already editable, and avoids installing a second filter.
  if (box.isEditable()) return;
  box.setInsertPolicy(QComboBox::NoInsert);
  box.setEditable(true);  // the text field starts with the current item's text
  // The completer and the filter need the line edit, which exists only once the box is editable.
  // The filter is the line edit's child, so it goes when setEditable(false) deletes that field.
  box.setCompleter(nullptr);
  box.lineEdit()->installEventFilter(new EnterKeyFilter(box.lineEdit()));
}

}  // namespace

const char* state_name(ControlState state) {
  switch (state) {
    case ControlState::readonly:
      return "readonly";
    case ControlState::normal:
      return "normal";
    case ControlState::disabled:
      return "disabled";
  }
  // Reached only by a value outside the enum.
  return "?";
}

void set_state(QComboBox& box, ControlState state) {
  switch (state) {
    case ControlState::readonly:
      box.setEditable(false);
      box.setEnabled(true);
      break;
    case ControlState::normal:
      make_editable(box);
      box.setEnabled(true);
      break;
    case ControlState::disabled:
      // Just the enabled flag changes, so a later switch to normal finds the box still editable
      // and leaves its text alone.
      box.setEnabled(false);
      break;
  }
}

void set_state(QLineEdit& edit, ControlState state) {
  switch (state) {
    case ControlState::readonly:
      edit.setReadOnly(true);
      edit.setEnabled(true);
      break;
    case ControlState::normal:
      edit.setReadOnly(false);
      edit.setEnabled(true);
      break;
    case ControlState::disabled:
      edit.setEnabled(false);
      break;
  }
}

ControlState state_of(const QComboBox& box) {
  // Checked first because a disabled box may still be editable underneath. A disabled parent
  // widget gives the same answer.
  if (!box.isEnabled()) return ControlState::disabled;
  return box.isEditable() ? ControlState::normal : ControlState::readonly;
}

ControlState state_of(const QLineEdit& edit) {
  if (!edit.isEnabled()) return ControlState::disabled;
  return edit.isReadOnly() ? ControlState::readonly : ControlState::normal;
}

}  // namespace window
