#pragma once

#include <stdexcept>
#include <string>

namespace report {

// The report layer's error: a report that cannot be built from the given sheets. The message
// names the input workbook and both sheets.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace report
