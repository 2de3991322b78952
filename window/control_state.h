#pragma once

class QComboBox;
class QLineEdit;

namespace window {

// The three states of an entry or a drop-down:
// - readonly: enabled, its text cannot be typed over (a drop-down still offers its list);
// - normal: enabled and editable (a drop-down takes typed text as well as a list choice);
// - disabled: greyed, no input; the program can still read and set its text.
enum class ControlState { readonly, normal, disabled };

const char* state_name(ControlState state);

// Disabling keeps a drop-down's editability, so a typed text survives the disabled spell. An
// editable drop-down never adds typed text to its list, completes nothing, and ignores the Enter
// key: only a choice from its list counts as a selection.
void set_state(QComboBox& box, ControlState state);
void set_state(QLineEdit& edit, ControlState state);

ControlState state_of(const QComboBox& box);
ControlState state_of(const QLineEdit& edit);

}  // namespace window
