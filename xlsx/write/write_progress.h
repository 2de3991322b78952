#pragma once

#include <functional>

namespace xlsx {

// Called now and then while a workbook is written, with the share done so far (0 to 1).
using WriteProgress = std::function<void(double fraction)>;

}  // namespace xlsx
