#pragma once

#include <stdexcept>
#include <string>

namespace xlsx {

// The one error type of the workbook layer. The message names the file, the part and the place,
// for example "book.xlsx: xl/worksheets/sheet1.xml: line 12: cell reference beyond XFD1048576".
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace xlsx
