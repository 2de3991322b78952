#include "report/detail_sheet.h"

#include <algorithm>
#include <source_location>
#include <string>
#include <vector>

#include "matching/alignment.h"
#include "matching/text_form.h"
#include "report/detail_frame.h"
#include "report/detail_layout.h"
#include "report/detail_row.h"
#include "report/style_memo.h"

namespace report {
namespace {

// Shares of the detail sheet's progress: the alignment, then the detail rows.
constexpr double alignment_share = 0.4;
constexpr int rows_per_progress = 4096;

std::vector<std::string> row_texts(const xlsx::Worksheet& ws, int rmax, int cmax) {
  std::vector<std::string> texts;
  texts.reserve(static_cast<std::size_t>(rmax));
  for (int r = 1; r <= rmax; ++r) texts.push_back(matching::gt(ws, r, cmax));
  return texts;
}

}  // namespace

void cr_ws(xlsx::Worksheet& tws, const xlsx::Worksheet& ws1, const xlsx::Worksheet& ws2,
           std::string_view fname, std::string_view sname1, std::string_view sname2,
           double threshold, const RunHooks& hooks) {
  if (hooks.log) hooks.log("-, start(" + ws1.title() + ")", std::source_location::current());
  auto progress = [&](double fraction) {
    if (hooks.progress) hooks.progress(fraction);
  };

  const auto [rmax1, cmax1] = gmax(ws1);
  const auto [rmax2, cmax2] = gmax(ws2);
  const DetailLayout g = detail_layout(std::max(cmax1, cmax2));

  const std::vector<std::string> l1 = row_texts(ws1, rmax1, cmax1);
  const std::vector<std::string> l2 = row_texts(ws2, rmax2, cmax2);
  const std::vector<matching::Step> steps =
      matching::align(l1, l2, threshold, [&](long done, long total) {
        if (total > 0) progress(alignment_share * static_cast<double>(done) / total);
      });
  progress(alignment_share);

  StyleMemo memo(tws);
  // One row per step below the four heading rows, which come last and go in front.
  tws.reserve_rows(steps.size() + first_detail_row - 1);
  int r = first_detail_row;
  for (std::size_t k = 0; k < steps.size(); ++k) {
    write_detail_row(ws1, ws2, steps[k], g, r, tws, memo);
    ++r;
    if ((k + 1) % rows_per_progress == 0) {
      progress(alignment_share + (1 - alignment_share) * static_cast<double>(k + 1) / steps.size());
    }
  }

  cwdt(ws1, tws, g.sidx1, g.cmax);
  cwdt(ws2, tws, g.sidx2, g.cmax);
  cwdt(ws1, tws, g.sidx3, g.cmax);

  const int rmax = r;
  write_detail_frame(tws, g, rmax, fname, sname1, sname2, threshold, memo);
  progress(1.0);
}

}  // namespace report
