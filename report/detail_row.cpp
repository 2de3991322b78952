#include "report/detail_row.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "matching/process_state.h"
#include "matching/similarity.h"
#include "matching/text_form.h"
#include "report/constants.h"

namespace report {
namespace {

constexpr int col_a = 1, col_b = 2, col_c = 3, col_d = 4, col_e = 5, col_f = 6, col_g = 7,
              col_h = 8;

// The sequence formula: row 5 shows 1, as 4 rows stand above the first detail row.
const xlsx::Formula sequence_formula{"=ROW() - 4"};

void put_row_number(xlsx::Worksheet& tws, int ridx, int col, int row) {
  tws.set_value(ridx, col, static_cast<std::int64_t>(row));
}

// The gutter before the block, then the block: a plain copy of the source row.
void copy_block(const xlsx::Worksheet& sws, xlsx::Worksheet& tws, int row, int col, int cmax,
                int ridx, StyleMemo& memo) {
  put_row_number(tws, ridx, col - 1, row);
  for (int c = 1; c <= cmax; ++c) cpc(sws, row, c, tws, ridx, col + c - 1, std::nullopt, memo);
}

std::string merged_text(const xlsx::CellValue* left, const xlsx::CellValue* right) {
  std::string out;
  if (left != nullptr && xlsx::has_value(*left)) matching::append_text_form(out, *left);
  out += chgmk;
  if (right != nullptr && xlsx::has_value(*right)) matching::append_text_form(out, *right);
  return out;
}

// The x flag: any difference of the joined texts, or a row present on one side only.
bool differs(const std::optional<std::string>& b, const std::optional<std::string>& c) {
  return b.has_value() != c.has_value() || (b && *b != *c);
}

}  // namespace

std::string joined_text(const xlsx::Worksheet& sws, int row, int cmax) {
  const auto& state = matching::process_state();
  const bool filtered = !state.diffstr3.empty();
  std::string out;
  for (int c = 1; c <= cmax; ++c) {
    if (filtered && !std::binary_search(state.diffcols2.begin(), state.diffcols2.end(), c)) {
      continue;
    }
    const xlsx::CellValue& v = sws.value(row, c);
    if (xlsx::has_value(v)) {
      matching::append_text_form(out, v);
    } else {
      out += ' ';
    }
  }
  return out;
}

void fxr(xlsx::Worksheet& tws, int row, StyleMemo& memo) {
  for (int c : {col_a, col_d, col_e, col_f, col_g}) memo.align_left_top(tws, row, c);
}

void cpc(const xlsx::Worksheet& sws, int srow, int scol, xlsx::Worksheet& tws, int trow, int tcol,
         std::optional<std::string> value, StyleMemo& memo) {
  const xlsx::Cell* sc = sws.find(srow, scol);
  xlsx::Cell& tc = tws.cell(trow, tcol);
  if (value) {
    tc.value = std::move(*value);
  } else {
    tc.value = sc != nullptr ? sc->value : xlsx::CellValue{};
  }
  if (sc != nullptr && sc->style != 0) memo.copy_facets(sws.styles(), sc->style, tws, trow, tcol);
  if (value) memo.shrink_to_fit(tws, trow, tcol);
}

void cpr(const xlsx::Worksheet& sws, xlsx::Worksheet& tws, int row, int col, int cmax, int ridx,
         int cidx, StyleMemo& memo) {
  copy_block(sws, tws, row, col, cmax, ridx, memo);
  tws.set_value(ridx, cidx, joined_text(sws, row, cmax));
}

void muxr(const xlsx::Worksheet* ws1, const xlsx::Worksheet* ws2, xlsx::Worksheet& tws, int row1,
          int row2, int col, int cmax, int ridx, StyleMemo& memo) {
  const xlsx::Worksheet& src = ws1 != nullptr ? *ws1 : *ws2;
  const int srow = ws1 != nullptr ? row1 : row2;
  if (ws1 != nullptr) put_row_number(tws, ridx, col - 1, row1);
  for (int c = 1; c <= cmax; ++c) {
    const xlsx::CellValue* left = ws1 != nullptr ? &ws1->value(row1, c) : nullptr;
    const xlsx::CellValue* right = ws2 != nullptr ? &ws2->value(row2, c) : nullptr;
    std::optional<std::string> supplied;
    bool changed = true;
    if (left != nullptr && right != nullptr) {
      changed = !matching::values_equal(*left, *right);
      if (changed) supplied = merged_text(left, right);
    } else {
      // A one-sided row marks every cell; an empty one keeps having no value.
      const xlsx::CellValue& v = left != nullptr ? *left : *right;
      if (xlsx::has_value(v)) supplied = merged_text(left, right);
    }
    const int tcol = col + c - 1;
    cpc(src, srow, c, tws, ridx, tcol, std::move(supplied), memo);
    if (changed) memo.mark_changed(tws, ridx, tcol);
  }
  if (ws2 != nullptr) put_row_number(tws, ridx, col + cmax, row2);
}

void write_detail_row(const xlsx::Worksheet& ws1, const xlsx::Worksheet& ws2,
                      const matching::Step& step, const DetailLayout& g, int ridx,
                      xlsx::Worksheet& tws, StyleMemo& memo) {
  const bool has_left = step.kind != matching::StepKind::right_only;
  const bool has_right = step.kind != matching::StepKind::left_only;
  std::optional<std::string> b, c;
  if (has_left) b = joined_text(ws1, step.left_row, g.cmax);
  if (has_right) c = joined_text(ws2, step.right_row, g.cmax);
  const bool x = differs(b, c);

  tws.set_value(ridx, col_a, sequence_formula);
  memo.align_left_top(tws, ridx, col_a);
  if (b) tws.set_value(ridx, col_b, *b);
  if (c) tws.set_value(ridx, col_c, *c);
  memo.align_left_top(tws, ridx, col_d);
  memo.align_left_top(tws, ridx, col_e);
  tws.set_value(ridx, col_f, std::string(x ? "x" : ""));
  memo.align_left_top(tws, ridx, col_f);
  memo.align_left_top(tws, ridx, col_g);
  if (b && c) {
    // Equal texts have the ratio 1 exactly; most pairs are equal, and the ratio is costly.
    const double ratio = x ? matching::similarity_ratio(*b, *c) : 1.0;
    tws.set_value(ridx, col_h, matching::two_decimal(ratio));
  }

  if (has_left) copy_block(ws1, tws, step.left_row, g.sidx1, g.cmax, ridx, memo);
  if (has_right) copy_block(ws2, tws, step.right_row, g.sidx2, g.cmax, ridx, memo);
  muxr(has_left ? &ws1 : nullptr, has_right ? &ws2 : nullptr, tws, step.left_row, step.right_row,
       g.sidx3, g.cmax, ridx, memo);
}

}  // namespace report
