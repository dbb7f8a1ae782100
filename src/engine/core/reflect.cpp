// Reflection tables and the JSON codecs of the basic value types.
#include "platform/reflect.h"

#include <cmath>
#include <map>

#include "platform/log.h"
#include "platform/world.h"

namespace ft {

// ---- component types ---------------------------------------------------------------------------

namespace {
// The map is built on the first call, so a type that registers during static initialization finds
// it ready whatever file is initialized first. std::less<> lets findComponentType search with a
// string_view without making a std::string.
std::map<std::string, ComponentType*, std::less<>>& typeRegistry() {
  static std::map<std::string, ComponentType*, std::less<>> r;
  return r;
}
}  // namespace

// Stores the address, not a copy, so the ComponentType must outlive the lookups that follow.
void registerComponentType(ComponentType& type) {
  auto& r = typeRegistry();
  // emplace leaves an existing entry alone: the first type keeps the name, and a different one
  // under the same name is logged and left out. Registering the same object again changes nothing
  // and is silent.
  auto [it, inserted] = r.emplace(type.name, &type);
  if (!inserted && it->second != &type) log::error("component type '{}' is registered twice", type.name);
}

const ComponentType* findComponentType(std::string_view name) {
  auto& r = typeRegistry();
  auto it = r.find(name);
  return it == r.end() ? nullptr : it->second;
}

std::vector<const ComponentType*> allComponentTypes() {
  std::vector<const ComponentType*> out;
  for (auto& [n, t] : typeRegistry()) out.push_back(t);
  return out;
}

// Searches this type first and then each base, so a field of a derived type hides one of the same
// name further up. The result points into a `fields` vector and stays valid only while that vector
// is unchanged.
const FieldDesc* ComponentType::findField(std::string_view n) const {
  for (const ComponentType* t = this; t; t = t->base)
    for (auto& f : t->fields)
      if (f.name == n) return &f;
  return nullptr;
}

const FieldDesc* ComponentType::findStaticField(std::string_view n) const {
  for (const ComponentType* t = this; t; t = t->base)
    for (auto& f : t->staticFields)
      if (f.name == n) return &f;
  return nullptr;
}

// Goes by the name alone: of two methods with one name in the same type the first listed is
// returned, whatever their parameters.
const MethodDesc* ComponentType::findMethod(std::string_view n) const {
  for (const ComponentType* t = this; t; t = t->base)
    for (auto& m : t->methods)
      if (m.name == n) return &m;
  return nullptr;
}

// Compares addresses, not names, and counts a type as its own kind: isA(*this) is true.
bool ComponentType::isA(const ComponentType& other) const {
  for (const ComponentType* t = this; t; t = t->base)
    if (t == &other) return true;
  return false;
}

// ---- methods -------------------------------------------------------------------------------------

std::string ParamDesc::typeName() const {
  switch (kind) {
    case ParamKind::Bool:
      return "bool";
    case ParamKind::Int:
      return "int";
    case ParamKind::Float:
      return "float";
    case ParamKind::String:
      return "string";
    case ParamKind::Object:
      return "object";
    case ParamKind::Component:
      return component && !component->name.empty() ? component->name : "component";
  }
  return "?";
}

// A method "add" with an Int and a String parameter gives "add(int, string)", one without
// parameters "add()".
std::string MethodDesc::signature() const {
  std::string s = name + "(";
  for (std::size_t i = 0; i < params.size(); ++i) s += (i ? ", " : "") + params[i].typeName();
  return s + ")";
}

namespace {
std::string countOf(std::size_t n) {
  return n == 0 ? "no argument" : n == 1 ? "1 argument" : std::to_string(n) + " arguments";
}

// Why `a`, written in a file, is no value for `p` (an empty text when it is one).
std::string misfit(const ParamDesc& p, const Arg& a) {
  // No conversion is tried here, unlike in the argTo... functions: the text "5" is refused for an
  // Int parameter although argToInt would read it as 5. A `break` leads to the message at the end;
  // a `return {}` accepts.
  const auto& v = a.value;
  switch (p.kind) {
    case ParamKind::Bool:
      if (std::holds_alternative<bool>(v)) return {};
      break;
    case ParamKind::Int:
      if (std::holds_alternative<int>(v)) return {};
      break;
    case ParamKind::Float:
      if (std::holds_alternative<int>(v) || std::holds_alternative<double>(v)) return {};
      break;
    case ParamKind::String:
      if (std::holds_alternative<std::string>(v)) return {};
      break;
    case ParamKind::Object:
    case ParamKind::Component: {
      if (a.empty()) return {};  // null: no object
      GameObject* o = nullptr;
      // Either kind of reference is reduced to its object, because a Component parameter is
      // checked against what that object holds and not against the component named.
      if (auto* r = std::get_if<Ref<GameObject>>(&v))
        o = r->get();
      else if (auto* c = std::get_if<Ref<Component>>(&v))
        o = *c ? &(*c)->gameObject() : nullptr;
      else
        return "expected {\"object\": PATH}, got " + a.describe();
      // Checked only when there is an object and the parameter names a type; a reference whose
      // object is gone passes like null.
      if (p.kind == ParamKind::Component && o && p.component && !o->getComponent(*p.component))
        return o->path() + " has no " + p.typeName();
      return {};
    }
  }
  return "expected " +
         std::string(p.kind == ParamKind::Bool    ? "true or false"
                     : p.kind == ParamKind::Int   ? "a whole number"
                     : p.kind == ParamKind::Float ? "a number"
                                                  : "a text") +
         ", got " + a.describe();
}
}  // namespace

// Stricter than call(): the count must match exactly and the kinds must fit. Returns the first
// problem found, or an empty text when the arguments fit.
std::string MethodDesc::mismatch(std::span<const Arg> args) const {
  if (args.size() != params.size())
    return signature() + " takes " + countOf(params.size()) + ", given " + std::to_string(args.size());
  for (std::size_t i = 0; i < args.size(); ++i)
    if (std::string why = misfit(params[i], args[i]); !why.empty())
      return signature() + ": argument " + std::to_string(i + 1) + ": " + why;
  return {};
}

// Only a surplus of arguments is refused here; with fewer, the shorter span goes on to `invoke`.
json MethodDesc::call(Component& self, std::span<const Arg> args) const {
  if (args.size() > params.size())
    throw DecodeError(signature() + " takes " + countOf(params.size()) + ", given " +
                      std::to_string(args.size()));
  try {
    return invoke(self, args);
  } catch (const DecodeError& e) {
    throw DecodeError(signature() + ": " + e.what());
  }
}

// An empty Arg means "no argument", so it becomes an empty span and not a span holding one empty
// value. Otherwise the span points at the caller's `arg`, which has to live until the call
// returns.
json MethodDesc::call(Component& self, const Arg& arg) const {
  if (arg.empty()) return call(self, std::span<const Arg>());
  return call(self, std::span<const Arg>(&arg, 1));
}

namespace detail {
void badArgument(std::size_t i, const std::string& why) {
  throw DecodeError("argument " + std::to_string(i + 1) + ": " + why);
}
}  // namespace detail

// ---- arguments -----------------------------------------------------------------------------------

std::string Arg::describe() const {
  return std::visit(
      [](auto& v) -> std::string {
        using V = std::decay_t<decltype(v)>;
        // One branch is compiled per alternative; the last `else` is the component reference,
        // giving text such as "/Root/Play@Button". References are tested before use, so a dead one
        // still has a description.
        if constexpr (std::is_same_v<V, std::monostate>)
          return "nothing";
        else if constexpr (std::is_same_v<V, bool>)
          return v ? "true" : "false";
        else if constexpr (std::is_same_v<V, int>)
          return std::to_string(v);
        else if constexpr (std::is_same_v<V, double>)
          return fmt::format("{}", v);
        else if constexpr (std::is_same_v<V, std::string>)
          return "\"" + v + "\"";
        else if constexpr (std::is_same_v<V, Ref<GameObject>>)
          return v ? v->path() : "a destroyed object";
        else
          return v ? v->gameObject().path() + "@" + v->type().name : "a destroyed component";
      },
      value);
}

Arg Arg::fromJson(const json& j) {
  if (j.is_null()) return Arg();
  if (j.is_boolean()) return Arg(j.get<bool>());
  // Must come before is_number(), which is true for whole numbers as well and would turn 5 into a
  // double.
  if (j.is_number_integer()) return Arg(int(j.get<int64_t>()));
  if (j.is_number()) return Arg(j.get<double>());
  if (j.is_string()) return Arg(j.get<std::string>());
  throw DecodeError("an argument is a number, a string, a boolean or {\"object\": PATH}");
}

namespace detail {

// Converts as far as it can: 2.9 loses its fraction and gives 2, true gives 1, and an empty Arg
// gives 0.
int argToInt(const Arg& a) {
  if (auto* i = std::get_if<int>(&a.value)) return *i;
  if (auto* d = std::get_if<double>(&a.value)) return int(*d);
  if (auto* b = std::get_if<bool>(&a.value)) return *b ? 1 : 0;
  if (auto* s = std::get_if<std::string>(&a.value)) {
    try {
      std::size_t used = 0;
      int v = std::stoi(*s, &used);
      // The whole text must be the number: "12" is read fully, while "12px" stops after 2 of 4
      // characters and ends in the error below. What stoi throws for no digits or too large a
      // value is swallowed to reach that same error.
      if (used == s->size()) return v;
    } catch (...) {
    }
  }
  if (a.empty()) return 0;
  throw DecodeError("expected a whole number, got " + a.describe());
}

double argToDouble(const Arg& a) {
  if (auto* i = std::get_if<int>(&a.value)) return *i;
  if (auto* d = std::get_if<double>(&a.value)) return *d;
  if (auto* s = std::get_if<std::string>(&a.value)) {
    try {
      std::size_t used = 0;
      double v = std::stod(*s, &used);
      if (used == s->size()) return v;
    } catch (...) {
    }
  }
  if (a.empty()) return 0;
  throw DecodeError("expected a number, got " + a.describe());
}

// Whole numbers other than 0 are true. Of texts only the exact "true" and "false" count, and a
// double is refused.
bool argToBool(const Arg& a) {
  if (auto* b = std::get_if<bool>(&a.value)) return *b;
  if (auto* i = std::get_if<int>(&a.value)) return *i != 0;
  if (auto* s = std::get_if<std::string>(&a.value)) {
    if (*s == "true") return true;
    if (*s == "false") return false;
  }
  if (a.empty()) return false;
  throw DecodeError("expected true or false, got " + a.describe());
}

std::string argToString(const Arg& a) {
  if (auto* s = std::get_if<std::string>(&a.value)) return *s;
  if (a.empty()) return {};
  if (auto* i = std::get_if<int>(&a.value)) return std::to_string(*i);
  if (auto* d = std::get_if<double>(&a.value)) return fmt::format("{}", *d);
  if (auto* b = std::get_if<bool>(&a.value)) return *b ? "true" : "false";
  throw DecodeError("expected a text, got " + a.describe());
}

// A component stands for the object it sits on, and a text is taken as a path. The path needs a
// current World: without one the text falls through to the checks below.
GameObject* argToObject(const Arg& a) {
  if (auto* o = std::get_if<Ref<GameObject>>(&a.value)) return o->get();
  if (auto* c = std::get_if<Ref<Component>>(&a.value)) return *c ? &(*c)->gameObject() : nullptr;
  if (auto* s = std::get_if<std::string>(&a.value))
    if (World* w = World::currentOrNull()) return w->findByPath(*s);
  if (a.empty()) return nullptr;
  throw DecodeError("expected an object, got " + a.describe());
}

// Does not throw: anything but a component reference gives null, a reference to a GameObject
// included, so the caller has to tell the cases apart.
Component* argToComponent(const Arg& a) {
  if (auto* c = std::get_if<Ref<Component>>(&a.value)) return c->get();
  return nullptr;
}

// ---- basic value types ---------------------------------------------------------------------------

namespace {
// The codec functions work on untyped pointers, so `p` must point at a real T. Each check comes
// before the write, so a refused value leaves the field as it was.
template <class T>
TypeDesc scalar(Kind k, const char* name) {
  TypeDesc t;
  t.kind = k;
  t.name = name;
  t.encode = [](const void* p, EncodeContext&) -> json { return *static_cast<const T*>(p); };
  t.decode = [name](void* p, const json& j, DecodeContext&) {
    if constexpr (std::is_same_v<T, bool>) {
      if (!j.is_boolean()) throw DecodeError(std::string("expected true or false, got ") + j.dump());
      *static_cast<T*>(p) = j.get<bool>();
    } else if constexpr (std::is_same_v<T, int>) {
      if (!j.is_number_integer()) throw DecodeError(std::string("expected a whole number, got ") + j.dump());
      // A JSON integer can be wider than int: 3000000000 is refused here instead of being cut down
      // to 32 bits.
      auto v = wholeNumberIn(j, INT32_MIN, INT32_MAX);
      if (!v) throw DecodeError("number out of range: " + j.dump());
      *static_cast<T*>(p) = *v;
    } else if constexpr (std::is_floating_point_v<T>) {
      if (!j.is_number()) throw DecodeError(std::string("expected a number, got ") + j.dump());
      T v = j.get<T>();
      // A number such as 1e300 fits a double but not a float; the test stops the infinity the
      // conversion can yield from reaching the field.
      if (!std::isfinite(v)) throw DecodeError("number out of range: " + j.dump());
      *static_cast<T*>(p) = v;
    } else {
      if (!j.is_string()) throw DecodeError(std::string("expected a text, got ") + j.dump());
      *static_cast<T*>(p) = j.get<std::string>();
    }
    (void)name;
  };
  return t;
}

template <int N, class V>
TypeDesc vector(Kind k, const char* name) {
  TypeDesc t;
  t.kind = k;
  t.name = name;
  t.encode = [](const void* p, EncodeContext&) -> json {
    const V& v = *static_cast<const V*>(p);
    json a = json::array();
    for (int i = 0; i < N; ++i) a.push_back(v[i]);
    return a;
  };
  t.decode = [](void* p, const json& j, DecodeContext&) {
    if (!j.is_array() || j.size() != N ||
        !std::all_of(j.begin(), j.end(), [](auto& e) { return e.is_number(); }))
      throw DecodeError("expected a list of " + std::to_string(N) + " numbers, got " + j.dump());
    // Decoded into a local first, so a bad third number does not leave the field half changed.
    V v{};
    for (int i = 0; i < N; ++i) {
      v[i] = j[i].template get<float>();
      if (!std::isfinite(v[i])) throw DecodeError("number out of range: " + j[i].dump());
    }
    *static_cast<V*>(p) = v;
  };
  return t;
}
}  // namespace

// This and the descriptors below are built once, on first use, and each call returns the same
// object, so the reference can be kept.
const TypeDesc& boolDesc() {
  static const TypeDesc d = scalar<bool>(Kind::Bool, "bool");
  return d;
}
const TypeDesc& intDesc() {
  static const TypeDesc d = scalar<int>(Kind::Int, "int");
  return d;
}
const TypeDesc& floatDesc() {
  static const TypeDesc d = scalar<float>(Kind::Float, "float");
  return d;
}
const TypeDesc& doubleDesc() {
  static const TypeDesc d = scalar<double>(Kind::Double, "double");
  return d;
}
const TypeDesc& stringDesc() {
  static const TypeDesc d = scalar<std::string>(Kind::String, "string");
  return d;
}
const TypeDesc& vec2Desc() {
  static const TypeDesc d = vector<2, glm::vec2>(Kind::Vec2, "vec2");
  return d;
}
const TypeDesc& vec3Desc() {
  static const TypeDesc d = vector<3, glm::vec3>(Kind::Vec3, "vec3");
  return d;
}
const TypeDesc& vec4Desc() {
  static const TypeDesc d = vector<4, glm::vec4>(Kind::Vec4, "vec4");
  return d;
}
const TypeDesc& quatDesc() {
  // Written as Euler degrees, like the transform's rotation.
  static const TypeDesc d = [] {
    TypeDesc t;
    t.kind = Kind::Quat;
    t.name = "rotation";
    t.encode = [](const void* p, EncodeContext&) -> json {
      glm::vec3 e = eulerFromQuat(*static_cast<const glm::quat*>(p));
      return json::array({e.x, e.y, e.z});
    };
    t.decode = [](void* p, const json& j, DecodeContext& ctx) {
      glm::vec3 e;
      // Borrowing the vec3 codec gives a rotation the same checks: three numbers, all finite.
      vec3Desc().decode(&e, j, ctx);
      *static_cast<glm::quat*>(p) = quatFromEuler(e);
    };
    return t;
  }();
  return d;
}

const TypeDesc& objectRefDesc() {
  static const TypeDesc d = [] {
    TypeDesc t;
    t.kind = Kind::ObjectRef;
    t.name = "object";
    t.encode = [](const void* p, EncodeContext& ctx) {
      return ctx.objectRef(static_cast<const Ref<GameObject>*>(p)->get());
    };
    t.decode = [](void* p, const json& j, DecodeContext& ctx) {
      auto* slot = static_cast<Ref<GameObject>*>(p);
      if (j.is_null()) {
        slot->reset();
        return;
      }
      if (!j.is_string()) throw DecodeError("expected an object path, got " + j.dump());
      // The path is not looked up yet, since its object may be built later. The lambda keeps the
      // raw `slot` address, so the field's owner must stay alive and in place until the context
      // has resolved it.
      ctx.deferObject(j.get<std::string>(), [slot](GameObject* o) { *slot = o; });
    };
    t.deref = [](const void* p) -> Object* { return static_cast<const Ref<GameObject>*>(p)->get(); };
    return t;
  }();
  return d;
}

// `names` is kept as a pointer: the table must outlive the descriptor, and names added to it later
// are seen. `get` and `set` read and write the field as an int.
TypeDesc makeEnumDesc(std::string name, std::vector<std::pair<std::string, int>>* names,
                      std::function<int(const void*)> get, std::function<void(void*, int)> set) {
  TypeDesc t;
  t.kind = Kind::Enum;
  t.name = std::move(name);
  t.encode = [names, get](const void* p, EncodeContext&) -> json {
    int v = get(p);
    for (auto& [n, x] : *names)
      if (x == v) return n;
    // A value without a name is written as its number, which decode accepts, so it survives a
    // round trip.
    return v;
  };
  t.decode = [names, set](void* p, const json& j, DecodeContext&) {
    // A number is taken whether or not a name has it; only the int range is checked.
    if (j.is_number_integer()) {
      auto v = wholeNumberIn(j, INT32_MIN, INT32_MAX);
      if (!v) throw DecodeError("number out of range: " + j.dump());
      set(p, *v);
      return;
    }
    if (j.is_string()) {
      for (auto& [n, x] : *names)
        if (n == j.get<std::string>()) {
          set(p, x);
          return;
        }
      std::string known;
      for (auto& [n, x] : *names) known += (known.empty() ? "" : ", ") + n;
      throw DecodeError("unknown value '" + j.get<std::string>() + "'" +
                        (known.empty() ? "" : " (known: " + known + ")"));
    }
    throw DecodeError("expected a name or a number, got " + j.dump());
  };
  return t;
}

std::string typeNameOf(const TypeDesc& t) {
  return t.name;
}

// Writes just the list it is given; a caller that wants inherited fields goes through the base
// types itself. A field is read through its address or, lacking one, its getter; with neither it
// is left out.
json encodeFields(const std::vector<FieldDesc>& fields, const void* owner, EncodeContext& ctx,
                  bool onlySerialized) {
  json out = json::object();
  for (auto& f : fields) {
    if (onlySerialized && !f.serialized) continue;
    if (f.address)
      out[f.name] = f.type->encode(f.address(const_cast<void*>(owner)), ctx);
    else if (f.get)
      out[f.name] = f.get(owner, ctx);
  }
  return out;
}

// Fields that `j` does not mention keep their values. An unknown key or bad value throws, and the
// fields decoded before it stay changed.
void decodeFields(const std::vector<FieldDesc>& fields, void* owner, const json& j, DecodeContext& ctx,
                  std::string_view ownerName) {
  if (!j.is_object()) throw DecodeError("expected an object with fields, got " + j.dump());
  for (auto& [key, value] : j.items()) {
    const FieldDesc* f = nullptr;
    for (auto& x : fields)
      if (x.name == key) f = &x;
    if (!f) throw DecodeError("'" + key + "': unknown field of " + std::string(ownerName));
    try {
      if (f->address)
        f->type->decode(f->address(owner), value, ctx);
      else if (f->set)
        f->set(owner, value, ctx);
      else
        throw DecodeError("read-only");
    } catch (const DecodeError& e) {
      // Each level adds its key in front, so an error deep inside reads "'outer': 'inner': ...".
      throw DecodeError("'" + key + "': " + e.what());
    }
  }
}

}  // namespace detail

}  // namespace ft
