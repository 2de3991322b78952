#include "app/default_output_path.h"

#include <sys/stat.h>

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

std::string unused_path(const std::string& path,
                        const std::function<bool(const std::string&)>& exists) {
  if (!exists(path)) return path;
  // The extension is what follows the last dot of the file name, not of a folder.
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  const bool has_extension =
      dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
  const std::string stem = has_extension ? path.substr(0, dot) : path;
  const std::string extension = has_extension ? path.substr(dot) : std::string();
  for (int k = 2;; ++k) {
    std::string candidate = stem + " (" + std::to_string(k) + ")" + extension;
    if (!exists(candidate)) return candidate;
  }
}

std::string unused_path(const std::string& path) {
  return unused_path(path, [](const std::string& name) {
    struct stat st {};
    return ::lstat(name.c_str(), &st) == 0;
  });
}

}  // namespace app
