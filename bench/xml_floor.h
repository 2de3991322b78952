#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The floor of reading a workbook: inflating the given parts of a zip file with zlib (through
// libzip) and parsing them with expat without a single handler, one after the other on one
// thread. No reader can do less with the same tools; benchmarks quote their times against it.
namespace bench {

// Inflates and parses every part once; returns the bytes of XML parsed. Throws on a missing part
// or malformed XML.
std::size_t inflate_and_parse(const std::filesystem::path& path,
                              const std::vector<std::string>& parts);

}  // namespace bench
