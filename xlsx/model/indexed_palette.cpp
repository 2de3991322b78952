/*
 * Turns a colour index into RGB by testing the two system indexes first, then the range of the
 * standard palette, then the workbook's own entries. The standard table also sets the limit for
 * custom palettes: entries beyond its length are never reached.
 */
#include "xlsx/model/indexed_palette.h"

namespace xlsx {

const std::vector<std::uint32_t>& default_indexed_palette() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const std::vector<std::uint32_t> palette = {
      // 0-7 repeat 8-15.
      0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
      0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
      0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
      0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
      0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
      0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
      0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,
      0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333,
  };
  return palette;
}

std::optional<std::uint32_t> indexed_color(const std::vector<std::uint32_t>& custom, int index) {
  // The system indexes lie just past the 64 entries, so the range check below would reject them.
  if (index == kSystemForegroundIndex) return 0x000000u;
  if (index == kSystemBackgroundIndex) return 0xFFFFFFu;
  const auto& standard = default_indexed_palette();
  // Negative indexes must go before the cast, which would wrap them to huge values.
  if (index < 0 || index >= static_cast<int>(standard.size())) return std::nullopt;
  const auto i = static_cast<std::size_t>(index);
  // A short custom palette replaces the leading entries only.
  if (i < custom.size()) return custom[i] & 0xFFFFFFu;
  return standard[i];
}

}  // namespace xlsx
