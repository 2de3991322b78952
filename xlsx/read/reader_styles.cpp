/*
 * Reads the styles part in two stages. The handler first collects fonts, fills, borders,
 * number-format codes and cell formats as plain lists, since a format names its facets by index.
 * After parsing, read_styles resolves those indexes, adds the resulting styles to the workbook and
 * returns two parallel lists, indexed by cell format, with the style id and the number kind.
 * Format 0 has to be set as the workbook's default first, because the later formats are compared
 * with it.
 */
#include "xlsx/read/reader_styles.h"

#include <map>
#include <optional>

#include "xlsx/read/reader_values.h"
#include "xlsx/read/xml_reader.h"

namespace xlsx {
namespace {

// One xf of cellXfs with its indexes still unresolved. An xf of -1 means that no xfId was given,
// so it matches no cell style.
struct RawFormat {
  int num_fmt = 0, font = 0, fill = 0, border = 0, xf = -1;
  Alignment alignment;
  Protection protection;
};

// Here and in integer() and real(), a missing attribute and an unreadable one both give
// `otherwise`, so a bad value does not stop the reading.
bool flag(const XmlAttrs& a, const char* name, bool otherwise) {
  const char* v = a.get(name);
  if (v == nullptr) return otherwise;
  return parse_bool(v).value_or(otherwise);
}

int integer(const XmlAttrs& a, const char* name, int otherwise) {
  const char* v = a.get(name);
  if (v == nullptr) return otherwise;
  auto i = parse_integer(v);
  // Checked before the cast, so that it cannot overflow: 2147483648 gives `otherwise`.
  if (!i || *i < -2147483647LL || *i > 2147483647LL) return otherwise;
  return static_cast<int>(*i);
}

double real(const XmlAttrs& a, const char* name, double otherwise) {
  const char* v = a.get(name);
  if (v == nullptr) return otherwise;
  return parse_real(v).value_or(otherwise);
}

std::optional<std::string> attr_text(const XmlAttrs& a, const char* name) {
  const char* v = a.get(name);
  if (v == nullptr) return std::nullopt;
  return std::string(v);
}

std::optional<Color> color(const XmlAttrs& a) {
  return parse_color(a.get("auto"), a.get("rgb"), a.get("theme"), a.get("indexed"), a.get("tint"));
}

class StylesHandler : public XmlHandler {
 public:
  std::map<int, std::string> custom_codes;
  std::vector<Font> fonts;
  std::vector<Fill> fills;
  std::vector<Border> borders;
  std::vector<RawFormat> cell_formats;
  std::vector<int> hyperlink_style_xfs;  // cellStyleXfs indexes of the "Hyperlink" cell style
  std::vector<std::uint32_t> indexed_colors;

  void start(const XmlName& name, const XmlAttrs& a) override {
    ++depth_;
    if (name.ns != XmlNs::main) return;
    std::string_view n = name.local;
    if (depth_ == 2) {
      // The open depth-2 element decides how everything inside it is read. This keeps a font
      // within dxfs, for example, out of the font list.
      section_ = n;
      return;
    }
    if (section_ == "numFmts" && n == "numFmt" && depth_ == 3) {
      const char* code = a.get("formatCode");
      int id = integer(a, "numFmtId", -1);
      // A repeated id keeps its last code, and an entry without a usable id or code is passed
      // over.
      if (code != nullptr && id >= 0) custom_codes[id] = code;
    } else if (section_ == "fonts") {
      font_element(n, a);
    } else if (section_ == "fills") {
      fill_element(n, a);
    } else if (section_ == "borders") {
      border_element(n, a);
    } else if (section_ == "cellXfs") {
      format_element(n, a);
    } else if (section_ == "cellStyles" && n == "cellStyle" && depth_ == 3) {
      // A missing xfId goes in as -1, which read_styles skips when it compares.
      if (integer(a, "builtinId", -1) == 8) hyperlink_style_xfs.push_back(integer(a, "xfId", -1));
    } else if (section_ == "colors" && n == "rgbColor" && depth_ == 4 &&
               sub_section_ == "indexedColors") {
      auto c = parse_color(nullptr, a.get("rgb"), nullptr, nullptr, nullptr);
      // An unreadable colour becomes opaque black instead of being dropped, so that the colours
      // after it keep their index.
      indexed_colors.push_back(c ? c->argb : 0xFF000000u);
    }
    // Remembers the parent for depth-4 elements, so that an rgbColor counts only within
    // indexedColors.
    if (depth_ == 3) sub_section_ = n;
  }

  void end(const XmlName&) override {
    // The depth is still that of the closing element here. The name is not needed, because start()
    // counts every element, foreign ones included.
    if (depth_ == 2) section_.clear();
    --depth_;
  }

 private:
  // A font at depth 3 opens a new entry, and its children at depth 4 fill the last one. For the
  // on/off facets a bare element means on: b alone is bold, b with val 0 is not.
  void font_element(std::string_view n, const XmlAttrs& a) {
    if (depth_ == 3 && n == "font") {
      fonts.emplace_back();
      return;
    }
    if (depth_ != 4 || fonts.empty()) return;
    Font& f = fonts.back();
    if (n == "b")
      f.bold = flag(a, "val", true);
    else if (n == "i")
      f.italic = flag(a, "val", true);
    else if (n == "strike")
      f.strike = flag(a, "val", true);
    else if (n == "outline")
      f.outline = flag(a, "val", true);
    else if (n == "shadow")
      f.shadow = flag(a, "val", true);
    else if (n == "condense")
      f.condense = flag(a, "val", true);
    else if (n == "extend")
      f.extend = flag(a, "val", true);
    else if (n == "u")
      f.underline = attr_text(a, "val").value_or("single");
    else if (n == "sz")
      f.size = real(a, "val", 11);
    else if (n == "color")
      f.color = color(a);
    else if (n == "name")
      f.name = attr_text(a, "val");
    else if (n == "family")
      f.family = integer(a, "val", 0);
    else if (n == "charset")
      f.charset = integer(a, "val", 0);
    else if (n == "scheme")
      f.scheme = attr_text(a, "val");
    else if (n == "vertAlign")
      f.vert_align = attr_text(a, "val");
  }

  // Depth separates the two kinds of fill: pattern colours are at depth 5, while a gradient has
  // its stops at depth 5 and their colours at depth 6.
  void fill_element(std::string_view n, const XmlAttrs& a) {
    if (depth_ == 3 && n == "fill") {
      fills.emplace_back();
      return;
    }
    if (fills.empty()) return;
    Fill& f = fills.back();
    if (depth_ == 4 && n == "patternFill") {
      f.kind = Fill::Kind::pattern;
      f.pattern = attr_text(a, "patternType").value_or("");
    } else if (depth_ == 4 && n == "gradientFill") {
      f.kind = Fill::Kind::gradient;
      f.gradient_type = attr_text(a, "type").value_or("");
      f.degree = real(a, "degree", 0);
      f.left = real(a, "left", 0);
      f.right = real(a, "right", 0);
      f.top = real(a, "top", 0);
      f.bottom = real(a, "bottom", 0);
    } else if (depth_ == 5 && n == "fgColor") {
      f.fg = color(a);
    } else if (depth_ == 5 && n == "bgColor") {
      f.bg = color(a);
    } else if (depth_ == 5 && n == "stop") {
      // The stop keeps this default colour when its color child is missing or unreadable.
      f.stops.push_back(GradientStop{real(a, "position", 0), Color{}});
    } else if (depth_ == 6 && n == "color" && !f.stops.empty()) {
      if (auto c = color(a)) f.stops.back().color = *c;
    }
  }

  void border_element(std::string_view n, const XmlAttrs& a) {
    if (depth_ == 3 && n == "border") {
      Border b;
      b.diagonal_up = flag(a, "diagonalUp", false);
      b.diagonal_down = flag(a, "diagonalDown", false);
      b.outline = flag(a, "outline", true);
      borders.push_back(b);
      return;
    }
    if (borders.empty()) return;
    Border& b = borders.back();
    if (depth_ == 4) {
      // Cleared for every child of border, so that the colour of an element not handled here does
      // not land on the side before it.
      side_ = nullptr;
      // Strict files name the left and right sides start and end.
      if (n == "left" || n == "start")
        side_ = &b.left;
      else if (n == "right" || n == "end")
        side_ = &b.right;
      else if (n == "top")
        side_ = &b.top;
      else if (n == "bottom")
        side_ = &b.bottom;
      else if (n == "diagonal")
        side_ = &b.diagonal;
      if (side_ != nullptr) side_->style = attr_text(a, "style").value_or("");
    } else if (depth_ == 5 && n == "color" && side_ != nullptr) {
      side_->color = color(a);
    }
  }

  void format_element(std::string_view n, const XmlAttrs& a) {
    if (depth_ == 3 && n == "xf") {
      RawFormat f;
      f.num_fmt = integer(a, "numFmtId", 0);
      f.font = integer(a, "fontId", 0);
      f.fill = integer(a, "fillId", 0);
      f.border = integer(a, "borderId", 0);
      f.xf = integer(a, "xfId", -1);
      cell_formats.push_back(f);
      return;
    }
    // An xf without alignment or protection children keeps the defaults of those two types.
    if (depth_ != 4 || cell_formats.empty()) return;
    RawFormat& f = cell_formats.back();
    if (n == "alignment") {
      Alignment& al = f.alignment;
      al.horizontal = attr_text(a, "horizontal");
      al.vertical = attr_text(a, "vertical");
      al.wrap_text = flag(a, "wrapText", false);
      al.shrink_to_fit = flag(a, "shrinkToFit", false);
      al.indent = integer(a, "indent", 0);
      al.text_rotation = integer(a, "textRotation", 0);
      al.reading_order = integer(a, "readingOrder", 0);
      al.justify_last_line = flag(a, "justifyLastLine", false);
      al.relative_indent = integer(a, "relativeIndent", 0);
    } else if (n == "protection") {
      f.protection.locked = flag(a, "locked", true);
      f.protection.hidden = flag(a, "hidden", false);
    }
  }

  int depth_ = 0;
  std::string section_;
  std::string sub_section_;
  // Points into the last entry of borders, which may move when the list grows. It is therefore set
  // anew at each side element, before a colour is stored through it.
  BorderSide* side_ = nullptr;
};

// Entry `index` of a font, fill or border list. An index past the list shows the first entry,
// the default, in the applications, and reads so here.
template <class T>
const T& pick(const std::vector<T>& list, int index, const T& fallback) {
  // The sign is tested first, as the cast would turn -1 into a huge index.
  if (index >= 0 && static_cast<std::size_t>(index) < list.size()) {
    return list[static_cast<std::size_t>(index)];
  }
  // The result refers to the list or to `fallback`, so both must outlive its use; read_styles
  // copies it at once.
  return list.empty() ? fallback : list.front();
}

}  // namespace

CellFormats read_styles(const ZipPackage& package, const std::string& part, Workbook& workbook) {
  CellFormats out;
  if (part.empty() || !package.has(part)) {
    // A single default entry keeps index 0 valid, which is the one a cell without a style index
    // uses.
    out.style_ids.push_back(0);
    out.kinds.push_back(NumberKind::number);
    return out;
  }
  StylesHandler h;
  parse_xml(h, package.read(part), package.file(), part);
  workbook.indexed_colors = h.indexed_colors;
  const Style defaults;
  for (std::size_t i = 0; i < h.cell_formats.size(); ++i) {
    const RawFormat& f = h.cell_formats[i];
    Style s;
    s.font = pick(h.fonts, f.font, defaults.font);
    s.fill = pick(h.fills, f.fill, defaults.fill);
    s.border = pick(h.borders, f.border, defaults.border);
    s.number_format.id = f.num_fmt;
    // A code given in the file wins over the built-in one of the same id.
    auto custom = h.custom_codes.find(f.num_fmt);
    s.number_format.code =
        custom != h.custom_codes.end() ? custom->second : builtin_format_code(f.num_fmt);
    s.protection = f.protection;
    s.alignment = f.alignment;
    for (int xf : h.hyperlink_style_xfs) {
      if (xf >= 0 && xf == f.xf) s.named = NamedStyle::hyperlink;
    }
    // Both lists grow by one entry per format, also when the style id is 0, so one index serves
    // both.
    out.kinds.push_back(number_kind(f.num_fmt, s.number_format.code));
    if (i == 0) {
      // Must come before the first get(0) below, which compares the later formats with this style.
      workbook.styles().set_default(s);
      out.style_ids.push_back(0);
    } else if (same_formatting(s, workbook.styles().get(0))) {
      // Producers write formats equal to the default under other indexes; such a cell looks
      // unstyled and is read as unstyled.
      out.style_ids.push_back(0);
    } else {
      out.style_ids.push_back(workbook.styles().add(s));
    }
  }
  // A part without cell formats ends up like a workbook without styles.
  if (out.style_ids.empty()) {
    out.style_ids.push_back(0);
    out.kinds.push_back(NumberKind::number);
  }
  return out;
}

}  // namespace xlsx
