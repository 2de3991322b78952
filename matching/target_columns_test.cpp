/*
 * Table-driven checks of the column text parser and of the settings built from it. They cover the
 * layers from the bottom up: letters to a number, a comma and colon list to sorted distinct
 * numbers, the split at the slash, and set_target_columns, which combines them. The last test
 * passes a single settings object through successive calls, so its steps depend on the order they
 * stand in.
 */
#include "matching/target_columns.h"

#include <gtest/gtest.h>

namespace matching {
namespace {

// An empty item between commas is skipped, but an empty side of a colon counts as column 0. So ","
// gives no columns, ":" gives {0}, and "A:" gives the range 0 to 1.
TEST(ParseColumnSpec, NamesColumns) {
  struct Case {
    const char* part;
    std::vector<int> columns;
  };
  const Case cases[] = {
      {"", {}},
      {"A:C,E", {1, 2, 3, 5}},
      {"c:a", {1, 2, 3}},
      {"A,A,B", {1, 2}},
      {"AA", {27}},
      {"XFD", {16384}},
      {"A , B : D ,F", {1, 2, 3, 4, 6}},
      {"A\u3000,\tB", {1, 2}},
      {"A,,B", {1, 2}},
      {"A:", {0, 1}},
      {":C", {0, 1, 2, 3}},
      {":", {0}},
      {",", {}},
      {"\u00df", {513}},   // sharp s upper-cases to SS
      {"\u0131", {9}},     // dotless i upper-cases to I
      {"\ufb03", {4221}},  // the ffi ligature is FFI
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_column_spec(c.part), c.columns) << "part: '" << c.part << "'";
  }
}

// The error names the piece that reached the letter conversion, not the whole text. "A:B:C" splits
// at its first colon, so "A" converts and "B:C" fails. White space goes only where it touches a
// separator, so " A" keeps its space and fails.
TEST(ParseColumnSpec, RejectsPiecesThatAreNoColumn) {
  struct Case {
    const char* part;
    const char* piece;
  };
  const Case cases[] = {
      {"A B", "A B"},   {"A-C", "A-C"}, {"1", "1"},         {"A::C", ":C"},
      {"A:B:C", "B:C"}, {" A", " A"},   {"A ", "A "},       {"B/C", "B/C"},
      {"Ａ", "Ａ"},     {"A,é", "é"},   {"A,\xff", "\xff"},
  };
  for (const auto& c : cases) {
    try {
      parse_column_spec(c.part);
      ADD_FAILURE() << "no error for '" << c.part << "'";
    } catch (const TargetColumnsError& e) {
      EXPECT_EQ(e.what(), std::string("不正な列指定: ") + c.piece) << "part: '" << c.part << "'";
    }
  }
}

// There is no zero digit: A is 1 and Z is 26, so "ba" is 2 * 26 + 1 = 53.
TEST(ColLetterToNumber, CountsInBase26) {
  EXPECT_EQ(col_letter_to_number(""), 0);
  EXPECT_EQ(col_letter_to_number("A"), 1);
  EXPECT_EQ(col_letter_to_number("Z"), 26);
  EXPECT_EQ(col_letter_to_number("AZ"), 52);
  EXPECT_EQ(col_letter_to_number("ba"), 53);
  EXPECT_EQ(col_letter_to_number("ZZ"), 702);
  EXPECT_EQ(col_letter_to_number("AAA"), 703);
  // A piece past the int range names no sheet column and does not overflow.
  EXPECT_EQ(col_letter_to_number(std::string(40, 'Z')), 2147483647);
}

TEST(SplitBySlash, SplitsAtFirstSlash) {
  EXPECT_EQ(split_by_slash("A/B/C"), std::make_pair(std::string("A"), std::string("B/C")));
  EXPECT_EQ(split_by_slash("A:C"), std::make_pair(std::string("A:C"), std::string()));
  EXPECT_EQ(split_by_slash("/"), std::make_pair(std::string(), std::string()));
}

TEST(SetTargetColumns, CarriesListsOverFailedRuns) {
  TargetColumns st;
  EXPECT_EQ(st.diffstr2, "target_columns=\"\"");
  ASSERT_TRUE(set_target_columns(st, "A,C/A:D"));
  EXPECT_EQ(st.diffstr, "A,C");
  EXPECT_EQ(st.diffcols, (std::vector<int>{1, 3}));
  EXPECT_EQ(st.diffstr3, "A:D");
  EXPECT_EQ(st.diffcols2, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(st.diffstr2, "target_columns=\"A,C/A:D\"");

  // The flag part fails: this run's alignment list stays, the flag list is the earlier one.
  EXPECT_FALSE(set_target_columns(st, "B/ X"));
  // A failure clears only diffstr, which turns the alignment filter off although diffcols already
  // holds {2}.
  EXPECT_EQ(st.diffstr, "");
  EXPECT_EQ(st.diffcols, (std::vector<int>{2}));
  EXPECT_EQ(st.diffstr3, " X");
  EXPECT_EQ(st.diffcols2, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(st.diffstr2, "target_columns=\"B/ X\"");

  // The alignment part fails: both lists keep what earlier runs left.
  EXPECT_FALSE(set_target_columns(st, "A / B"));
  EXPECT_EQ(st.diffstr, "");
  EXPECT_EQ(st.diffcols, (std::vector<int>{2}));
  EXPECT_EQ(st.diffstr3, " B");
  EXPECT_EQ(st.diffcols2, (std::vector<int>{1, 2, 3, 4}));

  ASSERT_TRUE(set_target_columns(st, "/B"));
  EXPECT_EQ(st.diffstr, "");
  EXPECT_EQ(st.diffcols, std::vector<int>{});
  EXPECT_EQ(st.diffstr3, "B");
  EXPECT_EQ(st.diffcols2, (std::vector<int>{2}));

  ASSERT_TRUE(set_target_columns(st, ""));
  EXPECT_EQ(st.diffstr, "");
  EXPECT_EQ(st.diffstr3, "");
  EXPECT_EQ(st.diffcols, std::vector<int>{});
  EXPECT_EQ(st.diffcols2, std::vector<int>{});
  EXPECT_EQ(st.diffstr2, "target_columns=\"\"");
}

}  // namespace
}  // namespace matching
