#pragma once

namespace app {

// Loads the window module installed with the program and runs the window. Where the module
// cannot be found or loaded it says so on standard error and returns 1.
int open_window(int argc, char** argv);

}  // namespace app
