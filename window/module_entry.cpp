// The window as a module the program loads only when it opens the window, so the command line
// starts without loading the toolkit's libraries.
#include "job/run_log.h"
#include "window/velmora_gui.h"

extern "C" __attribute__((visibility("default"))) int velmora_window_main(int argc, char** argv) {
  job::dlog("-, --- start");
  return window::velmora_gui(argc, argv);
}
