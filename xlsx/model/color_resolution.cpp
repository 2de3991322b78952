/*
 * Replaces theme and indexed colours by the RGB values they show in one workbook. A ColorContext
 * is built once from the book's theme and palette; each colour is then looked up in it and tinted,
 * and the overloads of resolve carry this through fonts, fills and borders. A colour without a
 * value in the context passes through unchanged.
 */
#include "xlsx/model/color_resolution.h"

#include "xlsx/model/color_tint.h"
#include "xlsx/model/indexed_palette.h"

namespace xlsx {
namespace {

// The colour before its tint; empty means "leave this colour alone", which is also the answer for
// RGB and automatic colours.
std::optional<std::uint32_t> base_rgb(const Color& color, const ColorContext& context) {
  switch (color.kind) {
    case Color::Kind::theme:
      return context.theme.at(color.index);
    case Color::Kind::indexed:
      if (color.index < 0 || color.index >= static_cast<int>(context.palette.size())) {
        return std::nullopt;  // the system colours and unknown indexes
      }
      return context.palette[static_cast<std::size_t>(color.index)];
    case Color::Kind::rgb:
    case Color::Kind::automatic:
      break;
  }
  return std::nullopt;
}

// An unset colour stays unset rather than becoming a default one.
void resolve(std::optional<Color>& color, const ColorContext& context) {
  if (color) *color = resolve_color(*color, context);
}

void resolve(Font& font, const ColorContext& context) { resolve(font.color, context); }

void resolve(Fill& fill, const ColorContext& context) {
  resolve(fill.fg, context);
  resolve(fill.bg, context);
  for (GradientStop& stop : fill.stops) stop.color = resolve_color(stop.color, context);
}

void resolve(Border& border, const ColorContext& context) {
  // Pointers, so that the border's own sides are changed and not copies.
  for (BorderSide* side :
       {&border.left, &border.right, &border.top, &border.bottom, &border.diagonal}) {
    resolve(side->color, context);
  }
}

std::array<std::uint32_t, 64> palette_of(const Workbook& book) {
  std::array<std::uint32_t, 64> palette{};
  for (std::size_t i = 0; i < palette.size(); ++i) {
    // The dereference relies on every index from 0 to 63 having a colour, custom or standard.
    palette[i] = *indexed_color(book.indexed_colors, static_cast<int>(i));
  }
  return palette;
}

}  // namespace

ColorContext color_context(const Workbook& book) {
  ColorContext context;
  context.theme =
      book.theme_xml.empty() ? office_theme_colors() : parse_theme_colors(book.theme_xml);
  context.palette = palette_of(book);
  return context;
}

Color resolve_color(const Color& color, const ColorContext& context) {
  const std::optional<std::uint32_t> rgb = base_rgb(color, context);
  if (!rgb) return color;
  // The tint is now part of the RGB value; resolving the result again returns it as it is.
  return Color::from_rgb(apply_tint(*rgb, color.tint));
}

void resolve_colors_to_rgb(Workbook& book) {
  // Built before anything is changed, so a theme that does not parse throws with the book
  // untouched.
  const ColorContext context = color_context(book);
  book.styles().map_styles([&context](Style style) {
    resolve(style.font, context);
    resolve(style.fill, context);
    resolve(style.border, context);
    return style;
  });
  for (std::size_t i = 0; i < book.sheet_count(); ++i) {
    for (ConditionalFormat& format : book.sheet(i).conditional_formats()) {
      for (ConditionalRule& rule : format.rules) {
        // Conditional formats hold their own fonts and fills outside the style table, so the pass
        // above does not reach them.
        if (rule.format.font) resolve(*rule.format.font, context);
        if (rule.format.fill) resolve(*rule.format.fill, context);
      }
    }
  }
}

bool same_color_context(const Workbook& a, const Workbook& b) {
  // The palettes go first because comparing them needs no XML parsing.
  if (palette_of(a) != palette_of(b)) return false;
  if (a.theme_xml == b.theme_xml) return true;  // also one book read twice: nothing to parse
  return color_context(a).theme == color_context(b).theme;
}

}  // namespace xlsx
