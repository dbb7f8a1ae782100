// Lets a button's click list show or hide a panel: put it on the panel and call SetActive on it.
// It works while the panel is hidden, since click lists reach components of inactive objects.
#pragma once

#include "platform/object.h"

namespace game {

class panelSwitch : public ft::Component {
 public:
  void SetActive(bool on) { gameObject().setActive(on); }
  void Toggle() { gameObject().setActive(!gameObject().activeSelf()); }
};

}  // namespace game
