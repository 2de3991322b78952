#include <string>

#include "matching/process_state.h"
#include "report/detail_sheet.h"

namespace report {

std::string repchar(std::string_view /*title*/) {
  return "table" + std::to_string(++matching::process_state().tno);
}

}  // namespace report
