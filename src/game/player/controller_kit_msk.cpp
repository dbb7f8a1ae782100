/*
 * Seats the rider character on a motorbike by putting it in the place of the bike's own rider
 * model. changePlayer finds that model through its BikeRiderAnimation, moves the character to its
 * pose, clones the animation component onto the character with CopyComponent1, and then turns on
 * camera, HUD and control. The clone is made by encoding the component's fields to JSON and
 * decoding them again, with two small contexts that carry object references through unchanged.
 */
#include "game/player/controller_kit_msk.h"

#include <string>

#include "game/core/statics_.h"
#include "platform/log.h"
#include "platform/pack.h"
#include "platform/reflect.h"
#include "platform/world.h"

namespace game {

namespace {

// Field copies keep references as they are: each referenced object or component is written as a
// token standing for that very object, and read back from the token.
class IdentityEncoder final : public ft::EncodeContext {
 public:
  // The token is the object's position in the list, so the first object becomes "#o0" and the
  // second "#o1". An object met twice simply gets two tokens. Tokens mean something only together
  // with the encoder that made them.
  ft::json objectRef(const ft::GameObject* o) override {
    if (!o) return nullptr;
    objects.push_back(const_cast<ft::GameObject*>(o));
    return "#o" + std::to_string(objects.size() - 1);
  }
  ft::json componentRef(const ft::Component* c) override {
    if (!c) return nullptr;
    components.push_back(const_cast<ft::Component*>(c));
    return "#c" + std::to_string(components.size() - 1);
  }
  std::vector<ft::GameObject*> objects;
  std::vector<ft::Component*> components;
};

class IdentityDecoder final : public ft::DecodeContext {
 public:
  // Holds a reference, so the encoder has to outlive the decoder.
  explicit IdentityDecoder(const IdentityEncoder& enc) : enc_(enc) {}
  void deferObject(const std::string& path, std::function<void(ft::GameObject*)> assign) override {
    // Assigned at once instead of later: the objects behind the tokens already exist, so there is
    // nothing to wait for.
    assign(token(path, "#o", enc_.objects));
  }
  void deferComponent(const std::string& path, const ft::ComponentType&,
                      std::function<void(ft::Component*)> assign) override {
    assign(token(path, "#c", enc_.components));
  }
  const void* findAsset(std::string_view kind, std::string_view name) override {
    ft::World* w = ft::World::currentOrNull();
    return w ? w->pack().findAsset(kind, name) : nullptr;
  }

 private:
  template <class T>
  static T* token(const std::string& text, std::string_view prefix, const std::vector<T*>& list) {
    // Text without the expected prefix, or with an index past the end of the list, gives an empty
    // reference.
    if (text.rfind(prefix, 0) != 0) return nullptr;
    const std::size_t i = std::stoul(text.substr(prefix.size()));
    return i < list.size() ? list[i] : nullptr;
  }
  const IdentityEncoder& enc_;
};

}  // namespace

ft::Component* controller_kit_msk::CopyComponent1(ft::Component* source, ft::GameObject* destination) {
  if (!source || !destination) {
    ft::log::error("controller_kit_msk.CopyComponent1: {} is missing",
                   source ? "the destination" : "the source");
    return nullptr;
  }
  const ft::ComponentType& type = source->type();
  if (!type.create) {
    ft::log::error("controller_kit_msk.CopyComponent1: {} cannot be made", type.name);
    return nullptr;
  }
  ft::Component& copy = destination->addComponent(type);
  // Each type in the chain describes its own fields, so the walk goes from the concrete type up
  // through its bases; stopping at the first would lose the inherited values. Every level gets a
  // fresh encoder and decoder pair, so token numbers start again at 0.
  for (const ft::ComponentType* t = &type; t; t = t->base) {
    IdentityEncoder enc;
    const ft::json values = ft::detail::encodeFields(t->fields, source, enc, false);
    IdentityDecoder dec(enc);
    // Read-only properties are skipped: only what can be set is copied.
    ft::json settable = ft::json::object();
    for (const ft::FieldDesc& f : t->fields)
      if ((f.address || f.set) && values.contains(f.name)) settable[f.name] = values[f.name];
    try {
      ft::detail::decodeFields(t->fields, &copy, settable, dec, t->name);
    } catch (const ft::DecodeError& e) {
      // A failed decode ends that level only: the base levels are still copied and the component
      // stays on the destination.
      ft::log::error("controller_kit_msk.CopyComponent1: {}: {}", type.name, e.what());
    }
  }
  return &copy;
}

void controller_kit_msk::start() {
  bConts.clear();
  if (!folderBikes) return;
  const bool pc = statics_::platformPc();
  // Each bike found gets the control mode of the platform, simple on a PC and touch elsewhere,
  // before any is mounted through this list.
  for (ft::BikeController* b : folderBikes->getComponentsInChildren<ft::BikeController>(true)) {
    b->controlMode = pc ? ft::BikeControlMode::simple : ft::BikeControlMode::touch;
    bConts.push_back(b);
  }
}

void controller_kit_msk::changePlayer(ft::GameObject* bike) {
  ft::log::info("{}selllctd", bike ? bike->name() : std::string());
  changePlayer(bike, sitPlayer.get());
}

void controller_kit_msk::changePlayer(ft::GameObject* bikeG, ft::GameObject* player) {
  if (!bikeG || !player) {
    ft::log::error("controller_kit_msk.changePlayer: no {}", bikeG ? "rider" : "bike");
    return;
  }
  auto* riderAnim = bikeG->getComponentInChildren<ft::BikeRiderAnimation>(true);
  if (!riderAnim) {
    ft::log::error("controller_kit_msk.changePlayer: {} has no BikeRiderAnimation", bikeG->path());
    return;
  }
  // The rider stays inactive while it is moved and given its animation, and is switched on again
  // once the copy points at it. The bike's own model is needed until then as the source of parent,
  // pose and field values, so it is hidden last.
  player->setActive(false);
  ft::Transform& r = riderAnim->transform();
  player->transform().setParent(r.parent(), true);
  player->transform().setPosition(r.position());
  player->transform().setRotation(r.rotation());
  // References are copied as they are, so the new component's rider still names what the source's
  // did. It has to be pointed at the character itself.
  if (auto* copy = dynamic_cast<ft::BikeRiderAnimation*>(CopyComponent1(riderAnim, player)))
    copy->rider = &player->transform();
  r.gameObject().setActive(false);
  player->setActive(true);
  if (mskCamera) {
    if (auto* cam = mskCamera->getComponent<ft::BikeCamera>()) cam->target = &bikeG->transform();
    mskCamera->setActive(true);
  }
  if (mskCanvas) mskCanvas->setActive(true);
  if (auto* control = bikeG->getComponentInChildren<ft::BikeController>(true)) {
    control->active = true;
    control->setEnabled(true);
  }
  moreSetting(bikeG);
}

void controller_kit_msk::moreSetting(ft::GameObject* bike) {
  // The test for children comes first because child 0 is taken without a further check; a missing
  // "Components" or "Sounds" is skipped.
  if (!bike || bike->transform().childCount() == 0) return;
  ft::Transform* first = bike->transform().child(0);
  for (const char* name : {"Components", "Sounds"})
    if (ft::Transform* t = first->find(name)) t->gameObject().setActive(true);
}

FT_COMPONENT(controller_kit_msk) {
  t.field("folderBikes", &controller_kit_msk::folderBikes);
  t.field("sitPlayer", &controller_kit_msk::sitPlayer);
  t.field("mskCamera", &controller_kit_msk::mskCamera);
  t.field("mskCanvas", &controller_kit_msk::mskCanvas);
  t.runtimeField("bConts", &controller_kit_msk::bConts);
  t.method("changePlayer",
           static_cast<void (controller_kit_msk::*)(ft::GameObject*)>(&controller_kit_msk::changePlayer));
  t.method("moreSetting", &controller_kit_msk::moreSetting);
}

}  // namespace game
