#pragma once

namespace app {

// The command-line front end, for a program started with one or more arguments: parses them,
// logs the start line, derives the output path, makes one run. Returns the exit status.
int command_line_main(int argc, char** argv);

}  // namespace app
