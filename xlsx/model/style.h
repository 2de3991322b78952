#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace xlsx {

// A colour as the file states it; never converted, so a copied cell looks the same.
struct Color {
  enum class Kind : std::uint8_t { rgb, theme, indexed, automatic };
  Kind kind = Kind::rgb;
  std::uint32_t argb = 0xFF000000;  // kind rgb
  int index = 0;                    // kind theme (theme colour index) or indexed (palette entry)
  double tint = 0.0;                // any kind may carry a tint

  static Color from_rgb(std::uint32_t rgb) { return Color{Kind::rgb, 0xFF000000u | rgb, 0, 0.0}; }
  static Color from_argb(std::uint32_t argb) { return Color{Kind::rgb, argb, 0, 0.0}; }
  static Color from_theme(int theme, double tint = 0.0) {
    return Color{Kind::theme, 0, theme, tint};
  }
  static Color from_indexed(int indexed) { return Color{Kind::indexed, 0, indexed, 0.0}; }
  static Color automatic() { return Color{Kind::automatic, 0, 0, 0.0}; }
  friend bool operator==(const Color&, const Color&) = default;
};

// Every facet is optional or has the file format's default, so that "a font with size 22 and bold
// set, no other font facet set" is a Font{.size = 22, .bold = true}.
struct Font {
  std::optional<std::string> name;
  std::optional<double> size;
  bool bold = false;
  bool italic = false;
  std::optional<std::string> underline;  // "single", "double", "singleAccounting", ...
  bool strike = false;
  std::optional<Color> color;
  std::optional<std::string> vert_align;  // "superscript", "subscript", "baseline"
  std::optional<int> family;
  std::optional<int> charset;
  std::optional<std::string> scheme;  // "major", "minor", "none"
  bool outline = false;
  bool shadow = false;
  bool condense = false;
  bool extend = false;
  friend bool operator==(const Font&, const Font&) = default;
};

struct GradientStop {
  double position = 0.0;
  Color color;
  friend bool operator==(const GradientStop&, const GradientStop&) = default;
};

struct Fill {
  enum class Kind : std::uint8_t { pattern, gradient };
  Kind kind = Kind::pattern;
  // Pattern fill: pattern type ("none", "solid", "gray125", ...); empty means none.
  std::string pattern;
  std::optional<Color> fg;
  std::optional<Color> bg;
  // Gradient fill.
  std::string gradient_type;  // "linear" (default when empty) or "path"
  double degree = 0.0;
  double left = 0.0, right = 0.0, top = 0.0, bottom = 0.0;
  std::vector<GradientStop> stops;

  static Fill solid(Color c) { return Fill{Kind::pattern, "solid", c, c, {}, 0, 0, 0, 0, 0, {}}; }
  friend bool operator==(const Fill&, const Fill&) = default;
};

struct BorderSide {
  std::string style;  // "thin", "medium", "dashed", ...; empty means no line
  std::optional<Color> color;
  friend bool operator==(const BorderSide&, const BorderSide&) = default;
};

struct Border {
  BorderSide left, right, top, bottom, diagonal;
  bool diagonal_up = false;
  bool diagonal_down = false;
  bool outline = true;
  friend bool operator==(const Border&, const Border&) = default;
};

struct NumberFormat {
  int id = 0;  // built-in ids below 164, custom codes from 164
  std::string code = "General";
  friend bool operator==(const NumberFormat&, const NumberFormat&) = default;
};

struct Protection {
  bool locked = true;
  bool hidden = false;
  friend bool operator==(const Protection&, const Protection&) = default;
};

struct Alignment {
  std::optional<std::string> horizontal;  // "left", "center", "right", "general", ...
  std::optional<std::string> vertical;    // "top", "center", "bottom", ...
  bool wrap_text = false;
  bool shrink_to_fit = false;
  int indent = 0;
  int text_rotation = 0;
  int reading_order = 0;
  bool justify_last_line = false;
  int relative_indent = 0;
  friend bool operator==(const Alignment&, const Alignment&) = default;
};

// The built-in named styles the system knows; a cell's facets are its own in either case.
enum class NamedStyle : std::uint8_t { normal, hyperlink };

// The whole look of a cell: six independent facets and the named style it is based on.
struct Style {
  Font font = default_font();
  Fill fill;
  Border border;
  NumberFormat number_format;
  Protection protection;
  Alignment alignment;
  NamedStyle named = NamedStyle::normal;

  // The font of a new workbook's "Normal" style.
  static Font default_font() {
    Font f;
    f.name = "Calibri";
    f.size = 11;
    f.color = Color::from_theme(1);
    f.family = 2;
    f.scheme = "minor";
    return f;
  }
  // The font the named style "Hyperlink" gives a cell: underlined, theme colour 10.
  static Font hyperlink_font() {
    Font f = default_font();
    f.underline = "single";
    f.color = Color::from_theme(10);
    return f;
  }
  friend bool operator==(const Style&, const Style&) = default;
};

// Whether two styles format a cell alike: the six facets, whatever named style each is based on.
// A pattern fill without a pattern type and one of type "none" both show nothing.
bool same_formatting(const Style& a, const Style& b);

std::size_t hash_value(const Color&);
std::size_t hash_value(const Font&);
std::size_t hash_value(const Fill&);
std::size_t hash_value(const Border&);
std::size_t hash_value(const NumberFormat&);
std::size_t hash_value(const Protection&);
std::size_t hash_value(const Alignment&);
std::size_t hash_value(const Style&);

template <class T>
struct FacetHash {
  std::size_t operator()(const T& v) const { return hash_value(v); }
};

}  // namespace xlsx
