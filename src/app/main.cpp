#include "app/App.h"

int main(int argc, char** argv) {
  return ft::app::run(argc, argv);
}
