// velmora: the window without arguments or with a workbook alone, the command line otherwise.
#include <ctime>

#include "app/command_line.h"
#include "app/heap_pages.h"
#include "app/window_loader.h"

namespace {

// No arguments, or one workbook path alone (as a file manager's "Open with" passes it): the window.
// Anything else is the command line, which needs two sheet titles besides a path.
bool opens_window(int argc, char** argv) {
  return argc <= 1 || (argc == 2 && argv[1][0] != '\0' && argv[1][0] != '-');
}

}  // namespace

int main(int argc, char** argv) {
  // The time zone is read once here, before any thread starts: the two books are opened on two
  // threads, and opening a package converts its entries' times through the C library's time zone
  // state, which would otherwise be set up by whichever thread comes first.
  ::tzset();
  app::prepare_heap();
  if (opens_window(argc, argv)) return app::open_window(argc, argv);
  return app::run_on_prepared_heap([&] { return app::command_line_main(argc, argv); });
}
