#pragma once

namespace matching {

// One search: (idx1, idx2) pair, (idx1, -1) left-only, (-1, idx2) right-only, (-1, -1) end,
// with the direction flag it leaves.
struct SearchResult {
  int idx1 = -1;
  int idx2 = -1;
  int flg = 0;
};

enum class StepKind { pair, left_only, right_only };

// One alignment step; rows are 1-based sheet rows, 0 for the side a one-sided step lacks.
struct Step {
  StepKind kind = StepKind::pair;
  int left_row = 0;
  int right_row = 0;
  // A pair matched by key whose right row stands out of the right sheet's order.
  bool moved = false;
  friend bool operator==(const Step&, const Step&) = default;
};

}  // namespace matching
