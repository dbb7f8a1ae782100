// Scene preparation: lays out a grid of copies of this object's first child (a field tile). Rows
// run along x, columns along z, one cell (the first child's box collider width along x) apart.
#pragma once

#include <string>

#include "platform/object.h"

namespace game {

class matrixMaker : public ft::Component {
 public:
  int width = 5;   // columns (along z)
  int length = 5;  // rows (along x)
  bool square = true;
  std::string nameObj = "tile0";

  void buttonG();
};

}  // namespace game
