// The screen size of a world, kept as a World service.
#include <stdexcept>
#include <string>

#include "platform/ui.h"

namespace ft {

ScreenState Screen::of(const World& w) {
  auto* s = w.service<ScreenState>();
  return s ? *s : ScreenState{};
}

void Screen::set(World& w, int width, int height, float dpi) {
  if (width <= 0 || height <= 0 || !(dpi > 0))
    throw std::invalid_argument("Screen::set: the size and dpi must be positive, got " +
                                std::to_string(width) + "x" + std::to_string(height) + " at " +
                                std::to_string(dpi) + " dpi");
  ScreenState next{width, height, dpi};
  if (auto* s = w.service<ScreenState>())
    *s = next;
  else
    w.provide(std::make_shared<ScreenState>(next));
}

static ScreenState currentScreen() {
  World* w = World::currentOrNull();
  return w ? Screen::of(*w) : ScreenState{};
}

int Screen::width() {
  return currentScreen().width;
}
int Screen::height() {
  return currentScreen().height;
}
float Screen::dpi() {
  return currentScreen().dpi;
}

}  // namespace ft
