// velmora: the window without arguments, the command line with any.
#include "job/command_line.h"
#include "job/heap_pages.h"
#include "job/run_log.h"
#include "window/main_window.h"

int main(int argc, char** argv) {
  job::prepare_heap();
  if (argc <= 1) {
    job::dlog("-, --- start");
    return window::velmora_gui(argc, argv);
  }
  return job::run_on_prepared_heap([&] { return job::command_line_main(argc, argv); });
}
