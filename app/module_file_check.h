#pragma once

#include <string>

namespace app {

// Why the shared object at `path` must not be handed to the dynamic loader, or "" when it may.
// It must be a regular file (a named pipe would block the loader, a folder or device is no
// module) holding a 64-bit ELF shared object whose loadable segments all lie inside the file:
// the loader maps a segment that runs past a truncated file's end, and the first touch of it
// kills the process with SIGBUS instead of failing the load.
std::string module_file_problem(const std::string& path);

}  // namespace app
