// The program: command line, wiring of the backends, the frame loop.
//
//   fieldtown [--pack P] [--data-dir D] [--headless] [--script F | --frames N] [--windowed | --fullscreen]
//             [--screenshot FILE --frames N] [--validate] [--help] [--version]
//
// Exit codes: 0 success; 1 a script failed or the game stopped with an error while running;
// 2 a bad command line or a pack that cannot start (a malformed file is named by one line on stderr).
#pragma once

namespace ft::app {

// Runs fieldtown with the given command line; returns the process exit code.
int run(int argc, char** argv);

}  // namespace ft::app
