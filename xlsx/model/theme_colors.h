#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace xlsx {

// The colour scheme of a theme part, in the order SpreadsheetML's theme colour indexes use: 0 lt1,
// 1 dk1, 2 lt2, 3 dk2, 4-9 accent1-6, 10 hlink, 11 folHlink (the first two pairs are swapped
// against their order in the part). Each entry is RGB (0xRRGGBB); none where the scheme lacks the
// entry or states it in a form that names no fixed colour.
struct ThemeColors {
  std::array<std::optional<std::uint32_t>, 12> rgb;

  // The colour of a theme colour index; none outside 0-11 or for a missing entry.
  std::optional<std::uint32_t> at(int index) const {
    if (index < 0 || index >= static_cast<int>(rgb.size())) return std::nullopt;
    return rgb[static_cast<std::size_t>(index)];
  }
  friend bool operator==(const ThemeColors&, const ThemeColors&) = default;
};

// Reads the colour scheme (a:themeElements/a:clrScheme) of a theme part. An entry counts as an
// a:srgbClr value or an a:sysClr's last colour (windowText and window without one read as black
// and white). Throws Error naming the line when the part is not well-formed XML or declares a
// document type.
ThemeColors parse_theme_colors(std::string_view theme_xml);

// The colour scheme of the standard Office theme, the one a workbook without a theme part shows.
const ThemeColors& office_theme_colors();

}  // namespace xlsx
