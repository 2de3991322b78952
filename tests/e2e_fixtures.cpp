/*
 * Builds the input workbooks of the end-to-end tests in memory and saves them through the
 * project's writer. One book carries its own theme, palette and cell styles, and the other two
 * reach the far edges of a sheet. The custom theme comes from writing an empty book, reading it
 * back and changing one colour in its XML.
 */
#include "tests/e2e_fixtures.h"

#include <stdexcept>

#include "xlsx/read/reader.h"
#include "xlsx/write/writer.h"

namespace e2e {
namespace {

// The standard theme as our writer produces it, with accent 1 replaced by kFixtureAccent.
std::string fixture_theme() {
  xlsx::Workbook empty;
  empty.add_sheet("S");
  const std::string theme =
      xlsx::read_workbook_from_memory(xlsx::write_workbook_to_memory(empty), "theme.xlsx")
          .theme_xml;
  // Finds the first accent1 element and then the next val attribute. If the first search fails,
  // the second starts at npos and fails too, so checking both afterwards is enough. The + 5 skips
  // val=" and the 6 covers the hex digits.
  const auto accent = theme.find("accent1>");
  const auto val = theme.find("val=\"", accent);
  if (accent == std::string::npos || val == std::string::npos) {
    throw std::runtime_error("standard theme without accent1 colour");
  }
  std::string changed = theme;
  changed.replace(val + 5, 6, kFixtureAccent);
  return changed;
}

void put_row(xlsx::Worksheet& ws, int row, std::initializer_list<const char*> texts) {
  int col = 1;
  // Passing std::string stores "=cherry" as a text, not as a formula.
  for (const char* t : texts) ws.set_value(row, col++, std::string(t));
}

}  // namespace

xlsx::Workbook steps_workbook() {
  xlsx::Workbook wb;
  wb.theme_xml = fixture_theme();
  // All entries are opaque black except 10, the one the border below uses.
  wb.indexed_colors.assign(64, 0xFF000000u);
  wb.indexed_colors[10] = 0xFF123456u;

  auto& l = wb.add_sheet("L");
  put_row(l, 1, {"code", "name"});
  put_row(l, 2, {"k1", "apple"});
  put_row(l, 3, {"k2", "banana"});
  put_row(l, 4, {"k3", "=cherry"});
  xlsx::Font themed;
  themed.name = "Arial";
  themed.size = 14;
  themed.italic = true;
  // Theme colour 4 is accent 1, the one fixture_theme replaces.
  themed.color = xlsx::Color::from_theme(4, 0.4);
  l.set_font(2, 2, themed);
  l.set_fill(2, 2, xlsx::Fill::solid(xlsx::Color::from_theme(5, -0.25)));
  xlsx::Border border;
  border.bottom = {"thin", xlsx::Color::from_indexed(10)};
  l.set_border(2, 2, border);

  auto& r = wb.add_sheet("R");
  put_row(r, 1, {"code", "name"});
  put_row(r, 2, {"k1", "apple", "new note"});
  put_row(r, 3, {"k3", "=cherry"});
  put_row(r, 4, {"k4", "date"});
  return wb;
}

xlsx::Workbook wide_workbook() {
  xlsx::Workbook wb;
  auto& w = wb.add_sheet("W");
  w.set_value(1, 1, std::string("left"));
  w.set_value(1, 5500, std::string("far"));
  auto& n = wb.add_sheet("N");
  n.set_value(1, 1, std::string("left"));
  return wb;
}

xlsx::Workbook long_workbook() {
  xlsx::Workbook wb;
  auto& s = wb.add_sheet("S");
  s.set_value(1, 1, std::string("top"));
  xlsx::Fill yellow = xlsx::Fill::solid(xlsx::Color::from_rgb(0xFFFF00));
  // Creates a styled cell without a value in the last row and touches none of the rows between.
  s.set_fill(xlsx::kMaxRows, 1, yellow);
  auto& n = wb.add_sheet("N");
  n.set_value(1, 1, std::string("top"));
  return wb;
}

void save(const xlsx::Workbook& workbook, const std::filesystem::path& path) {
  xlsx::write_workbook(workbook, path);
}

}  // namespace e2e
