/*
 * Picks the reader from the path alone; delimited text is read without regard to `limits` or
 * `options`.
 */
#include "xlsx/read/book_reader.h"

#include "xlsx/read/reader.h"

namespace xlsx {

Workbook read_book(const std::filesystem::path& path, const CsvOptions& csv,
                   const ReadLimits& limits, const ReadOptions& options) {
  if (is_delimited_text_path(path)) return read_csv_workbook(path, csv);
  return read_workbook(path, limits, options);
}

}  // namespace xlsx
