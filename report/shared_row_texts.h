#pragma once

#include <vector>

#include "xlsx/model/text.h"

namespace report {

// Makes each right text that equals a left text near its place share that text's block, so the
// rows two sheets have alike hold their row texts once while they are aligned and written. Equal
// rows mostly stand at one distance from each other, which changes by a few rows where rows
// were added or removed: each right text is compared with the left one at the distance the last
// equal pair had, then with those up to `reach` rows either side of it. Texts keep their bytes;
// only where they lie changes.
void share_equal_texts(const std::vector<xlsx::Text>& left, std::vector<xlsx::Text>& right,
                       int reach = 16);

}  // namespace report
