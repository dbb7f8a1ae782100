/*
 * Holds every value in one map from key to a variant, so a key has one type at a time. The setters
 * go through put() and the typed getters through find(), which treats a wrong type like a missing
 * key.
 */
#include "engine/store/MemoryStore.h"

#include <utility>

namespace ft {

template <class T>
const T* MemoryStore::find(std::string_view key) const {
  auto it = values_.find(key);
  // get_if gives null for another type: after setInt("a", 3), getFloat("a", 1) returns 1.
  return it == values_.end() ? nullptr : std::get_if<T>(&it->second);
}

void MemoryStore::put(std::string_view key, Value value) {
  // The lookup works on the view itself; a string is built only for a new key.
  auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), std::move(value));
  } else {
    it->second = std::move(value);
  }
}

int32_t MemoryStore::getInt(std::string_view key, int32_t fallback) {
  const int32_t* v = find<int32_t>(key);
  return v ? *v : fallback;
}

float MemoryStore::getFloat(std::string_view key, float fallback) {
  const float* v = find<float>(key);
  return v ? *v : fallback;
}

std::string MemoryStore::getString(std::string_view key, std::string_view fallback) {
  const std::string* v = find<std::string>(key);
  return v ? *v : std::string(fallback);
}

void MemoryStore::setInt(std::string_view key, int32_t value) {
  put(key, value);
}
void MemoryStore::setFloat(std::string_view key, float value) {
  put(key, value);
}
void MemoryStore::setString(std::string_view key, std::string_view value) {
  put(key, std::string(value));
}

bool MemoryStore::setAll(std::span<const StoreWrite> writes) {
  // Writes apply in order, so the last one wins when a key appears twice.
  for (const StoreWrite& w : writes) std::visit([&](const auto& v) { put(w.key, Value(v)); }, w.value);
  return true;
}

bool MemoryStore::hasKey(std::string_view key) {
  return values_.find(key) != values_.end();
}

void MemoryStore::deleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it != values_.end()) values_.erase(it);
}

void MemoryStore::deleteAll() {
  values_.clear();
}

}  // namespace ft
