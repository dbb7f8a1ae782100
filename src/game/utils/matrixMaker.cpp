/*
 * Rebuilds a tile grid from the first child, which serves both as the template and as cell (0, 0).
 * A run removes the other children first, so repeating it replaces the grid instead of adding to
 * it.
 */
#include "game/utils/matrixMaker.h"

#include "platform/log.h"
#include "platform/physics.h"
#include "platform/reflect.h"
#include "platform/world.h"

namespace game {

void matrixMaker::buttonG() {
  ft::log::info("called");
  // Overwrites the stored length, not just this run's.
  if (square) length = width;
  ft::Transform& own = transform();
  if (own.childCount() == 0) {
    ft::log::error("matrixMaker: {} has no tile to copy", gameObject().path());
    return;
  }
  // Everything but the first child goes; it is taken off at once so the grid is whole now.
  while (own.childCount() > 1) {
    ft::GameObject& extra = own.child(own.childCount() - 1)->gameObject();
    extra.transform().setParent(nullptr, false);
    ft::destroy(extra);
  }
  ft::Transform& first = *own.child(0);
  first.gameObject().setName(nameObj);
  auto* box = first.gameObject().getComponent<ft::BoxCollider>();
  if (!box) {
    ft::log::error("matrixMaker: {} has no BoxCollider to size the cells", first.gameObject().path());
    return;
  }
  // A box size of 2 and a scale of 1.5 give cells of 3, so i = 2, c = 1 lies at origin + (6, 0,
  // 3).
  const float s = box->size.x * first.localScale().x;
  const glm::vec3 origin = first.localPosition();
  const glm::quat rot = first.localRotation();
  for (int i = 0; i < length; ++i)
    for (int c = 0; c < width; ++c) {
      if (i == 0 && c == 0) continue;
      ft::GameObject& copy = ft::instantiate(first.gameObject(), &own);
      copy.transform().setLocalPosition(
          origin + glm::vec3(s * static_cast<float>(i), 0.0f, s * static_cast<float>(c)));
      copy.transform().setLocalRotation(rot);
      copy.setName(nameObj);
      // Takes the layer of this object, not of the tile.
      copy.setLayer(gameObject().layer());
    }
}

FT_COMPONENT(matrixMaker) {
  t.field("width", &matrixMaker::width);
  t.field("length", &matrixMaker::length);
  t.field("square", &matrixMaker::square);
  t.field("nameObj", &matrixMaker::nameObj);
  t.method("buttonG", &matrixMaker::buttonG);
}

}  // namespace game
