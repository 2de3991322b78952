#pragma once

namespace report {

// Column geometry of the detail sheet for blocks `cmax` columns wide. Metadata columns A to M
// come first, then a gutter, the left block, a gutter, the right block, a gutter, the merged
// block and a last gutter.
struct DetailLayout {
  int cmax = 1;
  int sidx1 = 15;  // column O
  int eidx1 = 15;
  int sidx2 = 17;
  int eidx2 = 17;
  int sidx3 = 19;
  int eidx3 = 19;
};

// REQUIRES: cmax >= 1.
constexpr DetailLayout detail_layout(int cmax) {
  DetailLayout g;
  g.cmax = cmax;
  g.sidx1 = 15;
  g.eidx1 = g.sidx1 + cmax - 1;
  g.sidx2 = g.sidx1 + cmax + 1;
  g.eidx2 = g.sidx2 + cmax - 1;
  g.sidx3 = g.sidx2 + cmax + 1;
  g.eidx3 = g.sidx3 + cmax - 1;
  return g;
}

// The first detail row; rows 1 to 4 hold the title, a bar, the headings and the labels.
inline constexpr int first_detail_row = 5;

}  // namespace report
