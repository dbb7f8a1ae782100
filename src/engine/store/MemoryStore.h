// A Store that keeps its keys in memory only, for tests of code that uses a Store.
//
// It follows the same rules as the persisted store: a read of a missing key or of a key holding
// another type returns the fallback, and a set replaces whatever the key held.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "platform/store.h"

namespace ft {

class MemoryStore final : public Store {
 public:
  int32_t getInt(std::string_view key, int32_t fallback = 0) override;
  float getFloat(std::string_view key, float fallback = 0.0f) override;
  std::string getString(std::string_view key, std::string_view fallback = {}) override;

  void setInt(std::string_view key, int32_t value) override;
  void setFloat(std::string_view key, float value) override;
  void setString(std::string_view key, std::string_view value) override;

  bool setAll(std::span<const StoreWrite> writes) override;

  bool hasKey(std::string_view key) override;
  void deleteKey(std::string_view key) override;
  void deleteAll() override;

 private:
  using Value = std::variant<int32_t, float, std::string>;
  template <class T>
  const T* find(std::string_view key) const;
  void put(std::string_view key, Value value);

  std::map<std::string, Value, std::less<>> values_;
};

}  // namespace ft
