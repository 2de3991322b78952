#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "xlsx/model/style.h"
#include "xlsx/model/style_table.h"
#include "xlsx/model/worksheet.h"
#include "xlsx/write/xml_writer.h"

namespace xlsx {

// The calendar kind of a value, for a cell whose style leaves the number format at General: such
// a cell gets a date or time format so that it shows (and reads back) as a date, not a serial.
enum class DateKind : std::uint8_t { none, date_time, date, time, duration };

// The styles part of a package being written: every style of the workbook's StyleTable mapped to
// a cell format (`cellXfs` index), with fonts, fills, borders and number formats deduplicated,
// and the differential formats of conditional rules.
class StylesPart {
 public:
  explicit StylesPart(const StyleTable& table);

  // The cell format of a cell with this style id. Throws Error for an id the table lacks.
  std::uint32_t xf(std::uint32_t style_id) const {
    if (style_id >= base_xf_.size()) throw_bad_style(style_id);
    return base_xf_[style_id];
  }
  // The same for a cell holding a date, time or duration (adds a format when needed).
  std::uint32_t xf(std::uint32_t style_id, DateKind kind);
  // The index of a differential format, added when new.
  std::uint32_t dxf(const DifferentialStyle& format);

  // Writes xl/styles.xml. `indexed_colors` replaces the standard palette when not empty.
  void write(XmlWriter& w, const std::vector<std::uint32_t>& indexed_colors) const;

 private:
  struct Xf {
    std::uint32_t num_fmt = 0, font = 0, fill = 0, border = 0, parent = 0;
    Alignment alignment;
    Protection protection;
    friend bool operator==(const Xf&, const Xf&) = default;
  };
  struct XfHash {
    std::size_t operator()(const Xf& x) const;
  };
  template <class T>
  struct Registry {
    std::vector<T> items;
    std::unordered_map<T, std::uint32_t, FacetHash<T>> index;
    std::uint32_t add(const T& v);
  };

  std::uint32_t intern_style(const Style& style);
  std::uint32_t num_fmt_id(const NumberFormat& format);
  [[noreturn]] static void throw_bad_style(std::uint32_t id);

  const StyleTable& table_;
  Registry<Font> fonts_;
  Registry<Fill> fills_;
  Registry<Border> borders_;
  std::vector<NumberFormat> custom_formats_;  // ids from 164, in order
  std::unordered_map<std::string, int> custom_format_ids_;
  std::vector<Xf> xfs_;
  std::unordered_map<Xf, std::uint32_t, XfHash> xf_index_;
  std::vector<std::uint32_t> base_xf_;
  std::unordered_map<std::uint64_t, std::uint32_t> date_xf_;
  std::uint32_t hyperlink_font_ = 0;
  bool uses_hyperlink_ = false;
  std::vector<DifferentialStyle> dxfs_;  // few per workbook: found by a linear search
};

// Element writers shared with the tests: one element each, in the order the schema requires.
void write_color(XmlWriter& w, std::string_view element, const Color& color);
void write_font(XmlWriter& w, const Font& font);
void write_fill(XmlWriter& w, const Fill& fill);
void write_border(XmlWriter& w, const Border& border);

}  // namespace xlsx
