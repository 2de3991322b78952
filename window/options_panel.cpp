/*
 * Builds the options form and turns its fields into matching::CompareOptions. A click on the
 * toggle and a call from code both go through set_open, which keeps the check mark, the arrow and
 * the panel's visibility in step. The key text is parsed only when options is called, so a
 * mistyped key is reported then and not while typing.
 */
#include "window/options_panel.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>
#include <exception>

#include "matching/table_align.h"

namespace window {

OptionsPanel::OptionsPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("options_panel"));
  // A child of the panel's parent, not of the panel, since a closed panel would hide its own
  // toggle.
  toggle_ = new QToolButton(parent);
  toggle_->setObjectName(QStringLiteral("options_toggle"));
  toggle_->setText(QStringLiteral("詳細設定"));
  toggle_->setCheckable(true);
  toggle_->setAutoRaise(true);
  toggle_->setArrowType(Qt::RightArrow);
  toggle_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

  header_rows_ = new QSpinBox(this);
  header_rows_->setObjectName(QStringLiteral("header_rows"));
  header_rows_->setRange(0, 1048576);
  header_rows_->setToolTip(
      QStringLiteral("先頭の N 行を見出し行として、同じ位置の行同士を対応付けます"));
  key_columns_ = new QLineEdit(this);
  key_columns_->setObjectName(QStringLiteral("key_columns"));
  key_columns_->setPlaceholderText(QStringLiteral("例: A または A,C または B:D（省略可）"));
  key_columns_->setToolTip(
      QStringLiteral("キー列の値が等しい行同士を、位置に関係なく対応付けます。同じキーが複数ある"
                     "ときは、左右それぞれ上から順に対応付け、余った行は片側のみの行になります"));

  auto* form = new QFormLayout(this);
  form->setContentsMargins(6, 3, 6, 3);
  form->addRow(QStringLiteral("見出し行数"), header_rows_);
  form->addRow(QStringLiteral("キー列"), key_columns_);
  setVisible(false);

  connect(toggle_, &QToolButton::toggled, this, [this](bool open) { set_open(open); });
}

void OptionsPanel::set_open(bool open) {
  // Called from code, this emits toggled and so enters set_open again; the nested call finds the
  // state already set, nothing more is emitted, and the recursion ends.
  toggle_->setChecked(open);
  toggle_->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
  setVisible(open);
}

void OptionsPanel::set_fields_enabled(bool enabled) {
  header_rows_->setEnabled(enabled);
  key_columns_->setEnabled(enabled);
}

std::optional<matching::CompareOptions> OptionsPanel::options(std::string& problem) const {
  matching::CompareOptions options;
  // Header rows and keys.
  options.header_rows = header_rows_->value();
  options.key_text = key_columns_->text().trimmed().toStdString();
  // Blanks alone are trimmed to nothing and mean no key columns, so the parser is not called.
  if (!options.key_text.empty()) {
    try {
      options.key_columns = matching::parse_key_columns(options.key_text);
    } catch (const std::exception&) {
      problem = "e: キー列の指定が正しくありません（" + options.key_text + "）";
      return std::nullopt;
    }
  }
  return options;
}

}  // namespace window
