/*
 * Tints a colour by splitting RGB into hue, lightness and saturation, moving the lightness alone,
 * and rebuilding the channels. apply_tint drives the steps: to_hls works on fractions of 1,
 * channel reads one channel off the hue circle between two bounds, and byte goes back to 0 to 255.
 */
#include "xlsx/model/color_tint.h"

#include <algorithm>
#include <cmath>

namespace xlsx {
namespace {

struct Hls {
  double h = 0, l = 0, s = 0;  // each in [0, 1]
};

Hls to_hls(double r, double g, double b) {
  const double hi = std::max({r, g, b});
  const double lo = std::min({r, g, b});
  Hls c;
  c.l = (hi + lo) / 2;
  if (hi == lo) return c;  // a grey has no hue or saturation
  const double span = hi - lo;
  c.s = c.l <= 0.5 ? span / (hi + lo) : span / (2 - hi - lo);
  // Distances from the largest channel, as the classic HLS conversion takes them.
  const double dr = (hi - r) / span, dg = (hi - g) / span, db = (hi - b) / span;
  double h = 0;
  if (hi == r) {
    h = db - dg;
  } else if (hi == g) {
    h = 2 + dr - db;
  } else {
    h = 4 + dg - dr;
  }
  h /= 6;
  // Only the red sector can go negative: FF00FF gives h = -1/6, which wraps to 5/6.
  c.h = h < 0 ? h + 1 : h;
  return c;
}

double channel(double m1, double m2, double hue) {
  // Callers shift the hue by a third either way, so it can leave [0, 1).
  hue -= std::floor(hue);
  if (hue < 1.0 / 6) return m1 + (m2 - m1) * hue * 6;
  if (hue < 0.5) return m2;
  if (hue < 2.0 / 3) return m1 + (m2 - m1) * (2.0 / 3 - hue) * 6;
  return m1;
}

std::uint32_t byte(double v) {
  return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
}

}  // namespace

std::uint32_t apply_tint(std::uint32_t rgb, double tint) {
  // A NaN compares false with both limits, so the clamp below would let it through.
  if (tint == 0.0 || std::isnan(tint)) return rgb & 0xFFFFFFu;
  tint = std::clamp(tint, -1.0, 1.0);
  Hls c = to_hls(((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
  // Black with tint 0.5 gets lightness 0.5 and comes out as 808080.
  c.l = tint < 0 ? c.l * (1 + tint) : c.l * (1 - tint) + tint;
  if (c.s == 0) {
    const std::uint32_t v = byte(c.l);
    return v << 16 | v << 8 | v;
  }
  const double m2 = c.l <= 0.5 ? c.l * (1 + c.s) : c.l + c.s - c.l * c.s;
  const double m1 = 2 * c.l - m2;
  return byte(channel(m1, m2, c.h + 1.0 / 3)) << 16 | byte(channel(m1, m2, c.h)) << 8 |
         byte(channel(m1, m2, c.h - 1.0 / 3));
}

}  // namespace xlsx
