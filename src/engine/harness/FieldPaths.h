// Finding objects and reading or writing their fields by name, for the script harness and tools.
//
// Targets
//   /Root/Child        the object at that path from the scene root (inactive ones included; the active
//                      scene first, then the objects kept across scene loads)
//   @Type              the first active and enabled component of that type (the active scene, then the
//                      kept objects)
//   /Root/Child@Type   the first component of that type on the object at the path
//
// Field paths
//   Names joined by '.' with list indexes in brackets: "levelCompleteText.text", "controls_UI[2].activeSelf",
//   "waypoints.length", "position.y". Each step reads a field of what the previous step reached:
//     an object      name, tag, layer, activeSelf, activeInHierarchy, position (its world position),
//                    then a component type name (the object's first component of that type), then the
//                    first component of the object that has a field of that name
//     a component    its registered fields (base types included) and properties, then enabled,
//                    isActiveAndEnabled and gameObject, then the object names above
//     a reference    (to an object or a component) goes on from what it points at
//     a list         [i], length
//     a record       its fields
//     a vector       x, y, z, w
// Values are the JSON the reflection tables write: numbers, true/false, texts, [x, y, z] for vectors,
// paths for references ("/Canvas/Play", "/Canvas/Play@Button"), names for enums and assets.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace ft {

class World;
class GameObject;
class Component;
struct ComponentType;

namespace harness {

using json = nlohmann::json;

// A target that does not resolve, a field that does not exist, a value of the wrong type.
class InspectError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Target {
  GameObject* object = nullptr;
  Component* component = nullptr;  // set for the forms with "@Type"
  std::string text;                // as written
};

// Throws InspectError naming what is missing.
Target resolveTarget(const World& w, std::string_view text);

// The path of an object or a component as targets and references write it ("/A/B", "/A/B@Text").
std::string describe(const GameObject& o);
std::string describe(const Component& c);

// Reads or writes a field path below a target (or, for a static field, "Type.field[.more]").
// Writes take the same JSON a scene file would hold; references may be written as paths.
json readField(World& w, const Target& t, std::string_view path);
void writeField(World& w, const Target& t, std::string_view path, const json& value);
json readStatic(World& w, std::string_view path);
void writeStatic(World& w, std::string_view path, const json& value);

// The whole of an object or a component as JSON (for printing).
json dump(World& w, const Target& t);

// Compares by JSON type: numbers within 1e-4 (relative or absolute), lists and records element by
// element, everything else exactly.
bool valuesMatch(const json& expected, const json& found);

}  // namespace harness
}  // namespace ft
