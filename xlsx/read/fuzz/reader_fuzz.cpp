// Fuzz target over the whole reader. Inputs that look like a zip package are read as one; any
// other input is cut at NUL bytes into a worksheet body, a styles part and a shared-string part
// and packed into a one-sheet workbook, so the XML readers see mutated XML rather than inflate
// errors.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "xlsx/model/error.h"
#include "xlsx/read/reader.h"
#include "xlsx/test_support/zip_parts.h"

namespace {

std::string package_of(std::string_view input) {
  std::string parts[3];
  for (int i = 0; i < 3; ++i) {
    std::size_t cut = i < 2 ? input.find('\0') : std::string_view::npos;
    parts[i] = std::string(input.substr(0, cut));
    input = cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1);
  }
  std::map<std::string, std::string> extra;
  if (!parts[1].empty()) extra["xl/styles.xml"] = parts[1];
  if (!parts[2].empty()) extra["xl/sharedStrings.xml"] = parts[2];
  return xlsx::one_sheet_workbook(parts[0], extra);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  try {
    if (input.starts_with("PK") || input.starts_with("\xD0\xCF")) {
      xlsx::read_workbook_from_memory(input, "fuzz.xlsx");
    } else {
      xlsx::read_workbook_from_memory(package_of(input), "fuzz.xlsx");
    }
  } catch (const xlsx::Error&) {
    // Refusing bad input with the one error type is the expected outcome.
  }
  return 0;
}
