#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "matching/compare_options.h"
#include "matching/step.h"
#include "matching/target_columns.h"
#include "report/detail_layout.h"
#include "report/style_memo.h"
#include "xlsx/model/text.h"
#include "xlsx/model/worksheet.h"

namespace report {

// Everything one alignment step writes into detail row `ridx`: the sequence formula, the joined
// texts (B, C), the metadata alignment (A, D to G), the x flag (F), the similarity ratio (H), the
// gutters' source row numbers and the three blocks. Cells are written left to right, so a row
// is appended to, never inserted into. The left row of `step` is read from `ws1`, the right row
// from `ws2`.
void write_detail_row(const xlsx::Worksheet& ws1, const xlsx::Worksheet& ws2,
                      const matching::Step& step, const DetailLayout& g,
                      const matching::TargetColumns& columns, int ridx, xlsx::Worksheet& tws,
                      StyleMemo& memo);

// A step's ratio in two decimals, or none, in one word: a ratio's text is never empty, so the
// empty text stands for none. Read as a std::optional.
class RatioText {
 public:
  RatioText() = default;
  RatioText(xlsx::Text text) : text_(std::move(text)) {}  // NOLINT(google-explicit-constructor)
  explicit operator bool() const noexcept { return !text_.empty(); }
  const xlsx::Text& operator*() const noexcept { return text_; }
  friend bool operator==(const RatioText&, const RatioText&) = default;

 private:
  xlsx::Text text_;
};

// What a step's row says of the step besides its copied cells: the joined texts of B and C, the
// x flag of F and the ratio of H. The report's summary counts the flags before the rows exist.
// A long sheet keeps one for every step until its rows are written: four words.
struct StepOutcome {
  xlsx::Text left;   // the left row's joined text; empty without a left row
  xlsx::Text right;  // the right row's, the same text as the left one for an unchanged pair
  RatioText ratio;   // for a pair only
  bool x = false;    // the joined texts differ, or the row is on one side only
};

// Under `options` ignored columns leave the joined texts, and where equality is loosened the x
// flag says whether any flag-part column differs under the options (the ratio is then 1 for a
// pair that does not). Without `keep_texts` the outcome holds the x flag and the ratio only,
// which is all a pair's summary reads: the joined texts are for the detail rows.
StepOutcome step_outcome(const xlsx::Worksheet& ws1, const xlsx::Worksheet& ws2,
                         const matching::Step& step, const DetailLayout& g,
                         const matching::TargetColumns& columns,
                         const matching::CompareOptions& options = {}, bool keep_texts = true);
// Whether a pair's flag-part columns differ under loosened equality. REQUIRES: a pair step.
bool pair_differs(const xlsx::Worksheet& ws1, const xlsx::Worksheet& ws2,
                  const matching::Step& step, int cmax, const matching::TargetColumns& columns,
                  const matching::CompareOptions& options);
// The outcome of a pair whose x flag the values decided rather than the texts.
StepOutcome with_flag(StepOutcome outcome, bool x);
// The same from the step's joined texts, known already (empty for a side without a row).
// Without `keep_texts` only the flag and the ratio: a run without a report shows no texts.
StepOutcome step_outcome(const matching::Step& step, std::string_view left, std::string_view right,
                         bool keep_texts = true);
// The same from texts the outcome shares rather than copies.
StepOutcome step_outcome_sharing(const matching::Step& step, const xlsx::Text& left,
                                 const xlsx::Text& right, bool keep_texts = true);

// The cells a detail row of `step` ends up with once its gutters are grey: the metadata cells A
// and D to G, B and C for the sides present and H for a pair, the four gutters, and a block per
// side plus the merged block. Rows reserve exactly this, so a long sheet carries no unused
// capacity in every row and greying the gutters never grows a row.
std::size_t detail_row_width(const DetailLayout& g, const matching::Step& step);

// The row of a step whose outcome is known, built on its own, for builders that make rows on
// several threads and add them to the sheet in order. Safe to call from several threads at once
// while `memo` is frozen.
xlsx::Row detail_row(const xlsx::Worksheet& ws1, const xlsx::Worksheet& ws2,
                     const matching::Step& step, const StepOutcome& outcome, const DetailLayout& g,
                     int ridx, StyleMemo& memo, const matching::CompareOptions& options = {});

// Makes `memo` meet every style the detail rows of `steps` use, in the order writing them one by
// one would: report style ids then come out the same however many threads build the rows.
void remember_detail_styles(const xlsx::Worksheet& ws1, const xlsx::Worksheet& ws2,
                            const std::vector<matching::Step>& steps, int cmax, StyleMemo& memo,
                            const matching::CompareOptions& options = {});

// The operations below each write one part of a detail row; write_detail_row gives the same
// result as calling them in the order "A formula, fxr, cpr (left), cpr (right), muxr, F, H".

// Aligns cells A, D, E, F and G of row `row` left and top.
void fxr(xlsx::Worksheet& tws, int row, StyleMemo& memo);

// Copies source cell (srow, scol) of `sws` into cell (trow, tcol) of `tws`: its value, or
// `value` when one is supplied, and the six style facets when the source has a style. A cell
// that takes a supplied value shrinks to fit instead of keeping the copied alignment. Never
// copies hyperlinks or row heights.
void cpc(const xlsx::Worksheet& sws, int srow, int scol, xlsx::Worksheet& tws, int trow, int tcol,
         std::optional<std::string> value, StyleMemo& memo);

// Copies source row `row` of `sws` over `cmax` columns into the block that starts at column
// `col` of detail row `ridx`, puts the source row number into the gutter before the block, and
// writes the row's joined text into column `cidx` (2 for the left row, 3 for the right).
void cpr(const xlsx::Worksheet& sws, xlsx::Worksheet& tws, int row, int col, int cmax, int ridx,
         int cidx, const matching::TargetColumns& columns, StyleMemo& memo);

// Writes the merged view into the block that starts at column `col` of detail row `ridx`: of
// left row `row1` and right row `row2` when both sheets are given, of the one row otherwise.
// REQUIRES: ws1 or ws2 is given.
void muxr(const xlsx::Worksheet* ws1, const xlsx::Worksheet* ws2, xlsx::Worksheet& tws, int row1,
          int row2, int col, int cmax, int ridx, StyleMemo& memo);

// The joined text of source row `row` over columns 1..cmax: one space for a cell without a
// value, the value's text form otherwise; only the flag-part columns count while that filter
// is on.
std::string joined_text(const xlsx::Worksheet& sws, int row, int cmax,
                        const matching::TargetColumns& columns);
// The same, appended to `out`; columns that `options` ignores take no part.
void append_joined_text(std::string& out, const xlsx::Worksheet& sws, int row, int cmax,
                        const matching::TargetColumns& columns,
                        const matching::CompareOptions& options = {});

// What the merged block does with column `col`, given the left and the right value (either may
// be absent for a one-sided row): whether it shows the merged text instead of a copied value,
// and whether it marks the cell as a difference. A column the options ignore shows both values
// where they differ and is never marked.
struct MergedCell {
  bool supplied;
  bool changed;
};
MergedCell merged_cell(const xlsx::CellValue* left, const xlsx::CellValue* right, int col,
                       const matching::CompareOptions& options);

}  // namespace report
