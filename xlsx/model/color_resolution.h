#pragma once

#include <array>
#include <cstdint>

#include "xlsx/model/style.h"
#include "xlsx/model/theme_colors.h"
#include "xlsx/model/workbook.h"

namespace xlsx {

// What theme and indexed colours show in one workbook: its theme's colour scheme (the standard
// Office theme's when it has no theme part) and its palette of 64 indexed colours (custom
// entries over the standard ones), all RGB.
struct ColorContext {
  ThemeColors theme;
  std::array<std::uint32_t, 64> palette{};
  friend bool operator==(const ColorContext&, const ColorContext&) = default;
};

// The colour context of `book`. Throws Error when its theme part is not well-formed XML.
ColorContext color_context(const Workbook& book);

// The colour `color` shows in `context`, as an opaque RGB colour with its tint applied. RGB and
// automatic colours are returned as they are (an RGB colour's tint does not depend on the
// workbook), and so are colours the context cannot name: the system foreground and background
// (indexed 64 and 65, which follow the system, not the workbook), indexes past the palette, and
// theme indexes the scheme lacks.
Color resolve_color(const Color& color, const ColorContext& context);

// Rewrites every theme and indexed colour of `book` (fonts, pattern and gradient fills, borders
// in the style table, and the fonts and fills of the sheets' conditional formats) as the RGB
// colour it shows in `book` itself, tint applied (see resolve_color). Style ids are kept, so
// every cell keeps its style. Throws Error when the theme part is not well-formed XML.
void resolve_colors_to_rgb(Workbook& book);

// Whether theme and indexed colours show alike in `a` and `b` (same theme colour scheme, same
// palette), so that copying cells between them needs no rewrite. Throws as color_context does.
bool same_color_context(const Workbook& a, const Workbook& b);

}  // namespace xlsx
