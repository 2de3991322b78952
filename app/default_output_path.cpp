#include "app/default_output_path.h"

#include "matching/text_form.h"
#include "report/constants.h"

namespace app {

std::string directory_part(std::string_view path) {
  const std::size_t last = path.rfind('/');
  if (last == std::string_view::npos) return {};
  std::string_view head = path.substr(0, last + 1);
  // Only trailing separators go; a head made of separators alone is the root and stays.
  if (head.find_first_not_of('/') != std::string_view::npos) {
    while (!head.empty() && head.back() == '/') head.remove_suffix(1);
  }
  return std::string(head);
}

std::string default_output_path(std::string_view path, const std::tm& when, double threshold) {
  char stamp[32];
  if (std::strftime(stamp, sizeof stamp, "%y%m%d%H%M%S", &when) == 0) stamp[0] = '\0';
  const std::string dir = directory_part(path);
  // "/" whatever the input used, and the directory unchanged, so the root gives "//".
  std::string out = dir.empty() ? std::string("./") : dir + "/";
  out.append(stamp).append("_").append(report::toolname).append("_t");
  out.append(matching::two_decimal(threshold)).append("_result.xlsx");
  return out;
}

}  // namespace app
