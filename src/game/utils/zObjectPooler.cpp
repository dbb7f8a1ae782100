/*
 * Hands out a kind's children in turn: awake() publishes the pool and resets the cursors, and
 * getGeneral() advances one cursor per successful request.
 */
#include "game/utils/zObjectPooler.h"

#include "platform/log.h"
#include "platform/reflect.h"

namespace game {

void zObjectPooler::awake() {
  instance = this;
  // One before the first child, so the first request steps to child 0.
  indexesTypes.assign(parentTypes.size(), -1);
}

ft::GameObject* zObjectPooler::getGeneral(int k) {
  ft::GameObject* parent =
      k >= 0 && k < int(parentTypes.size()) ? parentTypes[std::size_t(k)].get() : nullptr;
  const int count = parent ? int(parent->transform().childCount()) : 0;
  if (count == 0) {
    ft::log::error("zObjectPooler {}: no pooled objects of kind {}", gameObject().name(), k);
    return nullptr;
  }
  // Covers kinds added after awake(); must come before the reference below, which a resize could
  // invalidate.
  if (indexesTypes.size() < parentTypes.size()) indexesTypes.resize(parentTypes.size(), -1);
  int& cursor = indexesTypes[std::size_t(k)];
  ++cursor;
  // With 3 children, 2 steps to 3 and wraps to 0; a child count that has shrunk wraps too.
  if (cursor >= count || cursor < 0) cursor = 0;
  return &parent->transform().child(std::size_t(cursor))->gameObject();
}

FT_COMPONENT(zObjectPooler) {
  t.staticField("instance", &zObjectPooler::instance);
  t.field("parentTypes", &zObjectPooler::parentTypes);
  // Values set here before awake() are lost, as it resets every cursor.
  t.field("indexesTypes", &zObjectPooler::indexesTypes);
  t.method("getGeneral", &zObjectPooler::getGeneral);
  t.method("getCoin", &zObjectPooler::getCoin);
  t.method("getDiamond", &zObjectPooler::getDiamond);
  t.method("getMagnet", &zObjectPooler::getMagnet);
}

}  // namespace game
