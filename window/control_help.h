#pragma once

#include <QString>

class QComboBox;
class QWidget;

namespace window {

// What a control is for, in the window's language: its accessible name (read by screen readers)
// and its tool tip.
struct ControlHelp {
  QString name;
  QString tip;
};

// The help of the control with this object name; empty for a name the window does not have.
ControlHelp control_help(const QString& object_name);

// Gives every control of `window` that has help its accessible name, tool tip and accessible
// description; the sheet drop-downs' tool tips follow the title shown, in full; buttons click
// on Enter as well as on Space while they have the focus.
void describe_controls(QWidget& window);

// Each title of a sheet drop-down's list carries itself as its tool tip, so a long title can be
// read in full in the open list.
void set_title_tips(QComboBox& box);

}  // namespace window
