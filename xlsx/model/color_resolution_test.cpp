/*
 * Checks colour resolution at three levels: single colours against a context, theme parsing, and
 * the rewrite of a whole workbook with its style table and conditional formats. Expected colours
 * are written as literals, so they do not depend on the tint code under test. Each test builds its
 * own workbooks; the shared pieces are the constant second theme and the printer for failure
 * messages. Where a colour cannot be resolved, the expected value is the input itself.
 */
#include "xlsx/model/color_resolution.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "xlsx/model/color_tint.h"
#include "xlsx/model/error.h"
#include "xlsx/model/indexed_palette.h"
#include "xlsx/model/office_theme.h"
#include "xlsx/model/theme_colors.h"

namespace xlsx {
namespace {

// Prints the four fields a colour is built from, so that a failure shows whether the kind, the
// value, the index or the tint is wrong.
std::string hex(const Color& c) {
  char text[96];
  std::snprintf(text, sizeof text, "kind %d argb %08X index %d tint %g", static_cast<int>(c.kind),
                static_cast<unsigned>(c.argb), c.index, c.tint);
  return text;
}

// A theme part in the Strict namespace under another prefix, with accents unlike the Office
// theme's, a window colour without a last colour, no hyperlink entry, and an extra scheme that
// must not be read.
constexpr const char* kOtherTheme =
    R"(<?xml version="1.0" encoding="UTF-8"?>)"
    R"(<d:theme xmlns:d="http://purl.oclc.org/ooxml/drawingml/main" name="Other">)"
    R"(<d:themeElements><d:clrScheme name="Other">)"
    R"(<d:dk1><d:sysClr val="windowText" lastClr="111111"/></d:dk1>)"
    R"(<d:lt1><d:sysClr val="window"/></d:lt1>)"
    R"(<d:dk2><d:srgbClr val="123456"/></d:dk2>)"
    R"(<d:lt2><d:srgbClr val="E7E6E6"/></d:lt2>)"
    R"(<d:accent1><d:srgbClr val="00B050"/></d:accent1>)"
    R"(<d:accent2><d:srgbClr val="993366"/></d:accent2>)"
    R"(<d:accent3><d:srgbClr val="A5A5A5"/></d:accent3>)"
    R"(<d:accent4><d:srgbClr val="FFC000"/></d:accent4>)"
    R"(<d:accent5><d:srgbClr val="5B9BD5"/></d:accent5>)"
    R"(<d:accent6><d:schemeClr val="accent1"/></d:accent6>)"
    R"(<d:folHlink><d:srgbClr val="954F72"/></d:folHlink>)"
    R"(</d:clrScheme><d:fontScheme name="Other"/></d:themeElements>)"
    R"(<d:extraClrSchemeLst><d:extraClrScheme><d:clrScheme name="Extra">)"
    R"(<d:hlink><d:srgbClr val="FF0000"/></d:hlink>)"
    R"(<d:accent1><d:srgbClr val="FF0000"/></d:accent1>)"
    R"(</d:clrScheme></d:extraClrScheme></d:extraClrSchemeLst></d:theme>)";

// Expected colours of the Office theme with tints: Python's colorsys (HLS in floating point,
// channels rounded to nearest) computed them, and LibreOffice Calc shows the same colours for
// fills of these theme indexes and tints in a workbook with this theme.
TEST(ResolveColor, OfficeThemeColoursWithTint) {
  // The rows cover colours with a different largest channel, greys, and the extremes of the tint.
  // A grey is easy to follow by hand: black with tint 0.4999 gets lightness 0.4999, and 0.4999 x
  // 255 = 127.47 rounds to 127, hence 7F7F7F and not 808080. White with tint -0.3499 keeps 0.6501
  // of its lightness, 165.8, hence A6A6A6.
  const struct {
    const char* name;
    int theme;
    double tint;
    std::uint32_t rgb;
  } cases[] = {
      {"lt1", 0, 0.0, 0xFFFFFF},
      {"dk1", 1, 0.0, 0x000000},
      {"lt2", 2, 0.0, 0xEEECE1},
      {"dk2", 3, 0.0, 0x1F497D},
      {"accent1", 4, 0.0, 0x4F81BD},
      {"accent6", 9, 0.0, 0xF79646},
      {"hlink", 10, 0.0, 0x0000FF},
      {"folHlink", 11, 0.0, 0x800080},
      {"accent1 lighter 80%", 4, 0.7999, 0xDCE6F2},
      {"accent1 lighter 60%", 4, 0.5999, 0xB9CDE5},
      {"accent1 lighter 40%", 4, 0.3999, 0x95B3D7},
      {"accent1 darker 25%", 4, -0.2499, 0x376092},
      {"accent1 darker 50%", 4, -0.4999, 0x254061},
      {"accent2 lighter 40% (red is the largest channel)", 5, 0.3999, 0xD99694},
      {"accent2 darker 25%", 5, -0.2499, 0x953735},
      {"accent3 darker 50% (green is the largest channel)", 6, -0.4999, 0x4F6228},
      {"accent4 lighter 80%", 7, 0.7999, 0xE6E0EC},
      {"accent6 lighter 80%", 9, 0.7999, 0xFDEADA},
      {"lt1 darker 5% (a grey)", 0, -0.0499, 0xF2F2F2},
      {"lt1 darker 35%", 0, -0.3499, 0xA6A6A6},
      {"dk1 lighter 5%", 1, 0.0499, 0x0D0D0D},
      {"dk1 lighter 35%", 1, 0.3499, 0x595959},
      {"dk1 lighter 50%", 1, 0.4999, 0x7F7F7F},
      {"lt2 darker 90%", 2, -0.8999, 0x1E1C11},
      {"dk2 lighter 40%", 3, 0.3999, 0x558ED5},
      {"accent1 tint 1 is white", 4, 1.0, 0xFFFFFF},
      {"accent1 tint -1 is black", 4, -1.0, 0x000000},
  };
  Workbook book;  // no theme part: the Office theme
  // One context serves all the rows, since resolving a colour does not change it.
  const ColorContext context = color_context(book);
  for (const auto& c : cases) {
    const Color resolved = resolve_color(Color::from_theme(c.theme, c.tint), context);
    EXPECT_EQ(resolved, Color::from_rgb(c.rgb)) << c.name << ": " << hex(resolved);
  }
}

TEST(ResolveColor, IndexedColoursFromTheStandardAndACustomPalette) {
  // The other slots are black, so a lookup that lands in the wrong one gives a clearly different
  // colour.
  std::vector<std::uint32_t> custom(64, 0xFF000000u);
  custom[10] = 0xFF123456u;
  custom[22] = 0x00ABCDEFu;  // producers write alpha 00 too; cells show the colour opaque
  // Only indexes 0 and 1 are custom here: index 1 must come from this list, while index 2 falls
  // back to the standard red.
  const std::vector<std::uint32_t> short_custom = {0xFF101010u, 0xFF202020u};
  const struct {
    const char* name;
    const std::vector<std::uint32_t>* palette;  // nullptr: the standard one
    Color color;
    Color expected;
  } cases[] = {
      {"standard 8", nullptr, Color::from_indexed(8), Color::from_rgb(0x000000)},
      {"standard 10", nullptr, Color::from_indexed(10), Color::from_rgb(0xFF0000)},
      {"standard 25", nullptr, Color::from_indexed(25), Color::from_rgb(0x993366)},
      {"standard 63", nullptr, Color::from_indexed(63), Color::from_rgb(0x333333)},
      {"standard 22 darker 50%", nullptr, Color{Color::Kind::indexed, 0, 22, -0.5},
       Color::from_rgb(0x606060)},
      {"custom 10", &custom, Color::from_indexed(10), Color::from_rgb(0x123456)},
      {"custom 22 with alpha 00", &custom, Color::from_indexed(22), Color::from_rgb(0xABCDEF)},
      {"short custom 1", &short_custom, Color::from_indexed(1), Color::from_rgb(0x202020)},
      {"short custom, standard 2", &short_custom, Color::from_indexed(2),
       Color::from_rgb(0xFF0000)},
      {"system foreground stays", &custom, Color::from_indexed(64), Color::from_indexed(64)},
      {"system background stays", nullptr, Color::from_indexed(65), Color::from_indexed(65)},
      {"past the palette stays", nullptr, Color::from_indexed(66), Color::from_indexed(66)},
      {"negative stays", nullptr, Color::from_indexed(-1), Color::from_indexed(-1)},
  };
  for (const auto& c : cases) {
    Workbook book;
    // Leaving indexed_colors empty selects the standard palette. In the tinted row, index 22 is
    // C0C0C0 there, and half its lightness gives 606060.
    if (c.palette != nullptr) book.indexed_colors = *c.palette;
    const Color resolved = resolve_color(c.color, color_context(book));
    EXPECT_EQ(resolved, c.expected) << c.name << ": " << hex(resolved);
  }
}

// Theme indexes run from 0 to 11, so 12 and -1 lie just outside either end. An unresolved colour
// must keep its tint and its alpha as well: the 0.5 on index -1 and the 80 in the ARGB value come
// back unchanged.
TEST(ResolveColor, RgbAndAutomaticColoursAndUnknownThemeIndexesStayAsTheyAre) {
  const Color cases[] = {
      Color::from_rgb(0x4F81BD),
      Color{Color::Kind::rgb, 0xFF4F81BD, 0, 0.5},  // its tint shows alike in every workbook
      Color::from_argb(0x804F81BD),
      Color::automatic(),
      Color{Color::Kind::automatic, 0, 0, -0.25},
      Color::from_theme(12),
      Color::from_theme(-1, 0.5),
  };
  const ColorContext context = color_context(Workbook{});
  for (const Color& c : cases) EXPECT_EQ(resolve_color(c, context), c) << hex(c);
}

// An entry the scheme does not settle leaves its own index empty and does not shift the later
// ones: 10 has no entry and stays a theme colour, while 11 still finds folHlink. The entry for
// index 9 refers to another scheme colour instead of giving a value, and that reference is not
// followed.
TEST(ResolveColor, ABookWhoseThemeDiffersShowsItsOwnColours) {
  Workbook book;
  book.theme_xml = kOtherTheme;
  const struct {
    const char* name;
    Color color;
    Color expected;
  } cases[] = {
      {"lt1 window without last colour", Color::from_theme(0), Color::from_rgb(0xFFFFFF)},
      {"dk1 last colour", Color::from_theme(1), Color::from_rgb(0x111111)},
      {"lt2", Color::from_theme(2), Color::from_rgb(0xE7E6E6)},
      {"dk2", Color::from_theme(3), Color::from_rgb(0x123456)},
      {"accent1", Color::from_theme(4), Color::from_rgb(0x00B050)},
      {"accent1 lighter 40%", Color::from_theme(4, 0.3999), Color::from_rgb(0x37FF92)},
      {"accent1 darker 25%", Color::from_theme(4, -0.2499), Color::from_rgb(0x00843C)},
      {"accent2 darker 25%", Color::from_theme(5, -0.25), Color::from_rgb(0x73264D)},
      {"accent6 names no fixed colour", Color::from_theme(9), Color::from_theme(9)},
      {"hlink missing: the extra scheme's is not taken", Color::from_theme(10),
       Color::from_theme(10)},
      {"folHlink", Color::from_theme(11), Color::from_rgb(0x954F72)},
  };
  const ColorContext context = color_context(book);
  for (const auto& c : cases) {
    const Color resolved = resolve_color(c.color, context);
    EXPECT_EQ(resolved, c.expected) << c.name << ": " << hex(resolved);
  }
}

// A theme part lists each dark colour before its light partner, but sheet indexes put the light
// one first: 0 is lt1 and 1 is dk1, 2 is lt2 and 3 is dk2. Reading the scheme in file order would
// swap text and background colours.
TEST(ThemeColors, OfficeThemeIsTheWritersThemeInSpreadsheetIndexOrder) {
  const ThemeColors& office = office_theme_colors();
  const std::uint32_t expected[] = {0xFFFFFF, 0x000000, 0xEEECE1, 0x1F497D, 0x4F81BD, 0xC0504D,
                                    0x9BBB59, 0x8064A2, 0x4BACC6, 0xF79646, 0x0000FF, 0x800080};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(office.at(i), expected[i]) << "theme index " << i;
  // The built-in table and the theme text must agree, because a book without a theme part counts
  // as having the same colours as one that carries this text.
  EXPECT_EQ(parse_theme_colors(office_theme_xml()), office);
}

TEST(ThemeColors, BrokenOrHostileThemePartsAreErrorsNamingTheLine) {
  const struct {
    const char* name;
    const char* xml;
    const char* message;
  } cases[] = {
      {"not well-formed", "<a:theme xmlns:a=\"x\">\n<a:themeElements>\n</a:theme>",
       "theme part: line 3: mismatched tag"},
      {"document type", "<!DOCTYPE t [<!ENTITY e \"x\">]><t/>",
       "theme part: line 1: document type declaration refused"},
      {"empty", "", "theme part: line 1: no element found"},
  };
  for (const auto& c : cases) {
    // Caught by hand because EXPECT_THROW checks only the type, and the wording with its line
    // number matters here. ADD_FAILURE lets the remaining cases run.
    try {
      parse_theme_colors(c.xml);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const Error& e) {
      EXPECT_STREQ(e.what(), c.message) << c.name;
    }
  }
  // Nothing after the scheme matters, and a theme without a scheme names no colour.
  const std::string tail_broken =
      std::string(office_theme_xml()).substr(0, office_theme_xml().find("<a:fontScheme")) + "<";
  // The text stops with a bare "<" where the font scheme began, so it parses only if reading ends
  // with the colour scheme.
  EXPECT_EQ(parse_theme_colors(tail_broken), office_theme_colors());
  // An empty table, not the Office colours: that fallback belongs to color_context and applies
  // only when the theme text is empty.
  EXPECT_EQ(parse_theme_colors("<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/"
                               "2006/main\"/>"),
            ThemeColors{});
}

// Four styles are stored before the rewrite, two of which become equal through it, along with a
// cell and a conditional format. Afterwards ids, table size and the address of a stored style must
// be as before, while the theme and indexed colours with a known value have become RGB.
TEST(ResolveColorsToRgb, RewritesEveryColourOfTheStyleTableAndKeepsIds) {
  Workbook book;
  book.theme_xml = kOtherTheme;
  Worksheet& sheet = book.add_sheet("s");

  Style styled;
  styled.font.color = Color::from_theme(4, -0.2499);
  styled.fill = Fill::solid(Color::from_indexed(10));
  // Index 64 is outside the palette, so this colour has to survive the rewrite beside a foreground
  // that changes.
  styled.fill.bg = Color::from_indexed(64);
  styled.border.left = BorderSide{"thin", Color::from_theme(3)};
  styled.border.diagonal = BorderSide{"thin", Color::automatic()};
  Style gradient;
  gradient.fill.kind = Fill::Kind::gradient;
  // Gradient stops hold their colours apart from fg and bg, so they need their own check.
  gradient.fill.stops = {{0.0, Color::from_theme(0)}, {1.0, Color::from_theme(5, -0.25)}};
  Style plain;
  plain.font.color = Color::from_rgb(0x00B050);  // equal to accent1 once that is resolved
  Style accent;
  accent.font.color = Color::from_theme(4);

  const std::uint32_t styled_id = book.styles().intern(styled);
  const std::uint32_t gradient_id = book.styles().intern(gradient);
  const std::uint32_t plain_id = book.styles().intern(plain);
  const std::uint32_t accent_id = book.styles().intern(accent);
  sheet.set_style_id(2, 3, styled_id);
  // The value and the style are set separately on the same cell; the style id is what the rewrite
  // must not disturb.
  sheet.set_value(2, 3, std::string("x"));
  ConditionalFormat format{"A1:B2", {ConditionalRule{}}};
  format.rules[0].format.font = Font{};
  format.rules[0].format.font->color = Color::from_theme(1);
  format.rules[0].format.fill = Fill::solid(Color::from_theme(4, 0.3999));
  sheet.conditional_formats().push_back(format);
  // Size and address are taken before the rewrite, to be compared with the state after it.
  const std::size_t size = book.styles().size();
  const Style& styled_ref = book.styles().get(styled_id);

  resolve_colors_to_rgb(book);

  // Stops the test when the table has changed size, since the checks below look styles up by their
  // old ids.
  ASSERT_EQ(book.styles().size(), size);
  EXPECT_EQ(sheet.style_id(2, 3), styled_id);
  // The same address shows that styles are changed in place, so references held by callers stay
  // usable.
  EXPECT_EQ(&book.styles().get(styled_id), &styled_ref);
  const Style& s = book.styles().get(styled_id);
  EXPECT_EQ(s.font.color, Color::from_rgb(0x00843C));
  EXPECT_EQ(s.fill.fg, Color::from_rgb(0xFF0000));
  EXPECT_EQ(s.fill.bg, Color::from_indexed(64));
  EXPECT_EQ(s.border.left.color, Color::from_rgb(0x123456));
  EXPECT_EQ(s.border.diagonal.color, Color::automatic());
  EXPECT_EQ(s.font.name, styled.font.name);  // only colours change
  const Style& g = book.styles().get(gradient_id);
  ASSERT_EQ(g.fill.stops.size(), 2u);
  EXPECT_EQ(g.fill.stops[0].color, Color::from_rgb(0xFFFFFF));
  EXPECT_EQ(g.fill.stops[1].color, Color::from_rgb(0x73264D));
  // The default style's font (dk1) is rewritten too, and the table still finds styles.
  EXPECT_EQ(book.styles().get(0).font.color, Color::from_rgb(0x111111));
  // The two styles are now equal but keep separate ids. Merging them would change the table's size
  // and leave cells with an id that no longer fits.
  EXPECT_EQ(book.styles().get(accent_id), book.styles().get(plain_id));
  // Looking up the shared content gives plain_id, the one interned first of the two. This also
  // shows that lookup goes by the rewritten content and not by what the styles held before.
  EXPECT_EQ(book.styles().intern(book.styles().get(accent_id)), plain_id);
  EXPECT_EQ(book.styles().intern(book.styles().get(gradient_id)), gradient_id);
  // Rule formats are not in the style table, so they are read from the sheet itself.
  const DifferentialStyle& dxf = sheet.conditional_formats()[0].rules[0].format;
  EXPECT_EQ(dxf.font->color, Color::from_rgb(0x111111));
  EXPECT_EQ(dxf.fill->fg, Color::from_rgb(0x37FF92));
}

TEST(ResolveColorsToRgb, ABrokenThemeChangesNothing) {
  Workbook book;
  book.theme_xml = "<a:theme";
  Style style;
  style.font.color = Color::from_theme(4);
  const std::uint32_t id = book.styles().intern(style);
  // The theme is parsed before the first style is touched, which is why the style below can still
  // be compared with its original.
  EXPECT_THROW(resolve_colors_to_rgb(book), Error);
  EXPECT_EQ(book.styles().get(id), style);
}

TEST(SameColorContext, ThemeAndPaletteDecide) {
  std::vector<std::uint32_t> standard_copy;
  // The standard entries are stored here with alpha FF added, so this copy equals the standard
  // palette only if alpha is ignored.
  for (std::uint32_t rgb : default_indexed_palette()) standard_copy.push_back(0xFF000000u | rgb);
  std::vector<std::uint32_t> changed = standard_copy;
  // A single entry differs, enough to make the palettes unequal.
  changed[40] = 0xFF010203u;
  const std::string office(office_theme_xml());
  std::string office_renamed = office;
  // Changes only the theme's name. The texts then differ, so the shortcut for identical texts does
  // not apply and the parsed colours have to decide.
  office_renamed.replace(office_renamed.find("Office Theme"), 12, "Same Colours");
  const struct {
    const char* name;
    std::string theme_a, theme_b;
    std::vector<std::uint32_t> palette_a, palette_b;
    bool same;
  } cases[] = {
      {"two books without theme or palette", "", "", {}, {}, true},
      {"no theme and the Office theme written out", "", office, {}, {}, true},
      {"another theme with the same colours", office, office_renamed, {}, {}, true},
      {"the standard palette written out", "", "", {}, standard_copy, true},
      {"accents differ", "", kOtherTheme, {}, {}, false},
      {"one palette entry differs", "", "", {}, changed, false},
      {"the same theme text is not parsed", "<broken", "<broken", {}, {}, true},
  };
  for (const auto& c : cases) {
    // New books for each row, so that no theme or palette carries over from the one before.
    Workbook a, b;
    a.theme_xml = c.theme_a;
    b.theme_xml = c.theme_b;
    a.indexed_colors = c.palette_a;
    b.indexed_colors = c.palette_b;
    EXPECT_EQ(same_color_context(a, b), c.same) << c.name;
    // The answer must not depend on which book comes first.
    EXPECT_EQ(same_color_context(b, a), c.same) << c.name << " (swapped)";
  }
  Workbook broken, plain;
  broken.theme_xml = "<broken";
  // Both palettes are standard and the theme texts differ, so the comparison gets as far as
  // parsing the broken one. With the same broken text on both sides, as in the last row above,
  // nothing is parsed and nothing throws.
  EXPECT_THROW(same_color_context(broken, plain), Error);
}

// Tints beyond -1 and 1 act like the limits themselves: 2.0 gives white and -7.0 gives black.
TEST(ApplyTint, LeavesZeroAndClampsOutOfRangeTints) {
  EXPECT_EQ(apply_tint(0x4F81BD, 0.0), 0x4F81BDu);
  // The alpha byte is dropped even when there is no tint to apply.
  EXPECT_EQ(apply_tint(0xFF4F81BD, 0.0), 0x4F81BDu);
  EXPECT_EQ(apply_tint(0x4F81BD, 2.0), 0xFFFFFFu);
  EXPECT_EQ(apply_tint(0x4F81BD, -7.0), 0x000000u);
  // Pure red has lightness 0.5; a tint of 0.5 moves it halfway to white, 0.75. Red stays at 255
  // and the other channels rise to 127.5, which rounds up to 80 in hexadecimal.
  EXPECT_EQ(apply_tint(0xFF0000, 0.5), 0xFF8080u);
}

}  // namespace
}  // namespace xlsx
