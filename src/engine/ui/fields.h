// Engine-private: the registered fields shared by the UI component types. Every concrete type lists
// its base's fields itself, so a scene or script sees them whatever the type table does with bases.
#pragma once

#include "platform/reflect.h"
#include "platform/ui.h"

namespace ft::uidetail {

template <class T>
void graphicFields(ComponentTypeBuilder<T>& t) {
  t.template base<Graphic>();
  t.template field<glm::vec4>("color", &T::color);
  t.template field<bool>("raycastTarget", &T::raycastTarget);
}

template <class T>
void selectableFields(ComponentTypeBuilder<T>& t) {
  t.template property<bool>(
      "interactable", [](const T& s) { return s.interactable(); },
      [](T& s, const bool& on) { s.setInteractable(on); });
  t.template field<Ref<Graphic>>("targetGraphic", &T::targetGraphic);
  t.template field<Transition>("transition", &T::transition);
  t.template field<glm::vec4>("normalColor", &T::normalColor);
  t.template field<glm::vec4>("highlightedColor", &T::highlightedColor);
  t.template field<glm::vec4>("pressedColor", &T::pressedColor);
  t.template field<glm::vec4>("disabledColor", &T::disabledColor);
  t.method("setInteractable", &Selectable::setInteractable);
}

}  // namespace ft::uidetail
