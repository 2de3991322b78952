/*
 * Locates the running executable through its /proc link on Linux and uses its folder as the base
 * for resource paths. Lookup errors go into an error_code instead of being thrown, and the last
 * fallback is ".".
 */
#include "window/resource_path.h"

#include <system_error>

namespace window {

namespace {

std::filesystem::path resource_directory() {
  std::error_code error;
#if defined(__linux__)
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error && executable.has_parent_path()) return executable.parent_path();
#endif
  std::filesystem::path current = std::filesystem::current_path(error);
  if (error) return std::filesystem::path(".");
  return current;
}

}  // namespace

std::filesystem::path get_resource_path(std::string_view relative_path) {
  // The char8_t view makes the bytes count as UTF-8 whatever the locale is.
  return resource_directory() /
         std::filesystem::path(std::u8string_view(
             reinterpret_cast<const char8_t*>(relative_path.data()), relative_path.size()));
}

}  // namespace window
