/*
 * Turns a component's reflection tables into a flat list of named JSON values and writes edits
 * back by field name. Reads and writes go through the harness on a target built afresh for each
 * call, and standard exceptions from them become texts here, so the drawing code need not catch
 * them. Scene roots and the time scale are reached directly through the world.
 */
#include "engine/debug/DebugViewModel.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/harness/FieldPaths.h"

namespace ft::debug {

namespace {

using json = nlohmann::json;

// The type chain from the root base down to the type itself.
std::vector<const ComponentType*> chain(const ComponentType& t) {
  std::vector<const ComponentType*> out;
  for (const ComponentType* c = &t; c; c = c->base) out.push_back(c);
  std::reverse(out.begin(), out.end());
  return out;
}

harness::Target targetOf(Component& c) {
  harness::Target t;
  t.object = &c.gameObject();
  t.component = &c;
  t.text = harness::describe(c);
  return t;
}

}  // namespace

std::vector<FieldView> componentFields(World& w, Component& c) {
  std::vector<FieldView> out;
  harness::Target t = targetOf(c);
  for (const ComponentType* type : chain(c.type())) {
    for (const FieldDesc& f : type->fields) {
      // A field of a base type that a derived type registers again is the derived type's.
      if (f.isStatic || c.type().findField(f.name) != &f) continue;
      FieldView v;
      v.name = f.name;
      v.kind = f.type ? f.type->kind : Kind::Custom;
      v.owner = type->name;
      v.readOnly = !f.address && !f.set;
      try {
        v.value = harness::readField(w, t, f.name);
      } catch (const std::exception& e) {
        // A field that throws still gets its row, with the reason, and the remaining fields are
        // listed as usual.
        v.value = nullptr;
        v.error = e.what();
      }
      out.push_back(std::move(v));
    }
  }
  return out;
}

std::string setField(World& w, Component& c, std::string_view field, const json& value) {
  try {
    harness::writeField(w, targetOf(c), field, value);
    return {};
  } catch (const std::exception& e) {
    return e.what();
  }
}

std::string setFieldFromText(World& w, Component& c, std::string_view field, std::string_view text) {
  // The last argument turns parse exceptions off, so bad JSON comes back as a discarded value. An
  // unfinished "[1, 2" therefore goes on as a plain text too, and writeField decides whether the
  // field takes it.
  json value = json::parse(text.begin(), text.end(), nullptr, false);
  if (value.is_discarded()) value = std::string(text);
  return setField(w, c, field, value);
}

std::string fieldText(const json& value) {
  if (value.is_string()) return value.get<std::string>();
  return value.dump();
}

std::vector<GameObject*> sceneRoots(const World& w) {
  std::vector<GameObject*> out;
  for (const Scene* s : {&w.activeScene(), &w.persistentScene()})
    for (auto& r : s->roots)
      if (!r->destroyQueued()) out.push_back(r.get());
  return out;
}

float setTimeScale(World& w, float scale) {
  // Infinity becomes 0 here, not 100. NaN has to be caught before std::min, which would hand it
  // through.
  if (!std::isfinite(scale) || scale < 0) scale = 0;
  w.time().timeScale = std::min(scale, 100.0f);
  return w.time().timeScale;
}

}  // namespace ft::debug
