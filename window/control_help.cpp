/*
 * Keeps one table of accessible names and tips, keyed by Qt object name, and applies it to the
 * widgets of a window. describe_controls finds each entry's widget, sets its texts, gives buttons
 * a shared key filter and connects the two sheet drop-downs so that their tips gain the current
 * title. The widgets must already exist under their object names, since an entry without one is
 * skipped. set_title_tips works separately, on the items a list holds at the time of the call.
 */
#include "window/control_help.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>
#include <array>

namespace window {
namespace {

struct Entry {
  const char* object_name;
  const char* name;
  const char* tip;
};

// The array size has to match the entries: a larger number would leave null strings at the end, a
// smaller one does not compile.
constexpr std::array<Entry, 21> kHelp = {{
    {"entry1", "比較するブック", "比較するブック（.xlsx）のパスです。「Browse」で選びます"},
    {"button1", "ブックを選ぶ", "比較するブックを選び、そのシートを左右のシート欄に並べます"},
    {"dp1", "左のシート", "比較の左側（変更前）のシート"},
    {"dp2", "右のシート", "比較の右側（変更後）のシート"},
    {"dropdown", "しきい値",
     "類似度のしきい値です。行の類似度がこの値以上なら、同じ行の変更として対にします。"
     "既定は 0.10。1.00 のときだけ対象列を指定できます"},
    {"entry2", "対象列",
     "対象列（しきい値 1.00 のとき）: 「/」の前は行を揃える列、後ろは差分を見る列です。"
     "例: A:C,E　/B　A,C/A:D"},
    {"button", "比較を実行", "比較して、報告書の保存先を尋ねます"},
    {"right_book_entry", "右シートのブック",
     "右のシートを別のブックから読むときのパスです（省略可）"},
    {"right_browse_button", "右シートのブックを選ぶ", "右のシートを読むブックを選びます"},
    {"right_clear_button", "右シートのブックを解除",
     "右シートのブックの指定をやめ、左と同じブックから読みます"},
    {"all_sheets", "全シートを比較", "2つのブックの同じ名前のシートをすべて比較します"},
    {"progress", "進行状況", "比較の進み具合"},
    {"options_toggle", "詳細設定",
     "比較の詳細な設定（見出し行数、キー列、列の対応、許容差、無視する違い、数式）を開きます。"
     "既定のままなら従来どおり比較します"},
    {"header_rows", "見出し行数", "先頭の N 行を見出し行として、同じ位置の行同士を対応付けます"},
    {"key_columns", "キー列",
     "キー列の値が等しい行同士を、位置に関係なく対応付けます。同じキーが複数あるときは、"
     "左右それぞれ上から順に対応付け、余った行は片側のみの行になります"},
    {"match_columns", "列を見出しで対応付ける",
     "列を列記号ではなく、最後の見出し行の文字列で対応付けます。見出し行数が 0 のときは"
     "先頭の 1 行を見出し行とします"},
    {"tolerance", "許容差",
     "数値の差がこの値以下なら等しいとみなします。「絶対差,相対差」と書くと、差が大きいほうの"
     "絶対値の相対差倍以下のときも等しいとみなします。日付と時刻はシリアル値で比べます。"
     "例: 0.001　0,0.01"},
    {"ignore_case", "大文字と小文字を区別しない",
     "文字列を大文字と小文字（全角の英字も）の区別なしに比較します。行の対応付けにも使います"},
    {"ignore_space", "空白の違いを無視する",
     "文字列の前後の空白を無視し、続いた空白を 1 つの空白とみなして比較します（全角の空白と"
     "ノーブレークスペースも空白です）。行の対応付けにも使います"},
    {"ignored_columns", "無視する列",
     "表示はしますが、比較しない列です。対象列と同じ書き方です。例: C　F:H　A,C:D"},
    {"formulas", "数式を比較",
     "数式のセルを計算結果ではなく数式の文字列（=B2*2 など）で比較し、左右のブロックに数式を"
     "表示します"},
}};

// A focused button clicks on Enter (a window is no dialog, where that comes by itself).
class ClickOnEnter : public QObject {
 public:
  using QObject::QObject;

 protected:
  // Returning false lets the button handle the event as usual; true stops it here. Return and the
  // keypad's Enter are separate key codes, so both are tested.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    auto* button = qobject_cast<QPushButton*>(watched);
    if (button == nullptr || (key != Qt::Key_Return && key != Qt::Key_Enter)) return false;
    if (button->isEnabled()) button->click();
    return true;
  }
};

// The drop-down's tool tip: what it is for, then the title it shows, in full.
void show_title_in_tip(QComboBox& box, const QString& tip) {
  const QString title = box.currentText();
  // With the tip T and the title Sheet1 this gives T, a line break and 「Sheet1」; with no title, T
  // alone.
  box.setToolTip(title.isEmpty() ? tip
                                 : tip + QStringLiteral("\n「") + title + QStringLiteral("」"));
}

}  // namespace

ControlHelp control_help(const QString& object_name) {
  for (const Entry& e : kHelp) {
    if (object_name == QLatin1String(e.object_name)) {
      return {QString::fromUtf8(e.name), QString::fromUtf8(e.tip)};
    }
  }
  return {};
}

void describe_controls(QWidget& window) {
  // The window owns the filter, which therefore lasts as long as the buttons' parent window does.
  auto* click_on_enter = new ClickOnEnter(&window);
  for (const Entry& e : kHelp) {
    auto* control = window.findChild<QWidget*>(QLatin1String(e.object_name));
    if (control == nullptr) continue;
    const ControlHelp help = control_help(control->objectName());
    control->setAccessibleName(help.name);
    control->setAccessibleDescription(help.tip);
    control->setToolTip(help.tip);
    if (auto* button = qobject_cast<QPushButton*>(control)) {
      button->installEventFilter(click_on_enter);
    }
  }
  for (const char* name : {"dp1", "dp2"}) {
    auto* box = window.findChild<QComboBox*>(QLatin1String(name));
    if (box == nullptr) continue;
    const QString tip = control_help(box->objectName()).tip;
    // The plain tip set above stays until the text next changes. With the box as context, the
    // connection ends when the box is destroyed, so the captured pointer is not used afterwards.
    QObject::connect(box, &QComboBox::currentTextChanged, box,
                     [box, tip] { show_title_in_tip(*box, tip); });
  }
}

void set_title_tips(QComboBox& box) {
  // Items added later have no tip until this runs again.
  for (int i = 0; i < box.count(); ++i) box.setItemData(i, box.itemText(i), Qt::ToolTipRole);
}

}  // namespace window
