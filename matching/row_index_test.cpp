#include "matching/row_index.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "xlsx/model/utf8.h"

namespace matching {
namespace {

// Long texts decode into storage of their own held to a budget: more distinct long texts than
// it holds are dropped the least recently used first and decoded again when met, and each comes
// back as it was; rows repeating a text share one decoding.
TEST(RowIndex, LongTextsStayWithinTheirBudgetAndDecodeAgainAlike) {
  const std::size_t length = RowIndex::kOwnedFrom + 1000;
  std::vector<std::string> texts;
  RowIndex::Budgets budgets;
  budgets.owned = std::size_t{8} << 20;
  // Decoded on both sides, about twice as many as the budget holds: each takes some eight bytes a
  // character.
  const std::size_t count = budgets.owned / (8 * length) + 2;
  for (std::size_t k = 0; k < count; ++k) {
    std::string t;
    for (std::size_t c = 0; c < length; ++c) {
      xlsx::append_utf8(t, static_cast<char32_t>(0x4E00 + (c * (k + 1)) % 3000));
    }
    texts.push_back(t);
  }
  // Left row k and right row k show text k; a last left row repeats text 0.
  std::vector<std::string_view> left(texts.begin(), texts.end());
  left.push_back(texts[0]);
  RowIndex rows(left, std::vector<std::string_view>(texts.begin(), texts.end()), budgets);
  std::size_t most = 0;
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t k = 0; k < count; ++k) {
      const int row = static_cast<int>(k);
      const auto [x, y] = rows.decoded_pair(row, static_cast<int>(count - 1 - k));
      most = std::max(most, rows.owned_bytes());
      const std::vector<char32_t> want_x = xlsx::decode_utf8(texts[k]);
      const std::vector<char32_t> want_y = xlsx::decode_utf8(texts[count - 1 - k]);
      ASSERT_EQ(std::vector<char32_t>(x.cps, x.cps + x.length), want_x) << pass << " " << k;
      ASSERT_EQ(std::vector<char32_t>(y.cps, y.cps + y.length), want_y) << pass << " " << k;
      ASSERT_NE(x.grams, nullptr);
    }
  }
  EXPECT_LE(most, budgets.owned);
  // The repeated row has the decoding of the row it repeats.
  const auto first = rows.decoded_pair(0, 0).first.cps;
  EXPECT_EQ(rows.decoded_pair(static_cast<int>(count), 0).first.cps, first);
}

// Once the pools hold their budget, short texts too decode into storage of their own, within its
// budget, and come back as they were however often they are dropped.
TEST(RowIndex, ShortTextsPastThePoolsStayWithinTheOwnedBudget) {
  std::vector<std::string> texts;
  for (int k = 0; k < 600; ++k)
    texts.push_back("row " + std::to_string(k) + std::string(k % 150, 'x'));
  const std::vector<std::string_view> views(texts.begin(), texts.end());
  const RowIndex::Budgets budgets{16 << 10, 32 << 10};
  RowIndex rows(views, views, budgets);
  std::size_t most = 0;
  for (int pass = 0; pass < 3; ++pass) {
    for (int k = 0; k < 600; ++k) {
      const int other = (k * 7 + pass) % 600;
      const auto [x, y] = rows.decoded_pair(k, other);
      most = std::max(most, rows.owned_bytes());
      ASSERT_EQ(std::vector<char32_t>(x.cps, x.cps + x.length), xlsx::decode_utf8(texts[k]));
      ASSERT_EQ(std::vector<char32_t>(y.cps, y.cps + y.length),
                xlsx::decode_utf8(texts[static_cast<std::size_t>(other)]));
      ASSERT_EQ(x.grams != nullptr, x.length >= RowIndex::kSignedFrom);
    }
  }
  EXPECT_GT(most, 0u);
  EXPECT_LE(most, budgets.owned);
}

// Rows with equal texts (trailing white space aside) share an id, and ids are given in the order
// the texts first appear, the left side first; short sheets and sheets long enough to be indexed
// on several threads alike.
TEST(RowIndex, EqualTextsShareIdsInFirstAppearanceOrder) {
  for (const int rows : {10, 100000}) {
    SCOPED_TRACE(rows);
    std::vector<std::string> left, right;
    for (int r = 0; r < rows; ++r) {
      left.push_back("row " + std::to_string(r % 7000) + (r % 3 == 0 ? " \t" : ""));
      right.push_back("row " + std::to_string((r + 5) % 9000));
    }
    const std::vector<std::string_view> l1(left.begin(), left.end());
    const std::vector<std::string_view> l2(right.begin(), right.end());
    const RowIndex index(l1, l2);
    std::unordered_map<std::string, std::int32_t> seen;
    std::int32_t next = 0;
    for (const int side : {RowIndex::kLeft, RowIndex::kRight}) {
      for (int r = 0; r < index.size(side); ++r) {
        const std::string text(index.text(side, r));
        const auto [it, fresh] = seen.emplace(text, next);
        if (fresh) ++next;
        ASSERT_EQ(index.id(side, r), it->second) << side << " " << r << " " << text;
      }
    }
    EXPECT_EQ(index.ids(), next);
    EXPECT_EQ(index.text(RowIndex::kLeft, 0), "row 0");
    const std::int32_t id = index.id(RowIndex::kLeft, 1);
    EXPECT_EQ(index.next_equal(RowIndex::kLeft, id, 2), rows > 7001 ? 7001 : -1);
  }
}

}  // namespace
}  // namespace matching
