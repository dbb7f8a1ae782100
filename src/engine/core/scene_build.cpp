// Scene and prefab files to objects, objects to JSON, and deep copies.
//
// Object format (scene files hold {"objects": [OBJECT...]}, prefab files hold one OBJECT):
//   {"name": "Play", "tag": "Untagged", "layer": "UI" | 5, "active": true,
//    "position": [x, y, z], "rotation": [x, y, z] (Euler degrees), "scale": [x, y, z],
//    "prefab": "Coin",                         (optional: start from a copy of that prefab)
//    "overrides": {"Child/Grandchild@Type": {FIELD: VALUE}, "Child": {"active": false}},
//                                              (prefab copies only: fields of the copy's children)
//    "components": [{"type": "Button", "enabled": true, FIELD: VALUE, ...}],
//    "children": [OBJECT...]}
// References: "/Root/Child" (from the scene root, or from the prefab's root in a prefab file),
// "/Root/Child@Type" for a component. In a prefab file a path whose first name is not the prefab's
// root names an object of the scene the copy is built into (resolved once that scene is built; a
// copy made while the game runs looks in the active scene). Inside copies the engine also uses "./#i/#j"
// (child indexes from the copy's root), "@#k" (the k-th component) and "$ext:N" (an object outside the copy).
#include "engine/core/scene_build.h"

#include <charconv>

#include "engine/core/world_impl.h"
#include "platform/events.h"
#include "platform/log.h"

namespace ft {

namespace {

// Where in a file something was read. `pointer` is the JSON pointer from which ParsedJson finds
// the line; the other two are handed on to LoadError.
struct Location {
  std::string pointer;
  std::string objectPath;
  std::string field;
};

// A reference met while decoding, kept until the objects exist. `type` decides which of the two
// assign functions is set: assignObject when it is null, assignComponent otherwise.
struct PendingRef {
  std::string path;
  const ComponentType* type = nullptr;  // null: an object reference
  std::function<void(GameObject*)> assignObject;
  std::function<void(Component*)> assignComponent;
  // Copied at the time of decoding, because the context's own `where` has moved on when the
  // reference is resolved.
  Location where;
  const ParsedJson* src = nullptr;
  GameObject* localRoot = nullptr;  // for "./" paths and prefab-relative paths (null: the context's)
  bool prefabRelative = false;
  std::string via;  // where the prefab copy that made this reference sits, for error lines
};

// Joins the two phases of a build. While the Builder decodes, it moves `where` along and
// references pile up in `pending_`; resolve() runs once the tree stands, so a reference may point
// at an object that comes later in the file.
class BuildContext : public DecodeContext {
 public:
  BuildContext(World& w, Scene* scene) : w_(w), scene_(scene) {}

  // A prefab copy built inside another build hands its references to objects outside the prefab
  // to that build (`outer`); without one they are looked up in `outsideScene`, or, with neither,
  // left unchecked (a prefab checked on its own).
  BuildContext* outer = nullptr;
  std::string outerNote;
  const Scene* outsideScene = nullptr;

  void deferObject(const std::string& path, std::function<void(GameObject*)> assign) override {
    PendingRef r;
    r.path = path;
    r.assignObject = std::move(assign);
    fill(r);
    pending_.push_back(std::move(r));
  }
  void deferComponent(const std::string& path, const ComponentType& type,
                      std::function<void(Component*)> assign) override {
    PendingRef r;
    r.path = path;
    r.type = &type;
    r.assignComponent = std::move(assign);
    fill(r);
    pending_.push_back(std::move(r));
  }
  const void* findAsset(std::string_view kind, std::string_view name) override {
    return w_.pack().findAsset(kind, name);
  }

  [[noreturn]] void fail(const std::string& message) const { fail(where, src, message); }
  [[noreturn]] static void fail(const Location& at, const ParsedJson* src, const std::string& message) {
    throw LoadError(src ? src->origin : "<memory>", src ? src->lineOf(at.pointer) : 0, at.objectPath,
                    at.field, message);
  }

  // Resolves every deferred reference; the first that fails refuses the whole build.
  void resolve() {
    // Assignments may defer more (an event list's argument): go on until none are left.
    while (!pending_.empty()) {
      // Works on a batch of its own, since an assignment may append to `pending_`, and growing the
      // vector while looping over it would invalidate the loop. clear() is there because a
      // moved-from vector has no guaranteed content.
      auto batch = std::move(pending_);
      pending_.clear();
      for (auto& r : batch) resolveOne(r);
    }
  }

  // Takes over a reference of an inner prefab copy that points outside that prefab.
  void adopt(PendingRef r, const std::string& note) {
    // The inner prefab's root is dropped and this context's settings apply, so the path is now
    // read as if written here. `where` and `src` stay those of the prefab file: an error shows the
    // line there, and `via` tells which copy it came from.
    r.localRoot = nullptr;
    r.prefabRelative = prefabRelative;
    r.via = note;
    pending_.push_back(std::move(r));
  }

  Location where;
  const ParsedJson* src = nullptr;
  GameObject* localRoot = nullptr;
  bool prefabRelative = false;
  // Runs parallel to externalIds: entry N of both is the same object, and the raw pointer is used
  // only while the reference beside it is alive.
  std::vector<GameObject*> externals;  // "$ext:N" targets of a copy
  std::vector<Ref<Object>> externalIds;

 private:
  void fill(PendingRef& r) {
    r.where = where;
    r.src = src;
    r.localRoot = localRoot;
    r.prefabRelative = prefabRelative;
  }

  GameObject* findObject(const PendingRef& r, std::string_view path, std::string& why, bool& outside) {
    // A reference adopted from an inner copy has no root of its own and uses the context's.
    GameObject* localRootOfRef = r.localRoot ? r.localRoot : localRoot;
    if (path.rfind("$ext:", 0) == 0) {
      std::size_t n = 0;
      std::from_chars(path.data() + 5, path.data() + path.size(), n);
      // "$ext:2" is entry 2 of the list the copy encoder filled. The reference is tested first, as
      // the object may have been destroyed since.
      if (n < externals.size() && externalIds[n]) return externals[n];
      why = "the object it pointed at is gone";
      return nullptr;
    }
    if (path == "." || path.rfind("./", 0) == 0) {
      GameObject* o = localRootOfRef;
      // "." and "./" leave nothing to walk and mean the copy's root itself. "./#0/#2" goes to the
      // first child and then to its third.
      std::string_view rest = path.size() > 2 ? path.substr(2) : std::string_view{};
      while (o && !rest.empty()) {
        auto slash = rest.find('/');
        std::string_view seg = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        std::size_t i = 0;
        if (seg.size() > 1 && seg[0] == '#') {
          std::from_chars(seg.data() + 1, seg.data() + seg.size(), i);
          o = i < o->children().size() ? o->children()[i].get() : nullptr;
        } else {
          Transform* t = o->transform().find(seg);
          o = t ? &t->gameObject() : nullptr;
        }
      }
      if (!o) why = "no such object inside the copy";
      return o;
    }
    if (path.empty() || path.front() != '/') {
      why = "a path starts with '/'";
      return nullptr;
    }
    // "/Root/Child/Leaf" splits into first "Root" and rest "Child/Leaf"; the rest is empty when
    // the path names a root.
    std::string_view p = path.substr(1);
    auto slash = p.find('/');
    std::string_view first = p.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : p.substr(slash + 1);
    if (r.prefabRelative) {
      // "/Root/Child": the first part names the prefab's own root; any other first part names an
      // object of the scene the copy goes into.
      if (localRootOfRef && first == localRootOfRef->name()) {
        if (rest.empty()) return localRootOfRef;
        Transform* t = localRootOfRef->transform().find(rest);
        if (!t) why = "no such object in the prefab";
        return t ? &t->gameObject() : nullptr;
      }
      // Tells resolveOne that the path leaves the prefab. With an outer build it is handed on, and
      // with no scene to look in it is left unchecked, so `why` can stay empty in both cases.
      outside = true;
      if (outer || !outsideScene) return nullptr;
      if (GameObject* o = inScene(*outsideScene, first, rest)) return o;
      why = "no object at this path in the prefab (root '" +
            (localRootOfRef ? localRootOfRef->name() : std::string()) + "') or in the active scene";
      return nullptr;
    }
    // A scene path: references stay inside their own scene (kept objects are reached in code).
    if (scene_)
      if (GameObject* o = inScene(*scene_, first, rest)) return o;
    why = "no object at this path";
    return nullptr;
  }

  // Several roots may share a name, so a root without the child does not end the search: with two
  // roots "Enemy", "/Enemy/Gun" is found under the second if the first has no "Gun".
  static GameObject* inScene(const Scene& s, std::string_view first, std::string_view rest) {
    for (auto& root : s.roots) {
      if (root->name() != first) continue;
      if (rest.empty()) return root.get();
      if (Transform* t = root->transform().find(rest)) return &t->gameObject();
    }
    return nullptr;
  }

  void resolveOne(PendingRef& r) {
    std::string path = r.path, typeName;
    // "/Root/Play@Button" becomes the path "/Root/Play" and the type name "Button". `r.path` stays
    // whole, for error texts and for handing on.
    if (auto at = path.find('@'); at != std::string::npos) {
      typeName = path.substr(at + 1);
      path.resize(at);
    }
    std::string why;
    bool outside = false;
    GameObject* o = findObject(r, path, why, outside);
    // Must come before the failure below: not found here only means that the outer build has to
    // look. `r` is moved away, hence the return.
    if (!o && outside && outer) {
      outer->adopt(std::move(r), outerNote);
      return;
    }
    if (!o && outside && !outsideScene) return;  // a prefab checked on its own: the scenes check these
    if (!o) fail(r.where, r.src, "unresolved reference '" + r.path + "': " + why + r.via);
    try {
      if (!r.type) {
        if (!typeName.empty())
          fail(r.where, r.src, "'" + r.path + "' names a component where an object is expected");
        r.assignObject(o);
        return;
      }
      Component* c = nullptr;
      // "@#2" picks the third component by position, which stays exact when an object holds
      // several of one type.
      if (typeName.size() > 1 && typeName[0] == '#') {
        std::size_t k = 0;
        std::from_chars(typeName.data() + 1, typeName.data() + typeName.size(), k);
        if (k < o->components().size()) c = o->components()[k].get();
      } else if (!typeName.empty()) {
        const ComponentType* t = findComponentType(typeName);
        if (!t) fail(r.where, r.src, "unknown component type '" + typeName + "' in '" + r.path + "'");
        c = o->getComponent(*t);
      } else {
        c = o->getComponent(*r.type);
      }
      if (!c)
        fail(r.where, r.src,
             "unresolved reference '" + r.path + "': the object has no " +
                 (typeName.empty() ? r.type->name : typeName) + r.via);
      // The type or position in the path need not fit the field; this test keeps a component of
      // another type out of assignComponent.
      if (!c->type().isA(*r.type))
        fail(r.where, r.src, "'" + r.path + "' is a " + c->type().name + ", not a " + r.type->name + r.via);
      r.assignComponent(c);
    } catch (const DecodeError& e) {
      // An assign function may still refuse the value with a DecodeError, which carries no place
      // in the file; the saved one is added here.
      fail(r.where, r.src, e.what());
    }
  }

  World& w_;
  Scene* scene_;
  std::vector<PendingRef> pending_;
};

std::string childPointer(const std::string& p, const std::string& key) {
  return p + "/" + key;
}

// Declared ahead because the two call each other: Builder::object makes nested prefab copies with
// it, and it runs a Builder of its own.
std::unique_ptr<GameObject> buildPrefabIn(World& w, const Prefab& prefab, BuildContext* outer,
                                          std::string outerNote, OutsideRefs outside);

// Turns JSON into live objects, depth first. It sets ctx_.where before each step, and both fail()
// and the deferred references take their place in the file from it, so a new step has to set it
// too.
class Builder {
 public:
  Builder(World& w, BuildContext& ctx) : w_(w), ctx_(ctx) {}

  // Returns the object with its children but attached to nothing; the caller places it in a parent
  // or scene. The order matters: prefab copy, own keys, components, children, then overrides, each
  // working on what came before.
  std::unique_ptr<GameObject> object(const json& j, const std::string& pointer,
                                     const std::string& parentPath) {
    ctx_.where = {pointer, parentPath, ""};
    if (!j.is_object()) ctx_.fail("an object is written as {\"name\": ...}");
    auto nameIt = j.find("name");
    if (nameIt == j.end() || !nameIt->is_string()) {
      ctx_.where.field = "name";
      ctx_.fail("every object has a \"name\" text");
    }
    std::string name = nameIt->get<std::string>();
    std::string path = parentPath + "/" + name;

    std::unique_ptr<GameObject> o;
    const Prefab* prefab = nullptr;
    if (auto pf = j.find("prefab"); pf != j.end()) {
      ctx_.where = {childPointer(pointer, "prefab"), path, "prefab"};
      if (!pf->is_string()) ctx_.fail("expected the name of a prefab");
      prefab = w_.pack().prefab(pf->get<std::string>());
      if (!prefab) ctx_.fail("unknown prefab '" + pf->get<std::string>() + "'");
      // Names the file and line that asked for the copy, as an unresolved reference inside the
      // prefab would otherwise show only the prefab's own file.
      std::string note = " (in the copy of prefab '" + prefab->name + "' at " +
                         (ctx_.src ? ctx_.src->origin : std::string("<memory>")) + ":" +
                         std::to_string(ctx_.src ? ctx_.src->lineOf(pointer) : 0) + " " + path + ")";
      // The copy comes back with its inner references resolved; those that leave the prefab have
      // been passed to ctx_. As an outer context is given, the last argument has no effect.
      o = buildPrefabIn(w_, *prefab, &ctx_, std::move(note), OutsideRefs::LeftUnchecked);
      prefabRoots.push_back(o.get());
    } else {
      o = WorldImpl::newObject(w_, name);
    }
    // A copy takes the name written here in place of the prefab root's. Its own "/Root/..."
    // references are resolved by then, so renaming does not break them.
    o->setName(name);
    GameObject& obj = *o;
    // The first object of a context becomes its root, and children find it set. buildScene clears
    // it for each top object.
    if (!ctx_.localRoot) ctx_.localRoot = &obj;

    for (auto& [key, value] : j.items()) {
      ctx_.where = {childPointer(pointer, key), path, key};
      if (key == "name" || key == "prefab" || key == "components" || key == "children" || key == "overrides")
        continue;
      objectField(obj, key, value);
    }

    if (auto cs = j.find("components"); cs != j.end()) {
      ctx_.where = {childPointer(pointer, "components"), path, "components"};
      if (!cs->is_array()) ctx_.fail("expected a list of components");
      for (std::size_t i = 0; i < cs->size(); ++i)
        component(obj, (*cs)[i], childPointer(childPointer(pointer, "components"), std::to_string(i)), path);
    }
    if (auto ch = j.find("children"); ch != j.end()) {
      ctx_.where = {childPointer(pointer, "children"), path, "children"};
      if (!ch->is_array()) ctx_.fail("expected a list of objects");
      for (std::size_t i = 0; i < ch->size(); ++i) {
        auto child =
            object((*ch)[i], childPointer(childPointer(pointer, "children"), std::to_string(i)), path);
        w_.internals().attach(std::move(child), &obj, nullptr);
      }
    }
    // Last, so that the overrides find the children and components in place, those added by this
    // entry included.
    if (auto ov = j.find("overrides"); ov != j.end())
      overrides(obj, prefab, *ov, childPointer(pointer, "overrides"), path);
    return o;
  }

  void component(GameObject& obj, const json& j, const std::string& pointer, std::string path) {
    ctx_.where = {pointer, path, ""};
    if (!j.is_object()) ctx_.fail("a component is written as {\"type\": ...}");
    auto typeIt = j.find("type");
    if (typeIt == j.end() || !typeIt->is_string()) {
      ctx_.where.field = "type";
      ctx_.fail("every component has a \"type\" text");
    }
    std::string typeName = typeIt->get<std::string>();
    ctx_.where = {childPointer(pointer, "type"), path, "type"};
    const ComponentType* type = findComponentType(typeName);
    if (!type) ctx_.fail("unknown component type '" + typeName + "'");
    if (type == &componentType<Transform>())
      ctx_.fail("the transform is set by position, rotation and scale");
    path += "@" + typeName;
    // On a prefab copy, a listed component that the copy has already is changed, not added.
    Component* c = obj.getComponent(*type);
    // On a plain object each entry adds a component, even if one of that type is there already.
    if (!c || !fromPrefab(obj)) {
      try {
        c = &obj.addComponent(*type);
      } catch (const DecodeError& e) {
        ctx_.fail(e.what());
      }
    }
    for (auto& [key, value] : j.items()) {
      if (key == "type") continue;
      ctx_.where = {childPointer(pointer, key), path, key};
      componentField(*c, *type, key, value);
    }
  }

  std::vector<const GameObject*> prefabRoots;

 private:
  // One key of an object other than its name, prefab, components and children (ctx_.where is set).
  void objectField(GameObject& obj, const std::string& key, const json& value) {
    if (key == "tag") {
      if (!value.is_string()) ctx_.fail("expected a text");
      if (!w_.settings().hasTag(value.get<std::string>()))
        ctx_.fail("unknown tag '" + value.get<std::string>() + "' (tags are listed in project.json)");
      obj.setTag(value.get<std::string>());
    } else if (key == "layer") {
      // -1 stands for "no layer": the number 40 becomes -1 through value_or, and a value that is
      // neither number nor text leaves it at -1. The range test below refuses both.
      int layer = -1;
      if (value.is_number_integer())
        layer = wholeNumberIn(value, 0, 31).value_or(-1);
      else if (value.is_string())
        layer = w_.settings().layerByName(value.get<std::string>());
      if (layer < 0 || layer > 31) ctx_.fail("unknown layer " + value.dump());
      obj.setLayer(layer);
    } else if (key == "active") {
      if (!value.is_boolean()) ctx_.fail("expected true or false, got " + value.dump());
      WorldImpl::setActiveRaw(obj, value.get<bool>());
    } else if (key == "position" || key == "rotation" || key == "scale") {
      glm::vec3 v;
      try {
        detail::vec3Desc().decode(&v, value, ctx_);
      } catch (const DecodeError& e) {
        ctx_.fail(e.what());
      }
      if (key == "position")
        obj.transform().setLocalPosition(v);
      else if (key == "rotation")
        obj.transform().setLocalEulerAngles(v);
      else
        obj.transform().setLocalScale(v);
    } else {
      ctx_.where.field = "";
      ctx_.fail("unknown key '" + key + "' of an object");
    }
  }

  // One field of a component, "enabled" included (ctx_.where is set).
  void componentField(Component& c, const ComponentType& type, const std::string& key, const json& value) {
    // Handled before the lookup, so a type's own field called "enabled" is not reached from here.
    if (key == "enabled") {
      if (!value.is_boolean()) ctx_.fail("expected true or false, got " + value.dump());
      WorldImpl::setEnabledRaw(c, value.get<bool>());
      return;
    }
    // Finds inherited fields too. One with an address is decoded in place, one with only a setter
    // goes through it, and one with neither is read-only.
    const FieldDesc* f = type.findField(key);
    if (!f) ctx_.fail("unknown field of " + type.name);
    try {
      if (f->address)
        f->type->decode(f->address(&c), value, ctx_);
      else if (f->set)
        f->set(&c, value, ctx_);
      else
        ctx_.fail("the field is read-only");
    } catch (const DecodeError& e) {
      ctx_.fail(e.what());
    }
  }

  // "overrides": {"Child/Grandchild@Type": {FIELD: VALUE, ...}, "Child": {"active": false}}: fields
  // of objects and components inside a prefab copy, by path from the copy's root.
  void overrides(GameObject& obj, const Prefab* prefab, const json& ov, const std::string& pointer,
                 const std::string& path) {
    ctx_.where = {pointer, path, "overrides"};
    if (!prefab)
      ctx_.fail("overrides change the insides of a prefab copy, and this object names no \"prefab\"");
    if (!ov.is_object()) ctx_.fail("expected {\"Child/Path@Type\": {FIELD: VALUE, ...}, ...}");
    for (auto& [key, fields] : ov.items()) {
      // The key holds slashes of its own, which would count as steps of the pointer;
      // jsonPointerToken makes it one step.
      std::string p = pointer + "/" + jsonPointerToken(key);
      // "Arm/Hand@Button" gives rel "Arm/Hand" and type "Button". The copy's root is written ".",
      // or ".@Button" for its component; "@Button" alone leaves rel empty and is refused.
      std::string rel = key, typeName;
      if (auto at = rel.find('@'); at != std::string::npos) {
        typeName = rel.substr(at + 1);
        rel.resize(at);
      }
      std::string target = rel == "." ? path : path + "/" + rel;
      std::string firstField = fields.is_object() && !fields.empty() ? fields.begin().key() : "";
      ctx_.where = {p, typeName.empty() ? target : target + "@" + typeName, firstField};
      if (rel.empty() || rel.front() == '/' || rel.back() == '/')
        ctx_.fail("an override names a path inside the copy, from its root: \"Child/Grandchild[@Type]\"");
      if (!fields.is_object() || fields.empty())
        ctx_.fail("an override lists the fields it changes: {FIELD: VALUE}");
      Transform* t = rel == "." ? &obj.transform() : obj.transform().find(rel);
      if (!t)
        ctx_.fail("the override matches nothing: the copy of prefab '" + prefab->name + "' has no '" + rel +
                  "'");
      GameObject& into = t->gameObject();
      if (typeName.empty()) {
        for (auto& [f, v] : fields.items()) {
          ctx_.where = {p + "/" + jsonPointerToken(f), target, f};
          if (f == "name" || f == "prefab" || f == "components" || f == "children" || f == "overrides")
            ctx_.fail("an override changes fields; '" + f + "' is written in the prefab");
          objectField(into, f, v);
        }
        continue;
      }
      const ComponentType* type = findComponentType(typeName);
      if (!type) ctx_.fail("unknown component type '" + typeName + "'");
      Component* c = into.getComponent(*type);
      if (!c)
        ctx_.fail("the override matches nothing: '" + rel + "' in the copy of prefab '" + prefab->name +
                  "' has no " + typeName);
      for (auto& [f, v] : fields.items()) {
        ctx_.where = {p + "/" + jsonPointerToken(f), target + "@" + typeName, f};
        if (f == "type") ctx_.fail("an override changes fields; the type is named in its path");
        componentField(*c, *type, f, v);
      }
    }
  }

  bool fromPrefab(const GameObject& o) const {
    for (auto* r : prefabRoots)
      if (r == &o) return true;
    return false;
  }
  World& w_;
  BuildContext& ctx_;
};

}  // namespace

// Friend access for the builder: GameObject's private parts are reached through WorldImpl.
void buildScene(World& w, Scene& into, const ParsedJson& src) {
  BuildContext ctx(w, &into);
  ctx.src = &src;
  const json& top = src.value;
  ctx.where = {"", "", ""};
  if (!top.is_object()) ctx.fail("a scene file holds {\"objects\": [...]}");
  // An unknown key is an error, so that a stray or misspelt one is reported and not passed over.
  for (auto& [key, value] : top.items())
    if (key != "objects") {
      ctx.where = {"/" + key, "", ""};
      ctx.fail("unknown key '" + key + "' of a scene");
    }
  auto objs = top.find("objects");
  if (objs == top.end() || !objs->is_array()) {
    ctx.where = {"/objects", "", "objects"};
    ctx.fail("a scene file holds a list \"objects\"");
  }
  Builder b(w, ctx);
  for (std::size_t i = 0; i < objs->size(); ++i) {
    // Each top object is the root for its own "./" paths.
    ctx.localRoot = nullptr;
    auto o = b.object((*objs)[i], "/objects/" + std::to_string(i), "");
    // Attached before anything is resolved, since resolving searches into.roots. If a later object
    // fails, the earlier ones are in `into` already.
    w.internals().attach(std::move(o), nullptr, &into);
  }
  ctx.localRoot = nullptr;
  ctx.resolve();
}

namespace {
std::unique_ptr<GameObject> buildPrefabIn(World& w, const Prefab& prefab, BuildContext* outer,
                                          std::string outerNote, OutsideRefs outside) {
  // A prefab that contains itself would never end.
  static int depth = 0;
  // The destructor counts down on a throw too, so a failed build does not leave `depth` raised for
  // the next.
  struct Depth {
    Depth() { ++depth; }
    ~Depth() { --depth; }
  } guard;
  // The count includes this call: 16 nested builds pass, the 17th is refused. It is one plain
  // static shared by all builds, so they must not run on several threads at once.
  if (depth > 16)
    throw LoadError(prefab.source.origin, prefab.source.lineOf(""), prefab.name, "prefab",
                    "prefabs nest more than 16 deep (does the prefab contain itself?)");
  BuildContext ctx(w, nullptr);
  ctx.src = &prefab.source;
  // Has to be set before the Builder runs, because each reference copies it when it is deferred.
  ctx.prefabRelative = true;
  ctx.outer = outer;
  ctx.outerNote = std::move(outerNote);
  // Only an outermost build looks outside by itself; an inner one hands such references to
  // `outer`.
  if (!outer && outside == OutsideRefs::InActiveScene) ctx.outsideScene = &w.activeScene();
  Builder b(w, ctx);
  auto root = b.object(prefab.source.value, "", "");
  ctx.localRoot = root.get();
  ctx.resolve();
  return root;
}
}  // namespace

std::unique_ptr<GameObject> buildPrefab(World& w, const Prefab& prefab, OutsideRefs outside) {
  return buildPrefabIn(w, prefab, nullptr, "", outside);
}

namespace {
// Writes references relative to the copied tree, or as identities outside it.
class CopyEncoder : public EncodeContext {
 public:
  explicit CopyEncoder(const GameObject& root) : root_(root) {}
  json objectRef(const GameObject* o) override {
    if (!o) return nullptr;
    std::string rel;
    if (relative(*o, rel)) return rel;
    // Each use gets an entry of its own, even for the same object, and the number written is its
    // index: the first outside reference is "$ext:0".
    externals.push_back(const_cast<GameObject*>(o));
    return "$ext:" + std::to_string(externals.size() - 1);
  }
  json componentRef(const Component* c) override {
    if (!c) return nullptr;
    const GameObject& o = c->gameObject();
    std::size_t k = 0;
    for (; k < o.components().size(); ++k)
      if (o.components()[k].get() == c) break;
    // Not null, since &o is not, so it can be read as text. The result looks like "./#0@#2" or
    // "$ext:1@#0".
    json base = objectRef(&o);
    return base.get<std::string>() + "@#" + std::to_string(k);
  }
  std::vector<GameObject*> externals;

 private:
  bool relative(const GameObject& o, std::string& out) const {
    std::vector<std::size_t> idx;
    const GameObject* x = &o;
    // Climbs to the root, noting the sibling index at each level; the list is leaf first and is
    // therefore written backwards. The second child of the root's first child gives "./#0/#1", the
    // root itself ".". Running out of parents before meeting the root means the object is outside.
    while (x && x != &root_) {
      const Transform* p = x->transform().parent();
      if (!p) return false;
      idx.push_back(std::size_t(x->transform().siblingIndex()));
      x = &p->gameObject();
    }
    if (!x) return false;
    out = ".";
    for (auto it = idx.rbegin(); it != idx.rend(); ++it) out += "/#" + std::to_string(*it);
    return true;
  }
  const GameObject& root_;
};

// Writes references as scene paths (for tools).
class PathEncoder : public EncodeContext {
 public:
  json objectRef(const GameObject* o) override { return o ? json(o->path()) : json(nullptr); }
  json componentRef(const Component* c) override {
    return c ? json(c->gameObject().path() + "@" + c->type().name) : json(nullptr);
  }
};

// With omitDefaults the text is short, for tools; without it the values are written even when they
// are defaults, for copies. One `ctx` runs through the whole tree, so the numbers of outside
// references go on counting from child to child.
json encodeObject(const GameObject& o, EncodeContext& ctx, bool omitDefaults) {
  json j = json::object();
  j["name"] = o.name();
  if (!omitDefaults || o.tag() != "Untagged") j["tag"] = o.tag();
  if (!omitDefaults || o.layer() != 0) j["layer"] = o.layer();
  if (!omitDefaults || !o.activeSelf()) j["active"] = o.activeSelf();
  const Transform& t = o.transform();
  auto v3 = [](glm::vec3 v) { return json::array({v.x, v.y, v.z}); };
  if (!omitDefaults || t.localPosition() != glm::vec3(0)) j["position"] = v3(t.localPosition());
  // glm::quat takes w first: (1, 0, 0, 0) is the identity, no rotation.
  if (!omitDefaults || t.localRotation() != glm::quat(1, 0, 0, 0)) j["rotation"] = v3(t.localEulerAngles());
  if (!omitDefaults || t.localScale() != glm::vec3(1)) j["scale"] = v3(t.localScale());
  json comps = json::array();
  for (auto& c : o.components()) {
    // The transform is written as position, rotation and scale above. It still counts in the
    // positions that componentRef writes.
    if (c.get() == &o.transform()) continue;
    json cj = json::object();
    cj["type"] = c->type().name;
    if (!c->enabled()) cj["enabled"] = false;
    std::vector<const ComponentType*> chain;
    for (const ComponentType* ty = &c->type(); ty; ty = ty->base) chain.push_back(ty);
    json defaults;
    // A new component supplies the default values. They are encoded with PathEncoder, the form
    // writeObject uses too, so that references compare alike. A type without a `create` function
    // leaves `defaults` null, and its serialized fields are all written.
    if (omitDefaults && c->type().create) {
      auto fresh = c->type().create();
      PathEncoder pe;
      for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        defaults.update(detail::encodeFields((*it)->fields, fresh.get(), pe, true));
    }
    // Base types come first and the most derived last, so that of two fields with one name the
    // derived one wins, as in findField.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      json fields = detail::encodeFields((*it)->fields, c.get(), ctx, true);
      for (auto& [k, v] : fields.items())
        if (!omitDefaults || !defaults.contains(k) || defaults[k] != v) cj[k] = v;
    }
    comps.push_back(std::move(cj));
  }
  if (!comps.empty()) j["components"] = std::move(comps);
  json kids = json::array();
  for (auto& ch : o.children()) kids.push_back(encodeObject(*ch, ctx, omitDefaults));
  if (!kids.empty()) j["children"] = std::move(kids);
  return j;
}
}  // namespace

json writeObject(const GameObject& o) {
  PathEncoder pe;
  return encodeObject(o, pe, true);
}

json toSceneJson(const GameObject& o) {
  return writeObject(o);
}

std::unique_ptr<GameObject> cloneTree(World& w, const GameObject& original) {
  CopyEncoder enc(original);
  // Copies go through the file format: of a component's fields only those marked as serialized are
  // carried over, and others keep what a new component starts with.
  json j = encodeObject(original, enc, false);
  ParsedJson src;
  src.origin = "copy of " + original.path();
  src.value = std::move(j);
  BuildContext ctx(w, nullptr);
  ctx.src = &src;
  for (auto* e : enc.externals) {
    ctx.externals.push_back(e);
    // Taken before building, so that an outside object destroyed before resolve() is noticed and
    // not reached by its raw pointer.
    ctx.externalIds.emplace_back(e);
  }
  Builder b(w, ctx);
  // The encoder writes no "prefab" key, so a copy of a prefab instance is built from its present
  // state and not from the prefab.
  auto root = b.object(src.value, "", "");
  ctx.localRoot = root.get();
  ctx.resolve();
  return root;
}

}  // namespace ft
