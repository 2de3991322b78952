#pragma once

namespace window {

// Builds the main window and runs the event loop until the window is closed. With one argument,
// a workbook path, the window opens with that workbook chosen. Returns the exit status; when no
// display can be opened it says so on standard error and returns 1.
int velmora_gui(int argc, char** argv);

}  // namespace window
