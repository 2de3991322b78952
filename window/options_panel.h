#pragma once

#include <QWidget>
#include <optional>
#include <string>

#include "matching/compare_options.h"

class QCheckBox;
class QLineEdit;
class QSpinBox;
class QToolButton;

namespace window {

// The window's "詳細設定" area: comparison options that most runs leave at their defaults, one
// field for each option of the command line that changes the comparison. It is closed until the
// user opens it with its toggle, so the window shows only the usual controls. The texts are read
// as the command line reads its options (matching::compare_options), so both front ends accept
// and refuse the same texts; the help of each field is in control_help.cpp.
class OptionsPanel : public QWidget {
 public:
  explicit OptionsPanel(QWidget* parent = nullptr);

  // The "詳細設定" toggle that opens and closes the area; the window places it.
  QToolButton& toggle() const { return *toggle_; }
  // Header rows and keys (-H, -k); columns matched by their header (-m).
  QSpinBox& header_rows() const { return *header_rows_; }
  QLineEdit& key_columns() const { return *key_columns_; }
  QCheckBox& match_columns() const { return *match_columns_; }
  // What counts as a difference (--tolerance, --ignore-case, --ignore-space, --ignore-columns,
  // --formulas).
  QLineEdit& tolerance() const { return *tolerance_; }
  QCheckBox& ignore_case() const { return *ignore_case_; }
  QCheckBox& ignore_space() const { return *ignore_space_; }
  QLineEdit& ignored_columns() const { return *ignored_columns_; }
  QCheckBox& formulas() const { return *formulas_; }

  bool is_open() const { return isVisibleTo(parentWidget()); }
  void set_open(bool open);
  // Enables or disables every field (the toggle stays usable), as a run locks the controls.
  void set_fields_enabled(bool enabled);

  // The options as the fields hold them, for a run with the target-column text
  // `target_columns`; `problem` gets an error text beginning "e: " and the result is empty when a
  // field does not parse, or when the ignored columns leave a part of the target columns empty.
  std::optional<matching::CompareOptions> options(const std::string& target_columns,
                                                  std::string& problem) const;

 private:
  QToolButton* toggle_;
  QSpinBox* header_rows_;
  QLineEdit* key_columns_;
  QCheckBox* match_columns_;
  QLineEdit* tolerance_;
  QCheckBox* ignore_case_;
  QCheckBox* ignore_space_;
  QLineEdit* ignored_columns_;
  QCheckBox* formulas_;
};

}  // namespace window
