// velmora: the window without arguments, the command line with any.
#include <ctime>

#include "app/command_line.h"
#include "app/heap_pages.h"
#include "app/window_loader.h"

int main(int argc, char** argv) {
  // The time zone is read once here, before any thread starts: the two books are opened on two
  // threads, and opening a package converts its entries' times through the C library's time zone
  // state, which would otherwise be set up by whichever thread comes first.
  ::tzset();
  app::prepare_heap();
  if (argc <= 1) return app::open_window(argc, argv);
  return app::run_on_prepared_heap([&] { return app::command_line_main(argc, argv); });
}
