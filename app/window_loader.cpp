/*
 * Finds the window module, checks its file, loads it with dlopen and passes the command line to
 * its entry function, whose result it returns. A step that fails ends the sequence with one line
 * on standard error.
 */
#include "app/window_loader.h"

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/module_file_check.h"

namespace app {
namespace {

namespace fs = std::filesystem;

constexpr const char* module_name = "velmora-window.so";
using WindowMain = int (*)(int, char**);

// Beside the program in a build tree, in lib/velmora/window below the prefix once installed.
fs::path module_path() {
  // Linux links /proc/self/exe to the running executable, so the search depends neither on the
  // working directory nor on argv[0].
  std::error_code ec;
  const fs::path program = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  const fs::path dir = program.parent_path();
  for (const fs::path& candidate :
       {dir / module_name, dir.parent_path() / "lib" / "velmora" / "window" / module_name}) {
    if (fs::exists(candidate, ec)) return candidate;
  }
  return {};
}

}  // namespace

int open_window(int argc, char** argv) {
  const fs::path path = module_path();
  if (path.empty()) {
    std::fprintf(stderr, "velmora: cannot open the window (%s is not installed)\n", module_name);
    return 1;
  }
  // The check must come before dlopen, since loading already runs the module's initialisers.
  if (const std::string problem = module_file_problem(path); !problem.empty()) {
    std::fprintf(stderr, "velmora: cannot open the window (%s)\n", problem.c_str());
    return 1;
  }
  // RTLD_NOW resolves functions at once, so an unresolved one is reported here, not in the middle
  // of a run.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    std::fprintf(stderr, "velmora: cannot open the window (%s)\n", dlerror());
    return 1;
  }
  // The cast is unchecked: the module's function must match WindowMain and be exported under this
  // unmangled name.
  auto* run = reinterpret_cast<WindowMain>(dlsym(module, "velmora_window_main"));
  if (run == nullptr) {
    std::fprintf(stderr, "velmora: cannot open the window (%s)\n", dlerror());
    return 1;
  }
  return run(argc, argv);  // the module stays loaded until the process ends
}

}  // namespace app
