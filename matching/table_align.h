#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "matching/compare_options.h"
#include "matching/fast_align.h"
#include "matching/row_keys.h"
#include "matching/step.h"
#include "xlsx/model/worksheet.h"

namespace matching {

// The key columns of a --key text, in the notation of the target columns ("A", "A,C", "B:D").
// Throws TargetColumnsError for a text that names no column or does not parse.
std::vector<int> parse_key_columns(std::string_view text);

// The alignment of two tables. The first `header_rows` rows pair row by row (a row one sheet
// lacks is a one-sided step). Below them:
// - without keys (`keys1` and `keys2` empty), the default alignment of the row texts;
// - with keys (one per row, row r at r - 1, "" for a row without a key), the k-th left row with a
//   key pairs with the k-th right row with the same key (a hash join); rows without a key pair
//   among themselves by the default rule, in order. The steps follow the left sheet's order; a
//   right row without a partner comes right after the step of the right row above it, or first.
//   A pair whose right row is not on the longest run of pairs in order on both sides is marked
//   moved.
// `l1` and `l2` are the row texts (row r at r - 1), std::vector<std::string> or
// std::vector<xlsx::Text>.
template <class Texts>
std::vector<Step> align_table(const Texts& l1, const Texts& l2, const RowKeys& keys1,
                              const RowKeys& keys2, int header_rows, double threshold,
                              const AlignProgress& progress = {});

// Marks moved every pair step whose right row is not on one longest run of pairs whose right rows
// rise in step order (O(n log n)). Returns the number marked.
long mark_moved_pairs(std::vector<Step>& steps);

}  // namespace matching
