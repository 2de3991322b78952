/*
 * Builds a form of comparison options that starts closed, and turns its fields into a
 * matching::CompareOptions on request. The constructor creates the fields, lays them out and ties
 * the toggle to set_open. The fields themselves are the only state: options() reads them afresh on
 * each call, parses the key columns first and leaves the other texts to matching::compare_options.
 * A text that does not parse comes back as an empty result plus a message quoting that text.
 */
#include "window/options_panel.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>
#include <exception>
#include <initializer_list>
#include <utility>

#include "matching/compare_arguments.h"
#include "matching/table_align.h"

namespace window {
namespace {

QLineEdit* new_text_field(QWidget* parent, const char* name, const char* placeholder) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QLatin1String(name));
  edit->setPlaceholderText(QString::fromUtf8(placeholder));
  return edit;
}

QCheckBox* new_switch(QWidget* parent, const char* name, const char* text) {
  auto* box = new QCheckBox(QString::fromUtf8(text), parent);
  box->setObjectName(QLatin1String(name));
  return box;
}

// A field holding only spaces counts as empty, so options() treats it like one left blank.
std::string trimmed_text(const QLineEdit& edit) { return edit.text().trimmed().toStdString(); }

}  // namespace

OptionsPanel::OptionsPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("options_panel"));
  // The toggle is a child of the parent, not of this panel: as a child of the panel it would
  // vanish whenever the area is closed.
  toggle_ = new QToolButton(parent);
  toggle_->setObjectName(QStringLiteral("options_toggle"));
  toggle_->setText(QStringLiteral("詳細設定"));
  toggle_->setCheckable(true);
  toggle_->setAutoRaise(true);
  toggle_->setArrowType(Qt::RightArrow);
  toggle_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

  // Creation order is also the keyboard focus order.
  header_rows_ = new QSpinBox(this);
  header_rows_->setObjectName(QStringLiteral("header_rows"));
  // The spin box holds its value within this range, so options() takes the number without a check
  // of its own.
  header_rows_->setRange(0, 1048576);
  key_columns_ = new_text_field(this, "key_columns", "例: A または A,C または B:D（省略可）");
  match_columns_ = new_switch(this, "match_columns", "列を見出しで対応付ける");
  tolerance_ = new_text_field(this, "tolerance", "例: 0.001 または 0,0.01（省略可）");
  ignore_case_ = new_switch(this, "ignore_case", "大文字と小文字を区別しない");
  ignore_space_ = new_switch(this, "ignore_space", "空白の違いを無視する");
  ignored_columns_ = new_text_field(this, "ignored_columns", "例: C または F:H（省略可）");
  formulas_ = new_switch(this, "formulas", "数式を値ではなく数式の文字列で比較する");

  auto* text_switches = new QHBoxLayout;
  text_switches->setContentsMargins(0, 0, 0, 0);
  text_switches->addWidget(ignore_case_);
  text_switches->addWidget(ignore_space_);
  text_switches->addStretch();

  auto* form = new QFormLayout(this);
  form->setContentsMargins(6, 3, 6, 3);
  // Which rows pair, and which columns.
  form->addRow(QStringLiteral("見出し行数"), header_rows_);
  form->addRow(QStringLiteral("キー列"), key_columns_);
  form->addRow(QStringLiteral("列の対応"), match_columns_);
  // What counts as a difference.
  form->addRow(QStringLiteral("許容差"), tolerance_);
  form->addRow(QStringLiteral("文字列"), text_switches);
  form->addRow(QStringLiteral("無視する列"), ignored_columns_);
  form->addRow(QStringLiteral("数式"), formulas_);
  // Hidden explicitly, so showing the window does not show the panel with it. This matches the
  // toggle's initial unchecked state and right arrow.
  setVisible(false);

  connect(toggle_, &QToolButton::toggled, this, [this](bool open) { set_open(open); });
}

// Works from code as well as from a click. setChecked emits toggled only on a change, so the
// nested call through the connection finds the state already set and the recursion ends there.
void OptionsPanel::set_open(bool open) {
  toggle_->setChecked(open);
  toggle_->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
  setVisible(open);
}

void OptionsPanel::set_fields_enabled(bool enabled) {
  // A new field must join this list, or it stays editable while a run is going on.
  for (QWidget* field :
       std::initializer_list<QWidget*>{header_rows_, key_columns_, match_columns_, tolerance_,
                                       ignore_case_, ignore_space_, ignored_columns_, formulas_}) {
    field->setEnabled(enabled);
  }
}

// Writes `problem` only on failure, and stops at the first text that is refused.
std::optional<matching::CompareOptions> OptionsPanel::options(const std::string& target_columns,
                                                              std::string& problem) const {
  matching::CompareOptions options;
  // Header rows and keys.
  options.header_rows = header_rows_->value();
  options.key_text = trimmed_text(*key_columns_);
  if (!options.key_text.empty()) {
    try {
      options.key_columns = matching::parse_key_columns(options.key_text);
    } catch (const std::exception&) {
      problem = "e: キー列の指定が正しくありません（" + options.key_text + "）";
      return std::nullopt;
    }
  }
  options.match_columns = match_columns_->isChecked();
  // What counts as a difference.
  matching::CompareArguments arguments;
  arguments.tolerance = trimmed_text(*tolerance_);
  arguments.ignore_case = ignore_case_->isChecked();
  arguments.ignore_space = ignore_space_->isChecked();
  arguments.ignore_columns = trimmed_text(*ignored_columns_);
  arguments.formulas = formulas_->isChecked();
  try {
    // `options` carries the header rows, keys and column matching set above and is moved from
    // here, so the handler below reads only `arguments`.
    return matching::compare_options(arguments, target_columns, std::move(options));
  } catch (const matching::CompareArgumentError& e) {
    using Field = matching::CompareArgumentError::Field;
    // Each case has to set a text beginning "e: ", because the window cuts off those three
    // characters when it logs the problem.
    switch (e.field()) {
      case Field::tolerance:
        problem = "e: 許容差の指定が正しくありません（" + arguments.tolerance + "）";
        break;
      case Field::ignore_columns:
        problem = "e: 無視する列の指定が正しくありません（" + arguments.ignore_columns + "）";
        break;
      case Field::no_column_left:
        problem = "e: 無視する列を除くと対象列に比較する列が残っていません（" +
                  arguments.ignore_columns + "）";
        break;
    }
    return std::nullopt;
  }
}

}  // namespace window
