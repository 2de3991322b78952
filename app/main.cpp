// velmora: the window without arguments, the command line with any.
#include "app/command_line.h"
#include "app/heap_pages.h"
#include "app/window_loader.h"

int main(int argc, char** argv) {
  app::prepare_heap();
  if (argc <= 1) return app::open_window(argc, argv);
  return app::run_on_prepared_heap([&] { return app::command_line_main(argc, argv); });
}
