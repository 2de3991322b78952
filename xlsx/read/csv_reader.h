#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "xlsx/model/workbook.h"

namespace xlsx {

// How delimited text files are read.
struct CsvOptions {
  // The encoding by any name iconv knows, in any case ("cp932", "SHIFT_JIS", "utf-8"); empty to
  // detect it: UTF-8 when the file starts with a UTF-8 byte order mark or is well-formed UTF-8
  // throughout, CP932 (Shift_JIS as Windows writes it) otherwise.
  std::string encoding;
  // The field separator; 0 for the file's extension: a tab for .tsv, a comma otherwise.
  char delimiter = 0;
};

// Whether `path` names a delimited text file by its extension (.csv or .tsv, in any case).
bool is_delimited_text_path(const std::filesystem::path& path);

// Reads a delimited text file as a workbook with one worksheet titled by the file's name without
// its extension, one row per record. Fields may be quoted with double quotes, a doubled quote
// standing for one, and quoted fields may hold delimiters and line breaks; records end with CRLF,
// LF or CR. An empty field is an empty cell; a field that is a plain decimal number ("-12",
// "3.5", "1e-3", no spaces, no thousands separators) is a number by the rules of cell numbers;
// every other field is a text. No cell has a style. Throws Error naming the file and the line for
// bytes the encoding cannot decode, a quoted field that never ends, a record beyond the sheet's
// rows or columns, or a file that cannot be read.
Workbook read_csv_workbook(const std::filesystem::path& path, const CsvOptions& options = {});

// The same from the file's bytes; `name` is the file's name (it gives the sheet's title and
// stands for the file in messages), `delimiter` is as resolved (never 0).
Workbook read_csv_from_memory(std::string_view bytes, const std::filesystem::path& name,
                              const std::string& encoding, char delimiter);

}  // namespace xlsx
