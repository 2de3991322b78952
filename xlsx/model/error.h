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

// A save that the file system refused: a folder that does not exist, no permission, a full disk,
// a failed rename. The message names the file and the reason. Every other failure during a save
// (out of memory, a workbook that cannot be written, a row that could not be made) is not one.
class SaveError : public Error {
 public:
  explicit SaveError(const std::string& message) : Error(message) {}
};

}  // namespace xlsx
