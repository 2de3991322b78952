#pragma once

#include <cstdint>

namespace xlsx {

// The RGB colour (0xRRGGBB) that `rgb` shows with `tint` applied: its lightness in HLS is scaled
// towards black (tint < 0: L' = L * (1 + tint)) or towards white (tint > 0:
// L' = L * (1 - tint) + tint), hue and saturation kept, each channel rounded to the nearest
// integer. Tints outside [-1, 1] are clamped; 0 returns `rgb` unchanged.
std::uint32_t apply_tint(std::uint32_t rgb, double tint);

}  // namespace xlsx
