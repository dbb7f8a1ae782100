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

// The call `index` of `list` if the list still holds the calls of read number `read`, else nullptr:
// deferred resolutions reach their call through this, never through a reference that a second read
// of the list (which replaces its calls) would leave dangling.
EventList::Call* liveCall(EventList* list, std::size_t index, uint64_t read) {
  if (list->reads() != read || index >= list->calls().size()) return nullptr;
  return &list->calls()[index];
}

// Reads one argument; an object argument is a placeholder until its path is resolved.
void argFromJson(EventList& list, std::size_t callIndex, std::size_t i, const json& a, DecodeContext& ctx) {
  EventList::Call& call = list.calls()[callIndex];
  if (a.is_object()) {
    if (a.size() != 1 || !a.contains("object") || !a["object"].is_string())
      throw DecodeError("an object argument is {\"object\": PATH}");
    call.args[i] = Arg(static_cast<GameObject*>(nullptr));
    ctx.deferObject(a["object"].get<std::string>(),
                    [l = &list, callIndex, i, read = list.reads()](GameObject* o) {
                      if (EventList::Call* c = liveCall(l, callIndex, read); c && i < c->args.size())
                        c->args[i] = Arg(o);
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
      ++list.reads_;
      list.calls_.clear();
      list.calls_.resize(j.size());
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
        call.targetPath = e["target"].get<std::string>();
        call.method = e["method"].get<std::string>();
        try {
          if (e.contains("arg")) {
            call.args.resize(1);
            argFromJson(list, i, 0, e["arg"], ctx);
          } else if (e.contains("args")) {
            const json& args = e["args"];
            if (!args.is_array()) throw DecodeError("\"args\" is a list of arguments");
            call.args.resize(args.size());
            for (std::size_t k = 0; k < args.size(); ++k) {
              try {
                argFromJson(list, i, k, args[k], ctx);
              } catch (const DecodeError& err) {
                throw DecodeError("argument " + std::to_string(k + 1) + ": " + err.what());
              }
            }
          }
        } catch (const DecodeError& err) {
          throw DecodeError(at + err.what());
        }
        // Resolved after the arguments (deferred first), so that their objects can be checked.
        auto resolve = [l = &list, i, read = list.reads_, at](GameObject* o, Component* c) {
          EventList::Call* live = liveCall(l, i, read);
          if (!live) return;  // the list was read again: the newer read resolves its own calls
          try {
            resolveOn(*live, o, c);
          } catch (const DecodeError& err) {
            throw DecodeError(at + err.what());
          }
        };
        const std::string& path = call.targetPath;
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
