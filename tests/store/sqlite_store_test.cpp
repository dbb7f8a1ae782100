// The SQLite store: what survives a reopen, and what happens to files it cannot use.
#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/store/SqliteStore.h"
#include "store_test_support.h"

namespace ft {
namespace {

namespace fs = std::filesystem;
using test::errorLines;
using test::rawExec;
using test::readFile;

// The temporary stream is closed at the end of the statement, so the bytes are in the file when
// this returns. Existing content is replaced, but a missing folder is not made.
void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Reads through a connection of its own, so a test can look at the file without going through
// SqliteStore. Gives the first column of the first row as text, or "" when the statement does not
// compile or finds no row.
std::string rawQuery(const fs::path& file, const char* sql) {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  std::string result;
  if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
    result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
  }
  // The statement must go before the connection, since sqlite3_close refuses to close while one is
  // left. Finalizing a null statement, as after a failed prepare, does nothing.
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return result;
}

std::vector<fs::path> movedAside(const fs::path& dir) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().filename().string().find(".corrupt-") != std::string::npos)
      found.push_back(entry.path());
  }
  // A directory is listed in no fixed order. Sorted, a moved database comes just before its own
  // "-wal" file, whose name is the same with more at the end, so tests can take found[0] as the
  // database.
  std::sort(found.begin(), found.end());
  return found;
}

class SqliteStoreTest : public testing::Test {
 protected:
  // The captured log outlives a single test, so it is emptied here for the error counts to start
  // from zero.
  void SetUp() override { log::clearCapture(); }

  test::TempDir dir_;
  // Built from dir_, so it must stay declared after it: members are initialized in the order of
  // declaration.
  fs::path file_ = dir_ / "store.sqlite";
};

TEST_F(SqliteStoreTest, EverythingWrittenIsThereAfterReopening) {
  // Neither folder exists yet, so opening the store has to make them.
  const fs::path file = dir_ / "nested/folders/store.sqlite";
  {
    auto store = SqliteStore::open(file);
    ASSERT_TRUE(store->persistent());
    store->setInt("coins", -123456);
    store->setFloat("volume", 0.7f);
    store->setString("name", "Zoë's \"car\"");
    store->setInt("gone", 1);
    store->deleteKey("gone");
    store->setString("coins-as-text", "x");
    store->setInt("coins-as-text", 5);  // replaced by another type
  }
  // WAL mode is recorded in the database file itself, which is why a separate connection opened
  // after the store has closed can see it.
  EXPECT_EQ(rawQuery(file, "PRAGMA journal_mode"), "wal");
  {
    auto store = SqliteStore::open(file, SqliteStore::Sync::Normal);
    EXPECT_EQ(store->getInt("coins"), -123456);
    EXPECT_EQ(store->getFloat("volume"), 0.7f);
    EXPECT_EQ(store->getString("name"), "Zoë's \"car\"");
    EXPECT_FALSE(store->hasKey("gone"));
    EXPECT_EQ(store->getInt("coins-as-text"), 5);
    // The key held a text before the integer replaced it. Nothing of the text may remain, so
    // reading it as a string gives the fallback.
    EXPECT_EQ(store->getString("coins-as-text", "fb"), "fb");
    store->deleteAll();
  }
  auto store = SqliteStore::open(file);
  EXPECT_FALSE(store->hasKey("coins"));
  EXPECT_FALSE(store->hasKey("name"));
  EXPECT_EQ(errorLines(), std::vector<std::string>{});
  EXPECT_EQ(movedAside(file.parent_path()), std::vector<fs::path>{});
}

TEST_F(SqliteStoreTest, AnEmptyFileBecomesAFreshStoreWithoutComplaint) {
  // SQLite takes a file of zero bytes for a new, empty database, so this is no damage and nothing
  // is moved aside.
  writeFile(file_, "");
  {
    auto store = SqliteStore::open(file_);
    EXPECT_TRUE(store->persistent());
    store->setInt("k", 1);
  }
  EXPECT_EQ(SqliteStore::open(file_)->getInt("k"), 1);
  EXPECT_EQ(errorLines(), std::vector<std::string>{});
  EXPECT_EQ(movedAside(dir_.path()), std::vector<fs::path>{});
}

// Makes a bad file at `file`.
struct BadFile {
  const char* what;
  std::function<void(const fs::path& file)> make;
  const char* reason;  // part of the logged reason
};

TEST_F(SqliteStoreTest, ABadFileIsMovedAsideWithOneErrorLineAndAFreshStoreTakesItsPlace) {
  const BadFile table[] = {
      {"garbage bytes",
       [](const fs::path& file) {
         std::string bytes;
         // A fixed pattern (0, 138, 25, ...) that is the same in every run and does not start with
         // SQLite's header.
         for (int i = 0; i < 5000; ++i) bytes += static_cast<char>((i * 7919) % 251);
         writeFile(file, bytes);
         writeFile(file.string() + "-wal", "stale journal");
       },
       "file is not a database"},
      {"a short text file", [](const fs::path& file) { writeFile(file, "hello\n"); },
       "file is not a database"},
      {"a truncated store",
       [](const fs::path& file) {
         {
           // About 500 KB of values, so the table spreads over many pages. The inner block closes
           // the store first, so that the data is in the main file and not in its journal when the
           // file is cut.
           auto store = SqliteStore::open(file, SqliteStore::Sync::Normal);
           for (int i = 0; i < 500; ++i) store->setString("key" + std::to_string(i), std::string(1000, 'v'));
         }
         // Keeps the first 60 percent: the header is still good, but pages it counts on are gone,
         // so the failure is "malformed" and not "not a database".
         fs::resize_file(file, fs::file_size(file) * 6 / 10);
       },
       "malformed"},
      {"a store with a damaged page",
       [](const fs::path& file) {
         { SqliteStore::open(file)->setInt("k", 1); }
         // Opened for reading and writing without trunc, so everything but the overwritten page
         // stays as it was. With page 1 whole, the file still opens as a database, and the
         // integrity check has to find the damage.
         std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(4096);  // page 2, the root of the table
         f << std::string(4096, '\0');
       },
       "integrity check failed: "},
      {"a database of another program",
       [](const fs::path& file) {
         // A sound SQLite file, so it is turned down for what it holds and not for any damage.
         rawExec(
             file,
             "CREATE TABLE players (id INTEGER PRIMARY KEY, name TEXT); INSERT INTO players VALUES (1,'a')");
       },
       "not a Fieldtown store"},
      {"our application id with another table",
       [](const fs::path& file) {
         // Both the application id and the version fit, which leaves the table as the reason: this
         // kv has no type column.
         rawExec(file,
                 "CREATE TABLE kv (key TEXT, value TEXT); PRAGMA application_id = 1179929430; "
                 "PRAGMA user_version = 1;");
       },
       "unexpected schema"},
  };
  // store.sqlite.corrupt-<yyyymmdd>T<hhmmss>Z
  const auto isMovedName = [](const std::string& name) {
    const std::string prefix = "store.sqlite.corrupt-";
    // The stamp has 16 characters: 8 digits, T at index 8, 6 digits at 9 to 14, and Z at 15. The
    // length is tested first, so the indexing that follows stays inside the name.
    if (name.size() != prefix.size() + 16 || !name.starts_with(prefix) || name[prefix.size() + 8] != 'T' ||
        name.back() != 'Z') {
      return false;
    }
    const std::string stamp = name.substr(prefix.size());
    return std::all_of(stamp.begin(), stamp.begin() + 8, ::isdigit) &&
           std::all_of(stamp.begin() + 9, stamp.begin() + 15, ::isdigit);
  };
  for (const BadFile& bad : table) {
    SCOPED_TRACE(bad.what);
    // Each case gets a folder of its own, so files moved aside by an earlier case are not counted.
    test::TempDir dir;
    const fs::path file = dir / "store.sqlite";
    bad.make(file);
    // Both facts are taken before the store is opened, since opening moves the file and its
    // journal away.
    const std::string before = readFile(file);
    const bool hadWal = fs::exists(file.string() + "-wal");
    // Some cases use SqliteStore to make their file; what that logged must not count towards the
    // single line expected below.
    log::clearCapture();

    auto store = SqliteStore::open(file);
    EXPECT_TRUE(store->persistent());
    // The damaged-page case had saved k as 1, so getting the fallback shows that nothing of the
    // bad file was carried over.
    EXPECT_EQ(store->getInt("k", -1), -1);  // fresh
    store->setInt("fresh", 7);

    const std::vector<fs::path> moved = movedAside(dir.path());
    ASSERT_GE(moved.size(), 1u);
    EXPECT_TRUE(isMovedName(moved[0].filename().string())) << moved[0];
    EXPECT_EQ(readFile(moved[0]), before) << "the moved file must keep its bytes";
    // A journal left behind would be read into the fresh store, so it goes with the file.
    EXPECT_EQ(moved.size(), hadWal ? 2u : 1u);
    if (hadWal) {
      EXPECT_EQ(readFile(moved[0].string() + "-wal"), "stale journal");
    }
    const std::vector<std::string> errors = errorLines();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(file.string()), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(bad.reason), std::string::npos) << errors[0];
    // The reason may quote SQLite's own message, and the whole report must still fit on one line.
    EXPECT_EQ(errors[0].find('\n'), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("moved it to " + moved[0].string()), std::string::npos) << errors[0];

    // The replacement must itself be a sound store: it reopens with its value and without a new
    // error.
    store.reset();
    log::clearCapture();
    EXPECT_EQ(SqliteStore::open(file)->getInt("fresh"), 7);
    EXPECT_EQ(errorLines(), std::vector<std::string>{});
  }
}

TEST_F(SqliteStoreTest, ASecondBadFileDoesNotReplaceTheFirstMovedAside) {
  writeFile(file_, "first bad file");
  SqliteStore::open(file_);
  // Overwrites the fresh store that the first open put in place. The two moves can fall within the
  // same second, when the time stamp alone would give both files the same name.
  writeFile(file_, "second bad file");
  SqliteStore::open(file_);
  const std::vector<fs::path> moved = movedAside(dir_.path());
  ASSERT_EQ(moved.size(), 2u);
  std::vector<std::string> contents{readFile(moved[0]), readFile(moved[1])};
  // The contents are sorted because the order of the names need not tell which file was moved
  // first.
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents, (std::vector<std::string>{"first bad file", "second bad file"}));
}

TEST_F(SqliteStoreTest, WhenNoFileCanBeMadeTheStoreLivesInMemory) {
  // A plain file stands where the folder should be, so the path cannot be made even by root, whom
  // mere permissions would not stop.
  writeFile(dir_ / "not-a-folder", "x");
  const fs::path file = dir_ / "not-a-folder/store.sqlite";
  auto store = SqliteStore::open(file);
  EXPECT_FALSE(store->persistent());
  store->setString("k", "v");
  EXPECT_EQ(store->getString("k"), "v");

  const std::vector<std::string> errors = errorLines();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(file.string()), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("in memory"), std::string::npos) << errors[0];
}

// Lowers the file size limit of this process, so that writes to the store fail the way they do
// on a full disk.
class FileSizeLimit {
 public:
  // The limit holds for the whole process and every file it writes, so tests keep this object in a
  // small block around the one write that should fail.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    // By default SIGXFSZ ends the process. Ignored, it lets the write return an error, which
    // SQLite can report; so this comes before the limit is lowered.
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    // Starts from the saved limits and changes just the soft one. The hard limit stays, so the
    // destructor may raise the soft one again without privileges.
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    // The limit is lifted before the old handler returns, so no write can meet the limit with the
    // signal active.
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit saved_{};
  void (*oldHandler_)(int);
};

TEST_F(SqliteStoreTest, AWriteThatCannotBeSavedIsLoggedAndTheStoreGoesOn) {
  auto store = SqliteStore::open(file_);
  store->setString("kept", "before");
  {
    FileSizeLimit limit(64 * 1024);
    // 512 KiB cannot fit under a 64 KiB limit, whatever the store has already written.
    store->setString("big", std::string(512 * 1024, 'b'));
  }
  // Unlike a write held up by a lock, one that fails this way is not kept in memory: the key is
  // absent at once, as it will be after a reopen.
  EXPECT_FALSE(store->hasKey("big"));
  const std::vector<std::string> errors = errorLines();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("could not save key 'big'"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find(file_.string()), std::string::npos) << errors[0];

  store->setInt("after", 1);
  EXPECT_EQ(store->getInt("after"), 1);
  store.reset();
  store = SqliteStore::open(file_);
  EXPECT_EQ(store->getString("kept"), "before");
  EXPECT_EQ(store->getInt("after"), 1);
  EXPECT_FALSE(store->hasKey("big"));
  // Still the one line from the failed write: neither the later write nor the reopening
  // complained.
  EXPECT_EQ(errorLines().size(), 1u);
}

TEST_F(SqliteStoreTest, ASetAllThatCannotBeSavedChangesNoKey) {
  auto store = SqliteStore::open(file_);
  store->setInt("CASH", 600);
  {
    FileSizeLimit limit(64 * 1024);
    // The first entry alone would fit; the second cannot be saved, so neither is.
    const StoreWrite writes[] = {{"CASH", int32_t(100)}, {"big", std::string(512 * 1024, 'b')}};
    EXPECT_FALSE(store->setAll(writes));
  }
  const std::vector<std::string> errors = errorLines();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(file_.string()), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("none of"), std::string::npos) << errors[0];
  // The 100 from the same call was rolled back with the big value, so the earlier 600 is what is
  // read.
  EXPECT_EQ(store->getInt("CASH"), 600);
  EXPECT_FALSE(store->hasKey("big"));
  // The store goes on, and a transaction after the failed one commits.
  const StoreWrite next[] = {{"CASH", int32_t(100)}, {"GUNS2", int32_t(10)}};
  // This would fail if the refused transaction had been left open on the connection.
  EXPECT_TRUE(store->setAll(next));
  store.reset();
  store = SqliteStore::open(file_);
  EXPECT_EQ(store->getInt("CASH"), 100);
  EXPECT_EQ(store->getInt("GUNS2"), 10);
  EXPECT_FALSE(store->hasKey("big"));
}

}  // namespace
}  // namespace ft
