/*
 * Builds the conditional formats that make differing cells bold on a solid fill in the two
 * side-by-side blocks of a detail sheet. The entry point picks between a plain cell comparison,
 * which the spreadsheet evaluates itself, and a generated formula when the options loosen
 * equality. Formulas are assembled as nested strings from the inside out. Every reference is
 * written for the top-left cell of its range, in row 5, and the spreadsheet shifts it for the
 * other cells.
 */
#include "report/difference_rules.h"

#include "matching/text_form.h"
#include "report/constants.h"
#include "xlsx/model/cell_ref.h"

namespace report {
namespace {

xlsx::ConditionalRule fill_rule(int priority) {
  xlsx::ConditionalRule rule;
  rule.stop_if_true = true;
  rule.priority = priority;
  xlsx::Font bold;
  bold.bold = true;
  rule.format.font = bold;
  rule.format.fill = xlsx::Fill::solid(xlsx::Color::from_rgb(ccolor));
  return rule;
}

xlsx::ConditionalFormat not_equal(std::string sqref, std::string other, int priority) {
  xlsx::ConditionalRule rule = fill_rule(priority);
  rule.type = "cellIs";
  rule.op = "notEqual";
  rule.formula = std::move(other);
  return xlsx::ConditionalFormat{std::move(sqref), {std::move(rule)}};
}

xlsx::ConditionalFormat expression(std::string sqref, std::string formula, int priority) {
  xlsx::ConditionalRule rule = fill_rule(priority);
  rule.type = "expression";
  rule.formula = std::move(formula);
  return xlsx::ConditionalFormat{std::move(sqref), {std::move(rule)}};
}

// A text as the options compare it: every white-space character other than the space made a
// space and the whole trimmed (TRIM also makes inner runs one space), then lower-cased.
std::string normalised(const std::string& ref, const matching::CompareOptions& options) {
  std::string out = ref;
  if (options.ignore_space) {
    // The bound takes in U+3000, the ideographic space. Each match wraps the formula in one more
    // SUBSTITUTE, and all of them must sit inside TRIM, which strips only the ordinary space.
    for (char32_t c = 1; c < 0x3001; ++c) {
      if (c == U' ' || !matching::is_whitespace(c)) continue;
      out = "SUBSTITUTE(" + out + ",_xlfn.UNICHAR(" + std::to_string(static_cast<unsigned>(c)) +
            "),\" \")";
    }
    out = "TRIM(" + out + ")";
  }
  // With only case ignored, O5 becomes LOWER(O5).
  if (options.ignore_case) out = "LOWER(" + out + ")";
  return out;
}

// Either tolerance is enough, as the tests are joined by OR; with none set only plain equality is
// left. N turns a boolean into 1 or 0, so TRUE equals 1 here.
std::string numbers_equal(const std::string& a, const std::string& b,
                          const matching::CompareOptions& options) {
  const std::string x = "N(" + a + ")", y = "N(" + b + ")";
  std::string out = x + "=" + y;
  const std::string gap = "ABS(" + x + "-" + y + ")";
  if (options.tolerance_abs) {
    out += "," + gap + "<=" + matching::real_text(*options.tolerance_abs);
  }
  // The relative gap is measured against the larger magnitude: at 0.01, 100 and 101 count as
  // equal, since 1 <= 1.01.
  if (options.tolerance_rel) {
    out += "," + gap + "<=" + matching::real_text(*options.tolerance_rel) + "*MAX(ABS(" + x +
           "),ABS(" + y + "))";
  }
  return "OR(" + out + ")";
}

std::string letters(int col) { return xlsx::column_letters(col); }

}  // namespace

// Yields a formula that is true when the two cells differ. Blanks are sorted out first because N
// of an empty cell is 0 and would otherwise match a real 0. Errors match only errors of the same
// type, and text never matches a number.
std::string differs_expression(const std::string& own, const std::string& other,
                               const std::string& left_row, const std::string& right_row,
                               const matching::CompareOptions& options) {
  const std::string& a = own;
  const std::string& b = other;
  const std::string texts_equal =
      "EXACT(" + normalised(a, options) + "," + normalised(b, options) + ")";
  // Nested IFs, not AND: a cell holding an error makes every function that reads it an error.
  const std::string same = "IF(ISBLANK(" + a + "),ISBLANK(" + b + "),IF(ISBLANK(" + b +
                           "),FALSE,IF(ISERROR(" + a + "),IF(ISERROR(" + b + "),ERROR.TYPE(" + a +
                           ")=ERROR.TYPE(" + b + "),FALSE),IF(ISERROR(" + b + "),FALSE,IF(ISTEXT(" +
                           a + "),IF(ISTEXT(" + b + ")," + texts_equal + ",FALSE),IF(ISTEXT(" + b +
                           "),FALSE," + numbers_equal(a, b, options) + "))))))";
  // A row on one side only is marked whole.
  return "OR(" + left_row + "=\"\"," + right_row + "=\"\",NOT(" + same + "))";
}

std::vector<xlsx::ConditionalFormat> difference_formats(const DetailLayout& g, int last_row,
                                                        const matching::CompareOptions& options) {
  const std::string last = std::to_string(last_row);
  std::vector<xlsx::ConditionalFormat> out;
  // With three columns and last row 14 this gives O5:Q14 against S5 and S5:U14 against O5.
  if (!options.loosens_equality() && options.compares_every_column()) {
    // Each block cell is compared with its counterpart in the other block, row by row.
    out.push_back(not_equal("O5:" + letters(g.eidx1) + last, letters(g.sidx2) + "5", 1));
    out.push_back(not_equal(letters(g.sidx2) + "5:" + letters(g.eidx2) + last, "O5", 2));
    return out;
  }
  // The row numbers stand in the column just left of each block. The $ pins that column while the
  // row still moves, so every cell of a block tests its own row's number.
  const std::string left_row = "$" + letters(g.sidx1 - 1) + "5";
  const std::string right_row = "$" + letters(g.sidx2 - 1) + "5";
  int priority = 1;
  // Adjacent compared columns share one range. If only the first and third of three columns count,
  // the left ranges are O and Q, with priorities 1 and 3, and their right counterparts S and U
  // take 2 and 4.
  for (int first = 1; first <= g.cmax; ++first) {
    if (!options.compares(first)) continue;
    int end = first;
    while (end < g.cmax && options.compares(end + 1)) ++end;
    for (const auto& [own_start, other_start] : {std::pair{g.sidx1, g.sidx2}, {g.sidx2, g.sidx1}}) {
      const std::string own = letters(own_start + first - 1) + "5";
      const std::string other = letters(other_start + first - 1) + "5";
      const std::string sqref = own + ":" + letters(own_start + end - 1) + last;
      if (options.loosens_equality()) {
        out.push_back(expression(
            sqref, differs_expression(own, other, left_row, right_row, options), priority++));
      } else {
        out.push_back(not_equal(sqref, other, priority++));
      }
    }
    // The loop's increment then moves past the run.
    first = end;
  }
  return out;
}

}  // namespace report
