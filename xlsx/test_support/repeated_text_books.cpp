/*
 * Makes a long text, a near copy of it, and a sheet whose rows all point at one stored text,
 * packed into a workbook by the zip helper.
 */
#include "xlsx/test_support/repeated_text_books.h"

#include <map>

#include "xlsx/model/utf8.h"
#include "xlsx/test_support/zip_parts.h"

namespace xlsx {

std::string ideograph_text(std::size_t characters, std::size_t alphabet, char32_t first) {
  std::string text;
  text.reserve(3 * characters);
  for (std::size_t k = 0; k < characters; ++k) {
    // With an alphabet of 2000, character 2000 is `first` again; `alphabet` must not be 0.
    append_utf8(text, first + static_cast<char32_t>(k % alphabet));
  }
  return text;
}

std::string with_first_changed(const std::string& text) {
  std::size_t pos = 0;
  const char32_t c = next_code_point(text, pos);
  std::string changed;
  // A text already starting with U+9FA0 gets U+9FA1, so the first character always changes.
  append_utf8(changed, c == U'\u9FA0' ? U'\u9FA1' : U'\u9FA0');
  changed.append(text, pos);
  return changed;
}

std::string repeated_text_workbook(const std::string& text, int rows) {
  std::string sheet = "<sheetData>";
  for (int r = 1; r <= rows; ++r) {
    const std::string n = std::to_string(r);
    sheet += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"s\"><v>0</v></c></row>";
  }
  sheet += "</sheetData>";
  const std::string count = std::to_string(rows);
  // `text` goes into the XML unescaped, so it must hold no & or <.
  const std::string strings =
      "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"" + count +
      "\" uniqueCount=\"1\"><si><t>" + text + "</t></si></sst>";
  return one_sheet_workbook(sheet, {{"xl/sharedStrings.xml", strings}});
}

}  // namespace xlsx
