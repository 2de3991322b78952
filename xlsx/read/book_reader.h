#pragma once

#include <filesystem>

#include "xlsx/model/workbook.h"
#include "xlsx/read/csv_reader.h"
#include "xlsx/read/reader.h"

namespace xlsx {

// Opens an input book by its kind: a delimited text file (.csv, .tsv) with `csv`, anything else
// as an .xlsx workbook with values only, within `limits`. Throws Error as those readers do.
Workbook read_book(const std::filesystem::path& path, const CsvOptions& csv = {},
                   const ReadLimits& limits = {}, const ReadOptions& options = {});

}  // namespace xlsx
