#pragma once

#include <cstddef>
#include <filesystem>

namespace bench {

// Writes sheets L and R of `rows` rows by 10 columns with the project's writer: keys 1..rows on
// the left; on the right every 50th row is changed and every 97th is missing. Returns the bytes
// of the two sheets' XML.
std::size_t write_table_book(const std::filesystem::path& path, int rows);

// The bytes of the worksheet XML of the book at `path`, uncompressed.
std::size_t sheet_xml_bytes(const std::filesystem::path& path);

}  // namespace bench
