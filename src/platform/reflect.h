// Reflection: a static table per component type listing its fields and callable methods.
//
// Scene files, prefab copies, the inspector and the script harness all read and write components
// through these tables. A component registers itself beside its definition:
//
//   FT_COMPONENT(timeController) {
//     t.field("time", &timeController::time_);     // an instance field
//     t.staticField("timeI", &timeController::timeI);
//     t.method("startTimer", &timeController::startTimer);
//   }
//
// Field values are exchanged as JSON. References to objects and components are written as paths from
// the scene root ("/Canvas/Panels/Pause", "/Canvas/Panels/Pause@Image") and resolved after loading.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <typeindex>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/object.h"

namespace ft {

using json = nlohmann::json;

// A value handed to a method called by name (from a scene event list, a message or a script).
struct Arg {
  std::variant<std::monostate, bool, int, double, std::string, Ref<GameObject>, Ref<Component>> value;

  Arg() = default;
  Arg(bool b) : value(b) {}
  Arg(int i) : value(i) {}
  Arg(float f) : value(double(f)) {}
  Arg(double d) : value(d) {}
  Arg(const char* s) : value(std::string(s)) {}
  Arg(std::string s) : value(std::move(s)) {}
  Arg(GameObject* o) : value(Ref<GameObject>(o)) {}
  Arg(Component* c) : value(Ref<Component>(c)) {}
  bool empty() const { return value.index() == 0; }
  std::string describe() const;
  // Reads an argument from JSON: numbers, strings, booleans and {"object": PATH} (resolved by the caller).
  static Arg fromJson(const json& j);
};

// A bad value in a scene file, a script or a call by name. The loader adds where it happened.
class DecodeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A whole number of a file as it is written: nothing when the value is not a whole number or does not
// fit in 64 bits (18446744073709551615 is not -1, 4294967296 is not 0 once narrowed).
inline std::optional<int64_t> wholeNumber(const json& j) {
  if (j.is_number_unsigned()) {
    auto u = j.get<uint64_t>();
    if (u > uint64_t(INT64_MAX)) return std::nullopt;
    return int64_t(u);
  }
  if (j.is_number_integer()) return j.get<int64_t>();
  return std::nullopt;
}
// A whole number from lo to hi, else nothing.
inline std::optional<int> wholeNumberIn(const json& j, int lo, int hi) {
  auto v = wholeNumber(j);
  if (!v || *v < lo || *v > hi) return std::nullopt;
  return int(*v);
}

// ---- value types -------------------------------------------------------------------------------

enum class Kind {
  Bool,
  Int,
  Float,
  Double,
  String,
  Enum,
  Vec2,
  Vec3,
  Vec4,
  Quat,
  ObjectRef,
  ComponentRef,
  Asset,
  EventList,
  Array,
  Struct,
  Custom
};

struct TypeDesc;
struct FieldDesc;

// Lets codecs defer references until the whole tree exists and look up assets by name.
class DecodeContext {
 public:
  virtual ~DecodeContext() = default;
  // `assign` runs after loading with the object at `path` (nullptr for a JSON null).
  virtual void deferObject(const std::string& path, std::function<void(GameObject*)> assign) = 0;
  // The same for a component of `type` (the object's first one, or the one named by "@Type").
  virtual void deferComponent(const std::string& path, const ComponentType& type,
                              std::function<void(Component*)> assign) = 0;
  // An asset of the pack by kind ("sprite", "clip", "mixer", "prefab", ...) and name; nullptr if none.
  virtual const void* findAsset(std::string_view kind, std::string_view name) = 0;
};

// Writes references as paths (or, for copies, keeps identities) when a value is encoded.
class EncodeContext {
 public:
  virtual ~EncodeContext() = default;
  virtual json objectRef(const GameObject* o) = 0;
  virtual json componentRef(const Component* c) = 0;
};

struct TypeDesc {
  Kind kind = Kind::Custom;
  std::string name;
  std::function<json(const void* value, EncodeContext& ctx)> encode;
  std::function<void(void* value, const json& j, DecodeContext& ctx)> decode;  // throws DecodeError
  // Arrays.
  const TypeDesc* element = nullptr;
  std::function<std::size_t(const void*)> size;
  std::function<void*(void*, std::size_t)> at;
  // Structs (records).
  std::vector<FieldDesc> fields;
  // References: what they point at now.
  std::function<Object*(const void*)> deref;
  const ComponentType* target = nullptr;  // for ComponentRef
  // Enums: names by value (optional).
  std::vector<std::pair<std::string, int>> enumNames;
};

// A field of a component or record. Either an addressable member (`address`) or a property with a
// getter and setter (`get`/`set`), such as a text whose setter redraws.
struct FieldDesc {
  std::string name;
  const TypeDesc* type = nullptr;
  std::function<void*(void* owner)> address;  // null for properties
  std::function<json(const void* owner, EncodeContext&)> get;
  std::function<void(void* owner, const json&, DecodeContext&)> set;
  bool isStatic = false;
  bool serialized = true;  // false: visible to scripts but not written to scene files
};

// What a parameter of a method called by name takes. Enum parameters take whole numbers; component
// parameters take an object and use its component of that type.
enum class ParamKind { Bool, Int, Float, String, Object, Component };

struct ParamDesc {
  ParamKind kind = ParamKind::Int;
  const ComponentType* component = nullptr;  // for ParamKind::Component: the type it must be
  // "bool", "int", "float", "string", "object" or the component type's name.
  std::string typeName() const;
};

struct MethodDesc {
  std::string name;
  std::vector<ParamDesc> params;
  int arity = 0;          // params.size()
  std::string paramType;  // what the first parameter takes: "int", "float", "bool", "string", "object"
  // Converts the arguments and runs the method; returns the result (null for void).
  std::function<json(Component& self, std::span<const Arg> args)> invoke;

  // Runs the method with `args` (missing trailing ones take their type's empty value: 0, false, an
  // empty text, no object). More arguments than parameters, or one that does not convert, throw a
  // DecodeError that names the argument and the signature.
  json call(Component& self, std::span<const Arg> args) const;
  // No argument (an empty `arg`) or one.
  json call(Component& self, const Arg& arg) const;
  // "thisGameSetThisButton(object, bool)"
  std::string signature() const;
  // Why `args` as written in a file do not fit the parameters (their count, or a value of another
  // type), or an empty text when they fit. Object arguments must already be resolved.
  std::string mismatch(std::span<const Arg> args) const;
};

struct ComponentType {
  std::string name;
  const ComponentType* base = nullptr;
  std::function<std::unique_ptr<Component>()> create;  // null for abstract types
  std::vector<FieldDesc> fields;
  std::vector<FieldDesc> staticFields;
  std::vector<MethodDesc> methods;
  unsigned hooks = 0;  // Hook bits of the overridden per-frame hooks
  // The per-frame passes of this type's overridden hooks, by HookList (creatable types only).
  HookRun hookRuns[kHookListCount] = {};
  bool singlePerObject = false;

  const FieldDesc* findField(std::string_view n) const;
  const FieldDesc* findStaticField(std::string_view n) const;
  const MethodDesc* findMethod(std::string_view n) const;
  bool isA(const ComponentType& other) const;
};

enum Hook : unsigned { HookUpdate = 1, HookFixedUpdate = 2, HookLateUpdate = 4, HookCollisionStay = 8 };

// All registered component types by name.
const ComponentType* findComponentType(std::string_view name);
std::vector<const ComponentType*> allComponentTypes();
void registerComponentType(ComponentType& type);

// ---- descriptors of C++ types -----------------------------------------------------------------

template <class T>
const TypeDesc& typeOf();

// The storage of a record type's descriptor; filled by FT_RECORD.
template <class T>
TypeDesc& recordDesc() {
  static TypeDesc d = [] {
    TypeDesc t;
    t.kind = Kind::Struct;
    return t;
  }();
  return d;
}

// The storage of a component type's table; filled by FT_COMPONENT.
template <class T>
ComponentType& componentType() {
  static ComponentType t;
  return t;
}

// Names for an enum's values (optional: JSON may also give the number).
template <class E>
std::vector<std::pair<std::string, int>>& enumNames() {
  static std::vector<std::pair<std::string, int>> names;
  return names;
}

namespace detail {
const TypeDesc& boolDesc();
const TypeDesc& intDesc();
const TypeDesc& floatDesc();
const TypeDesc& doubleDesc();
const TypeDesc& stringDesc();
const TypeDesc& vec2Desc();
const TypeDesc& vec3Desc();
const TypeDesc& vec4Desc();
const TypeDesc& quatDesc();
const TypeDesc& objectRefDesc();
TypeDesc makeEnumDesc(std::string name, std::vector<std::pair<std::string, int>>* names,
                      std::function<int(const void*)> get, std::function<void(void*, int)> set);
std::string typeNameOf(const TypeDesc& t);
json encodeFields(const std::vector<FieldDesc>& fields, const void* owner, EncodeContext& ctx,
                  bool onlySerialized);
void decodeFields(const std::vector<FieldDesc>& fields, void* owner, const json& j, DecodeContext& ctx,
                  std::string_view ownerName);

template <class>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};
template <class T>
concept AssetType = requires {
  T::assetKind;
};

template <class T>
T argAs(const Arg& a);
template <class T>
T argAt(std::span<const Arg> args, std::size_t i);
template <class T>
ParamDesc paramOf();
template <class T>
json resultToJson(const T& v);
}  // namespace detail

template <class T>
const TypeDesc& typeOf() {
  using namespace detail;
  if constexpr (std::is_same_v<T, bool>)
    return boolDesc();
  else if constexpr (std::is_enum_v<T>) {
    static const TypeDesc d = makeEnumDesc(
        "enum", &enumNames<T>(), [](const void* p) { return int(*static_cast<const T*>(p)); },
        [](void* p, int v) { *static_cast<T*>(p) = static_cast<T>(v); });
    return d;
  } else if constexpr (std::is_same_v<T, int> || std::is_same_v<T, int32_t>)
    return intDesc();
  else if constexpr (std::is_same_v<T, float>)
    return floatDesc();
  else if constexpr (std::is_same_v<T, double>)
    return doubleDesc();
  else if constexpr (std::is_same_v<T, std::string>)
    return stringDesc();
  else if constexpr (std::is_same_v<T, glm::vec2>)
    return vec2Desc();
  else if constexpr (std::is_same_v<T, glm::vec3>)
    return vec3Desc();
  else if constexpr (std::is_same_v<T, glm::vec4>)
    return vec4Desc();
  else if constexpr (std::is_same_v<T, glm::quat>)
    return quatDesc();
  else if constexpr (IsRef<T>::value) {
    using U = std::remove_cv_t<std::remove_pointer_t<decltype(std::declval<T>().get())>>;
    if constexpr (std::is_same_v<U, GameObject>)
      return objectRefDesc();
    else {
      static const TypeDesc d = [] {
        TypeDesc t;
        t.kind = Kind::ComponentRef;
        t.name = "component";
        t.target = &componentType<U>();
        t.encode = [](const void* p, EncodeContext& ctx) {
          return ctx.componentRef(static_cast<const T*>(p)->get());
        };
        t.decode = [](void* p, const json& j, DecodeContext& ctx) {
          auto* slot = static_cast<T*>(p);
          if (j.is_null()) {
            slot->reset();
            return;
          }
          if (!j.is_string()) throw DecodeError("expected a component path, got " + j.dump());
          ctx.deferComponent(j.get<std::string>(), componentType<U>(),
                             [slot](Component* c) { *slot = dynamic_cast<U*>(c); });
        };
        t.deref = [](const void* p) -> Object* { return static_cast<const T*>(p)->get(); };
        return t;
      }();
      return d;
    }
  } else if constexpr (std::is_pointer_v<T> && AssetType<std::remove_cv_t<std::remove_pointer_t<T>>>) {
    using A = std::remove_cv_t<std::remove_pointer_t<T>>;
    static const TypeDesc d = [] {
      TypeDesc t;
      t.kind = Kind::Asset;
      t.name = A::assetKind;
      t.encode = [](const void* p, EncodeContext&) -> json {
        const A* a = *static_cast<const T*>(p);
        return a ? json(a->name) : json(nullptr);
      };
      t.decode = [](void* p, const json& j, DecodeContext& ctx) {
        if (j.is_null()) {
          *static_cast<T*>(p) = nullptr;
          return;
        }
        if (!j.is_string()) throw DecodeError(std::string("expected the name of a ") + A::assetKind);
        auto* a = static_cast<const A*>(ctx.findAsset(A::assetKind, j.get<std::string>()));
        if (!a) throw DecodeError(std::string("unknown ") + A::assetKind + " '" + j.get<std::string>() + "'");
        *static_cast<T*>(p) = a;
      };
      return t;
    }();
    return d;
  } else if constexpr (IsVector<T>::value) {
    using E = typename T::value_type;
    static const TypeDesc d = [] {
      TypeDesc t;
      t.kind = Kind::Array;
      t.element = &typeOf<E>();
      t.name = "list";
      t.size = [](const void* p) { return static_cast<const T*>(p)->size(); };
      t.at = [](void* p, std::size_t i) -> void* { return &(*static_cast<T*>(p))[i]; };
      t.encode = [](const void* p, EncodeContext& ctx) {
        json a = json::array();
        for (auto& e : *static_cast<const T*>(p)) a.push_back(typeOf<E>().encode(&e, ctx));
        return a;
      };
      t.decode = [](void* p, const json& j, DecodeContext& ctx) {
        if (!j.is_array()) throw DecodeError("expected a list");
        auto& v = *static_cast<T*>(p);
        v.clear();
        v.resize(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
          try {
            typeOf<E>().decode(&v[i], j[i], ctx);
          } catch (const DecodeError& e) {
            throw DecodeError("[" + std::to_string(i) + "]: " + e.what());
          }
        }
      };
      return t;
    }();
    return d;
  } else if constexpr (requires { T::customType(); }) {
    return T::customType();
  } else {
    // A record: its fields come from FT_RECORD.
    static const bool init = [] {
      TypeDesc& t = recordDesc<T>();
      t.encode = [](const void* p, EncodeContext& ctx) {
        return encodeFields(recordDesc<T>().fields, p, ctx, true);
      };
      t.decode = [](void* p, const json& j, DecodeContext& ctx) {
        decodeFields(recordDesc<T>().fields, p, j, ctx, recordDesc<T>().name);
      };
      return true;
    }();
    (void)init;
    return recordDesc<T>();
  }
}

// ---- registration ------------------------------------------------------------------------------

template <class Owner>
class FieldTableBuilder {
 public:
  explicit FieldTableBuilder(std::vector<FieldDesc>& fields) : fields_(&fields) {}

  template <class V>
  FieldTableBuilder& field(std::string name, V Owner::*member) {
    FieldDesc f;
    f.name = std::move(name);
    f.type = &typeOf<V>();
    f.address = [member](void* o) -> void* { return &(static_cast<Owner*>(o)->*member); };
    fields_->push_back(std::move(f));
    return *this;
  }
  // A field that scripts can read and set but scene files do not carry.
  template <class V>
  FieldTableBuilder& runtimeField(std::string name, V Owner::*member) {
    field(std::move(name), member);
    fields_->back().serialized = false;
    return *this;
  }
  // A property through a getter and a setter (the setter may be null: read-only, not serialized).
  template <class V>
  FieldTableBuilder& property(std::string name, std::function<V(const Owner&)> get,
                              std::function<void(Owner&, const V&)> set) {
    FieldDesc f;
    f.name = std::move(name);
    f.type = &typeOf<V>();
    f.serialized = bool(set);
    f.get = [get](const void* o, EncodeContext& ctx) {
      V v = get(*static_cast<const Owner*>(o));
      return typeOf<V>().encode(&v, ctx);
    };
    if (set)
      f.set = [set](void* o, const json& j, DecodeContext& ctx) {
        V v{};
        typeOf<V>().decode(&v, j, ctx);
        set(*static_cast<Owner*>(o), v);
      };
    fields_->push_back(std::move(f));
    return *this;
  }

 protected:
  std::vector<FieldDesc>* fields_;
};

template <class T>
class ComponentTypeBuilder : public FieldTableBuilder<T> {
 public:
  explicit ComponentTypeBuilder(ComponentType& t) : FieldTableBuilder<T>(t.fields), t_(t) {}

  template <class B>
  ComponentTypeBuilder& base() {
    static_assert(std::is_base_of_v<B, T>);
    t_.base = &componentType<B>();
    return *this;
  }
  template <class V>
  ComponentTypeBuilder& staticField(std::string name, V* ptr) {
    FieldDesc f;
    f.name = std::move(name);
    f.type = &typeOf<V>();
    f.isStatic = true;
    f.serialized = false;
    f.address = [ptr](void*) -> void* { return ptr; };
    t_.staticFields.push_back(std::move(f));
    return *this;
  }
  // Methods callable by name, with any number of parameters of the kinds `Arg` carries; const or
  // not; any result (scripts print it).
  template <class R, class C, class... P>
  ComponentTypeBuilder& method(std::string name, R (C::*fn)(P...)) {
    static_assert(std::is_base_of_v<C, T>);
    return add<R, std::remove_cvref_t<P>...>(
        std::move(name),
        [fn](T& self, std::remove_cvref_t<P>&... p) -> R { return (self.*fn)(std::move(p)...); });
  }
  template <class R, class C, class... P>
  ComponentTypeBuilder& method(std::string name, R (C::*fn)(P...) const) {
    static_assert(std::is_base_of_v<C, T>);
    return add<R, std::remove_cvref_t<P>...>(
        std::move(name),
        [fn](T& self, std::remove_cvref_t<P>&... p) -> R { return (self.*fn)(std::move(p)...); });
  }
  // A static value reached through functions (for state that lives per world, not in a global).
  template <class V>
  ComponentTypeBuilder& staticProperty(std::string name, std::function<V()> get,
                                       std::function<void(const V&)> set) {
    FieldDesc f;
    f.name = std::move(name);
    f.type = &typeOf<V>();
    f.isStatic = true;
    f.serialized = false;
    f.get = [get](const void*, EncodeContext& ctx) {
      V v = get();
      return typeOf<V>().encode(&v, ctx);
    };
    if (set)
      f.set = [set](void*, const json& j, DecodeContext& ctx) {
        V v{};
        typeOf<V>().decode(&v, j, ctx);
        set(v);
      };
    t_.staticFields.push_back(std::move(f));
    return *this;
  }
  ComponentTypeBuilder& onePerObject() {
    t_.singlePerObject = true;
    return *this;
  }

 private:
  template <class R, class... PV, class F>
  ComponentTypeBuilder& add(std::string name, F call) {
    MethodDesc m;
    m.name = std::move(name);
    m.params = {detail::paramOf<PV>()...};
    m.arity = int(sizeof...(PV));
    if (!m.params.empty())
      m.paramType = m.params[0].kind == ParamKind::Component ? "object" : m.params[0].typeName();
    m.invoke = [call](Component& self, std::span<const Arg> args) -> json {
      return invokeWith<R, PV...>(call, static_cast<T&>(self), args, std::index_sequence_for<PV...>{});
    };
    t_.methods.push_back(std::move(m));
    return *this;
  }
  template <class R, class... PV, class F, std::size_t... I>
  static json invokeWith(const F& call, T& self, std::span<const Arg> args, std::index_sequence<I...>) {
    // A braced list converts the arguments in order, so the first bad one is the one reported.
    std::tuple<PV...> values{detail::argAt<PV>(args, I)...};
    (void)args;
    (void)values;
    if constexpr (std::is_void_v<R>) {
      call(self, std::get<I>(values)...);
      return nullptr;
    } else {
      return detail::resultToJson(call(self, std::get<I>(values)...));
    }
  }
  ComponentType& t_;
};

// Fills a component type's table (used by FT_COMPONENT).
template <class T, class F>
bool registerComponent(const char* name, F&& fill) {
  ComponentType& t = componentType<T>();
  t.name = name;
  if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T> &&
                !std::is_same_v<T, Component>) {
    t.create = [] { return std::unique_ptr<Component>(new (detail::componentPool<T>()) T()); };
    detail::fillHookRuns<T>(t.hookRuns);
  }
  // Only overridden per-frame hooks put a component on the per-frame lists.
  if constexpr (!std::is_same_v<decltype(&T::update), decltype(&Component::update)>) t.hooks |= HookUpdate;
  if constexpr (!std::is_same_v<decltype(&T::fixedUpdate), decltype(&Component::fixedUpdate)>)
    t.hooks |= HookFixedUpdate;
  if constexpr (!std::is_same_v<decltype(&T::lateUpdate), decltype(&Component::lateUpdate)>)
    t.hooks |= HookLateUpdate;
  // A collision stay report is built only for objects with a component that listens for it.
  if constexpr (!std::is_same_v<decltype(&T::onCollisionStay), decltype(&Component::onCollisionStay)>)
    t.hooks |= HookCollisionStay;
  ComponentTypeBuilder<T> b(t);
  fill(b);
  // Types that name no other base derive from Component directly.
  if constexpr (!std::is_same_v<T, Component>)
    if (!t.base) t.base = &componentType<Component>();
  registerComponentType(t);
  return true;
}

template <class T, class F>
bool registerRecord(const char* name, F&& fill) {
  TypeDesc& d = recordDesc<T>();
  (void)typeOf<T>();
  d.name = name;
  FieldTableBuilder<T> b(d.fields);
  fill(b);
  return true;
}

template <class E>
bool registerEnum(std::vector<std::pair<std::string, int>> names) {
  enumNames<E>() = std::move(names);
  return true;
}

#define FT_CONCAT_(a, b) a##b
#define FT_CONCAT(a, b) FT_CONCAT_(a, b)

// Registers component type T; the block that follows fills the table through `t`.
#define FT_COMPONENT(T)                                                     \
  static void FT_CONCAT(ftFill_, T)(::ft::ComponentTypeBuilder<T> & t);     \
  [[maybe_unused]] static const bool FT_CONCAT(ftRegistered_, T) =          \
      ::ft::registerComponent<T>(#T, [](::ft::ComponentTypeBuilder<T>& t) { \
        FT_CONCAT(ftFill_, T)                                               \
        (t);                                                                \
      });                                                                   \
  static void FT_CONCAT(ftFill_, T)([[maybe_unused]] ::ft::ComponentTypeBuilder<T> & t)

// Registers record (plain struct) type T for use as a field value.
#define FT_RECORD(T)                                                       \
  static void FT_CONCAT(ftFillRecord_, T)(::ft::FieldTableBuilder<T> & t); \
  [[maybe_unused]] static const bool FT_CONCAT(ftRecord_, T) =             \
      ::ft::registerRecord<T>(#T, [](::ft::FieldTableBuilder<T>& t) {      \
        FT_CONCAT(ftFillRecord_, T)                                        \
        (t);                                                               \
      });                                                                  \
  static void FT_CONCAT(ftFillRecord_, T)([[maybe_unused]] ::ft::FieldTableBuilder<T> & t)

// ---- templates used by addComponent and method calls -------------------------------------------

template <class T, class... Args>
T& GameObject::addComponent([[maybe_unused]] Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>);
  if constexpr (sizeof...(Args) == 0) {
    return static_cast<T&>(addComponent(componentType<T>()));
  } else {
    static_assert(sizeof...(Args) == 0, "components are made by their registered factory");
  }
}

template <class A, class... More>
void GameObject::sendMessage(std::string_view method, A&& arg, More&&... more) {
  const Arg args[] = {Arg(std::forward<A>(arg)), Arg(std::forward<More>(more))...};
  sendMessageArgs(method, args, false);
}

namespace detail {
int argToInt(const Arg& a);
double argToDouble(const Arg& a);
bool argToBool(const Arg& a);
std::string argToString(const Arg& a);
GameObject* argToObject(const Arg& a);
Component* argToComponent(const Arg& a);

template <class T>
T argAs(const Arg& a) {
  if constexpr (std::is_same_v<T, bool>)
    return argToBool(a);
  else if constexpr (std::is_enum_v<T>)
    return static_cast<T>(argToInt(a));
  else if constexpr (std::is_integral_v<T>)
    return static_cast<T>(argToInt(a));
  else if constexpr (std::is_floating_point_v<T>)
    return static_cast<T>(argToDouble(a));
  else if constexpr (std::is_same_v<T, std::string>)
    return argToString(a);
  else if constexpr (std::is_same_v<T, GameObject*>)
    return argToObject(a);
  else if constexpr (std::is_pointer_v<T>) {
    using C = std::remove_pointer_t<T>;
    if constexpr (std::is_same_v<C, Transform>) {
      if (auto* o = argToObject(a)) return &o->transform();
    }
    auto* c = dynamic_cast<T>(argToComponent(a));
    if (!c)
      if (auto* o = argToObject(a)) return o->getComponent<C>();
    return c;
  } else {
    static_assert(sizeof(T) == 0, "unsupported parameter type for a method called by name");
  }
}

template <class T>
ParamDesc paramOf() {
  ParamDesc p;
  if constexpr (std::is_same_v<T, bool>)
    p.kind = ParamKind::Bool;
  else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>)
    p.kind = ParamKind::Int;
  else if constexpr (std::is_floating_point_v<T>)
    p.kind = ParamKind::Float;
  else if constexpr (std::is_same_v<T, std::string>)
    p.kind = ParamKind::String;
  else if constexpr (std::is_same_v<T, GameObject*> || std::is_same_v<T, Transform*>)
    p.kind = ParamKind::Object;
  else if constexpr (std::is_pointer_v<T> && std::is_base_of_v<Component, std::remove_pointer_t<T>>) {
    p.kind = ParamKind::Component;
    p.component = &componentType<std::remove_cv_t<std::remove_pointer_t<T>>>();
  } else
    static_assert(sizeof(T) == 0, "unsupported parameter type for a method called by name");
  return p;
}

// Argument `i` converted to T; a missing one is the empty argument. A bad one says which it was.
[[noreturn]] void badArgument(std::size_t i, const std::string& why);
template <class T>
T argAt(std::span<const Arg> args, std::size_t i) {
  if (i >= args.size()) return argAs<T>(Arg());
  try {
    return argAs<T>(args[i]);
  } catch (const DecodeError& e) {
    badArgument(i, e.what());
  }
}

template <class T>
json resultToJson(const T& v) {
  if constexpr (std::is_enum_v<T>)
    return int(v);
  else if constexpr (std::is_arithmetic_v<T> || std::is_same_v<T, std::string>)
    return v;
  else if constexpr (std::is_pointer_v<T>)
    return v ? json(true) : json(nullptr);
  else
    return json("<value>");
}
}  // namespace detail

}  // namespace ft
