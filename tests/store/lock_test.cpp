// Another program holding the store's write lock: writes never wait for it on the caller's thread, reads
// see them at once, and they reach the file, in order, when the lock goes.
#include <sqlite3.h>

#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "engine/store/SqliteStore.h"
#include "store_test_support.h"

namespace ft {
namespace {

using test::errorLines;

// A connection of "another program" that holds the write lock while it lives.
class LockHolder {
 public:
  // A failed open or BEGIN is recorded by EXPECT without ending the test, because gtest's ASSERT
  // macros cannot be used in a constructor.
  explicit LockHolder(const std::filesystem::path& file) {
    EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK);
    // IMMEDIATE takes the write lock now; a plain BEGIN would wait for the first write and lock
    // nobody out. In WAL mode readers still get through, which is why the store can read its file
    // meanwhile.
    EXPECT_EQ(sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  ~LockHolder() { release(); }
  // Clearing db_ makes a second call do nothing, so a test may release early and let the
  // destructor run later.
  void release() {
    if (!db_) return;
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
    db_ = nullptr;
  }
  // What the file holds for `key`, as this program reads it.
  std::string read(const char* key) {
    // Runs on the holder's own connection, so it sees what is committed in the file and not the
    // writes the store keeps in memory. It must be called before release(), which clears the
    // connection. An integer comes back as text: a stored 1 gives "1".
    sqlite3_stmt* stmt = nullptr;
    std::string found = "<none>";
    sqlite3_prepare_v2(db_, "SELECT value FROM kv WHERE key = ?1", -1, &stmt, nullptr);
    sqlite3_bind_text(stmt, 1, key, -1, SQLITE_TRANSIENT);
    // The text belongs to the statement, so it is copied into `found` before the statement is
    // finalized.
    if (sqlite3_step(stmt) == SQLITE_ROW) found = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
    return found;
  }

 private:
  sqlite3* db_ = nullptr;
};

TEST(StoreLock, WritesWaitInMemoryAndAreSavedInOrderWhenTheLockGoes) {
  test::TempDir dir;
  const auto file = dir / "store.sqlite";
  auto store = SqliteStore::open(file);
  // These three reach the file before the lock is taken; the checks below compare them with what
  // is written under the lock.
  store->setInt("cash", 1);
  store->setString("old", "x");
  store->setInt("spare", 5);

  LockHolder other(file);
  log::clearCapture();
  store->setInt("cash", 2);
  store->setInt("cash", 3);
  store->setString("name", "Bo");
  store->deleteKey("old");
  store->setFloat("speed", 1.5f);
  // Two writes of cash, one of name, the delete of old and one of speed make 5: a later write to
  // the same key does not replace the earlier one in the queue.
  EXPECT_EQ(store->waitingWrites(), 5u);
  EXPECT_EQ(errorLines().size(), 1u) << "one line for the lock, not one per write";
  // This run reads what it wrote; the file does not have it yet.
  EXPECT_EQ(store->getInt("cash"), 3);
  EXPECT_EQ(store->getString("name"), "Bo");
  EXPECT_FALSE(store->hasKey("old"));
  EXPECT_EQ(store->getFloat("speed"), 1.5f);
  EXPECT_EQ(store->getInt("spare"), 5) << "keys that do not wait are read from the file";
  // The waiting value decides the type as a saved one would, so the integer read gives its
  // fallback, -1.
  EXPECT_EQ(store->getInt("name", -1), -1) << "a waiting text is not an integer";
  // The file still has the first value while the store already answers 3.
  EXPECT_EQ(other.read("cash"), "1");
  EXPECT_FALSE(store->retryWaiting());

  other.release();
  EXPECT_TRUE(store->retryWaiting());
  EXPECT_EQ(store->waitingWrites(), 0u);
  // Closing the first store makes the checks below read the file and not its memory. Cash must be
  // 3: saved in the wrong order, it would end as 2.
  store.reset();
  auto again = SqliteStore::open(file);
  EXPECT_EQ(again->getInt("cash"), 3);
  EXPECT_EQ(again->getString("name"), "Bo");
  EXPECT_FALSE(again->hasKey("old"));
  EXPECT_EQ(again->getFloat("speed"), 1.5f);
}

TEST(StoreLock, DeleteAllWaitsBehindTheWritesBeforeIt) {
  test::TempDir dir;
  const auto file = dir / "store.sqlite";
  auto store = SqliteStore::open(file);
  store->setInt("a", 1);
  {
    LockHolder other(file);
    store->setInt("b", 2);
    // The position in the queue matters: a is in the file and b is waiting, and both must go,
    // while c comes later and must stay. Run first, the delete would leave b; run last, it would
    // take c as well.
    store->deleteAll();
    store->setInt("c", 3);
    EXPECT_FALSE(store->hasKey("a"));
    EXPECT_FALSE(store->hasKey("b"));
    EXPECT_EQ(store->getInt("c"), 3);
  }
  store.reset();  // the last try, at the end, finds the lock gone
  auto again = SqliteStore::open(file);
  EXPECT_FALSE(again->hasKey("a"));
  EXPECT_FALSE(again->hasKey("b"));
  EXPECT_EQ(again->getInt("c"), 3);
}

TEST(StoreLock, WritesStillLockedOutAtTheEndAreReportedLost) {
  test::TempDir dir;
  const auto file = dir / "store.sqlite";
  auto store = SqliteStore::open(file);
  LockHolder other(file);
  store->setInt("cash", 9);
  // Drops the line logged when the write met the lock, so that the one counted below comes from
  // closing the store.
  log::clearCapture();
  store.reset();
  ASSERT_EQ(errorLines().size(), 1u);
  EXPECT_NE(errorLines()[0].find("1 writes of this run are lost"), std::string::npos) << errorLines()[0];
}

// "Another program" holding the file with an exclusive lock, which keeps out readers too.
class ExclusiveHolder {
 public:
  explicit ExclusiveHolder(const std::filesystem::path& file) {
    EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK);
    // In WAL mode BEGIN EXCLUSIVE alone still lets readers in; the exclusive locking mode, set
    // before the file is first used, is what keeps them out.
    EXPECT_EQ(
        sqlite3_exec(db_, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE", nullptr, nullptr, nullptr),
        SQLITE_OK);
  }
  ~ExclusiveHolder() { release(); }
  void release() {
    if (!db_) return;
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    // The close is what frees the file: in exclusive locking mode the locks outlast the
    // transaction that the rollback ends.
    sqlite3_close(db_);
    db_ = nullptr;
  }

 private:
  sqlite3* db_ = nullptr;
};

// Polls until the store's opener thread has taken the file; false after a few seconds.
bool waitOpened(SqliteStore& store) {
  // At most 500 waits of 10 ms, about 5 seconds. The state is read once more after the loop, so an
  // open that ends during the last wait still counts.
  for (int i = 0; i < 500 && store.opening(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return !store.opening();
}

TEST(StoreLock, AFileLockedAtStartUpIsOpenedWhenTheLockGoesAndKeepsBothSides) {
  test::TempDir dir;
  const auto file = dir / "store.sqlite";
  {
    auto first = SqliteStore::open(file);
    first->setInt("cash", 10);
    first->setInt("level", 3);
    first->setString("old", "x");
  }
  // The first store is closed by now; its open connection would keep this one from getting the
  // exclusive lock.
  ExclusiveHolder other(file);
  log::clearCapture();
  auto store = SqliteStore::open(file);
  ASSERT_TRUE(store->opening()) << "the store starts at once instead of waiting for the lock";
  ASSERT_EQ(errorLines().size(), 1u);
  EXPECT_NE(errorLines()[0].find("locked by another program"), std::string::npos) << errorLines()[0];
  EXPECT_TRUE(store->persistent());
  EXPECT_FALSE(store->hasKey("cash")) << "nothing is read from a file that cannot be read yet";
  store->setInt("level", 4);
  store->setString("name", "Bo");
  store->deleteKey("old");
  EXPECT_EQ(store->getInt("level"), 4);
  EXPECT_EQ(store->getString("name"), "Bo");
  const StoreWrite purchase[] = {{"cash", int32_t{1}}};
  EXPECT_FALSE(store->setAll(purchase)) << "a transaction cannot be made durable yet, so it is refused";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(store->opening()) << "still locked after several tries";

  log::clearCapture();
  other.release();
  ASSERT_TRUE(waitOpened(*store));
  EXPECT_EQ(store->waitingWrites(), 0u);
  // Two writes replaced saved values (the level, the old key): the file as it was is kept aside.
  ASSERT_EQ(errorLines().size(), 1u);
  // Three writes waited, but name was not in the file, so just level (3 to 4) and the deleted old
  // count as replacing something.
  EXPECT_NE(errorLines()[0].find("2 writes made while it was locked replace saved values"), std::string::npos)
      << errorLines()[0];
  std::filesystem::path before;
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    if (e.path().filename().string().find("store.sqlite.before-") == 0) before = e.path();
  ASSERT_FALSE(before.empty());
  {
    // The copy must show the state before the merge: the old level, the deleted key still there,
    // and no name.
    auto old = SqliteStore::open(before);
    EXPECT_EQ(old->getInt("level"), 3);
    EXPECT_EQ(old->getString("old"), "x");
    EXPECT_FALSE(old->hasKey("name"));
  }
  EXPECT_EQ(store->getInt("cash"), 10) << "the saved progress is read once the lock goes";
  EXPECT_EQ(store->getInt("level"), 4) << "a write made meanwhile is saved over the old value";
  EXPECT_EQ(store->getString("name"), "Bo");
  EXPECT_FALSE(store->hasKey("old"));
  // The same purchase that was refused under the lock now commits and takes cash from 10 to 1.
  EXPECT_TRUE(store->setAll(purchase));
  store.reset();
  auto again = SqliteStore::open(file);
  EXPECT_FALSE(again->opening());
  EXPECT_EQ(again->getInt("cash"), 1);
  EXPECT_EQ(again->getInt("level"), 4);
  EXPECT_EQ(again->getString("name"), "Bo");
  EXPECT_FALSE(again->hasKey("old"));
}

TEST(StoreLock, AFileLockedFromStartToEndIsLeftWholeAndTheLostWritesReported) {
  test::TempDir dir;
  const auto file = dir / "store.sqlite";
  SqliteStore::open(file)->setInt("cash", 10);
  {
    ExclusiveHolder other(file);
    auto store = SqliteStore::open(file);
    ASSERT_TRUE(store->opening());
    store->setInt("cash", 2);
    log::clearCapture();
    // The holder is still alive here, so the last try to save fails and the waiting write is given
    // up.
    store.reset();
    ASSERT_EQ(errorLines().size(), 1u);
    EXPECT_NE(errorLines()[0].find("1 writes of this run are lost"), std::string::npos) << errorLines()[0];
  }
  auto again = SqliteStore::open(file);
  EXPECT_EQ(again->getInt("cash"), 10) << "the file is neither moved aside nor emptied";
}

}  // namespace
}  // namespace ft
