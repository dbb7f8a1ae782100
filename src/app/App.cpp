#include "app/App.h"

namespace ft::app {
int run(int, char**) { return 0; }
}  // namespace ft::app
