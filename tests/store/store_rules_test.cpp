// The rules every Store follows, checked on each implementation.
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/store/MemoryStore.h"
#include "engine/store/SqliteStore.h"
#include "store_test_support.h"

namespace ft {
namespace {

using namespace std::string_literals;

// Runs one set of store tests against four setups: the in-memory store, SQLite in memory, and
// SQLite on a file with the default sync and with Normal. Each table row pairs a printable name
// with a factory; the fixture calls the factory before a test, and the test bodies then go through
// the Store interface alone. A test also fails if it leaves an error line in the captured log,
// even when its own checks pass.
struct Implementation {
  const char* name;
  std::function<std::unique_ptr<Store>(const test::TempDir&)> make;
};

// googletest finds this overload by argument-dependent lookup, so a failure message shows the
// parameter's name instead of the struct's raw bytes.
void PrintTo(const Implementation& implementation, std::ostream* os) {
  *os << implementation.name;
}

// A new row puts another store through every StoreRules test. Its name becomes part of the test
// names, so it must be unique and use only letters, digits and underscores.
const Implementation kImplementations[] = {
    {"MemoryStore", [](const test::TempDir&) { return std::make_unique<MemoryStore>(); }},
    {"SqliteInMemory", [](const test::TempDir&) { return SqliteStore::openInMemory(); }},
    {"SqliteFileFull", [](const test::TempDir& dir) { return SqliteStore::open(dir / "store.sqlite"); }},
    {"SqliteFileNormal",
     [](const test::TempDir& dir) {
       return SqliteStore::open(dir / "store.sqlite", SqliteStore::Sync::Normal);
     }},
};

class StoreRules : public testing::TestWithParam<Implementation> {
 protected:
  void SetUp() override {
    // Cleared before the store is made, so errors logged while opening it count against this test
    // and earlier ones do not.
    log::clearCapture();
    store_ = GetParam().make(dir_);
  }
  // Comparing with an empty vector, not a count, makes the failure print the stray lines. The
  // store is still open here, so this does not cover errors logged while it closes.
  void TearDown() override { EXPECT_EQ(test::errorLines(), std::vector<std::string>{}); }

  // Declared before store_ because members are destroyed in reverse order: the store goes first,
  // then the folder holding its file.
  test::TempDir dir_;
  std::unique_ptr<Store> store_;
};

// What a key holds before the reads: nothing, or one value of one type.
struct Holding {
  const char* what;
  std::function<void(Store&)> set;
  // The expected results of reads with the fallbacks -7, -7.5f and "fb"; a field equal to its
  // fallback means that type must not find a value.
  int32_t asInt;
  float asFloat;
  std::string asString;
  bool has;
};

// No conversion between types is allowed: 3.0f is a whole number yet getInt gives -7, and "5"
// looks like a number yet both numeric reads fall back. Stored 0 and "" still count as present.
TEST_P(StoreRules, ReadsReturnTheValueOnlyForItsOwnTypeAndTheFallbackOtherwise) {
  const Holding table[] = {
      {"nothing", [](Store&) {}, -7, -7.5f, "fb", false},
      {"int 5", [](Store& s) { s.setInt("k", 5); }, 5, -7.5f, "fb", true},
      {"int 0", [](Store& s) { s.setInt("k", 0); }, 0, -7.5f, "fb", true},
      {"float 2.5", [](Store& s) { s.setFloat("k", 2.5f); }, -7, 2.5f, "fb", true},
      {"float 3", [](Store& s) { s.setFloat("k", 3.0f); }, -7, 3.0f, "fb", true},
      {"string \"5\"", [](Store& s) { s.setString("k", "5"); }, -7, -7.5f, "5", true},
      {"empty string", [](Store& s) { s.setString("k", ""); }, -7, -7.5f, "", true},
  };
  for (const Holding& h : table) {
    SCOPED_TRACE(h.what);
    // Each row starts from an absent key, so a set that does nothing cannot pass on the previous
    // row's value.
    store_->deleteAll();
    h.set(*store_);
    EXPECT_EQ(store_->getInt("k", -7), h.asInt);
    EXPECT_EQ(store_->getFloat("k", -7.5f), h.asFloat);
    EXPECT_EQ(store_->getString("k", "fb"), h.asString);
    EXPECT_EQ(store_->hasKey("k"), h.has);
  }
  store_->deleteAll();
  EXPECT_EQ(store_->getInt("k"), 0);
  EXPECT_EQ(store_->getFloat("k"), 0.0f);
  EXPECT_EQ(store_->getString("k"), "");
}

TEST_P(StoreRules, ASetReplacesWhateverTheKeyHeld) {
  Store& s = *store_;
  s.setString("k", "text");
  s.setInt("k", 3);
  EXPECT_EQ(s.getInt("k", -1), 3);
  EXPECT_EQ(s.getString("k", "fb"), "fb");
  s.setInt("k", 4);
  EXPECT_EQ(s.getInt("k", -1), 4);
  s.setFloat("k", 1.5f);
  EXPECT_EQ(s.getInt("k", -1), -1);
  EXPECT_EQ(s.getFloat("k", -1.0f), 1.5f);
  s.setString("k", "again");
  EXPECT_EQ(s.getFloat("k", -1.0f), -1.0f);
  EXPECT_EQ(s.getString("k"), "again");
}

TEST_P(StoreRules, DeleteKeyRemovesOneKeyAndDeleteAllRemovesEvery) {
  Store& s = *store_;
  s.setInt("a", 1);
  s.setFloat("b", 2.0f);
  s.setString("c", "3");
  s.deleteKey("b");
  // Deleting an absent key is a quiet no-op; TearDown would catch a logged error.
  s.deleteKey("missing");
  EXPECT_TRUE(s.hasKey("a"));
  EXPECT_FALSE(s.hasKey("b"));
  EXPECT_EQ(s.getFloat("b", -1.0f), -1.0f);
  EXPECT_EQ(s.getString("c"), "3");

  s.deleteAll();
  for (const char* key : {"a", "b", "c"}) EXPECT_FALSE(s.hasKey(key)) << key;
  s.setInt("a", 9);  // still usable
  EXPECT_EQ(s.getInt("a"), 9);
}

TEST_P(StoreRules, IntsAndFloatsComeBackExactly) {
  Store& s = *store_;
  const int32_t ints[] = {0, 1, -1, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
  for (int32_t v : ints) {
    s.setInt("i", v);
    EXPECT_EQ(s.getInt("i", 42), v);
  }
  // Compared exactly, so a round trip through too few decimal digits fails on 0.1f or 1/3. The
  // literal 16777217.0f is 2^24 + 1, which a float cannot hold, so 16777216 is what gets stored.
  const float floats[] = {0.1f,
                          1.0f / 3.0f,
                          -2.75e-7f,
                          16777217.0f,
                          std::numeric_limits<float>::min(),
                          std::numeric_limits<float>::denorm_min(),
                          std::numeric_limits<float>::max(),
                          std::numeric_limits<float>::lowest(),
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity()};
  for (float v : floats) {
    s.setFloat("f", v);
    EXPECT_EQ(s.getFloat("f", 42.0f), v) << v;
  }
  // -0.0f equals 0.0f and NaN equals nothing, so these two need signbit and isnan. The fallback
  // 1.0f fails both checks if the value is not found.
  s.setFloat("f", -0.0f);
  EXPECT_TRUE(std::signbit(s.getFloat("f", 1.0f)));
  s.setFloat("f", std::numeric_limits<float>::quiet_NaN());
  EXPECT_TRUE(std::isnan(s.getFloat("f", 1.0f)));
}

TEST_P(StoreRules, AnyKeyAndStringIsKeptAsIs) {
  Store& s = *store_;
  // Distinct keys, each holding its own value: quotes and SQL in keys and values must not matter.
  const std::vector<std::pair<std::string, std::string>> entries = {
      {"", "empty key"},
      {"a", ""},
      {"a\0b"s, "key with a NUL"},
      {"key with 'quotes' and \"double\"", "it's \"quoted\""},
      {"'); DROP TABLE kv; --", "'); DELETE FROM kv; --"},
      {"ключ", "Grüße aus 東京 🚗"},
      {"nul", "before\0after"s},
      {"long", std::string(100'000, 'x')},
  };
  // All entries are written before any is read, so keys that collapse into one show up: if "a\0b"
  // were cut at its NUL, it would overwrite "a".
  for (const auto& [key, value] : entries) s.setString(key, value);
  for (const auto& [key, value] : entries) {
    EXPECT_TRUE(s.hasKey(key)) << key;
    EXPECT_EQ(s.getString(key, "fb"), value) << key;
  }
  EXPECT_FALSE(s.hasKey("b"));
  s.deleteKey("a");
  EXPECT_TRUE(s.hasKey("a\0b"s));
}

TEST_P(StoreRules, SetAllWritesEveryEntryAndALaterEntryWinsOverAnEarlierOne) {
  Store& s = *store_;
  s.setString("CASH", "old text");
  s.setInt("untouched", 5);
  // CASH starts as text and appears twice in the batch, so 40 and then 100 must leave the int 100
  // and no string.
  const StoreWrite writes[] = {{"CASH", int32_t(40)},
                               {"GUNS2", int32_t(10)},
                               {"ratio", 0.25f},
                               {"name", "red tractor"s},
                               {"CASH", int32_t(100)}};
  EXPECT_TRUE(s.setAll(writes));
  EXPECT_EQ(s.getInt("CASH", -1), 100);
  EXPECT_EQ(s.getString("CASH", "fb"), "fb");
  EXPECT_EQ(s.getInt("GUNS2"), 10);
  EXPECT_EQ(s.getFloat("ratio"), 0.25f);
  EXPECT_EQ(s.getString("name"), "red tractor");
  EXPECT_EQ(s.getInt("untouched"), 5);
  // An empty batch counts as success.
  EXPECT_TRUE(s.setAll({}));
}

INSTANTIATE_TEST_SUITE_P(AllStores, StoreRules, testing::ValuesIn(kImplementations),
                         [](const testing::TestParamInfo<Implementation>& info) { return info.param.name; });

}  // namespace
}  // namespace ft
