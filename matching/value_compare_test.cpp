#include "matching/value_compare.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "matching/row_text.h"
#include "matching/text_form.h"
#include "xlsx/model/style_table.h"
#include "xlsx/model/worksheet.h"

namespace matching {
namespace {

// The relative share stays unset unless given. Passing 0 as the absolute tolerance leaves the
// relative rule to decide alone, as the "relative" cases do.
CompareOptions tolerance(double abs, std::optional<double> rel = std::nullopt) {
  CompareOptions o;
  o.tolerance_abs = abs;
  o.tolerance_rel = rel;
  return o;
}

CompareOptions texts(bool ignore_case, bool ignore_space) {
  CompareOptions o;
  o.ignore_case = ignore_case;
  o.ignore_space = ignore_space;
  return o;
}

TEST(SameValue, BoundaryCases) {
  struct Case {
    const char* name;
    xlsx::CellValue a, b;
    CompareOptions options;
    bool same;
  };
  // The members left out are zero, so the two times differ by exactly one second, which is 1/86400
  // of a serial day. The tolerances of 2 and 0.5 seconds lie on either side of it, clear of
  // rounding in the serials.
  const xlsx::DateTime noon{2024, 1, 2, 12};
  const xlsx::DateTime second_later{2024, 1, 2, 12, 0, 1};
  // The numeric boundary cases use 0.25 because it is exact in binary: 10.25 - 10 is 0.25 with no
  // rounding, so <= is tested at true equality. In the relative pair 3 and 4.1, the gap of about
  // 1.1 exceeds 0.25 * 4.1 = 1.025. The noise case with texts(true, false) takes the loosened path
  // without a tolerance, and so shows that text options don't loosen numbers.
  const std::vector<Case> cases = {
      {"exactly at the tolerance", 10.0, 10.25, tolerance(0.25), true},
      {"past the tolerance", 10.0, 10.5, tolerance(0.25), false},
      {"negative numbers at the tolerance", -10.0, -10.25, tolerance(0.25), true},
      {"integer against real", std::int64_t{3}, 3.25, tolerance(0.25), true},
      {"floating-point noise", 0.30000000000000004, 0.3, tolerance(1e-9), true},
      {"noise without a tolerance differs", 0.30000000000000004, 0.3, texts(true, false), false},
      {"relative: exactly at the share", 3.0, 4.0, tolerance(0, 0.25), true},
      {"relative: past the share", 3.0, 4.1, tolerance(0, 0.25), false},
      {"a date one second later, within", noon, second_later, tolerance(2.0 / 86400), true},
      {"a date one second later, past", noon, second_later, tolerance(0.5 / 86400), false},
      {"a text never equals a number", std::string("1"), std::int64_t{1}, tolerance(1), false},
      {"a number never equals a text", 1.0, std::string("1.0"), tolerance(1), false},
      {"no value equals only no value", xlsx::CellValue{}, 0.0, tolerance(1), false},
      {"case", std::string("Tokyo"), std::string("TOKYO"), texts(true, false), true},
      {"full-width letters fold", std::string("ＡＢＣ"), std::string("ａｂｃ"), texts(true, false),
       true},
      {"full-width stays full-width", std::string("ＡＢＣ"), std::string("abc"), texts(true, true),
       false},
      {"accented letters fold", std::string("ÉCOLE"), std::string("école"), texts(true, false),
       true},
      {"case kept without the option", std::string("Tokyo"), std::string("TOKYO"),
       texts(false, true), false},
      {"non-breaking space", std::string("a\u00A0b"), std::string("a b"), texts(false, true), true},
      {"ideographic space and runs", std::string("\u3000東京　 都 "), std::string("東京 都"),
       texts(false, true), true},
      {"inner space is not removed", std::string("ab"), std::string("a b"), texts(false, true),
       false},
      {"both options", std::string(" A \u3000b"), std::string("a B"), texts(true, true), true},
      {"error codes", xlsx::ErrorCode{"#N/A"}, xlsx::ErrorCode{"#N/A"}, tolerance(1), true},
  };
  // The swapped call guards the symmetry of the rules, above all the relative tolerance and the
  // checks where only one side is a text.
  for (const Case& c : cases) {
    EXPECT_EQ(same_value(c.a, c.b, c.options), c.same) << c.name;
    EXPECT_EQ(same_value(c.b, c.a, c.options), c.same) << c.name << " (swapped)";
  }
}

TEST(SameValue, WithoutOptionsIsValueEquality) {
  // With nothing set, same_value hands over to values_equal, so an integer still equals a real of
  // the same value.
  const CompareOptions plain;
  EXPECT_FALSE(same_value(std::string("a"), std::string("A"), plain));
  EXPECT_TRUE(same_value(std::int64_t{1}, 1.0, plain));
  EXPECT_FALSE(same_value(0.30000000000000004, 0.3, plain));
}

// ASCII takes a path of its own through the normalisation: every character of it must come out
// as white space exactly where is_whitespace says so, and case-folded only from A to Z.
TEST(Normalised, EveryAsciiCharacter) {
  for (int c = 1; c < 0x80; ++c) {
    const std::string text = std::string("a") + static_cast<char>(c) + "b";
    std::string spaced, folded;
    append_normalised(spaced, text, texts(false, true));
    append_normalised(folded, text, texts(true, false));
    EXPECT_EQ(spaced, is_whitespace(static_cast<char32_t>(c)) ? "a b" : text) << c;
    const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : static_cast<char>(c);
    EXPECT_EQ(folded, std::string("a") + lower + "b") << c;
  }
  // Non-ASCII around ASCII: decoded, folded and encoded again.
  std::string mixed;
  append_normalised(mixed, "\u00A0 \uFF21b\u00C9\u3000 x ", texts(true, true));
  EXPECT_EQ(mixed, "\uFF41b\u00E9 x");
}

// Stretches of ASCII that the options leave alone are copied whole: their edges (a lone space,
// a space before a capital or before white space beyond ASCII, a text's first and last byte)
// must come out as character by character, and the text is said to be as it is exactly when it
// is.
TEST(Normalised, StretchEdges) {
  struct Case {
    bool ignore_case, ignore_space;
    const char* text;
    const char* normalised;
  };
  const std::vector<Case> cases = {
      {false, true, " a", "a"},
      {false, true, "a ", "a"},
      {false, true, "a b c", "a b c"},
      {false, true, "a  b", "a b"},
      {false, true, "a \tb", "a b"},
      {false, true, "a \u00A0b", "a b"},
      {false, true, "a \u3000", "a"},
      {false, true, "a \u00E9", "a \u00E9"},
      {false, true, "\u3000 a b \u3000", "a b"},
      {true, true, "a B", "a b"},
      {true, true, "Ab  Cd ", "ab cd"},
      {true, true, "ab \uFF23\uFF24", "ab \uFF43\uFF44"},
      {true, false, " A  B ", " a  b "},
      {true, false, "x\u00C9y", "x\u00E9y"},
      // Longer texts, looked at eight bytes at a time.
      {true, false, "abcdefghijklmnoP", "abcdefghijklmnop"},
      {true, false, "abcdefgh@[`{ijklmnopq", "abcdefgh@[`{ijklmnopq"},
      {false, true, "abcdefghijklmnop\x1F", "abcdefghijklmnop"},
      {false, true, "ABCDEFGH!~IJKLMNOPQ", "ABCDEFGH!~IJKLMNOPQ"},
      {true, true, "abcdefgh\u00A0ijklmnop", "abcdefgh ijklmnop"},
  };
  for (const Case& c : cases) {
    std::string out = "kept";
    const bool as_is = append_normalised(out, c.text, texts(c.ignore_case, c.ignore_space));
    EXPECT_EQ(out, std::string("kept") + c.normalised) << c.text;
    EXPECT_EQ(as_is, std::string_view(c.text) == c.normalised) << c.text;
  }
}

TEST(RowTextUnderOptions, NormalisedTextsAndIgnoredColumns) {
  xlsx::StyleTable styles;
  xlsx::Worksheet ws("S", &styles);
  ws.set_value(1, 1, std::string(" Tokyo\u3000 "));
  ws.set_value(1, 2, 1.5);
  ws.set_value(1, 3, std::string("stamp"));
  const TargetColumns all;
  CompareOptions o = texts(true, true);
  EXPECT_EQ(gt(ws, 1, 3, all, o), "tokyo1.5stamp");
  o.ignored_columns = {3};
  EXPECT_EQ(gt(ws, 1, 3, all, o), "tokyo1.5");
  EXPECT_EQ(gt(ws, 1, 3, all, CompareOptions{}), gt(ws, 1, 3, all));

  // The text as shown, made beside the normalised one: blank cells before, between and after.
  ws.set_value(2, 2, std::string("A  b"));
  ws.set_value(2, 4, std::int64_t{7});
  ws.set_value(2, 5, std::string("c"));
  bool as_is = true;
  std::string shown;
  EXPECT_EQ(gt(ws, 2, 6, all, texts(true, true), 0, as_is, shown), " a b 7c ");
  EXPECT_FALSE(as_is);
  EXPECT_EQ(shown, " A  b 7c ");
  EXPECT_EQ(shown, gt(ws, 2, 6, all));
  ws.set_value(2, 2, std::string("a b"));
  EXPECT_EQ(gt(ws, 2, 6, all, texts(true, true), 0, as_is, shown), " a b 7c ");
  EXPECT_TRUE(as_is);
  EXPECT_EQ(shown, "");
  // A changed text after texts and numbers the options left as they are.
  ws.set_value(2, 6, std::string("D"));
  EXPECT_EQ(gt(ws, 2, 7, all, texts(true, false), 0, as_is, shown), " a b 7cd ");
  EXPECT_FALSE(as_is);
  EXPECT_EQ(shown, gt(ws, 2, 7, all));
}

}  // namespace
}  // namespace matching
