/*
 * Reports on standard error that there is no window and returns status 1.
 */
#include "window/main_window.h"

#include <cstdio>

namespace window {

int velmora_gui(int, char**) {
  std::fputs("velmora: the window is not available in this build\n", stderr);
  return 1;
}

}  // namespace window
