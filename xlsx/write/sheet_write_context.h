#pragma once

#include <cstdint>
#include <functional>

#include "xlsx/write/task_pool.h"
#include "xlsx/write/writer_shared_strings.h"
#include "xlsx/write/writer_styles.h"

namespace xlsx {

// What the writers of one worksheet part share with the package: the tables of cell formats and
// shared strings that its cells are numbered into, and where progress goes.
struct SheetWriteContext {
  StylesPart& styles;
  SharedStrings& strings;
  bool date1904 = false;
  // Called with the number of cells written since the last call.
  std::function<void(std::uint64_t)> progress;
  // The package's workers, which make long parts' XML; null: the part starts threads of its own.
  TaskPool* workers = nullptr;
};

}  // namespace xlsx
