#include "app/terminal_summary.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "app/book_text.h"
#include "xlsx/model/utf8.h"

namespace app {
namespace {

// The colours of `git diff`: the heading bold, what the left side had red, what the right side
// has green, the counts of a flagged pair yellow.
constexpr std::string_view bold = "\033[1m";
constexpr std::string_view red = "\033[31m";
constexpr std::string_view green = "\033[32m";
constexpr std::string_view yellow = "\033[33m";
constexpr std::string_view reset = "\033[m";

constexpr int lines_without_terminal = 24;
// A value longer than this many characters is cut, so a row stays on a line.
constexpr std::size_t value_characters = 40;
constexpr std::string_view no_value = "∅";

class Painter {
 public:
  explicit Painter(bool colour) : colour_(colour) {}
  std::string operator()(std::string_view colour, std::string_view text) const {
    if (!colour_ || colour.empty() || text.empty()) return std::string(text);
    std::string out(colour);
    out += text;
    out += reset;
    return out;
  }

 private:
  bool colour_;
};

// A cell's text form on one line, cut after value_characters code points.
std::string shown_value(const std::optional<xlsx::Text>& value) {
  if (!value) return std::string(no_value);
  std::string escaped;
  append_escaped_cell(escaped, *value, false);
  std::size_t pos = 0;
  for (std::size_t n = 0; pos < escaped.size(); ++n) {
    if (n == value_characters) return escaped.substr(0, pos) + "…";
    xlsx::next_code_point(escaped, pos);
  }
  return escaped;
}

std::string row_name(int row) { return row > 0 ? "row " + std::to_string(row) : "-"; }

std::string flagged_line(const report::FlaggedStep& d, const Painter& paint) {
  std::string line = "  " + row_name(d.left_row) + " ⇄ " + row_name(d.right_row);
  for (const report::CellDifference& c : d.cells) {
    line += "  " + c.column;
    // A column matched by its header under another letter in the right sheet.
    if (!c.right_column.empty() && c.right_column != c.column) line += "→" + c.right_column;
    line += ": ";
    switch (d.kind) {
      case matching::StepKind::pair:
        line += paint(red, shown_value(c.left)) + " → " + paint(green, shown_value(c.right));
        break;
      case matching::StepKind::left_only:
        line += paint(red, shown_value(c.left));
        break;
      case matching::StepKind::right_only:
        line += paint(green, shown_value(c.right));
        break;
    }
  }
  return line;
}

std::string sheet_name(const report::SheetName& s) { return s.book + " [" + s.sheet + "]"; }

std::string counts_line(const report::PairSummary& p) {
  // The kinds of flagged rows, in the order the detail sheet explains them.
  const std::vector<std::pair<long, std::string_view>> kinds = {
      {p.changed, "changed"}, {p.left_only, "left-only"}, {p.right_only, "right-only"}};
  std::string line = std::to_string(p.steps) + " steps, " + std::to_string(p.flagged) + " flagged";
  std::string parts;
  for (const auto& [n, name] : kinds) {
    if (n == 0) continue;
    parts += (parts.empty() ? "" : ", ") + std::to_string(n) + " " + std::string(name);
  }
  if (!parts.empty()) line += " (" + parts + ")";
  // Rows paired by key out of the right sheet's order, flagged or not (only with keys).
  if (p.moved > 0) line += ", " + std::to_string(p.moved) + " moved";
  return line;
}

void append_pair(std::string& out, const report::PairSummary& p, const SummaryLayout& layout) {
  const Painter paint(layout.colour);
  out += paint(bold, sheet_name(p.left) + " ⇄ " + sheet_name(p.right)) + "\n";
  out += "  " + paint(p.flagged > 0 ? yellow : std::string_view(), counts_line(p)) + "\n";
  // Columns matched by their headers that one sheet lacks: one line each side, not one per row.
  for (const auto& [columns, side, colour] :
       {std::tuple{&p.columns_only_left, "left", red}, {&p.columns_only_right, "right", green}}) {
    if (columns->empty()) continue;
    std::string line = "  columns only in the " + std::string(side) + " sheet:";
    for (const auto& [letters, name] : *columns) {
      line += " " + letters + (name.empty() ? "" : " \"" + name + "\"");
    }
    out += paint(colour, line) + "\n";
  }
  // Two lines for the heading and the counts, one for the line that tells how many more.
  const std::size_t room = layout.lines_per_pair <= 0
                               ? p.differences.size()
                               : static_cast<std::size_t>(std::max(1, layout.lines_per_pair - 3));
  const std::size_t shown = p.differences.size() <= room + 1 ? p.differences.size() : room;
  for (std::size_t k = 0; k < shown; ++k) out += flagged_line(p.differences[k], paint) + "\n";
  if (shown < p.differences.size()) {
    out += "  … " + std::to_string(p.differences.size() - shown) +
           " more flagged rows (--summary=all lists them all)\n";
  }
}

}  // namespace

std::string terminal_summary(const job::RunResult& result, const SummaryLayout& layout) {
  std::string out;
  for (const report::PairSummary& p : result.pairs) append_pair(out, p, layout);
  if (!result.text.empty()) out += "report: " + result.text + "\n";
  return out;
}

SummaryLayout standard_output_layout(bool all) {
  SummaryLayout layout;
  const bool terminal = isatty(STDOUT_FILENO) == 1;
  const char* no_color = std::getenv("NO_COLOR");
  layout.colour = terminal && (no_color == nullptr || *no_color == '\0');
  if (all) return layout;
  layout.lines_per_pair = lines_without_terminal;
  winsize size{};
  if (terminal && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0) {
    layout.lines_per_pair = size.ws_row;
  }
  return layout;
}

}  // namespace app
