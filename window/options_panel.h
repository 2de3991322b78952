#pragma once

#include <QWidget>
#include <optional>
#include <string>

#include "matching/compare_options.h"

class QLineEdit;
class QSpinBox;
class QToolButton;

namespace window {

// The window's "詳細設定" area: comparison options that most runs leave at their defaults. It is
// closed until the user opens it with its toggle, so the window shows only the usual controls.
// Each option is one labelled row of the area's form; a later option adds a row here and a field
// to matching::CompareOptions.
class OptionsPanel : public QWidget {
 public:
  explicit OptionsPanel(QWidget* parent = nullptr);

  // The "詳細設定" toggle that opens and closes the area; the window places it.
  QToolButton& toggle() const { return *toggle_; }
  QSpinBox& header_rows() const { return *header_rows_; }
  QLineEdit& key_columns() const { return *key_columns_; }

  bool is_open() const { return isVisibleTo(parentWidget()); }
  void set_open(bool open);
  // Enables or disables every field (the toggle stays usable), as a run locks the controls.
  void set_fields_enabled(bool enabled);

  // The options as the fields hold them; `problem` gets an error text beginning "e: " and the
  // result is empty when a field does not parse.
  std::optional<matching::CompareOptions> options(std::string& problem) const;

 private:
  QToolButton* toggle_;
  QSpinBox* header_rows_;
  QLineEdit* key_columns_;
};

}  // namespace window
