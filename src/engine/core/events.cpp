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
      c.resolved->call(*target, c.arg);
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
  if (call.resolved->arity == 0 && !call.arg.empty())
    throw DecodeError("'" + call.method + "' takes no argument");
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
        if (auto* o = std::get_if<Ref<GameObject>>(&c.arg.value))
          e["arg"] = json{{"object", ctx.objectRef(o->get())}};
        else if (!c.arg.empty())
          e["arg"] = std::visit(
              [](auto& v) -> json {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, bool> || std::is_same_v<V, int> ||
                              std::is_same_v<V, double> || std::is_same_v<V, std::string>)
                  return v;
                else
                  return nullptr;
              },
              c.arg.value);
        a.push_back(std::move(e));
      }
      return a;
    };
    t.decode = [](void* p, const json& j, DecodeContext& ctx) {
      auto& list = *static_cast<EventList*>(p);
      if (!j.is_array()) throw DecodeError("expected a list of calls [{\"target\": ..., \"method\": ...}]");
      list.calls_.clear();
      list.calls_.resize(j.size());
      for (std::size_t i = 0; i < j.size(); ++i) {
        const json& e = j[i];
        std::string at = "[" + std::to_string(i) + "]: ";
        if (!e.is_object() || !e.contains("target") || !e["target"].is_string() || !e.contains("method") ||
            !e["method"].is_string())
          throw DecodeError(at + "a call is {\"target\": PATH, \"method\": NAME, \"arg\": VALUE}");
        for (auto& [k, v] : e.items())
          if (k != "target" && k != "method" && k != "arg") throw DecodeError(at + "unknown key '" + k + "'");
        EventList::Call& call = list.calls_[i];
        call.targetPath = e["target"].get<std::string>();
        call.method = e["method"].get<std::string>();
        if (e.contains("arg")) {
          const json& a = e["arg"];
          if (a.is_object()) {
            if (a.size() != 1 || !a.contains("object") || !a["object"].is_string())
              throw DecodeError(at + "an object argument is {\"object\": PATH}");
            ctx.deferObject(a["object"].get<std::string>(), [&call](GameObject* o) { call.arg = Arg(o); });
          } else {
            try {
              call.arg = Arg::fromJson(a);
            } catch (const DecodeError& err) {
              throw DecodeError(at + err.what());
            }
          }
        }
        const std::string& path = call.targetPath;
        if (path.find('@') != std::string::npos)
          ctx.deferComponent(path, componentType<Component>(),
                             [&call](Component* c) { resolveOn(call, &c->gameObject(), c); });
        else
          ctx.deferObject(path, [&call](GameObject* o) { resolveOn(call, o, nullptr); });
      }
    };
    return t;
  }();
  return d;
}

}  // namespace ft
