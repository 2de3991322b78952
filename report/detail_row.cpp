#include "report/detail_row.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "matching/similarity.h"
#include "matching/text_form.h"
#include "matching/value_compare.h"
#include "report/constants.h"
#include "report/row_prefetch.h"

namespace report {
namespace {

constexpr int col_a = 1, col_b = 2, col_c = 3, col_d = 4, col_e = 5, col_f = 6, col_g = 7,
              col_h = 8;

// The sequence formula: row 5 shows 1, as 4 rows stand above the first detail row.
const xlsx::Formula sequence_formula{"=ROW() - 4"};

xlsx::CellValue row_number(int row) { return static_cast<std::int64_t>(row); }

// Where a row's cells go. Appending builds a new row left to right and hands it over in one
// piece, which keeps a long sheet free of per-cell searches and inserts; otherwise cells are
// written into the sheet one by one, in any order.
class RowSink {
 public:
  // Into sheet `tws`: appending when `append` and the sheet has no row `ridx` yet.
  RowSink(xlsx::Worksheet& tws, int ridx, bool append, std::size_t expected = 0)
      : tws_(&tws), ridx_(ridx) {
    appending_ = append && ridx >= 1 && ridx <= xlsx::kMaxRows && tws.find_row(ridx) == nullptr;
    if (appending_) start_row(expected);
  }
  // Into a row of its own, which take() hands over.
  RowSink(int ridx, std::size_t expected) : ridx_(ridx), appending_(true) { start_row(expected); }

  // REQUIRES: ascending columns while appending. A row of its own takes any column; the sheet
  // refuses one beyond XFD when the row is added.
  xlsx::Cell& cell(int col) {
    if (tws_ != nullptr && (!appending_ || col < 1 || col > xlsx::kMaxColumns)) {
      return tws_->cell(ridx_, col);
    }
    row_.cells.push_back(xlsx::Cell{{}, col, 0});
    return row_.cells.back();
  }

  // Hands an appended row to the sheet; a row left unfinished by an error is dropped.
  void commit() {
    if (appending_ && tws_ != nullptr && !row_.cells.empty()) tws_->add_row(std::move(row_));
    appending_ = false;
  }

  xlsx::Row take() { return std::move(row_); }

 private:
  void start_row(std::size_t expected) {
    row_.index = ridx_;
    row_.cells.reserve(expected);
  }

  xlsx::Worksheet* tws_ = nullptr;
  int ridx_;
  bool appending_ = false;
  xlsx::Row row_;
};

// The style a copied cell ends up with, from style `current`: the source cell's facets when it
// has a style, shrunk to fit when it took a supplied value, marked when it changed.
std::uint32_t copied_style(std::uint32_t current, const xlsx::Worksheet& sws, const xlsx::Cell* sc,
                           bool supplied, bool changed, StyleMemo& memo) {
  if (sc != nullptr && sc->style != 0) current = memo.copied(current, sws.styles(), sc->style);
  if (supplied) current = memo.shrunk_to_fit(current);
  if (changed) current = memo.marked_changed(current);
  return current;
}

// The stored cells of one source row, met in ascending column order: a detail row reads each
// source row once from left to right instead of searching it cell by cell.
class SourceCells {
 public:
  // Row `row` of `ws`; no cells at all without a sheet.
  SourceCells(const xlsx::Worksheet* ws, int row)
      : row_(ws != nullptr ? ws->find_row(row) : nullptr) {}

  // The cell of column `col`, or null. REQUIRES: `col` ascends from call to call.
  const xlsx::Cell* at(int col) {
    if (row_ == nullptr) return nullptr;
    const std::vector<xlsx::Cell>& cells = row_->cells;
    while (next_ < cells.size() && cells[next_].col < col) ++next_;
    return next_ < cells.size() && cells[next_].col == col ? &cells[next_] : nullptr;
  }

 private:
  const xlsx::Row* row_;
  std::size_t next_ = 0;
};

const xlsx::CellValue no_value{};

const xlsx::CellValue& value_of(const xlsx::Cell* cell) {
  return cell != nullptr ? cell->value : no_value;
}

// cpc onto a cell of the sink, from source cell `sc` (null for none) of `sws`.
void copy_cell(const xlsx::Worksheet& sws, const xlsx::Cell* sc, xlsx::Cell& tc,
               std::optional<std::string> value, StyleMemo& memo, bool changed = false) {
  const bool supplied = value.has_value();
  if (supplied) {
    tc.value = std::move(*value);
  } else {
    tc.value = value_of(sc);
  }
  tc.style = copied_style(tc.style, sws, sc, supplied, changed, memo);
}

// The gutter before the block, then the block: a plain copy of the source row.
void copy_block(const xlsx::Worksheet& sws, RowSink& sink, int row, int col, int cmax,
                StyleMemo& memo) {
  sink.cell(col - 1).value = row_number(row);
  SourceCells source(&sws, row);
  for (int c = 1; c <= cmax; ++c) {
    copy_cell(sws, source.at(c), sink.cell(col + c - 1), std::nullopt, memo);
  }
}

// A cell holds at most 32 767 UTF-16 code units, which no more than 98 304 bytes of UTF-8 carry:
// the writer cuts every text there, so bytes of a cell's text past this many are never written.
constexpr std::size_t written_text_bytes = std::size_t{1} << 17;

// Appends the text form of `v`, or as much of a long text as a cell can show.
void append_shown_form(std::string& out, const xlsx::CellValue& v) {
  if (const auto* text = xlsx::get_if<xlsx::Text>(&v)) {
    out.append(text->view().substr(0, written_text_bytes));
  } else {
    matching::append_text_form(out, v);
  }
}

// The merged cell's text "left ⇒ right", as far as a cell can show it: rows that show a long
// text make no copy of it longer than what is written.
std::string merged_text(const xlsx::CellValue* left, const xlsx::CellValue* right) {
  std::string out;
  if (left != nullptr && xlsx::has_value(*left)) append_shown_form(out, *left);
  out += chgmk;
  if (right != nullptr && xlsx::has_value(*right)) append_shown_form(out, *right);
  if (out.size() > written_text_bytes) out.resize(written_text_bytes);
  return out;
}

// Walks columns 1..cmax of the merged view of left row `row1` of `ws1` and right row `row2` of
// `ws2` (either sheet may be absent for a one-sided row): `visit(c, sheet, source, left, right,
// m)` gets the source cell the merged cell is copied from and its sheet (the left one when there
// is a left row, but the right one in a column only the right sheet has), the two values (null
// for an absent side) and what the column does.
template <class Visit>
void for_each_merged_column(const xlsx::Worksheet* ws1, const xlsx::Worksheet* ws2, int row1,
                            int row2, int cmax, const matching::CompareOptions& options,
                            Visit&& visit) {
  SourceCells left_cells(ws1, row1);
  SourceCells right_cells(ws2, row2);
  const xlsx::Worksheet* src = ws1 != nullptr ? ws1 : ws2;
  for (int c = 1; c <= cmax; ++c) {
    const xlsx::Cell* lc = left_cells.at(c);
    const xlsx::Cell* rc = right_cells.at(c);
    const xlsx::CellValue* left = ws1 != nullptr ? &value_of(lc) : nullptr;
    const xlsx::CellValue* right = ws2 != nullptr ? &value_of(rc) : nullptr;
    const MergedCell m = merged_cell(left, right, c, options);
    if (ws1 != nullptr && ws2 != nullptr && lc == nullptr && rc != nullptr &&
        options.one_sided(c)) {
      visit(c, *ws2, rc, left, right, m);
    } else {
      visit(c, *src, ws1 != nullptr ? lc : rc, left, right, m);
    }
  }
}

void merged_block(const xlsx::Worksheet* ws1, const xlsx::Worksheet* ws2, RowSink& sink, int row1,
                  int row2, int col, int cmax, StyleMemo& memo,
                  const matching::CompareOptions& options) {
  if (ws1 != nullptr) sink.cell(col - 1).value = row_number(row1);
  for_each_merged_column(
      ws1, ws2, row1, row2, cmax, options,
      [&](int c, const xlsx::Worksheet& sws, const xlsx::Cell* source, const xlsx::CellValue* left,
          const xlsx::CellValue* right, const MergedCell& m) {
        std::optional<std::string> supplied;
        if (m.supplied) supplied = merged_text(left, right);
        copy_cell(sws, source, sink.cell(col + c - 1), std::move(supplied), memo, m.changed);
      });
  if (ws2 != nullptr) sink.cell(col + cmax).value = row_number(row2);
}

bool step_has_left(const matching::Step& step) {
  return step.kind != matching::StepKind::right_only;
}
bool step_has_right(const matching::Step& step) {
  return step.kind != matching::StepKind::left_only;
}

// Everything one step writes, into `sink`, left to right.
void fill_detail_row(const xlsx::Worksheet& ws1, const xlsx::Worksheet& ws2,
                     const matching::Step& step, const StepOutcome& outcome, const DetailLayout& g,
                     RowSink& sink, StyleMemo& memo, const matching::CompareOptions& options);

}  // namespace

MergedCell merged_cell(const xlsx::CellValue* left, const xlsx::CellValue* right, int col,
                       const matching::CompareOptions& options) {
  const bool compared = options.compares(col);
  if (left != nullptr && right != nullptr) {
    // A column one sheet lacks shows the other sheet's cell as it is.
    if (options.one_sided(col)) return {false, false};
    if (!compared) {
      const bool differs = !matching::values_equal(*left, *right);
      return {differs, false};
    }
    const bool changed = !matching::same_value(*left, *right, options);
    return {changed, changed};
  }
  // A one-sided row marks every cell; an empty one keeps having no value.
  const xlsx::CellValue& v = left != nullptr ? *left : *right;
  return {xlsx::has_value(v), compared};
}

std::string joined_text(const xlsx::Worksheet& sws, int row, int cmax,
                        const matching::TargetColumns& columns) {
  std::string out;
  out.reserve(static_cast<std::size_t>(cmax) * 8);
  append_joined_text(out, sws, row, cmax, columns);
  return out;
}

void append_joined_text(std::string& out, const xlsx::Worksheet& sws, int row, int cmax,
                        const matching::TargetColumns& columns,
                        const matching::CompareOptions& options) {
  for (int c = 1; c <= cmax; ++c) {
    if (!columns.flags_on(c) || !options.compares(c)) continue;
    const xlsx::CellValue& v = sws.value(row, c);
    if (xlsx::has_value(v)) {
      matching::append_text_form(out, v);
    } else {
      out += ' ';
    }
  }
}

void fxr(xlsx::Worksheet& tws, int row, StyleMemo& memo) {
  for (int c : {col_a, col_d, col_e, col_f, col_g}) {
    xlsx::Cell& cell = tws.cell(row, c);
    cell.style = memo.aligned_left_top(cell.style);
  }
}

void cpc(const xlsx::Worksheet& sws, int srow, int scol, xlsx::Worksheet& tws, int trow, int tcol,
         std::optional<std::string> value, StyleMemo& memo) {
  copy_cell(sws, sws.find(srow, scol), tws.cell(trow, tcol), std::move(value), memo);
}

void cpr(const xlsx::Worksheet& sws, xlsx::Worksheet& tws, int row, int col, int cmax, int ridx,
         int cidx, const matching::TargetColumns& columns, StyleMemo& memo) {
  RowSink sink(tws, ridx, false);
  copy_block(sws, sink, row, col, cmax, memo);
  sink.cell(cidx).value = joined_text(sws, row, cmax, columns);
}

void muxr(const xlsx::Worksheet* ws1, const xlsx::Worksheet* ws2, xlsx::Worksheet& tws, int row1,
          int row2, int col, int cmax, int ridx, StyleMemo& memo) {
  RowSink sink(tws, ridx, false);
  merged_block(ws1, ws2, sink, row1, row2, col, cmax, memo, {});
}

namespace {

void fill_detail_row(const xlsx::Worksheet& ws1, const xlsx::Worksheet& ws2,
                     const matching::Step& step, const StepOutcome& outcome, const DetailLayout& g,
                     RowSink& sink, StyleMemo& memo, const matching::CompareOptions& options) {
  const bool has_left = step_has_left(step);
  const bool has_right = step_has_right(step);
  auto metadata = [&](int col) -> xlsx::Cell& {
    xlsx::Cell& cell = sink.cell(col);
    cell.style = memo.aligned_left_top(cell.style);
    return cell;
  };
  metadata(col_a).value = sequence_formula;
  if (has_left) sink.cell(col_b).value = outcome.left;
  if (has_right) sink.cell(col_c).value = outcome.right;
  metadata(col_d);
  metadata(col_e);
  metadata(col_f).value = std::string(outcome.x ? "x" : "");
  metadata(col_g);
  if (outcome.ratio) sink.cell(col_h).value = *outcome.ratio;

  if (has_left) copy_block(ws1, sink, step.left_row, g.sidx1, g.cmax, memo);
  if (has_right) copy_block(ws2, sink, step.right_row, g.sidx2, g.cmax, memo);
  merged_block(has_left ? &ws1 : nullptr, has_right ? &ws2 : nullptr, sink, step.left_row,
               step.right_row, g.sidx3, g.cmax, memo, options);
}

}  // namespace

namespace {

// The x flag and the ratio of a step from its joined texts (empty for a side without a row).
StepOutcome outcome_flags(const matching::Step& step, std::string_view left,
                          std::string_view right) {
  const bool has_left = step_has_left(step);
  const bool has_right = step_has_right(step);
  StepOutcome out;
  // The x flag: any difference of the joined texts, or a row present on one side only.
  out.x = has_left != has_right || left != right;
  if (has_left && has_right) {
    // Equal texts have the ratio 1 exactly; most pairs are equal, and the ratio is costly.
    out.ratio =
        xlsx::Text(matching::two_decimal(out.x ? matching::similarity_ratio(left, right) : 1.0));
  }
  return out;
}

}  // namespace

StepOutcome step_outcome(const matching::Step& step, std::string_view left, std::string_view right,
                         bool keep_texts) {
  if (!keep_texts) return outcome_flags(step, left, right);
  return step_outcome_sharing(step, step_has_left(step) ? xlsx::Text(left) : xlsx::Text(),
                              step_has_right(step) ? xlsx::Text(right) : xlsx::Text());
}

StepOutcome step_outcome_sharing(const matching::Step& step, const xlsx::Text& left,
                                 const xlsx::Text& right, bool keep_texts) {
  StepOutcome out = outcome_flags(step, left.view(), right.view());
  if (!keep_texts) return out;
  if (step_has_left(step)) out.left = left;
  // An unchanged pair's two texts are one: the cells share it.
  if (step_has_right(step)) out.right = step_has_left(step) && !out.x ? out.left : right;
  return out;
}

StepOutcome step_outcome(const xlsx::Worksheet& ws1, const xlsx::Worksheet& ws2,
                         const matching::Step& step, const DetailLayout& g,
                         const matching::TargetColumns& columns,
                         const matching::CompareOptions& options, bool keep_texts) {
  // The joined texts are built in buffers that keep their capacity from step to step.
  thread_local std::string b, c;
  b.clear();
  c.clear();
  if (step_has_left(step)) append_joined_text(b, ws1, step.left_row, g.cmax, columns, options);
  if (step_has_right(step)) append_joined_text(c, ws2, step.right_row, g.cmax, columns, options);
  // A flag the values decide may need the texts for the ratio.
  StepOutcome out = step_outcome(step, b, c, keep_texts || options.loosens_equality());
  if (options.loosens_equality() && step.kind == matching::StepKind::pair) {
    out = with_flag(std::move(out), pair_differs(ws1, ws2, step, g.cmax, columns, options));
  }
  if (!keep_texts) out.left = out.right = xlsx::Text();
  return out;
}

bool pair_differs(const xlsx::Worksheet& ws1, const xlsx::Worksheet& ws2,
                  const matching::Step& step, int cmax, const matching::TargetColumns& columns,
                  const matching::CompareOptions& options) {
  SourceCells left(&ws1, step.left_row);
  SourceCells right(&ws2, step.right_row);
  for (int c = 1; c <= cmax; ++c) {
    const xlsx::Cell* lc = left.at(c);
    const xlsx::Cell* rc = right.at(c);
    if (!columns.flags_on(c) || !options.compares(c)) continue;
    if (!matching::same_value(value_of(lc), value_of(rc), options)) return true;
  }
  return false;
}

StepOutcome with_flag(StepOutcome outcome, bool x) {
  if (outcome.x == x) return outcome;
  outcome.x = x;
  if (!x) {
    // Equal under the options: the row counts as unchanged, with the ratio of an equal pair.
    outcome.ratio = xlsx::Text(matching::two_decimal(1.0));
  } else if (outcome.ratio) {
    outcome.ratio = xlsx::Text(matching::two_decimal(
        matching::similarity_ratio(outcome.left.view(), outcome.right.view())));
  }
  return outcome;
}

std::size_t detail_row_width(const DetailLayout& g, const matching::Step& step) {
  const bool has_left = step_has_left(step);
  const bool has_right = step_has_right(step);
  const int sides = int{has_left} + int{has_right};
  const int metadata = 5 + sides + int{has_left && has_right};
  constexpr int gutters = 4;
  return static_cast<std::size_t>(metadata + gutters + g.cmax * (sides + 1));
}

xlsx::Row detail_row(const xlsx::Worksheet& ws1, const xlsx::Worksheet& ws2,
                     const matching::Step& step, const StepOutcome& outcome, const DetailLayout& g,
                     int ridx, StyleMemo& memo, const matching::CompareOptions& options) {
  RowSink sink(ridx, detail_row_width(g, step));
  fill_detail_row(ws1, ws2, step, outcome, g, sink, memo, options);
  return sink.take();
}

void write_detail_row(const xlsx::Worksheet& ws1, const xlsx::Worksheet& ws2,
                      const matching::Step& step, const DetailLayout& g,
                      const matching::TargetColumns& columns, int ridx, xlsx::Worksheet& tws,
                      StyleMemo& memo) {
  RowSink sink(tws, ridx, true, detail_row_width(g, step));
  fill_detail_row(ws1, ws2, step, step_outcome(ws1, ws2, step, g, columns), g, sink, memo, {});
  sink.commit();
}

void remember_detail_styles(const xlsx::Worksheet& ws1, const xlsx::Worksheet& ws2,
                            const std::vector<matching::Step>& steps, int cmax, StyleMemo& memo,
                            const matching::CompareOptions& options) {
  if (steps.empty()) return;
  memo.aligned_left_top(0);  // the metadata cells, first in every row
  // A block meets the styles of its source row's stored cells; a column without one stays
  // unstyled.
  auto block = [&](const xlsx::Worksheet& sws, int row) {
    const xlsx::Row* source = sws.find_row(row);
    if (source == nullptr) return;
    for (const xlsx::Cell& cell : source->cells) {
      if (cell.col > cmax) break;
      copied_style(0, sws, &cell, false, false, memo);
    }
  };
  // Moved pairs read the right rows out of order: those are fetched ahead.
  const bool scattered = any_moved(steps);
  const RowPrefetch ahead(ws2, steps, &matching::Step::right_row);
  if (scattered) ahead.start(0);
  for (std::size_t k = 0; k < steps.size(); ++k) {
    if (scattered) ahead.before(k);
    const matching::Step& step = steps[k];
    const bool has_left = step_has_left(step);
    const bool has_right = step_has_right(step);
    if (has_left) block(ws1, step.left_row);
    if (has_right) block(ws2, step.right_row);
    for_each_merged_column(
        has_left ? &ws1 : nullptr, has_right ? &ws2 : nullptr, step.left_row, step.right_row, cmax,
        options,
        [&](int, const xlsx::Worksheet& sws, const xlsx::Cell* source, const xlsx::CellValue*,
            const xlsx::CellValue*,
            const MergedCell& m) { copied_style(0, sws, source, m.supplied, m.changed, memo); });
  }
}

}  // namespace report
