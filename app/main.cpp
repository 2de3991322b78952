// velmora: the window without arguments, the command line with any.
#include "app/window_module.h"
#include "job/command_line.h"
#include "job/heap_pages.h"

int main(int argc, char** argv) {
  job::prepare_heap();
  if (argc <= 1) return app::open_window(argc, argv);
  return job::run_on_prepared_heap([&] { return job::command_line_main(argc, argv); });
}
