#pragma once

#include <filesystem>
#include <string>

namespace xlsx {

// The file a save to `path` replaces or creates: `path` itself, or, when it is a symbolic link,
// the file the chain of links ends at (a relative link is taken from the link's own folder). A
// save writes through a link rather than replacing the link. Throws SaveError when the file exists
// but is not a regular file (a device, a named pipe, a folder, a socket), the links loop, or a
// link is one the kernel would not follow (another user's link in a sticky world-writable
// folder, owned by neither this user nor the folder's owner).
std::filesystem::path save_destination(const std::filesystem::path& path);

// The name of a save's temporary file beside `file_name`: "." + file_name + ".XXXXXX", with
// file_name shortened at a whole UTF-8 character when the result would pass `name_max` bytes.
// The caller replaces the six X.
std::string temporary_name_pattern(const std::string& file_name, long name_max);

}  // namespace xlsx
