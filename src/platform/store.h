// The persisted key/value store: 32-bit integers, floats and strings by key.
//
// Reads take a default that is returned when the key is missing or holds another type.
// Every write is committed before the call returns.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace ft {

// One key and the value `Store::setAll` writes to it.
struct StoreWrite {
  std::string key;
  std::variant<int32_t, float, std::string> value;
};

class Store {
 public:
  virtual ~Store() = default;

  virtual int32_t getInt(std::string_view key, int32_t fallback = 0) = 0;
  virtual float getFloat(std::string_view key, float fallback = 0.0f) = 0;
  virtual std::string getString(std::string_view key, std::string_view fallback = {}) = 0;

  virtual void setInt(std::string_view key, int32_t value) = 0;
  virtual void setFloat(std::string_view key, float value) = 0;
  virtual void setString(std::string_view key, std::string_view value) = 0;

  // Writes every entry as one transaction: after a crash or a kill either all of them are stored or
  // none is. False, with nothing changed, when the transaction could not be committed. A key listed
  // twice takes its last value.
  virtual bool setAll(std::span<const StoreWrite> writes) = 0;

  virtual bool hasKey(std::string_view key) = 0;
  virtual void deleteKey(std::string_view key) = 0;
  virtual void deleteAll() = 0;
};

}  // namespace ft
