#include "report/shared_row_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace report {
namespace {

// Row texts long enough to live on the heap.
std::vector<xlsx::Text> texts(const std::vector<int>& rows) {
  std::vector<xlsx::Text> out;
  for (const int row : rows) out.emplace_back("row text number " + std::to_string(row));
  return out;
}

// The right texts that equal a left text within reach of the distance the last equal pair had
// find it, and no other does.
TEST(SharedRowTexts, EqualRowsNearTheirPlaceFindTheLeftText) {
  struct Case {
    const char* what;
    std::vector<int> left, right;
    std::vector<bool> shared;  // per right row
  };
  const std::vector<Case> cases = {
      {"the same rows", {1, 2, 3, 4}, {1, 2, 3, 4}, {true, true, true, true}},
      {"rows added on the right", {1, 2, 3, 4}, {1, 90, 91, 2, 3, 4}, {1, 0, 0, 1, 1, 1}},
      {"rows removed on the right", {1, 2, 3, 4, 5, 6}, {1, 4, 5, 6}, {1, 1, 1, 1}},
      {"a changed row between equal ones", {1, 2, 3}, {1, 50, 3}, {1, 0, 1}},
      {"nothing alike", {1, 2, 3}, {7, 8, 9}, {0, 0, 0}},
      {"a right sheet longer than the left", {1}, {1, 1, 1}, {1, 1, 1}},
      {"an empty left sheet", {}, {1, 2}, {0, 0}},
      // Forty rows added: the first equal row after them lies out of reach of distance 0, and
      // the next ones at the same distance are out of reach too.
      {"a gap past the reach",
       {1, 2, 3},
       [] {
         std::vector<int> rows = {1};
         for (int k = 0; k < 40; ++k) rows.push_back(100 + k);
         rows.push_back(2);
         rows.push_back(3);
         return rows;
       }(),
       [] {
         std::vector<bool> shared(43, false);
         shared[0] = true;
         return shared;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<xlsx::Text> left = texts(c.left);
    std::vector<xlsx::Text> right = texts(c.right);
    NearbyEqualTexts near(left);
    for (std::size_t j = 0; j < right.size(); ++j) {
      SCOPED_TRACE(j);
      const xlsx::Text* found = near.find(j, right[j].view());
      EXPECT_EQ(found != nullptr, c.shared[j]);
      if (found != nullptr) {
        EXPECT_EQ(found->view(), right[j].view());
      }
    }
  }
}

// Texts held in place have no block to share: none is looked for.
TEST(SharedRowTexts, ShortTextsStayInPlace) {
  const std::vector<xlsx::Text> left = {xlsx::Text("a"), xlsx::Text("b")};
  NearbyEqualTexts near(left);
  EXPECT_EQ(near.find(0, "a"), nullptr);
  EXPECT_EQ(near.find(1, "b"), nullptr);
}

}  // namespace
}  // namespace report
