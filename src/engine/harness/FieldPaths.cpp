// Targets and field paths over the reflection tables (see FieldPaths.h).
#include "engine/harness/FieldPaths.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include "platform/pack.h"
#include "platform/reflect.h"
#include "platform/world.h"

namespace ft::harness {

namespace {

// ---- targets ---------------------------------------------------------------------------------

std::string componentList(const GameObject& o) {
  std::string s;
  for (auto& c : o.components()) s += (s.empty() ? "" : ", ") + c->type().name;
  return s;
}

// A null `o` stands for the top level, that is, the roots of the active and the persistent scene
// together. Objects queued for destruction are left out, so the answer can be "none" while such
// children are still attached.
std::string childList(const GameObject* o, const World& w) {
  std::string s;
  auto add = [&](const GameObject& c) {
    if (c.destroyQueued()) return;
    s += (s.empty() ? "" : ", ") + c.name();
  };
  if (o) {
    for (auto& c : o->children()) add(*c);
  } else {
    for (auto& r : w.activeScene().roots) add(*r);
    for (auto& r : w.persistentScene().roots) add(*r);
  }
  return s.empty() ? "none" : s;
}

// Why `path` does not resolve: the deepest part that does, and what lies below it.
std::string missingObject(const World& w, std::string_view path) {
  std::string sofar;
  const GameObject* parent = nullptr;
  std::string_view rest = path;
  while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  // Tries ever longer prefixes. For "/Town/Shop/Door" without a Shop, "/Town" resolves and becomes
  // `parent`, "/Town/Shop" does not, and the message lists the children of "/Town". If the first
  // part fails, `parent` is still null and the scene roots are listed.
  while (!rest.empty()) {
    auto slash = rest.find('/');
    std::string next = sofar + "/" + std::string(rest.substr(0, slash));
    const GameObject* o = w.findByPath(next);
    if (!o)
      return "no object at '" + std::string(path) + "' (" +
             (parent ? "children of '" + sofar + "'" : std::string("scene roots")) + ": " +
             childList(parent, w) + ")";
    sofar = next;
    parent = o;
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
  }
  // Reached when no prefix failed, for example for a path made of slashes alone, which leaves no
  // part to try.
  return "no object at '" + std::string(path) + "'";
}

// ---- values ---------------------------------------------------------------------------------

class PathEncoder final : public EncodeContext {
 public:
  // References become text, path for an object and path@Type for a component, which is the form
  // LiveDecoder splits at '@' and deref() resolves again. A null reference becomes JSON null.
  json objectRef(const GameObject* o) override { return o ? json(describe(*o)) : json(nullptr); }
  json componentRef(const Component* c) override { return c ? json(describe(*c)) : json(nullptr); }
};

// Resolves references at once against the live world.
class LiveDecoder final : public DecodeContext {
 public:
  explicit LiveDecoder(World& w) : w_(w) {}
  void deferObject(const std::string& path, std::function<void(GameObject*)> assign) override {
    // `assign` runs before this returns, and only after every check has passed; a path that fails
    // throws and leaves the field as it was.
    if (path.find('@') != std::string::npos)
      throw DecodeError("'" + path + "' names a component where an object is expected");
    GameObject* o = w_.findByPath(path);
    if (!o) throw DecodeError(missingObject(w_, path));
    assign(o);
  }
  void deferComponent(const std::string& path, const ComponentType& type,
                      std::function<void(Component*)> assign) override {
    // Without an '@' the field's declared type chooses the component on that object. With one, the
    // named type does, which lets a caller pick a particular derived type.
    std::string objectPath = path, typeName;
    if (auto at = path.find('@'); at != std::string::npos) {
      objectPath = path.substr(0, at);
      typeName = path.substr(at + 1);
    }
    GameObject* o = w_.findByPath(objectPath);
    if (!o) throw DecodeError(missingObject(w_, objectPath));
    const ComponentType* t = &type;
    if (!typeName.empty()) {
      t = findComponentType(typeName);
      if (!t) throw DecodeError("unknown component type '" + typeName + "'");
    }
    Component* c = o->getComponent(*t);
    if (!c) throw DecodeError(objectPath + " has no " + t->name + " (it has " + componentList(*o) + ")");
    // A type named after '@' can be unrelated to the field's declared type, so the component is
    // checked before `assign` receives it as a plain Component*.
    if (!c->type().isA(type))
      throw DecodeError("'" + path + "' is a " + c->type().name + ", not a " + type.name);
    assign(c);
  }
  const void* findAsset(std::string_view kind, std::string_view name) override {
    return w_.pack().findAsset(kind, name);
  }

 private:
  World& w_;
};

// What a step of a field path reached.
struct Node {
  enum class K { Object, Component, Value } k = K::Value;
  // These pointers, like `addr` and what the functions capture, are borrowed from the world. A
  // node serves a single read or write and must not be kept beyond the life of its object.
  GameObject* obj = nullptr;
  Component* comp = nullptr;
  const TypeDesc* type = nullptr;  // null for values known only as JSON
  // When this is set, `type` must be set too, because read() and write() call through it. When it
  // is null, a value node needs `get`.
  void* addr = nullptr;            // addressable storage, else get/set
  std::function<json()> get;
  std::function<void(const json&)> set;  // null: read-only
  std::string where;                     // what was walked, for error lines
};

Node objectNode(GameObject& o, std::string where) {
  Node n;
  n.k = Node::K::Object;
  n.obj = &o;
  n.where = std::move(where);
  return n;
}
Node componentNode(Component& c, std::string where) {
  Node n;
  n.k = Node::K::Component;
  n.comp = &c;
  n.where = std::move(where);
  return n;
}

// An object or a component reads as its description, not its contents; dump() is the way to get
// those.
json read(const Node& n) {
  switch (n.k) {
    case Node::K::Object:
      return describe(*n.obj);
    case Node::K::Component:
      return describe(*n.comp);
    case Node::K::Value:
      break;
  }
  if (n.addr) {
    PathEncoder enc;
    return n.type->encode(n.addr, enc);
  }
  return n.get();
}

void write(World& w, const Node& n, const json& v) {
  if (n.k != Node::K::Value) throw InspectError("'" + n.where + "' is an object or a component, not a field");
  try {
    LiveDecoder dec(w);
    if (n.addr)
      n.type->decode(n.addr, v, dec);
    else if (n.set)
      n.set(v);
    else
      throw InspectError("'" + n.where + "' is read-only");
  } catch (const DecodeError& e) {
    // Decoders and setters don't know which field they serve, so their error gets the walked path
    // put in front here.
    throw InspectError("'" + n.where + "': " + e.what());
  }
}

// `owner` is the object, component or struct that holds the field, and null for a static one. A
// field with an address is used in place; one without is reached through its get and set
// functions.
Node fieldNode(World& w, const FieldDesc& f, void* owner, std::string where) {
  Node n;
  n.type = f.type;
  n.where = std::move(where);
  if (f.address) {
    n.addr = f.address(owner);
    return n;
  }
  // The functions below keep the addresses of the descriptor and the owner, so `f` must come from
  // the lasting reflection tables and not from a temporary.
  const FieldDesc* fp = &f;
  n.get = [fp, owner] {
    PathEncoder enc;
    return fp->get(owner, enc);
  };
  // Without a setter, `set` stays empty, and write() then reports the field as read-only.
  if (f.set)
    n.set = [fp, owner, &w](const json& v) {
      LiveDecoder dec(w);
      fp->set(owner, v, dec);
    };
  return n;
}

// A part of a value known as JSON: reads and writes go through the whole value.
Node jsonChild(World& w, const Node& parent, json::json_pointer ptr, const TypeDesc* type,
               std::string where) {
  Node n;
  n.type = type;
  n.where = std::move(where);
  // The parent is captured by value, so nested children each carry the chain of nodes above them,
  // and every read starts again from the current whole value.
  n.get = [parent, ptr] { return read(parent).at(ptr); };
  if (parent.k == Node::K::Value && (parent.addr || parent.set))
    n.set = [parent, ptr, &w](const json& v) {
      // Setting x to 5 on a property holding [1, 2, 3] reads the list, replaces element 0 and
      // writes [5, 2, 3] through the parent. If the parent is itself part of a JSON value, its own
      // `set` repeats this one level up.
      json whole = read(parent);
      whole[ptr] = v;
      write(w, parent, whole);
    };
  return n;
}

// `F` is a template parameter so that callers can pass either a lambda or nullptr; nullptr leaves
// `set` empty and so makes the value read-only.
template <class F>
Node valueNode(std::string where, const TypeDesc* type, std::function<json()> get, F set) {
  Node n;
  n.type = type;
  n.where = std::move(where);
  n.get = std::move(get);
  n.set = std::move(set);
  return n;
}

bool isVector(const TypeDesc* t) {
  return t && (t->kind == Kind::Vec2 || t->kind == Kind::Vec3 || t->kind == Kind::Vec4);
}

// The result is also the position in the encoded JSON list, so "y" gives element 1. -1 means that
// the name is not one of the four letters.
int vectorIndex(std::string_view name) {
  if (name == "x") return 0;
  if (name == "y") return 1;
  if (name == "z") return 2;
  if (name == "w") return 3;
  return -1;
}

// Throws DecodeError rather than InspectError so that write() catches it and adds the field's
// path.
std::string expectString(const json& v, std::string_view what) {
  if (!v.is_string()) throw DecodeError(std::string(what) + " is a text, got " + v.dump());
  return v.get<std::string>();
}
bool expectBool(const json& v) {
  if (!v.is_boolean()) throw DecodeError("expected true or false, got " + v.dump());
  return v.get<bool>();
}

// The names every object answers to.
std::optional<Node> objectBuiltin(World& w, GameObject& o, std::string_view name, const std::string& where) {
  // The functions returned here hold `o` and `w` by reference, so the node must be used while both
  // exist. An unknown name gives nullopt instead of an error, which lets stepName() go on to its
  // other lookups.
  if (name == "name")
    return valueNode(
        where, &detail::stringDesc(), [&o] { return json(o.name()); },
        [&o](const json& v) { o.setName(expectString(v, "a name")); });
  if (name == "tag")
    return valueNode(
        where, &detail::stringDesc(), [&o] { return json(o.tag()); },
        [&o, &w](const json& v) {
          std::string t = expectString(v, "a tag");
          // The tag is checked against the project's settings first, so a misspelt one is reported
          // and the object keeps its old tag.
          if (!w.settings().hasTag(t)) throw DecodeError("unknown tag '" + t + "'");
          o.setTag(t);
        });
  if (name == "layer")
    return valueNode(
        where, &detail::intDesc(), [&o] { return json(o.layer()); },
        [&o, &w](const json& v) {
          // Starting at -1 makes any JSON value that is neither an integer nor a text, such as
          // true or 1.5, fail the range check below. Valid layers are 0 to 31.
          int layer = -1;
          if (v.is_number_integer())
            layer = v.get<int>();
          else if (v.is_string())
            layer = w.settings().layerByName(v.get<std::string>());
          if (layer < 0 || layer > 31) throw DecodeError("unknown layer " + v.dump());
          o.setLayer(layer);
        });
  if (name == "activeSelf")
    return valueNode(
        where, &detail::boolDesc(), [&o] { return json(o.activeSelf()); },
        [&o](const json& v) { o.setActive(expectBool(v)); });
  if (name == "activeInHierarchy")
    return valueNode(
        where, &detail::boolDesc(), [&o] { return json(o.activeInHierarchy()); }, nullptr);
  if (name == "position")
    return valueNode(
        where, &detail::vec3Desc(),
        [&o] {
          glm::vec3 p = o.transform().position();
          return json::array({p.x, p.y, p.z});
        },
        [&o, &w](const json& v) {
          // Decoding goes into a local first: a malformed value throws before the transform is
          // touched, and a good one goes through setPosition() instead of straight into storage.
          glm::vec3 p;
          LiveDecoder dec(w);
          detail::vec3Desc().decode(&p, v, dec);
          o.transform().setPosition(p);
        });
  return std::nullopt;
}

std::string fieldList(const ComponentType& t) {
  std::string s;
  std::vector<const ComponentType*> chain;
  // The chain runs from the derived type to its bases and is then walked backwards, so inherited
  // fields are listed first.
  for (const ComponentType* x = &t; x; x = x->base) chain.push_back(x);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    for (auto& f : (*it)->fields) s += (s.empty() ? "" : ", ") + f.name;
  return s.empty() ? "none" : s;
}

Node deref(World& w, const Node& n) {
  Object* p = nullptr;
  // A stored reference gives its pointer directly. One known only through a getter arrives as the
  // text PathEncoder wrote and is looked up in the world again.
  if (n.addr) {
    p = n.type->deref(n.addr);
  } else if (json v = read(n); v.is_string()) {
    Target t = resolveTarget(w, v.get<std::string>());
    // A component target also has its object filled in, so the component must be tested first or
    // the reference would lead to the object.
    p = t.component ? static_cast<Object*>(t.component) : static_cast<Object*>(t.object);
  }
  // JSON null is not a string, so a null reference from a getter ends here just like a null stored
  // pointer.
  if (!p) throw InspectError("'" + n.where + "' is empty (null)");
  // The walked path is kept as `where`, so later errors quote what the caller typed rather than
  // the path of the object reached.
  if (auto* o = dynamic_cast<GameObject*>(p)) return objectNode(*o, n.where);
  return componentNode(*dynamic_cast<Component*>(p), n.where);
}

Node stepName(World& w, const Node& n, std::string_view name) {
  std::string where = n.where + "." + std::string(name);
  switch (n.k) {
    case Node::K::Object: {
      GameObject& o = *n.obj;
      // The order decides clashes: built-in names come first, then component types, then fields. A
      // component field called "name" is therefore reached as Type.name, not directly from the
      // object.
      if (auto b = objectBuiltin(w, o, name, where)) return *b;
      if (const ComponentType* t = findComponentType(name)) {
        Component* c = o.getComponent(*t);
        if (!c) throw InspectError(describe(o) + " has no " + t->name + " (it has " + componentList(o) + ")");
        return componentNode(*c, where);
      }
      // A bare field name goes to the first component that has it, in the object's component
      // order. Naming the type first, as in Type.field, picks one explicitly.
      for (auto& c : o.components())
        if (const FieldDesc* f = c->type().findField(name)) return fieldNode(w, *f, c.get(), where);
      throw InspectError("no field '" + std::string(name) + "' on " + describe(o) +
                         " (its components: " + componentList(o) + ")");
    }
    case Node::K::Component: {
      Component& c = *n.comp;
      // On a component the order is reversed: its own fields are looked up before "enabled" and
      // the other built-in names, so a field may hide one of those.
      if (const FieldDesc* f = c.type().findField(name)) return fieldNode(w, *f, &c, where);
      if (name == "enabled")
        return valueNode(
            where, &detail::boolDesc(), [&c] { return json(c.enabled()); },
            [&c](const json& v) { c.setEnabled(expectBool(v)); });
      if (name == "isActiveAndEnabled")
        return valueNode(
            where, &detail::boolDesc(), [&c] { return json(c.isActiveAndEnabled()); }, nullptr);
      if (name == "gameObject") return objectNode(c.gameObject(), where);
      // Names the component lacks fall through to its object, so "@Shop.position" reads the
      // position of the object that carries Shop.
      if (auto b = objectBuiltin(w, c.gameObject(), name, where)) return *b;
      throw InspectError(c.type().name + " has no field '" + std::string(name) +
                         "' (fields: " + fieldList(c.type()) + ")");
    }
    case Node::K::Value:
      break;
  }
  const TypeDesc* t = n.type;
  // References are followed without any extra syntax: after a field that refers to an object,
  // ".name" gives that object's name. A null reference throws in deref().
  if (t && (t->kind == Kind::ObjectRef || t->kind == Kind::ComponentRef))
    return stepName(w, deref(w, n), name);
  // Only a struct in addressable storage is stepped into by its field table. One that came from a
  // getter has no address and is handled as JSON further down.
  if (t && t->kind == Kind::Struct && n.addr) {
    for (auto& f : t->fields)
      if (f.name == name) return fieldNode(w, f, n.addr, where);
    std::string names;
    for (auto& f : t->fields) names += (names.empty() ? "" : ", ") + f.name;
    throw InspectError("'" + n.where + "' (" + t->name + ") has no field '" + std::string(name) +
                       "' (fields: " + (names.empty() ? "none" : names) + ")");
  }
  if (name == "length") {
    if (t && t->kind == Kind::Array && n.addr) {
      void* a = n.addr;
      const TypeDesc* at = t;
      // An addressable list is asked for its size when the node is read; for a JSON list below,
      // the size is fixed at this step.
      return valueNode(
          where, &detail::intDesc(), [a, at] { return json(int(at->size(a))); }, nullptr);
    }
    json v = read(n);
    if (v.is_array()) {
      int size = int(v.size());
      return valueNode(
          where, &detail::intDesc(), [size] { return json(size); }, nullptr);
    }
  }
  // Letters work on vectors, quaternions and values known only as JSON. Other types skip this, so
  // a JSON object's own "x" key is found by the lookup below.
  if (int i = vectorIndex(name); i >= 0 && (isVector(t) || t == nullptr || t->kind == Kind::Quat)) {
    json v = read(n);
    // The size check makes "z" on a two-element list fall through to the error instead of reading
    // past the end.
    if (v.is_array() && std::size_t(i) < v.size() && v[i].is_number())
      return jsonChild(w, n, json::json_pointer("/" + std::to_string(i)), &detail::floatDesc(), where);
  }
  // A key inside a JSON value has no type description, so the child gets a null type and further
  // steps rely on the JSON's shape alone.
  json v = read(n);
  if (v.is_object() && v.contains(std::string(name)))
    return jsonChild(w, n, json::json_pointer("/" + std::string(name)), nullptr, where);
  throw InspectError("'" + n.where + "' (" + (t ? t->name : std::string(v.type_name())) + ") has no field '" +
                     std::string(name) + "'");
}

Node stepIndex(World& w, const Node& n, std::size_t i) {
  std::string where = n.where + "[" + std::to_string(i) + "]";
  if (n.k != Node::K::Value) throw InspectError("'" + n.where + "' is not a list");
  const TypeDesc* t = n.type;
  // What a reference leads to is an object or a component, never a list, so this always ends in an
  // error: "is empty" for a null reference, otherwise "is not a list".
  if (t && (t->kind == Kind::ObjectRef || t->kind == Kind::ComponentRef)) return stepIndex(w, deref(w, n), i);
  if (t && t->kind == Kind::Array && n.addr) {
    std::size_t size = t->size(n.addr);
    if (i >= size)
      throw InspectError("'" + where + "': index " + std::to_string(i) + " is out of range (the list has " +
                         std::to_string(size) + ")");
    // The element is addressed in place, so writing it changes that element alone. The bounds
    // check has to come before at().
    Node e;
    e.type = t->element;
    e.addr = t->at(n.addr, i);
    e.where = where;
    return e;
  }
  json v = read(n);
  if (!v.is_array()) throw InspectError("'" + n.where + "' is not a list");
  if (i >= v.size())
    throw InspectError("'" + where + "': index " + std::to_string(i) + " is out of range (the list has " +
                       std::to_string(v.size()) + ")");
  // Keeping the element type lets later steps treat the element properly, for instance by
  // following it when it is a reference.
  const TypeDesc* et =
      t && t->kind == Kind::Array ? t->element : (isVector(t) ? &detail::floatDesc() : nullptr);
  // Appended rather than "/" + text: GCC 12 warns falsely (-Wrestrict) on that form here.
  std::string pointer = "/";
  pointer += std::to_string(i);
  return jsonChild(w, n, json::json_pointer(pointer), et, where);
}

struct Step {
  std::string name;
  std::size_t index = 0;
  bool isIndex = false;
};

// "items[2].name" becomes the name "items", the index 2 and the name "name". The result holds at
// least one step, since an empty path throws; staticNode() relies on that when it takes the first.
std::vector<Step> parsePath(std::string_view path) {
  std::vector<Step> steps;
  std::size_t i = 0;
  auto bad = [&](const std::string& why) {
    return InspectError("bad field path '" + std::string(path) + "': " + why);
  };
  if (path.empty()) throw bad("it is empty");
  while (i < path.size()) {
    if (path[i] == '[') {
      auto close = path.find(']', i);
      if (close == std::string_view::npos) throw bad("a '[' is not closed");
      std::string_view num = path.substr(i + 1, close - i - 1);
      Step s;
      s.isIndex = true;
      auto [p, ec] = std::from_chars(num.data(), num.data() + num.size(), s.index);
      // The whole text between the brackets must be digits: "[2x]" stops early, "[-1]" fails
      // because the index is unsigned, and a number too large for it sets `ec`.
      if (num.empty() || ec != std::errc() || p != num.data() + num.size())
        throw bad("'" + std::string(num) + "' is not an index");
      steps.push_back(s);
      i = close + 1;
      continue;
    }
    if (path[i] == '.') {
      if (steps.empty() || i + 1 >= path.size()) throw bad("a '.' needs a name on both sides");
      ++i;
    } else if (!steps.empty()) {
      // After the first step a name must be introduced by a dot, so "a[0]b" is refused at "b".
      throw bad("expected '.' or '[' at '" + std::string(path.substr(i)) + "'");
    }
    std::size_t end = i;
    while (end < path.size() && path[end] != '.' && path[end] != '[') {
      if (path[end] == ']') throw bad("a ']' without its '['");
      ++end;
    }
    // Catches "a..b" and "a.[0]", where a dot is followed at once by another separator.
    if (end == i) throw bad("a name is missing");
    steps.push_back({std::string(path.substr(i, end - i))});
    i = end;
  }
  return steps;
}

// `from` is 0 for a target's path and 1 for a static one, whose first step staticNode() has
// already resolved.
Node walk(World& w, Node n, const std::vector<Step>& steps, std::size_t from) {
  for (std::size_t i = from; i < steps.size(); ++i)
    n = steps[i].isIndex ? stepIndex(w, n, steps[i].index) : stepName(w, n, steps[i].name);
  return n;
}

Node targetNode(const Target& t) {
  if (t.component) return componentNode(*t.component, t.text);
  return objectNode(*t.object, t.text);
}

Node staticNode(World& w, std::string_view path, std::vector<Step>& steps) {
  // The first dot ends the type name. "Shop.prices[2]" gives the type Shop and the steps "prices"
  // and 2; "prices" is resolved here, and the caller walks on from step 1 with the returned
  // `steps`.
  auto dot = path.find('.');
  if (dot == std::string_view::npos || dot == 0)
    throw InspectError("a static field is written Type.field, got '" + std::string(path) + "'");
  std::string typeName(path.substr(0, dot));
  const ComponentType* t = findComponentType(typeName);
  if (!t) throw InspectError("unknown component type '" + typeName + "'");
  steps = parsePath(path.substr(dot + 1));
  if (steps.front().isIndex) throw InspectError("a static field is written Type.field");
  const FieldDesc* f = t->findStaticField(steps.front().name);
  if (!f) {
    std::string names;
    for (const ComponentType* x = t; x; x = x->base)
      for (auto& s : x->staticFields) names += (names.empty() ? "" : ", ") + s.name;
    throw InspectError(typeName + " has no static field '" + steps.front().name +
                       "' (static fields: " + (names.empty() ? "none" : names) + ")");
  }
  // A static field has an address; a static property is reached through its functions.
  return fieldNode(w, *f, nullptr, typeName + "." + steps.front().name);
}

json componentJson(const Component& c) {
  PathEncoder enc;
  json j = json::object();
  j["type"] = c.type().name;
  j["enabled"] = c.enabled();
  std::vector<const ComponentType*> chain;
  for (const ComponentType* x = &c.type(); x; x = x->base) chain.push_back(x);
  // Base types are written before derived ones, so where two share a field name the derived value
  // is the one that remains.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    json fields = detail::encodeFields((*it)->fields, &c, enc, false);
    for (auto& [k, v] : fields.items()) j[k] = v;
  }
  return j;
}

}  // namespace

// ---- public -----------------------------------------------------------------------------------

std::string describe(const GameObject& o) {
  return o.path();
}
std::string describe(const Component& c) {
  return c.gameObject().path() + "@" + c.type().name;
}

Target resolveTarget(const World& w, std::string_view text) {
  Target t;
  t.text = std::string(text);
  // The length test sends a lone "@" or "/" to the error at the end, which explains the accepted
  // forms.
  if (text.size() > 1 && text.front() == '@') {
    std::string typeName(text.substr(1));
    const ComponentType* type = findComponentType(typeName);
    if (!type) throw InspectError("unknown component type '" + typeName + "'");
    Component* c = w.findObjectOfType(*type, false);
    if (!c) throw InspectError("no active " + typeName + " in the scene or among the kept objects");
    t.component = c;
    // The object is filled in for component targets too, so code that handles a Target must look
    // at `component` first.
    t.object = &c->gameObject();
    return t;
  }
  if (text.size() > 1 && text.front() == '/') {
    std::string_view path = text, typeName;
    if (auto at = text.find('@'); at != std::string_view::npos) {
      path = text.substr(0, at);
      typeName = text.substr(at + 1);
      // Without this check "/path@" would quietly be taken as the object itself.
      if (typeName.empty()) throw InspectError("'" + t.text + "': a type name follows '@'");
    }
    GameObject* o = w.findByPath(path);
    if (!o) throw InspectError(missingObject(w, path));
    t.object = o;
    if (!typeName.empty()) {
      const ComponentType* type = findComponentType(typeName);
      if (!type) throw InspectError("unknown component type '" + std::string(typeName) + "'");
      Component* c = o->getComponent(*type);
      if (!c)
        throw InspectError(std::string(path) + " has no " + type->name + " (it has " + componentList(*o) +
                           ")");
      t.component = c;
    }
    return t;
  }
  throw InspectError("a target is /path, @Type or /path@Type, got '" + t.text + "'");
}

json readField(World& w, const Target& t, std::string_view path) {
  // The path is parsed before anything is walked, so a syntax error is reported before any field
  // is touched.
  auto steps = parsePath(path);
  return read(walk(w, targetNode(t), steps, 0));
}

void writeField(World& w, const Target& t, std::string_view path, const json& value) {
  auto steps = parsePath(path);
  write(w, walk(w, targetNode(t), steps, 0), value);
}

json readStatic(World& w, std::string_view path) {
  std::vector<Step> steps;
  Node n = staticNode(w, path, steps);
  return read(walk(w, n, steps, 1));
}

void writeStatic(World& w, std::string_view path, const json& value) {
  std::vector<Step> steps;
  Node n = staticNode(w, path, steps);
  write(w, walk(w, n, steps, 1), value);
}

json dump(World&, const Target& t) {
  // A component target gives only that component's fields; an object target gives its own state,
  // its components and its children.
  if (t.component) return componentJson(*t.component);
  const GameObject& o = *t.object;
  json j = json::object();
  j["path"] = o.path();
  j["tag"] = o.tag();
  j["layer"] = o.layer();
  j["activeSelf"] = o.activeSelf();
  j["activeInHierarchy"] = o.activeInHierarchy();
  glm::vec3 p = o.transform().position();
  j["position"] = json::array({p.x, p.y, p.z});
  j["components"] = json::array();
  for (auto& c : o.components())
    if (c.get() != &o.transform()) j["components"].push_back(componentJson(*c));
  // Children appear by name alone, which keeps a dump to one object instead of its whole subtree.
  j["children"] = json::array();
  for (auto& c : o.children()) j["children"].push_back(c->name());
  return j;
}

bool valuesMatch(const json& expected, const json& found) {
  if (expected.is_number() && found.is_number()) {
    double a = expected.get<double>(), b = found.get<double>();
    double d = std::fabs(a - b);
    // The fixed bound serves values near zero, the relative one large values: 1000 and 1000.05
    // match because 0.05 is within 0.1, while 3 and 3.001 differ by more than 0.0003.
    return d <= 1e-4 || d <= 1e-4 * std::max(std::fabs(a), std::fabs(b));
  }
  if (expected.is_array() && found.is_array()) {
    if (expected.size() != found.size()) return false;
    for (std::size_t i = 0; i < expected.size(); ++i)
      if (!valuesMatch(expected[i], found[i])) return false;
    return true;
  }
  if (expected.is_object() && found.is_object()) {
    // With equal sizes, finding every expected key also proves that `found` has no extra ones.
    if (expected.size() != found.size()) return false;
    for (auto& [k, v] : expected.items())
      if (!found.contains(k) || !valuesMatch(v, found[k])) return false;
    return true;
  }
  // Texts, booleans, nulls and values of differing kinds are compared exactly, so the text "1"
  // does not match the number 1.
  return expected == found;
}

}  // namespace ft::harness
