#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace xlsx {

// Indexes 64 and 65 name the system's foreground and background colours (window text and
// window); they follow the system, not the workbook's palette.
inline constexpr int kSystemForegroundIndex = 64;
inline constexpr int kSystemBackgroundIndex = 65;

// The standard palette of indexed colours, 64 entries of RGB (0xRRGGBB).
const std::vector<std::uint32_t>& default_indexed_palette();

// The RGB colour that `index` shows in a workbook whose custom palette (ARGB entries, as the
// workbook model keeps them) is `custom`: a custom entry where there is one, else the standard
// entry; black and white for the system foreground and background. None for any other index.
std::optional<std::uint32_t> indexed_color(const std::vector<std::uint32_t>& custom, int index);

}  // namespace xlsx
