// The program: command line, wiring of the backends, the frame loop.
#pragma once

namespace ft::app {

// Runs fieldtown with the given command line; returns the process exit code.
int run(int argc, char** argv);

}  // namespace ft::app
