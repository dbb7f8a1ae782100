// What the debug inspector shows and edits, without any drawing: the objects of the scenes and the
// fields of a component, read and written through the reflection tables exactly as scene files and
// the script harness's `set` and `expect field` do. Headless, so it is tested without a window.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/reflect.h"
#include "platform/world.h"

namespace ft::debug {

struct FieldView {
  std::string name;
  Kind kind = Kind::Custom;
  std::string owner;      // the type that registers it (a base type's fields come first)
  nlohmann::json value;   // as a scene file writes it; null when it could not be read
  std::string error;      // why it could not be read
  bool readOnly = false;  // a property without a setter (Transform.forward)
};

// Every instance field and property of the component (base types first), with its value now.
std::vector<FieldView> componentFields(World& w, Component& c);

// Writes one field (a scene file's JSON; references as paths). Returns an empty text when it was
// written, else why not (the value stays as it was).
std::string setField(World& w, Component& c, std::string_view field, const nlohmann::json& value);
// The same from text typed in the inspector: JSON ("[1, 2, 3]", "true", "\"text\""), or a bare word
// that is not JSON taken as a text (an enum or asset name, a path: `Tractor`, `/Canvas/Play`).
std::string setFieldFromText(World& w, Component& c, std::string_view field, std::string_view text);

// The value as one line for a text box: JSON, texts without their quotes.
std::string fieldText(const nlohmann::json& value);

// The roots of the active scene, then those of the scene of kept objects, without queued destroys.
std::vector<GameObject*> sceneRoots(const World& w);

// Sets the time scale the way the game does (non-negative, finite; larger values are clamped to
// 100). Returns the scale now in force.
float setTimeScale(World& w, float scale);

}  // namespace ft::debug
