/*
 * Gathers the distinct fonts, fills, borders, number formats and cell formats of a workbook and
 * writes them as the styles part. The constructor interns the whole style table; while sheets are
 * being written, date cells and conditional formats may add further entries through xf and dxf. An
 * index is a position in a list that is only appended to here, so numbers already put into a sheet
 * stay right. StylesPart::write must therefore run after the last sheet has asked for its indices.
 * The element writers for fonts, fills and colors serve both cell formats and differential
 * formats.
 */
#include "xlsx/write/writer_styles.h"

#include <cstdio>

#include "xlsx/model/error.h"
#include "xlsx/model/number_formats.h"
#include "xlsx/model/ooxml_names.h"

namespace xlsx {
namespace {

// Ids below this belong to built-in formats; custom ones are numbered upward from here.
constexpr int kFirstCustomFormat = 164;

bool is_general(const NumberFormat& f) { return f.id == 0; }

// Formats given to calendar values in a General cell.
NumberFormat date_format(DateKind kind) {
  switch (kind) {
    case DateKind::date_time:
      // The id only marks the format as custom. num_fmt_id looks it up by its code and assigns the
      // real id, which is why this format and the plain date can both carry the same number.
      return {kFirstCustomFormat, "yyyy-mm-dd hh:mm:ss"};
    case DateKind::date:
      return {kFirstCustomFormat, "yyyy-mm-dd"};
    case DateKind::time:
      return {21, "h:mm:ss"};
    case DateKind::duration:
      // The brackets let the hours run past a day: 30 hours show as 30:00:00, where h:mm:ss would
      // show 6:00:00.
      return {46, "[h]:mm:ss"};
    case DateKind::none:
      break;
  }
  return {};
}

// Pads to eight digits, so 0xFF0000 becomes 00FF0000 with its alpha digits kept. The buffer holds
// those eight and the terminating null.
std::string argb_hex(std::uint32_t argb) {
  char buf[9];
  std::snprintf(buf, sizeof buf, "%08X", argb);
  return buf;
}

// Writes only what differs from the format's defaults; an attribute left out reads back as unset,
// zero or false.
void write_alignment(XmlWriter& w, const Alignment& a) {
  w.open("alignment");
  if (a.horizontal) w.attr("horizontal", *a.horizontal);
  if (a.vertical) w.attr("vertical", *a.vertical);
  if (a.text_rotation != 0) w.attr("textRotation", a.text_rotation);
  if (a.wrap_text) w.attr("wrapText", "1");
  if (a.indent != 0) w.attr("indent", a.indent);
  if (a.relative_indent != 0) w.attr("relativeIndent", a.relative_indent);
  if (a.justify_last_line) w.attr("justifyLastLine", "1");
  if (a.shrink_to_fit) w.attr("shrinkToFit", "1");
  if (a.reading_order != 0) w.attr("readingOrder", a.reading_order);
  w.end_empty();
}

void write_protection(XmlWriter& w, const Protection& p) {
  w.open("protection");
  // Cells are locked by default in the format, so only the unlocked state needs an attribute.
  if (!p.locked) w.attr("locked", "0");
  if (p.hidden) w.attr("hidden", "1");
  w.end_empty();
}

// A side with neither style nor color still becomes an empty element, which stands for no line.
void write_side(XmlWriter& w, std::string_view element, const BorderSide& side) {
  w.open(element);
  if (!side.style.empty()) w.attr("style", side.style);
  if (!side.color) {
    w.end_empty();
    return;
  }
  w.close();
  write_color(w, "color", *side.color);
  w.end(element);
}

// Folds one more value into a hash. The shifted copies of h make the result depend on the order of
// the calls, so font 1 with fill 2 does not simply hash like font 2 with fill 1.
std::size_t mix(std::size_t h, std::size_t v) {
  return h ^ (v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
}

}  // namespace

void write_color(XmlWriter& w, std::string_view element, const Color& c) {
  w.open(element);
  switch (c.kind) {
    case Color::Kind::rgb:
      w.attr("rgb", argb_hex(c.argb));
      break;
    case Color::Kind::theme:
      w.attr("theme", c.index);
      break;
    case Color::Kind::indexed:
      w.attr("indexed", c.index);
      break;
    case Color::Kind::automatic:
      w.attr("auto", "1");
      break;
  }
  // A tint of zero leaves the color as it is and is not written.
  if (c.tint != 0.0) w.attr_double("tint", c.tint);
  w.end_empty();
}

void write_font(XmlWriter& w, const Font& f) {
  w.open("font");
  w.close();
  if (f.bold) w.raw("<b/>");
  if (f.italic) w.raw("<i/>");
  if (f.strike) w.raw("<strike/>");
  if (f.condense) w.raw("<condense/>");
  if (f.extend) w.raw("<extend/>");
  if (f.outline) w.raw("<outline/>");
  if (f.shadow) w.raw("<shadow/>");
  if (f.underline) {
    w.open("u");
    // A u element without a val already means a single underline.
    if (*f.underline != "single") w.attr("val", *f.underline);
    w.end_empty();
  }
  if (f.vert_align) {
    w.open("vertAlign");
    w.attr("val", *f.vert_align);
    w.end_empty();
  }
  if (f.size) {
    w.open("sz");
    w.attr_double("val", *f.size);
    w.end_empty();
  }
  if (f.color) write_color(w, "color", *f.color);
  if (f.name) {
    w.open("name");
    w.attr("val", *f.name);
    w.end_empty();
  }
  if (f.family) {
    w.open("family");
    w.attr("val", *f.family);
    w.end_empty();
  }
  if (f.charset) {
    w.open("charset");
    w.attr("val", *f.charset);
    w.end_empty();
  }
  if (f.scheme) {
    w.open("scheme");
    w.attr("val", *f.scheme);
    w.end_empty();
  }
  w.end("font");
}

void write_fill(XmlWriter& w, const Fill& f) {
  w.raw("<fill>");
  if (f.kind == Fill::Kind::gradient) {
    w.open("gradientFill");
    // Linear is the default gradient type, and the zero degree and edges below are defaults too,
    // so they are left out.
    if (!f.gradient_type.empty() && f.gradient_type != "linear") w.attr("type", f.gradient_type);
    if (f.degree != 0.0) w.attr_double("degree", f.degree);
    if (f.left != 0.0) w.attr_double("left", f.left);
    if (f.right != 0.0) w.attr_double("right", f.right);
    if (f.top != 0.0) w.attr_double("top", f.top);
    if (f.bottom != 0.0) w.attr_double("bottom", f.bottom);
    w.close();
    for (const GradientStop& s : f.stops) {
      w.open("stop");
      w.attr_double("position", s.position);
      w.close();
      write_color(w, "color", s.color);
      w.end("stop");
    }
    w.end("gradientFill");
  } else {
    w.open("patternFill");
    // No pattern type means none; the model's "none" is written as such, so both read back.
    if (!f.pattern.empty()) w.attr("patternType", f.pattern);
    if (!f.fg && !f.bg) {
      w.end_empty();
    } else {
      w.close();
      if (f.fg) write_color(w, "fgColor", *f.fg);
      if (f.bg) write_color(w, "bgColor", *f.bg);
      w.end("patternFill");
    }
  }
  w.end("fill");
}

void write_border(XmlWriter& w, const Border& b) {
  w.open("border");
  if (b.diagonal_up) w.attr("diagonalUp", "1");
  if (b.diagonal_down) w.attr("diagonalDown", "1");
  // The outline attribute defaults to true, so only false is written.
  if (!b.outline) w.attr("outline", "0");
  w.close();
  write_side(w, "left", b.left);
  write_side(w, "right", b.right);
  write_side(w, "top", b.top);
  write_side(w, "bottom", b.bottom);
  write_side(w, "diagonal", b.diagonal);
  w.end("border");
}

// Returns the position of an equal value, or appends the value and returns its new position.
// Adding A, B and A again gives 0, 1 and 0. The list and the index must grow together, because the
// next id is taken from the size of the list.
template <class T>
std::uint32_t StylesPart::Registry<T>::add(const T& v) {
  if (auto it = index.find(v); it != index.end()) return it->second;
  const auto id = static_cast<std::uint32_t>(items.size());
  items.push_back(v);
  index.emplace(v, id);
  return id;
}

// Hashes the facets by which intern_style finds an existing cell format. Equal formats must hash
// equally, so nothing may enter here that the comparison of two Xf values ignores.
std::size_t StylesPart::XfHash::operator()(const Xf& x) const {
  std::size_t h = x.num_fmt;
  h = mix(h, x.font);
  h = mix(h, x.fill);
  h = mix(h, x.border);
  h = mix(h, x.parent);
  h = mix(h, hash_value(x.alignment));
  return mix(h, hash_value(x.protection));
}

// The order of the first additions matters, as each fixes an index: the default font, the two
// required fills and the empty border must come before the styles of the table are interned.
StylesPart::StylesPart(const StyleTable& table) : table_(table) {
  // Font 0 is the default style's font; fills 0 and 1 are the two the format requires.
  fonts_.add(table.get(0).font);
  fills_.add(Fill{});
  Fill gray;
  gray.pattern = "gray125";
  fills_.add(gray);
  borders_.add(Border{});
  for (std::uint32_t id = 0; id < table.size(); ++id) {
    if (table.get(id).named == NamedStyle::hyperlink) uses_hyperlink_ = true;
  }
  // Added even if each hyperlink cell has a font of its own, since the named style's entry refers
  // to it.
  if (uses_hyperlink_) hyperlink_font_ = fonts_.add(Style::hyperlink_font());
  base_xf_.reserve(table.size());
  for (std::uint32_t id = 0; id < table.size(); ++id) {
    // Position id holds the cell format of style id, and equal styles share one. Style 0 is
    // interned first and so gets cell format 0, the one a cell has when it names no format.
    base_xf_.push_back(intern_style(table.get(id)));
  }
}

void StylesPart::throw_bad_style(std::uint32_t id) {
  throw Error("a cell refers to style " + std::to_string(id) + ", which the workbook lacks");
}

std::uint32_t StylesPart::num_fmt_id(const NumberFormat& f) {
  // A built-in id stands for the application's own code, which for currencies and long dates
  // depends on its locale; workbooks redefine such ids with codes of their own. Only the
  // standard code (or none at all) goes out as the bare id, any other as a custom format.
  if (f.id >= 0 && f.id < kFirstCustomFormat &&
      (f.code.empty() || f.code == builtin_format_code(f.id))) {
    return static_cast<std::uint32_t>(f.id);
  }
  // Custom formats are matched by code alone and the incoming id is dropped. The codes 0.0, 0.000
  // and 0.0 again come out as 164, 165 and 164, whatever ids they came with.
  if (auto it = custom_format_ids_.find(f.code); it != custom_format_ids_.end()) {
    return static_cast<std::uint32_t>(it->second);
  }
  const int id = kFirstCustomFormat + static_cast<int>(custom_formats_.size());
  custom_formats_.push_back({id, f.code});
  custom_format_ids_.emplace(f.code, id);
  return static_cast<std::uint32_t>(id);
}

// Reduces each facet to its index first, so that two styles are equal exactly when their indices,
// parent, alignment and protection are. Only then is the combination looked up or appended.
std::uint32_t StylesPart::intern_style(const Style& s) {
  Xf x;
  x.num_fmt = num_fmt_id(s.number_format);
  x.font = fonts_.add(s.font);
  x.fill = fills_.add(s.fill);
  x.border = borders_.add(s.border);
  // This is a position in cellStyleXfs, where write puts Normal at 0 and Hyperlink at 1. The
  // styles interned here come from the table the constructor scanned, so a parent of 1 has its
  // entry.
  x.parent = s.named == NamedStyle::hyperlink ? 1 : 0;
  x.alignment = s.alignment;
  x.protection = s.protection;
  if (auto it = xf_index_.find(x); it != xf_index_.end()) return it->second;
  const auto id = static_cast<std::uint32_t>(xfs_.size());
  xfs_.push_back(x);
  xf_index_.emplace(x, id);
  return id;
}

std::uint32_t StylesPart::xf(std::uint32_t style_id, DateKind kind) {
  const std::uint32_t base = xf(style_id);
  // A number format chosen for the cell wins; only a General cell gets a date format, since its
  // serial number would otherwise show as a plain number.
  if (kind == DateKind::none || !is_general(table_.get(style_id).number_format)) return base;
  // The kind takes the low three bits and the style id the rest, so pairs cannot clash while kinds
  // stay below 8. Style 5 with a kind of value 2 gives 42.
  const std::uint64_t key = (std::uint64_t{style_id} << 3) | static_cast<std::uint64_t>(kind);
  if (auto it = date_xf_.find(key); it != date_xf_.end()) return it->second;
  // Works on a copy, so the style in the table stays General for cells that hold other values. The
  // result is cached, and later cells of the same style and kind skip the interning.
  Style s = table_.get(style_id);
  s.number_format = date_format(kind);
  const std::uint32_t id = intern_style(s);
  date_xf_.emplace(key, id);
  return id;
}

// Returns the position in the dxfs list, which a cfRule names as its dxfId. The search compares
// one format after another, so its cost grows with the number of distinct formats.
std::uint32_t StylesPart::dxf(const DifferentialStyle& format) {
  for (std::size_t i = 0; i < dxfs_.size(); ++i) {
    if (dxfs_[i] == format) return static_cast<std::uint32_t>(i);
  }
  dxfs_.push_back(format);
  return static_cast<std::uint32_t>(dxfs_.size() - 1);
}

// The sections follow the sequence the schema requires. Each list goes out in index order and in
// full, because cells and cell formats refer to entries by position; sorting or skipping entries
// would change the look of cells.
void StylesPart::write(XmlWriter& w, const std::vector<std::uint32_t>& indexed_colors) const {
  w.declaration();
  w.root("styleSheet", ooxml::ns_main);
  w.close();
  if (!custom_formats_.empty()) {
    w.open("numFmts");
    w.attr("count", custom_formats_.size());
    w.close();
    for (const NumberFormat& f : custom_formats_) {
      w.open("numFmt");
      w.attr("numFmtId", f.id);
      w.attr("formatCode", f.code);
      w.end_empty();
    }
    w.end("numFmts");
  }
  w.open("fonts");
  w.attr("count", fonts_.items.size());
  w.close();
  for (const Font& f : fonts_.items) write_font(w, f);
  w.end("fonts");
  w.open("fills");
  w.attr("count", fills_.items.size());
  w.close();
  for (const Fill& f : fills_.items) write_fill(w, f);
  w.end("fills");
  w.open("borders");
  w.attr("count", borders_.items.size());
  w.close();
  for (const Border& b : borders_.items) write_border(w, b);
  w.end("borders");

  // Named styles: "Normal", and "Hyperlink" when a cell uses it.
  w.open("cellStyleXfs");
  // The count has to agree with the entries below, here and in cellStyles.
  w.attr("count", uses_hyperlink_ ? 2 : 1);
  w.close();
  w.raw("<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>");
  if (uses_hyperlink_) {
    w.open("xf");
    w.attr("numFmtId", 0);
    w.attr("fontId", hyperlink_font_);
    w.attr("fillId", 0);
    w.attr("borderId", 0);
    // The zeros say that the Hyperlink style leaves these facets alone, so the font is what it
    // contributes.
    w.attr("applyNumberFormat", "0");
    w.attr("applyFill", "0");
    w.attr("applyBorder", "0");
    w.attr("applyAlignment", "0");
    w.attr("applyProtection", "0");
    w.end_empty();
  }
  w.end("cellStyleXfs");

  w.open("cellXfs");
  w.attr("count", xfs_.size());
  w.close();
  for (const Xf& x : xfs_) {
    // Apply flags mark the facets in which the cell differs from its named style.
    const std::uint32_t parent_font = x.parent == 1 ? hyperlink_font_ : 0;
    const bool align = x.alignment != Alignment{};
    const bool protect = x.protection != Protection{};
    w.open("xf");
    w.attr("numFmtId", x.num_fmt);
    w.attr("fontId", x.font);
    w.attr("fillId", x.fill);
    w.attr("borderId", x.border);
    w.attr("xfId", x.parent);
    if (x.num_fmt != 0) w.attr("applyNumberFormat", "1");
    if (x.font != parent_font) w.attr("applyFont", "1");
    if (x.fill != 0) w.attr("applyFill", "1");
    if (x.border != 0) w.attr("applyBorder", "1");
    if (align) w.attr("applyAlignment", "1");
    if (protect) w.attr("applyProtection", "1");
    // Alignment and protection are child elements, so a format without either is closed at once.
    if (!align && !protect) {
      w.end_empty();
      continue;
    }
    w.close();
    if (align) write_alignment(w, x.alignment);
    if (protect) write_protection(w, x.protection);
    w.end("xf");
  }
  w.end("cellXfs");

  w.open("cellStyles");
  w.attr("count", uses_hyperlink_ ? 2 : 1);
  w.close();
  // The xfId points into cellStyleXfs, and the builtinId tells the application which of its own
  // styles is meant.
  if (uses_hyperlink_) w.raw("<cellStyle name=\"Hyperlink\" xfId=\"1\" builtinId=\"8\"/>");
  w.raw("<cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/>");
  w.end("cellStyles");

  w.open("dxfs");
  w.attr("count", dxfs_.size());
  // The element is written even without entries, with a count of 0.
  if (dxfs_.empty()) {
    w.end_empty();
  } else {
    w.close();
    for (const DifferentialStyle& d : dxfs_) {
      w.raw("<dxf>");
      // A differential format carries only the parts it changes; a part left out keeps what the
      // cell already has.
      if (d.font) write_font(w, *d.font);
      if (d.fill) write_fill(w, *d.fill);
      w.raw("</dxf>");
    }
    w.end("dxfs");
  }
  w.raw("<tableStyles count=\"0\"/>");
  // A custom palette replaces the default one. Colors of the indexed kind refer to it by position,
  // so the whole list is written in order.
  if (!indexed_colors.empty()) {
    w.raw("<colors><indexedColors>");
    for (std::uint32_t argb : indexed_colors) {
      w.open("rgbColor");
      w.attr("rgb", argb_hex(argb));
      w.end_empty();
    }
    w.raw("</indexedColors></colors>");
  }
  w.raw("</styleSheet>");
  w.finish();
}

}  // namespace xlsx
