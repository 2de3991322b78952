/*
 * Computes hashes for styles and their parts, and compares two styles by how they format a cell.
 * Most hashes start from one field and fold others in with mix(); that of a Style combines its six
 * facets and its named style. Styles that compare equal must hash equal, or a hash table keyed by
 * them would miss entries. same_formatting() is looser than that equality and does not use the
 * hashes.
 */
#include "xlsx/model/style.h"

#include <functional>

namespace xlsx {
namespace {

// The running seed is shifted into the result, so order matters: swapping a border's left and
// right sides generally changes the hash.
void mix(std::size_t& seed, std::size_t v) {
  seed ^= v + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

template <class T>
std::size_t h(const T& v) {
  return std::hash<T>{}(v);
}

// An absent value gets a fixed hash, a present one is hashed by its content. A Color goes to
// hash_value() because std::hash has no form for it.
template <class T>
std::size_t h(const std::optional<T>& v) {
  if (!v) return 0x51ed27;
  if constexpr (std::is_same_v<T, Color>) {
    return hash_value(*v);
  } else {
    return h(*v) + 1;
  }
}

std::size_t side(const BorderSide& s) {
  std::size_t seed = h(s.style);
  mix(seed, h(s.color));
  return seed;
}

}  // namespace

std::size_t hash_value(const Color& c) {
  std::size_t seed = static_cast<std::size_t>(c.kind);
  mix(seed, c.argb);
  mix(seed, h(c.index));
  mix(seed, h(c.tint));
  return seed;
}

std::size_t hash_value(const Font& f) {
  std::size_t seed = h(f.name);
  mix(seed, h(f.size));
  // Each flag has its own bit, so bold and italic together give 1 | 2 = 3.
  mix(seed, (f.bold << 0) | (f.italic << 1) | (f.strike << 2) | (f.outline << 3) | (f.shadow << 4) |
                (f.condense << 5) | (f.extend << 6));
  mix(seed, h(f.underline));
  mix(seed, h(f.color));
  mix(seed, h(f.vert_align));
  mix(seed, h(f.family));
  mix(seed, h(f.charset));
  mix(seed, h(f.scheme));
  return seed;
}

std::size_t hash_value(const Fill& f) {
  std::size_t seed = static_cast<std::size_t>(f.kind);
  mix(seed, h(f.pattern));
  mix(seed, h(f.fg));
  mix(seed, h(f.bg));
  mix(seed, h(f.gradient_type));
  mix(seed, h(f.degree));
  for (const auto& s : f.stops) {
    mix(seed, h(s.position));
    mix(seed, hash_value(s.color));
  }
  return seed;
}

std::size_t hash_value(const Border& b) {
  std::size_t seed = side(b.left);
  mix(seed, side(b.right));
  mix(seed, side(b.top));
  mix(seed, side(b.bottom));
  mix(seed, side(b.diagonal));
  mix(seed, (b.diagonal_up << 0) | (b.diagonal_down << 1) | (b.outline << 2));
  return seed;
}

std::size_t hash_value(const NumberFormat& n) {
  std::size_t seed = h(n.id);
  mix(seed, h(n.code));
  return seed;
}

std::size_t hash_value(const Protection& p) { return (p.locked << 0) | (p.hidden << 1); }

std::size_t hash_value(const Alignment& a) {
  std::size_t seed = h(a.horizontal);
  mix(seed, h(a.vertical));
  mix(seed, (a.wrap_text << 0) | (a.shrink_to_fit << 1) | (a.justify_last_line << 2));
  mix(seed, h(a.indent));
  mix(seed, h(a.text_rotation));
  mix(seed, h(a.reading_order));
  mix(seed, h(a.relative_indent));
  return seed;
}

std::size_t hash_value(const Style& s) {
  std::size_t seed = hash_value(s.font);
  mix(seed, hash_value(s.fill));
  mix(seed, hash_value(s.border));
  mix(seed, hash_value(s.number_format));
  mix(seed, hash_value(s.protection));
  mix(seed, hash_value(s.alignment));
  mix(seed, static_cast<std::size_t>(s.named));
  return seed;
}

namespace {

// Leftover fg and bg colours are not looked at, so they cannot make two such fills differ.
bool shows_no_fill(const Fill& f) {
  return f.kind == Fill::Kind::pattern && (f.pattern.empty() || f.pattern == "none");
}

}  // namespace

bool same_formatting(const Style& a, const Style& b) {
  const bool same_fill = a.fill == b.fill || (shows_no_fill(a.fill) && shows_no_fill(b.fill));
  return same_fill && a.font == b.font && a.border == b.border &&
         a.number_format == b.number_format && a.protection == b.protection &&
         a.alignment == b.alignment;
}

}  // namespace xlsx
