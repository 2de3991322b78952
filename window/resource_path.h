#pragma once

#include <filesystem>
#include <string_view>

namespace window {

// The program's own files (the window icon among them) live next to its executable. Returns that
// directory joined with `relative_path`; when the executable's place cannot be found, the current
// working directory made absolute stands in for it.
std::filesystem::path get_resource_path(std::string_view relative_path);

}  // namespace window
