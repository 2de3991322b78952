/*
 * Checks how compare_options() turns the texts and switches of CompareArguments, plus a
 * target-column text, into CompareOptions. Both tests run a table of cases and build their input
 * with arguments(). Accepted cases are flattened by settings() and compared as one string;
 * rejected ones must throw CompareArgumentError with the expected field, message and option name.
 */
#include "matching/compare_arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace matching {
namespace {

// The settings of the options in one line, to compare a whole outcome at once.
std::string settings(const CompareOptions& o) {
  // The header count is printed even at 0, the other parts only when set, so plain options read
  // "H0". std::to_string writes doubles with six decimals: 0.25 becomes "0.250000".
  std::string text = "H" + std::to_string(o.header_rows);
  if (o.tolerance_abs) text += " abs=" + std::to_string(*o.tolerance_abs);
  if (o.tolerance_rel) text += " rel=" + std::to_string(*o.tolerance_rel);
  if (o.ignore_case) text += " case";
  if (o.ignore_space) text += " space";
  for (int c : o.ignored_columns) text += " -" + std::to_string(c);
  if (!o.ignored_columns_text.empty()) text += " \"" + o.ignored_columns_text + "\"";
  if (o.formulas) text += " formulas";
  if (o.match_columns) text += " match";
  return text;
}

CompareArguments arguments(const char* tolerance, const char* ignore_columns, bool switches) {
  CompareArguments a;
  a.tolerance = tolerance;
  a.ignore_columns = ignore_columns;
  // One value drives the three switches, so a case turns them on or off together.
  a.ignore_case = a.ignore_space = a.formulas = switches;
  return a;
}

TEST(CompareArguments, SettingsFromTexts) {
  struct Case {
    const char* tolerance;
    const char* ignore_columns;
    bool switches;  // --ignore-case, --ignore-space and --formulas
    const char* diffcols;
    bool match_columns;
    int header_rows;
    const char* settings;
  };
  // "c,A:B" shows that ignored columns come out ascending (1, 2, 3) whatever their case or order,
  // while the text is kept as given.
  const Case cases[] = {
      {"", "", false, "", false, 0, "H0"},
      {"0.25", "", false, "", false, 0, "H0 abs=0.250000"},
      {"+1e-3", "", false, "", false, 0, "H0 abs=0.001000"},
      {"0,0.5", "", false, "", false, 0, "H0 abs=0.000000 rel=0.500000"},
      {"", "", true, "", false, 0, "H0 case space formulas"},
      {"", "c,A:B", false, "A:D", false, 0, "H0 -1 -2 -3 \"c,A:B\""},
      // A target-column text that does not parse is the run's to report.
      {"", "A", false, "1", false, 0, "H0 -1 \"A\""},
      // Columns matched by their header take the first row as the header unless told.
      {"", "", false, "", true, 0, "H1 match"},
      {"", "", false, "", true, 3, "H3 match"},
      {"", "", false, "", false, 3, "H3"},
  };
  for (const Case& c : cases) {
    CompareOptions given;
    given.match_columns = c.match_columns;
    given.header_rows = c.header_rows;
    EXPECT_EQ(settings(compare_options(arguments(c.tolerance, c.ignore_columns, c.switches),
                                       c.diffcols, given)),
              c.settings);
  }
}

TEST(CompareArguments, TextsThatCannotBeUsed) {
  using Field = CompareArgumentError::Field;
  struct Case {
    std::string tolerance;
    const char* ignore_columns;
    const char* diffcols;
    Field field;
    std::string what;
  };
  std::vector<Case> cases;
  for (const char* text : {"-1", "1,", ",1", "1,-0.5", "a", "1 ", "inf", "nan", "1,2,3", "0x1"}) {
    cases.push_back({text, "", "", Field::tolerance,
                     "'" + std::string(text) + "' is not ABS or ABS,REL (numbers of at least 0)"});
  }
  // The same "1" passes as a target-column text in the test above; as an ignored column it is an
  // error.
  cases.push_back({"", "1", "", Field::ignore_columns, "不正な列指定: 1"});
  const char* no_column = "no column of --diffcols is left to compare";
  cases.push_back({"", "B", "A,B/B", Field::no_column_left, no_column});
  // A:C covers B, the one target column, so nothing remains.
  cases.push_back({"", "A:C", "B", Field::no_column_left, no_column});
  for (const Case& c : cases) {
    // The cases share their assertion lines, so the trace tells which one failed.
    SCOPED_TRACE(c.tolerance + "|" + c.ignore_columns + "|" + c.diffcols);
    try {
      compare_options(arguments(c.tolerance.c_str(), c.ignore_columns, false), c.diffcols);
      // Reached only when nothing was thrown; the failure is not fatal, so the remaining cases
      // still run.
      ADD_FAILURE() << "accepted";
    } catch (const CompareArgumentError& e) {
      EXPECT_EQ(e.field(), c.field);
      EXPECT_EQ(e.what(), c.what);
      EXPECT_STREQ(e.option(), c.field == Field::tolerance ? "--tolerance" : "--ignore-columns");
    }
  }
}

}  // namespace
}  // namespace matching
