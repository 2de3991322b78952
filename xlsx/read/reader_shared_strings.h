#pragma once

#include <string>
#include <vector>

#include "xlsx/model/text.h"
#include "xlsx/read/zip_reader.h"

namespace xlsx {

// The shared-string table in order: rich-text runs joined into plain text, phonetic runs (rPh)
// left out, _xHHHH_ escapes decoded. Empty when `part` is empty or missing.
std::vector<Text> read_shared_strings(const ZipPackage& package, const std::string& part);

}  // namespace xlsx
