// Tables: header rows paired row by row, rows matched by key wherever they stand, moved rows.
#include "matching/table_align.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "matching/row_text.h"
#include "matching/target_columns.h"
#include "xlsx/model/workbook.h"

namespace matching {
namespace {

constexpr auto P = StepKind::pair;
constexpr auto L = StepKind::left_only;
constexpr auto R = StepKind::right_only;

// One step as the cases write it: kind, left row, right row, moved.
struct Expected {
  StepKind kind;
  int left;
  int right;
  bool moved = false;
};

// A sheet as the cases write it: one key per row ("" for none); the row text is the key and a
// payload, so equal keys with equal payloads are equal rows.
struct Sheet {
  Sheet(std::vector<std::string> k, std::vector<std::string> p = {})
      : keys(std::move(k)), payloads(std::move(p)) {}
  std::vector<std::string> keys;
  std::vector<std::string> payloads;  // empty: every payload "v"
  std::vector<std::string> texts() const {
    std::vector<std::string> t;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      t.push_back(keys[i] + " " + (payloads.empty() ? std::string("v") : payloads[i]));
    }
    return t;
  }
};

struct Case {
  const char* name;
  Sheet left;
  Sheet right;
  int header_rows;
  std::vector<Expected> steps;
};

const Case kCases[] = {
    {"re-sorted: every row paired, the rows out of order moved",
     {{"a", "b", "c", "d"}},
     {{"d", "a", "b", "c"}},
     0,
     {{P, 1, 2}, {P, 2, 3}, {P, 3, 4}, {P, 4, 1, true}}},
    {"a moved block",
     {{"a", "b", "c", "d", "e", "f"}},
     {{"a", "e", "f", "b", "c", "d"}},
     0,
     {{P, 1, 1}, {P, 2, 4}, {P, 3, 5}, {P, 4, 6}, {P, 5, 2, true}, {P, 6, 3, true}}},
    {"a changed key: one-sided steps, the right one after the row above it",
     {{"a", "b", "c"}},
     {{"a", "B", "c"}},
     0,
     {{P, 1, 1}, {R, 0, 2}, {L, 2, 0}, {P, 3, 3}}},
    {"a new first right row comes first",
     {{"a", "b"}},
     {{"z", "a", "b"}},
     0,
     {{R, 0, 1}, {P, 1, 2}, {P, 2, 3}}},
    {"duplicate keys pair k-th with k-th, the extra one is one-sided",
     {{"a", "x", "x", "x"}, {"1", "1", "2", "3"}},
     {{"x", "x", "a"}, {"1", "2", "1"}},
     0,
     {{P, 1, 3, true}, {P, 2, 1}, {P, 3, 2}, {L, 4, 0}}},
    {"rows without a key pair by the default rule among themselves",
     {{"a", "", "b", ""}, {"1", "note", "1", "sum"}},
     {{"b", "", "a"}, {"1", "note", "1"}},
     0,
     {{P, 1, 3, true}, {P, 2, 2, true}, {P, 3, 1}, {L, 4, 0}}},
    {"header rows pair by position and are never matched by key",
     {{"id", "a", "b"}},
     {{"b", "a", "id"}},
     1,
     {{P, 1, 1}, {P, 2, 2}, {R, 0, 3}, {L, 3, 0}}},
    {"a sheet shorter than its header rows: the missing header rows are one-sided",
     {{"h1"}},
     {{"h1", "h2", "a"}},
     2,
     {{P, 1, 1}, {R, 0, 2}, {R, 0, 3}}},
    {"a key on one side only",
     {{"a", "b"}},
     {{"c", "d"}},
     0,
     {{R, 0, 1}, {R, 0, 2}, {L, 1, 0}, {L, 2, 0}}},
};

// The cases with the keys' own hashes, with one hash for every key (the table must tell the keys
// apart by their texts), and with hashes that send every key to one place of the table.
TEST(TableAlign, KeyCases) {
  struct Hashing {
    const char* name;
    RowKeys::Hash hash;
  };
  const Hashing hashings[] = {
      {"the keys' hashes", RowKeys::text_hash},
      {"one hash", [](std::string_view) { return std::uint64_t{7}; }},
      {"one place", [](std::string_view key) { return RowKeys::text_hash(key) << 40; }},
  };
  for (const auto& [hashing, hash] : hashings) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(hashing) + ": " + c.name);
      const auto steps = align_table(c.left.texts(), c.right.texts(), RowKeys(c.left.keys, hash),
                                     RowKeys(c.right.keys, hash), c.header_rows, 0.1);
      ASSERT_EQ(steps.size(), c.steps.size());
      for (std::size_t k = 0; k < steps.size(); ++k) {
        SCOPED_TRACE("step " + std::to_string(k + 1));
        EXPECT_EQ(steps[k].kind, c.steps[k].kind);
        EXPECT_EQ(steps[k].left_row, c.steps[k].left);
        EXPECT_EQ(steps[k].right_row, c.steps[k].right);
        EXPECT_EQ(steps[k].moved, c.steps[k].moved);
      }
    }
  }
}

// Without keys, the rows below the header rows take the default alignment, shifted.
TEST(TableAlign, HeaderRowsThenTheDefaultAlignment) {
  const std::vector<std::string> l1{"h x", "a", "b", "c"};
  const std::vector<std::string> l2{"h y", "a", "c"};
  const auto steps = align_table(l1, l2, {}, {}, 1, 0.1);
  const auto body =
      align(std::vector<std::string>{"a", "b", "c"}, std::vector<std::string>{"a", "c"}, 0.1);
  ASSERT_EQ(steps.size(), body.size() + 1);
  EXPECT_EQ(steps[0], (Step{P, 1, 1}));
  for (std::size_t k = 0; k < body.size(); ++k) {
    EXPECT_EQ(steps[k + 1].kind, body[k].kind);
    EXPECT_EQ(steps[k + 1].left_row, body[k].left_row ? body[k].left_row + 1 : 0);
    EXPECT_EQ(steps[k + 1].right_row, body[k].right_row ? body[k].right_row + 1 : 0);
  }
}

// The moved pairs are the fewest that leave the rest in order on both sides.
TEST(TableAlign, MovedPairsAreTheFewestOutOfOrder) {
  const struct {
    std::vector<int> rights;
    long moved;
  } cases[] = {{{1, 2, 3}, 0}, {{3, 2, 1}, 2}, {{2, 3, 4, 5, 1}, 1}, {{5, 1, 2, 6, 3, 4}, 2}};
  for (const auto& c : cases) {
    std::vector<Step> steps;
    for (std::size_t i = 0; i < c.rights.size(); ++i) {
      steps.push_back({P, static_cast<int>(i) + 1, c.rights[i]});
      steps.push_back({L, 100 + static_cast<int>(i), 0});  // one-sided steps never move
    }
    EXPECT_EQ(mark_moved_pairs(steps), c.moved) << ::testing::PrintToString(c.rights);
    int last = 0;
    for (const Step& s : steps) {
      if (s.kind != P || s.moved) continue;
      EXPECT_GT(s.right_row, last);
      last = s.right_row;
    }
  }
}

TEST(TableAlign, KeyColumnsTextAndBadTexts) {
  EXPECT_EQ(parse_key_columns("A,C"), (std::vector<int>{1, 3}));
  EXPECT_EQ(parse_key_columns("B:D"), (std::vector<int>{2, 3, 4}));
  for (const char* bad : {"", "1", "A;B"}) {
    EXPECT_THROW(parse_key_columns(bad), TargetColumnsError) << bad;
  }
}

TEST(TableAlign, RowKeys) {
  xlsx::Workbook wb;
  xlsx::Worksheet& ws = wb.add_sheet("S");
  ws.set_value(1, 1, std::string("1"));
  ws.set_value(1, 2, std::string("23"));
  ws.set_value(2, 1, std::string("12"));
  ws.set_value(2, 2, std::string("3"));
  ws.set_value(3, 1, std::string("  "));  // white space only: no key
  ws.set_value(3, 3, std::string("note"));
  ws.set_value(4, 1, std::int64_t{12});  // a number keys as its text form
  ws.set_value(4, 2, std::string("3"));
  EXPECT_NE(row_key(ws, 1, {1, 2}), row_key(ws, 2, {1, 2}));
  EXPECT_EQ(row_key(ws, 2, {1, 2}), row_key(ws, 4, {1, 2}));
  EXPECT_EQ(row_key(ws, 3, {1, 2}), "");
  EXPECT_EQ(row_key(ws, 9, {1, 2}), "");
  EXPECT_NE(row_key(ws, 3, {3}), "");
  // Made beside the row texts, in two stretches joined, the keys are row_key's.
  RowKeys keys;
  row_texts(ws, 1, 2, 3, TargetColumns{}, {}, {1, 2}, keys);
  RowKeys below;
  row_texts(ws, 3, 9, 3, TargetColumns{}, {}, {1, 2}, below);
  keys.append(below);
  ASSERT_EQ(keys.size(), 9u);
  for (int r = 1; r <= 9; ++r) {
    EXPECT_EQ(keys.key(static_cast<std::size_t>(r - 1)), row_key(ws, r, {1, 2})) << r;
    EXPECT_EQ(keys.blank(static_cast<std::size_t>(r - 1)), row_key(ws, r, {1, 2}).empty()) << r;
  }
}

}  // namespace
}  // namespace matching
