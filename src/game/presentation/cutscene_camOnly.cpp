/*
 * Shows the intro's objects on waking and hides them when okButton confirms, passing the news on
 * through a static flag.
 */
#include "game/presentation/cutscene_camOnly.h"

#include "platform/reflect.h"

namespace game {

bool cutscene_camOnly::gpStart = false;

void cutscene_camOnly::awake() {
  // The flag is static and outlives the component, so what an earlier okButton set is cleared
  // here.
  gpStart = false;
  for (auto& o : array)
    if (o) o->setActive(true);
  if (!array.empty() && array[0]) cam = &array[0]->transform();
}

void cutscene_camOnly::setCam(ft::Transform* camTR) {
  if (!camTR || !cam) return;
  cam->setPosition(camTR->position());
  cam->setRotation(camTR->rotation());
}

void cutscene_camOnly::okButton() {
  for (auto& o : array)
    if (o) o->setActive(false);
  gpStart = true;
}

FT_COMPONENT(cutscene_camOnly) {
  t.staticField("gpStart", &cutscene_camOnly::gpStart);
  t.field("cam", &cutscene_camOnly::cam);
  t.field("array", &cutscene_camOnly::array);
  t.method("setCam", &cutscene_camOnly::setCam);
  t.method("okButton", &cutscene_camOnly::okButton);
}

}  // namespace game
