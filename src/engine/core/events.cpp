// Event lists wired in scene files.
#include "platform/events.h"

#include "platform/log.h"
#include "platform/world.h"

namespace ft {

void EventList::invoke() const {
  // Copies: a call may change this list (a button that rewires itself).
  auto calls = calls_;
  auto listeners = listeners_;
  for (auto& c : calls) {
    Component* target = c.target.get();
    if (!target || !c.resolved) continue;
    try {
      c.resolved->call(*target, c.args);
    } catch (const DecodeError& e) {
      log::error("event call {}.{}: {}", target->type().name, c.method, e.what());
    }
  }
  for (auto& fn : listeners) fn();
}

namespace {
void resolveOn(EventList::Call& call, GameObject* o, Component* c) {
  if (c) {
    call.resolved = c->type().findMethod(call.method);
    if (!call.resolved) throw DecodeError("'" + call.targetPath + "' has no method '" + call.method + "'");
    call.target = c;
  } else {
    for (auto& comp : o->components())
      if (auto* m = comp->type().findMethod(call.method)) {
        call.resolved = m;
        call.target = comp.get();
        break;
      }
    if (!call.resolved)
      throw DecodeError("no component of '" + call.targetPath + "' has a method '" + call.method + "'");
  }
  if (std::string why = call.resolved->mismatch(call.args); !why.empty())
    throw DecodeError("'" + call.targetPath + "': " + why);
}

json argToJson(const Arg& a, EncodeContext& ctx) {
  return std::visit(
      [&](auto& v) -> json {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, Ref<GameObject>>)
          return v ? json{{"object", ctx.objectRef(v.get())}} : json(nullptr);
        else if constexpr (std::is_same_v<V, Ref<Component>>)
          return v ? json{{"object", ctx.objectRef(&v->gameObject())}} : json(nullptr);
        else if constexpr (std::is_same_v<V, std::monostate>)
          return nullptr;
        else
          return v;
      },
      a.value);
}

// Reads one argument; an object argument is a placeholder until its path is resolved. `callAt`
// finds the call again when the path is resolved (null when the list was read anew since).
void argFromJson(EventList::Call& call, std::size_t i, const json& a, DecodeContext& ctx,
                 const std::function<EventList::Call*()>& callAt) {
  if (a.is_object()) {
    if (a.size() != 1 || !a.contains("object") || !a["object"].is_string())
      throw DecodeError("an object argument is {\"object\": PATH}");
    call.args[i] = Arg(static_cast<GameObject*>(nullptr));
    ctx.deferObject(a["object"].get<std::string>(), [callAt, i](GameObject* o) {
      if (EventList::Call* c = callAt()) c->args[i] = Arg(o);
    });
  } else {
    call.args[i] = Arg::fromJson(a);
  }
}
}  // namespace

const TypeDesc& EventList::customType() {
  static const TypeDesc d = [] {
    TypeDesc t;
    t.kind = Kind::EventList;
    t.name = "event list";
    t.encode = [](const void* p, EncodeContext& ctx) {
      json a = json::array();
      for (auto& c : static_cast<const EventList*>(p)->calls_) {
        json e = json::object();
        e["target"] = c.target ? ctx.componentRef(c.target.get()) : json(c.targetPath);
        e["method"] = c.method;
        // One argument is written as "arg", as files write it; more as "args".
        if (c.args.size() == 1) {
          e["arg"] = argToJson(c.args[0], ctx);
        } else if (!c.args.empty()) {
          json args = json::array();
          for (auto& x : c.args) args.push_back(argToJson(x, ctx));
          e["args"] = std::move(args);
        }
        a.push_back(std::move(e));
      }
      return a;
    };
    t.decode = [](void* p, const json& j, DecodeContext& ctx) {
      auto& list = *static_cast<EventList*>(p);
      if (!j.is_array()) throw DecodeError("expected a list of calls [{\"target\": ..., \"method\": ...}]");
      list.calls_.clear();
      list.calls_.resize(j.size());
      // References are resolved once the whole file is built. By then an override of a prefab
      // copy may have read this list again: the calls of the first reading are gone, and what is
      // resolved for them is dropped rather than written into freed calls.
      const unsigned reading = ++list.reads_;
      for (std::size_t i = 0; i < j.size(); ++i) {
        const json& e = j[i];
        std::string at = "[" + std::to_string(i) + "]: ";
        if (!e.is_object() || !e.contains("target") || !e["target"].is_string() || !e.contains("method") ||
            !e["method"].is_string())
          throw DecodeError(at + "a call is {\"target\": PATH, \"method\": NAME, \"args\": [VALUE, ...]}");
        for (auto& [k, v] : e.items())
          if (k != "target" && k != "method" && k != "arg" && k != "args")
            throw DecodeError(at + "unknown key '" + k + "'");
        if (e.contains("arg") && e.contains("args"))
          throw DecodeError(at + "a call has \"arg\" (one argument) or \"args\" (a list), not both");
        EventList::Call& call = list.calls_[i];
        EventList* owner = &list;
        const std::function<EventList::Call*()> callAt = [owner, reading, i]() -> EventList::Call* {
          return owner->reads_ == reading && i < owner->calls_.size() ? &owner->calls_[i] : nullptr;
        };
        call.targetPath = e["target"].get<std::string>();
        call.method = e["method"].get<std::string>();
        try {
          if (e.contains("arg")) {
            call.args.resize(1);
            argFromJson(call, 0, e["arg"], ctx, callAt);
          } else if (e.contains("args")) {
            const json& args = e["args"];
            if (!args.is_array()) throw DecodeError("\"args\" is a list of arguments");
            call.args.resize(args.size());
            for (std::size_t k = 0; k < args.size(); ++k) {
              try {
                argFromJson(call, k, args[k], ctx, callAt);
              } catch (const DecodeError& err) {
                throw DecodeError("argument " + std::to_string(k + 1) + ": " + err.what());
              }
            }
          }
        } catch (const DecodeError& err) {
          throw DecodeError(at + err.what());
        }
        // Resolved after the arguments (deferred first), so that their objects can be checked.
        auto resolve = [callAt, at](GameObject* o, Component* c) {
          EventList::Call* now = callAt();
          if (!now) return;
          try {
            resolveOn(*now, o, c);
          } catch (const DecodeError& err) {
            throw DecodeError(at + err.what());
          }
        };
        const std::string path = call.targetPath;
        if (path.find('@') != std::string::npos)
          ctx.deferComponent(path, componentType<Component>(),
                             [resolve](Component* c) { resolve(&c->gameObject(), c); });
        else
          ctx.deferObject(path, [resolve](GameObject* o) { resolve(o, nullptr); });
      }
    };
    return t;
  }();
  return d;
}

}  // namespace ft
