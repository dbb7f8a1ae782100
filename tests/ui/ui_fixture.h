// A world with the UI and input systems and helpers to build canvases and press on them.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/input.h"
#include "platform/log.h"
#include "platform/pack.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace fttest {

class UiWorld : public ::testing::Test {
 protected:
  std::shared_ptr<ft::Pack> pack = ft::Pack::empty();
  std::unique_ptr<ft::World> world;
  ft::InputSystem* input = nullptr;

  void SetUp() override {
    ft::log::setQuiet(true);
    world = std::make_unique<ft::World>(pack);
    ft::Screen::set(*world, 1280, 720);
    ft::installUI(*world);
    input = world->system<ft::InputSystem>();
  }

  void frame() { world->frame(1.0 / 60); }

  ft::GameObject& canvas(const std::string& name, int sortingOrder = 0) {
    ft::GameObject& o = world->createObject(name);
    o.addComponent<ft::Canvas>().sortingOrder = sortingOrder;
    return o;
  }

  // An element with a RectTransform anchored at one point of its parent, pivot in the middle.
  ft::GameObject& element(const std::string& name, ft::GameObject& parent, glm::vec2 anchor,
                          glm::vec2 position, glm::vec2 size) {
    ft::GameObject& o = world->createObject(name, &parent.transform());
    auto& rt = o.addComponent<ft::RectTransform>();
    rt.anchorMin = rt.anchorMax = anchor;
    rt.anchoredPosition = position;
    rt.sizeDelta = size;
    return o;
  }

  // An element with an image; the rectangle is given in canvas units from the bottom-left corner.
  ft::Image& box(const std::string& name, ft::GameObject& parent, float x, float y, float w, float h) {
    ft::GameObject& o = element(name, parent, {0, 0}, {x + w / 2, y + h / 2}, {w, h});
    return o.addComponent<ft::Image>();
  }

  ft::Button& button(const std::string& name, ft::GameObject& parent, float x, float y, float w, float h) {
    ft::Image& img = box(name, parent, x, y, w, h);
    return img.gameObject().addComponent<ft::Button>();
  }

  // Screen point (pixels, y down) of a canvas point (units, y up) on a 1280x720 canvas at scale 1.
  static glm::vec2 at(float x, float y) { return {x, 720.0f - y}; }

  void press(glm::vec2 p, int id = ft::kMousePointer) { input->pushPointer(id, ft::PointerPhase::Down, p); }
  void move(glm::vec2 p, int id = ft::kMousePointer) { input->pushPointer(id, ft::PointerPhase::Move, p); }
  void release(glm::vec2 p, int id = ft::kMousePointer) { input->pushPointer(id, ft::PointerPhase::Up, p); }
};

}  // namespace fttest
