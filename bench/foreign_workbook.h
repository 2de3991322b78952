#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

// A workbook as another producer writes it, made without the project's own writer: the XML text
// of every part is written directly and zipped with libzip. Two sheets "L" and "R" of `rows` rows
// by 20 columns: integers, reals with two decimals, dates with a date format, shared strings (an
// sst with counts, xml:space on padded texts, rich-text runs and phonetic runs as office suites
// write them) and inline strings, Japanese words among the texts. Every 50th row of R is changed,
// inserted before or deleted, in turn.
namespace bench {

struct ForeignWorkbook {
  std::filesystem::path path;
  // The two worksheet parts inside the package, and their inflated size in bytes together.
  std::vector<std::string> sheet_parts;
  std::size_t sheet_xml_bytes = 0;
};

// Writes the workbook to `path` (replacing any file there).
ForeignWorkbook write_foreign_workbook(const std::filesystem::path& path, int rows);

// The sum of the inflated sizes of `parts` in the zip file at `path`.
std::size_t inflated_size(const std::filesystem::path& path, const std::vector<std::string>& parts);

}  // namespace bench
