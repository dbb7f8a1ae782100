#include "engine/store/SqliteStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <new>
#include <optional>
#include <system_error>
#include <utility>
#include <variant>
#include <vector>

#include "platform/log.h"

namespace ft {
namespace {

// Marks a file as one of our stores ("FTKV"), so that a foreign database is never taken for one.
constexpr int32_t kApplicationId = 0x46544b56;
constexpr int kSchemaVersion = 1;
constexpr int kOpenBusyTimeoutMs = 50;     // opening, at start-up: a commit of another game is short
constexpr int kReopenBusyTimeoutMs = 100;  // each try of the opener thread while another program holds it
constexpr int kWriteBusyTimeoutMs = 2;     // a call at play time, on the frame's thread
constexpr int kCloseBusyTimeoutMs = 2000;  // the last try of the waiting writes, at the end
constexpr auto kRetryPause = std::chrono::milliseconds(100);

bool isLocked(int rc) {
  return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
}

// The `type` column.
enum ValueType : int { kInt = 1, kFloat = 2, kString = 3 };

constexpr const char* kCreateSchema =
    "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID;"
    "PRAGMA application_id = 1179929430;"  // kApplicationId
    "PRAGMA user_version = 1;";            // kSchemaVersion
static_assert(kApplicationId == 1179929430 && kSchemaVersion == 1, "keep kCreateSchema in step");

struct DbCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using DbPtr = std::unique_ptr<sqlite3, DbCloser>;

// Why a file could not be used as a store.
struct OpenFailure {
  // The file itself is broken or not ours (it is moved aside), or it could not be used for
  // another reason (in use, disk full, I/O error) and is left alone.
  bool fileAtFault;
  std::string reason;
  // The file is sound but may not be written (it is read-only, or of a newer schema version): its
  // keys are read into memory and the file is left as it is.
  bool readOnly = false;
  // Another program holds a lock on the file: it is tried again later.
  bool locked = false;
};

OpenFailure failureFrom(sqlite3* db, int rc, std::string_view during) {
  if (isLocked(rc)) {
    OpenFailure failure{false, fmt::format("{} ({})", db ? sqlite3_errmsg(db) : sqlite3_errstr(rc), during)};
    failure.locked = true;
    return failure;
  }
  switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_CANTOPEN:
    case SQLITE_ERROR:
      return {true, fmt::format("{} ({})", db ? sqlite3_errmsg(db) : sqlite3_errstr(rc), during)};
    case SQLITE_PERM:
    case SQLITE_READONLY:
      // Not damage: the file may be read but not written here.
      return {true, fmt::format("{} ({})", db ? sqlite3_errmsg(db) : sqlite3_errstr(rc), during), true};
    default:
      return {false, fmt::format("{} ({})", db ? sqlite3_errmsg(db) : sqlite3_errstr(rc), during)};
  }
}

// Runs constant SQL (never built from input) and returns the rows of its first column.
int query(sqlite3* db, const char* sql, std::vector<std::string>* rows = nullptr) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  if (rc != SQLITE_OK) return rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    if (rows) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      rows->emplace_back(text ? text : "");
    }
  }
  sqlite3_finalize(stmt);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Resets a cached statement when a call is done with it; SQLITE_STATIC bindings are cleared too.
struct ResetOnExit {
  sqlite3_stmt* stmt;
  ~ResetOnExit() {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
  }
};

// Binds text without a copy (the statement is reset before the text goes away). An empty view may
// have no data pointer, which SQLite would take for NULL.
void bindText(sqlite3_stmt* stmt, int index, std::string_view text) {
  sqlite3_bind_text64(stmt, index, text.data() ? text.data() : "", text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

std::string utcStamp() {
  std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  gmtime_r(&now, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &tm);
  return text;
}

// Moves `file` and its -wal/-shm/-journal companions to `<file>.corrupt-<UTC time>`, never over an
// earlier one. Returns the new name of `file`, or the error.
std::optional<std::filesystem::path> moveAside(const std::filesystem::path& file, std::string* error) {
  namespace fs = std::filesystem;
  const std::string base = file.string() + ".corrupt-" + utcStamp();
  fs::path target = base;
  std::error_code ec;
  for (int n = 2; fs::exists(fs::symlink_status(target, ec)); ++n) target = base + "-" + std::to_string(n);
  fs::rename(file, target, ec);
  if (ec) {
    *error = fmt::format("could not move it aside to {}: {}", target.string(), ec.message());
    return std::nullopt;
  }
  // A companion left behind would be read into the fresh store, so failing to move one is an error.
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    fs::path from = file.string() + suffix;
    if (!fs::exists(fs::symlink_status(from, ec))) continue;
    fs::rename(from, target.string() + suffix, ec);
    if (ec) {
      *error = fmt::format("moved it to {} but could not move {}: {}", target.string(), from.string(),
                           ec.message());
      return std::nullopt;
    }
  }
  return target;
}

}  // namespace

struct SqliteStore::Statements {
  sqlite3_stmt* get = nullptr;
  sqlite3_stmt* put = nullptr;
  sqlite3_stmt* has = nullptr;
  sqlite3_stmt* erase = nullptr;
  sqlite3_stmt* eraseAll = nullptr;

  ~Statements() {
    for (sqlite3_stmt* stmt : {get, put, has, erase, eraseAll}) sqlite3_finalize(stmt);
  }
};

namespace {

struct Connection {
  DbPtr db;
  std::unique_ptr<SqliteStore::Statements> stmts;
  std::optional<OpenFailure> failure;
};

// What validateSchema() found.
enum class Schema { Ours, Empty };

// Checks, reading only, that `db` holds our table and nothing foreign, or nothing at all.
std::variant<Schema, OpenFailure> validateSchema(sqlite3* db) {
  std::vector<std::string> objects, appId, version;
  int rc = query(db, "SELECT type || ' ' || name FROM sqlite_schema ORDER BY name", &objects);
  if (rc == SQLITE_OK) rc = query(db, "PRAGMA application_id", &appId);
  if (rc == SQLITE_OK) rc = query(db, "PRAGMA user_version", &version);
  if (rc != SQLITE_OK) return failureFrom(db, rc, "reading the schema");
  const auto one = [](const auto& value) { return std::vector<std::string>{fmt::format("{}", value)}; };
  if (objects.empty() && appId == one(0) && version == one(0)) return Schema::Empty;

  const auto list = [](const std::vector<std::string>& rows) {
    std::string text;
    for (const std::string& row : rows) text += (text.empty() ? "" : ", ") + row;
    return text.empty() ? std::string("none") : text;
  };
  if (appId != one(kApplicationId)) {
    return OpenFailure{true, fmt::format("not a Fieldtown store (application id {}, objects: {})",
                                         list(appId), list(objects))};
  }
  if (version != one(kSchemaVersion)) {
    OpenFailure failure{true, fmt::format("store schema version {}, this game reads version {}",
                                          list(version), kSchemaVersion)};
    // A store written by a later version of the game is never written over by this one.
    failure.readOnly = !version.empty() && std::atoll(version.front().c_str()) > kSchemaVersion;
    return failure;
  }
  std::vector<std::string> columns;
  rc = query(db, "SELECT name || ':' || type || ':' || pk FROM pragma_table_info('kv')", &columns);
  if (rc != SQLITE_OK) return failureFrom(db, rc, "reading the table layout");
  const std::vector<std::string> expected{"key:TEXT:1", "type:INTEGER:0", "value::0"};
  // An index, a table or a trigger added beside ours (by a tool, by hand) is not damage.
  if (columns != expected || std::find(objects.begin(), objects.end(), "table kv") == objects.end()) {
    return OpenFailure{
        true, fmt::format("unexpected schema (objects: {}; kv columns: {})", list(objects), list(columns))};
  }
  return Schema::Ours;
}

// Creates our table in an empty database, holding the write lock so that two games starting at
// once do not both create it.
std::optional<OpenFailure> createSchema(sqlite3* db) {
  if (int rc = query(db, "BEGIN IMMEDIATE"); rc != SQLITE_OK) return failureFrom(db, rc, "locking it");
  auto found = validateSchema(db);
  if (const Schema* schema = std::get_if<Schema>(&found); schema && *schema == Schema::Empty) {
    int rc = sqlite3_exec(db, kCreateSchema, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = query(db, "COMMIT");
    if (rc == SQLITE_OK) return std::nullopt;
    OpenFailure failure = failureFrom(db, rc, "creating the table");
    failure.fileAtFault = false;  // an empty database is never moved aside
    query(db, "ROLLBACK");
    return failure;
  }
  query(db, "ROLLBACK");
  if (const OpenFailure* failure = std::get_if<OpenFailure>(&found)) return *failure;
  return std::nullopt;  // another game created it meanwhile
}

std::optional<OpenFailure> prepareStatements(sqlite3* db, SqliteStore::Statements& s) {
  struct Entry {
    sqlite3_stmt** stmt;
    const char* sql;
  };
  // Keys and values are only ever bound as parameters.
  const Entry entries[] = {
      {&s.get, "SELECT type, value FROM kv WHERE key = ?1"},
      {&s.put, "INSERT OR REPLACE INTO kv (key, type, value) VALUES (?1, ?2, ?3)"},
      {&s.has, "SELECT 1 FROM kv WHERE key = ?1"},
      {&s.erase, "DELETE FROM kv WHERE key = ?1"},
      {&s.eraseAll, "DELETE FROM kv"},
  };
  for (const Entry& e : entries) {
    int rc = sqlite3_prepare_v3(db, e.sql, -1, SQLITE_PREPARE_PERSISTENT, e.stmt, nullptr);
    if (rc != SQLITE_OK) return failureFrom(db, rc, "preparing statements");
  }
  return std::nullopt;
}

// A file that does not start with the SQLite header is refused before SQLite opens it: SQLite would
// otherwise discard a -wal file lying beside it, which is to be moved aside with it untouched.
std::optional<OpenFailure> checkHeader(const std::filesystem::path& file) {
  static constexpr char kHeader[] = "SQLite format 3";  // with its NUL, the first 16 bytes
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;  // missing or unreadable: SQLite reports it
  char start[sizeof kHeader] = {};
  in.read(start, sizeof start);
  if (in.gcount() == 0) return std::nullopt;  // an empty file is an empty database
  if (in.gcount() == sizeof start && std::memcmp(start, kHeader, sizeof start) == 0) return std::nullopt;
  return OpenFailure{true, "file is not a database (it does not start with the SQLite header)"};
}

// Opens `file` (or memory when `file` is empty) and makes it ready for use.
Connection connect(const std::filesystem::path& file, SqliteStore::Sync sync,
                   int busyTimeoutMs = kOpenBusyTimeoutMs) {
  Connection c;
  const bool memory = file.empty();
  if (!memory && (c.failure = checkHeader(file))) return c;
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(memory ? ":memory:" : file.c_str(), &raw,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  c.db.reset(raw);
  if (rc != SQLITE_OK) {
    if (!raw) throw std::bad_alloc();
    c.failure = failureFrom(raw, rc, "opening it");
    return c;
  }
  sqlite3_busy_timeout(raw, busyTimeoutMs);

  // Everything is checked, reading only, before anything is written to the file.
  if (!memory && sqlite3_db_readonly(raw, "main") == 1) {
    c.failure = OpenFailure{true, "it can only be opened read-only", true};
    return c;
  }
  if (!memory) {
    std::vector<std::string> problems;
    rc = query(raw, "PRAGMA integrity_check(3)", &problems);
    // The check may list problems and then stop with an error; the problems say more.
    if (rc != SQLITE_OK && problems.empty()) {
      c.failure = failureFrom(raw, rc, "checking its integrity");
      return c;
    }
    if (problems != std::vector<std::string>{"ok"}) {
      std::string text;
      for (const std::string& p : problems) text += (text.empty() ? "" : "; ") + p;
      std::replace(text.begin(), text.end(), '\n', ' ');  // one log line
      c.failure = OpenFailure{true, "integrity check failed: " + text};
      return c;
    }
  }
  auto schema = validateSchema(raw);
  if (OpenFailure* failure = std::get_if<OpenFailure>(&schema)) {
    c.failure = std::move(*failure);
    return c;
  }
  if (!memory) {
    std::vector<std::string> mode;
    rc = query(raw, "PRAGMA journal_mode = WAL", &mode);
    if (rc != SQLITE_OK) {
      c.failure = failureFrom(raw, rc, "switching to WAL journal mode");
      return c;
    }
    if (mode != std::vector<std::string>{"wal"}) {
      c.failure = OpenFailure{false, fmt::format("WAL journal mode is not available here (journal mode: {})",
                                                 mode.empty() ? "none" : mode.front())};
      return c;
    }
    rc = query(raw,
               sync == SqliteStore::Sync::Full ? "PRAGMA synchronous = FULL" : "PRAGMA synchronous = NORMAL");
    if (rc != SQLITE_OK) {
      c.failure = failureFrom(raw, rc, "setting synchronous");
      return c;
    }
  }
  if (std::get<Schema>(schema) == Schema::Empty && (c.failure = createSchema(raw))) return c;
  c.stmts = std::make_unique<SqliteStore::Statements>();
  c.failure = prepareStatements(raw, *c.stmts);
  return c;
}

// Reads a sound store that may not be written into a store in memory: the file is opened read-only,
// checked like any other, and copied whole. Nothing is ever written to it.
Connection copyReadOnly(const std::filesystem::path& file) {
  Connection c;
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  DbPtr source(raw);
  if (rc != SQLITE_OK) {
    if (!raw) throw std::bad_alloc();
    c.failure = failureFrom(raw, rc, "opening it read-only");
    return c;
  }
  std::vector<std::string> problems;
  rc = query(raw, "PRAGMA quick_check(1)", &problems);
  if (rc != SQLITE_OK || problems != std::vector<std::string>{"ok"}) {
    c.failure = OpenFailure{true, rc != SQLITE_OK ? failureFrom(raw, rc, "checking it").reason
                                                  : "integrity check failed: " + problems.front()};
    return c;
  }
  auto schema = validateSchema(raw);
  if (OpenFailure* failure = std::get_if<OpenFailure>(&schema); failure && !failure->readOnly) {
    c.failure = std::move(*failure);
    return c;
  }
  c = connect({}, SqliteStore::Sync::Full);
  if (c.failure) return c;
  // The layout of a newer version is not ours to read, unless its table is still the one we know.
  std::vector<std::string> columns;
  query(raw, "SELECT name || ':' || type || ':' || pk FROM pragma_table_info('kv')", &columns);
  if (columns != std::vector<std::string>{"key:TEXT:1", "type:INTEGER:0", "value::0"}) return c;
  sqlite3_stmt* read = nullptr;
  rc = sqlite3_prepare_v2(raw, "SELECT key, type, value FROM kv", -1, &read, nullptr);
  if (rc != SQLITE_OK) {
    c.failure = failureFrom(raw, rc, "reading its keys");
    return c;
  }
  sqlite3_stmt* put = c.stmts->put;
  while ((rc = sqlite3_step(read)) == SQLITE_ROW) {
    sqlite3_bind_value(put, 1, sqlite3_column_value(read, 0));
    sqlite3_bind_value(put, 2, sqlite3_column_value(read, 1));
    sqlite3_bind_value(put, 3, sqlite3_column_value(read, 2));
    sqlite3_step(put);
    sqlite3_reset(put);
  }
  sqlite3_clear_bindings(put);
  sqlite3_finalize(read);
  if (rc != SQLITE_DONE) c.failure = failureFrom(raw, rc, "reading its keys");
  return c;
}

}  // namespace

struct SqliteStore::Write {
  enum Op { Put, Erase, EraseAll } op;
  std::string key;
  int type = 0;  // ValueType, for Put
  std::variant<int32_t, double, std::string> value;
};

SqliteStore::SqliteStore(sqlite3* db, std::filesystem::path file, std::unique_ptr<Statements> statements,
                         Sync sync)
    : db_(db),
      file_(std::move(file)),
      name_(file_.empty() ? std::string("(in memory)") : file_.string()),
      stmts_(std::move(statements)),
      sync_(sync) {
  // Opening may wait for another program's lock; a write at play time never waits long.
  sqlite3_busy_timeout(db_, kWriteBusyTimeoutMs);
  if (sync == Sync::Background && !file_.empty()) syncer_ = std::thread([this] { syncLoop(); });
}

SqliteStore::~SqliteStore() {
  if (opener_.joinable()) {
    {
      std::lock_guard lock(mutex_);
      stopOpen_ = true;
    }
    openCv_.notify_all();
    opener_.join();
  }
  {
    std::unique_lock lock(mutex_);
    if (pending_) {
      // One last, longer try, as for writes waiting behind a lock.
      lock.unlock();
      Connection c = connect(file_, sync_, kCloseBusyTimeoutMs);
      lock.lock();
      if (!c.failure) {
        adopt(c.db.release(), std::move(c.stmts));
      } else {
        if (!waiting_.empty())
          log::error(
              "store {}: still locked by another program at the end ({}); {} writes of this run are lost",
              name_, c.failure->reason, waiting_.size());
        waiting_.clear();
      }
    }
    if (!waiting_.empty()) {
      sqlite3_busy_timeout(db_, kCloseBusyTimeoutMs);
      if (!flushWaiting())
        log::error("store {}: still locked by another program at the end; {} writes of this run are lost",
                   name_, waiting_.size());
    }
  }
  if (syncer_.joinable()) {
    {
      std::lock_guard lock(syncMutex_);
      stopSync_ = true;
    }
    syncCv_.notify_all();
    syncer_.join();
  }
  stmts_.reset();
  sqlite3_close_v2(db_);
}

std::unique_ptr<SqliteStore> SqliteStore::openInMemory() {
  Connection c = connect({}, Sync::Full);
  // Only running out of memory can make this fail.
  if (c.failure) throw std::bad_alloc();
  return std::unique_ptr<SqliteStore>(new SqliteStore(c.db.release(), {}, std::move(c.stmts)));
}

std::unique_ptr<SqliteStore> SqliteStore::open(const std::filesystem::path& file, Sync sync) {
  namespace fs = std::filesystem;
  const std::string name = file.string();
  constexpr const char* kInMemory = "keeping the store in memory for this run; nothing will be saved";
  auto make = [&](Connection& c) {
    return std::unique_ptr<SqliteStore>(new SqliteStore(c.db.release(), file, std::move(c.stmts), sync));
  };

  std::error_code ec;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  if (ec) {
    log::error("store {}: cannot create the folder {}: {}; {}", name, file.parent_path().string(),
               ec.message(), kInMemory);
    return openInMemory();
  }
  const bool existed = fs::exists(fs::symlink_status(file, ec));

  Connection c = connect(file, sync);
  if (!c.failure) return make(c);
  const OpenFailure first = *c.failure;
  c.stmts.reset();  // closes the file before it is moved
  c.db.reset();
  if (first.locked) return openLater(file, sync, first.reason);
  if (first.readOnly && existed) return openReadOnly(file, first.reason);
  if (!first.fileAtFault || !existed) {
    log::error("store {}: cannot use it: {}; {}", name, first.reason, kInMemory);
    return openInMemory();
  }

  std::string moveError;
  std::optional<fs::path> moved = moveAside(file, &moveError);
  if (!moved) {
    log::error("store {}: {}; {}; {}", name, first.reason, moveError, kInMemory);
    return openInMemory();
  }
  c = connect(file, sync);
  if (c.failure) {
    log::error("store {}: {}; moved it to {}, but a fresh store cannot be made either: {}; {}", name,
               first.reason, moved->string(), c.failure->reason, kInMemory);
    return openInMemory();
  }
  log::error("store {}: {}; moved it to {} and started a fresh store", name, first.reason, moved->string());
  return make(c);
}

std::unique_ptr<SqliteStore> SqliteStore::openLater(const std::filesystem::path& file, Sync sync,
                                                    const std::string& why) {
  Connection standIn = connect({}, Sync::Full);
  if (standIn.failure) throw std::bad_alloc();
  std::unique_ptr<SqliteStore> store(
      new SqliteStore(standIn.db.release(), file, std::move(standIn.stmts), sync));
  store->pending_ = true;
  log::error(
      "store {}: locked by another program ({}); starting without its keys, trying again until the lock "
      "goes; writes wait in memory and are saved then",
      file.string(), why);
  store->opener_ = std::thread([raw = store.get()] { raw->openLoop(); });
  return store;
}

void SqliteStore::openLoop() {
  std::unique_lock lock(mutex_);
  while (!stopOpen_) {
    openCv_.wait_for(lock, kRetryPause, [this] { return stopOpen_; });
    if (stopOpen_) return;
    lock.unlock();  // calls of the game go on meanwhile, from memory
    Connection c = connect(file_, sync_, kReopenBusyTimeoutMs);
    lock.lock();
    if (!c.failure) {
      const std::size_t waited = waiting_.size();
      adopt(c.db.release(), std::move(c.stmts));
      log::info("store {}: the lock is gone; read its keys and {} the {} writes made meanwhile", name_,
                waiting_.empty() ? "saved" : "keep waiting to save", waited);
      return;
    }
    if (!c.failure->locked) {
      // The file turned out unusable: this run stays in memory, which the player is told once.
      log::error(
          "store {}: cannot use it after the lock went: {}; keeping the store in memory for this run; "
          "nothing will be saved",
          name_, c.failure->reason);
      pending_ = false;
      memoryOnly_ = true;
      return;
    }
  }
}

void SqliteStore::adopt(sqlite3* db, std::unique_ptr<Statements> statements) {
  stmts_ = std::move(statements);  // the stand-in's statements go before its connection
  sqlite3_close_v2(db_);
  db_ = db;
  sqlite3_busy_timeout(db_, kWriteBusyTimeoutMs);
  pending_ = false;
  if (waiting_.empty()) return;
  // The writes of this run were made without the saved keys in view: where one replaces a saved
  // value, the file as it was is copied aside first, so that neither side is lost.
  const std::size_t replaced = savedValuesReplaced();
  if (replaced > 0) {
    const std::string copy = file_.string() + ".before-" + utcStamp();
    char* sql = sqlite3_mprintf("VACUUM INTO %Q", copy.c_str());
    const int rc = sql ? sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) : SQLITE_NOMEM;
    sqlite3_free(sql);
    if (rc == SQLITE_OK)
      log::error(
          "store {}: {} writes made while it was locked replace saved values; the store as it was is "
          "kept in {}",
          name_, replaced, copy);
    else
      log::error(
          "store {}: {} writes made while it was locked replace saved values, and the store as it was "
          "could not be copied to {}: {}",
          name_, replaced, copy, sqlite3_errmsg(db_));
  }
  flushWaiting();
}

std::size_t SqliteStore::savedValuesReplaced() {
  std::size_t n = 0;
  for (const Write& w : waiting_) {
    if (w.op == Write::EraseAll) {
      std::vector<std::string> any;
      if (query(db_, "SELECT key FROM kv LIMIT 1", &any) == SQLITE_OK && !any.empty()) ++n;
      continue;
    }
    sqlite3_stmt* get = stmts_->get;
    ResetOnExit reset{get};
    bindText(get, 1, w.key);
    if (sqlite3_step(get) != SQLITE_ROW) continue;  // nothing saved under that key
    if (w.op == Write::Erase || sqlite3_column_int(get, 0) != w.type) {
      ++n;
      continue;
    }
    bool same = false;
    if (const auto* i = std::get_if<int32_t>(&w.value)) same = sqlite3_column_int64(get, 1) == *i;
    if (const auto* d = std::get_if<double>(&w.value)) same = sqlite3_column_double(get, 1) == *d;
    if (const auto* t = std::get_if<std::string>(&w.value)) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(get, 1));
      same = text && std::string_view(text, std::size_t(sqlite3_column_bytes(get, 1))) == *t;
    }
    n += !same;
  }
  return n;
}

// A sound file that may not be written: its keys are played with, in memory, and the file is kept.
std::unique_ptr<SqliteStore> SqliteStore::openReadOnly(const std::filesystem::path& file,
                                                       const std::string& why) {
  Connection c = copyReadOnly(file);
  if (c.failure) {
    log::error("store {}: {}; it cannot be read either: {}; left as it is and {}", file.string(), why,
               c.failure->reason, "keeping a fresh store in memory for this run; nothing will be saved");
    return openInMemory();
  }
  log::error("store {}: {}; playing on with the keys it holds, left as it is: nothing of this run is saved",
             file.string(), why);
  return std::unique_ptr<SqliteStore>(new SqliteStore(c.db.release(), {}, std::move(c.stmts)));
}

namespace {

// Looks `key` up with the cached select; `onRow(type, stmt)` reads the value columns.
template <class T, class OnRow>
T lookUp(sqlite3* db, sqlite3_stmt* stmt, std::string_view key, T fallback, const std::string& where,
         OnRow onRow) {
  ResetOnExit reset{stmt};
  bindText(stmt, 1, key);
  int rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW) return onRow(sqlite3_column_int(stmt, 0), sqlite3_column_type(stmt, 1), fallback);
  if (rc != SQLITE_DONE) log::error("store {}: could not read key '{}': {}", where, key, sqlite3_errmsg(db));
  return fallback;
}

}  // namespace

const SqliteStore::Write* SqliteStore::waitingFor(std::string_view key) const {
  for (auto it = waiting_.rbegin(); it != waiting_.rend(); ++it)
    if (it->op == Write::EraseAll || it->key == key) return &*it;
  return nullptr;
}

int32_t SqliteStore::getInt(std::string_view key, int32_t fallback) {
  std::lock_guard lock(mutex_);
  retryIfDue();
  if (const Write* w = waitingFor(key))
    return w->op == Write::Put && w->type == kInt ? std::get<int32_t>(w->value) : fallback;
  sqlite3_stmt* stmt = stmts_->get;
  return lookUp(db_, stmt, key, fallback, name_, [stmt](int type, int column, int32_t fb) {
    if (type != kInt || column != SQLITE_INTEGER) return fb;
    sqlite3_int64 v = sqlite3_column_int64(stmt, 1);
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return fb;
    return static_cast<int32_t>(v);
  });
}

float SqliteStore::getFloat(std::string_view key, float fallback) {
  std::lock_guard lock(mutex_);
  retryIfDue();
  if (const Write* w = waitingFor(key))
    return w->op == Write::Put && w->type == kFloat ? static_cast<float>(std::get<double>(w->value))
                                                    : fallback;
  sqlite3_stmt* stmt = stmts_->get;
  return lookUp(db_, stmt, key, fallback, name_, [stmt](int type, int column, float fb) {
    if (type != kFloat) return fb;
    // A float widened to double is exact, so narrowing it back gives the float that was stored.
    if (column == SQLITE_FLOAT) return static_cast<float>(sqlite3_column_double(stmt, 1));
    // SQLite stores NaN as NULL.
    if (column == SQLITE_NULL) return std::numeric_limits<float>::quiet_NaN();
    return fb;
  });
}

std::string SqliteStore::getString(std::string_view key, std::string_view fallback) {
  std::lock_guard lock(mutex_);
  retryIfDue();
  if (const Write* w = waitingFor(key))
    return w->op == Write::Put && w->type == kString ? std::get<std::string>(w->value)
                                                     : std::string(fallback);
  sqlite3_stmt* stmt = stmts_->get;
  return lookUp(db_, stmt, key, std::string(fallback), name_, [stmt](int type, int column, std::string fb) {
    if (type != kString || column != SQLITE_TEXT) return fb;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
    return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, 1)));
  });
}

int SqliteStore::apply(const Write& w) {
  sqlite3_stmt* stmt = w.op == Write::Put     ? stmts_->put
                       : w.op == Write::Erase ? stmts_->erase
                                              : stmts_->eraseAll;
  ResetOnExit reset{stmt};
  if (w.op != Write::EraseAll) bindText(stmt, 1, w.key);
  if (w.op == Write::Put) {
    sqlite3_bind_int(stmt, 2, w.type);
    if (const auto* i = std::get_if<int32_t>(&w.value)) sqlite3_bind_int(stmt, 3, *i);
    if (const auto* d = std::get_if<double>(&w.value)) sqlite3_bind_double(stmt, 3, *d);
    if (const auto* t = std::get_if<std::string>(&w.value)) bindText(stmt, 3, *t);
  }
  return sqlite3_step(stmt);
}

void SqliteStore::write(Write w) {
  retryIfDue();
  if (waiting_.empty() && !pending_) {
    int rc = apply(w);
    if (rc == SQLITE_DONE) {
      committed();
      return;
    }
    if (!isLocked(rc)) {
      if (w.op == Write::EraseAll)
        log::error("store {}: could not delete all keys: {}", name_, sqlite3_errmsg(db_));
      else
        log::error("store {}: could not {} '{}': {}", name_, w.op == Write::Put ? "save key" : "delete key",
                   w.key, sqlite3_errmsg(db_));
      return;
    }
    log::error(
        "store {}: locked by another program ({}); writes wait in memory and are saved when the lock goes",
        name_, sqlite3_errmsg(db_));
    lastTry_ = std::chrono::steady_clock::now();
  }
  waiting_.push_back(std::move(w));  // behind the ones already waiting, in order
}

void SqliteStore::retryIfDue() {
  if (!pending_ && !waiting_.empty() && std::chrono::steady_clock::now() - lastTry_ >= kRetryPause)
    flushWaiting();
}

bool SqliteStore::flushWaiting() {
  if (pending_) return false;
  lastTry_ = std::chrono::steady_clock::now();
  std::size_t done = 0, saved = 0;
  for (; done < waiting_.size(); ++done) {
    int rc = apply(waiting_[done]);
    if (isLocked(rc)) break;
    if (rc == SQLITE_DONE) {
      ++saved;
      committed();
    } else {
      log::error("store {}: could not save a write that waited for the lock: {}", name_, sqlite3_errmsg(db_));
    }
  }
  waiting_.erase(waiting_.begin(), waiting_.begin() + std::ptrdiff_t(done));
  if (waiting_.empty() && done > 0)
    log::info("store {}: the lock is gone; saved the {} writes that waited for it", name_, saved);
  return waiting_.empty();
}

bool SqliteStore::retryWaiting() {
  std::lock_guard lock(mutex_);
  return waiting_.empty() || flushWaiting();
}

bool SqliteStore::opening() {
  std::lock_guard lock(mutex_);
  return pending_;
}

std::size_t SqliteStore::waitingWrites() {
  std::lock_guard lock(mutex_);
  return waiting_.size();
}

void SqliteStore::setInt(std::string_view key, int32_t value) {
  std::lock_guard lock(mutex_);
  write({Write::Put, std::string(key), kInt, value});
}

void SqliteStore::setFloat(std::string_view key, float value) {
  std::lock_guard lock(mutex_);
  write({Write::Put, std::string(key), kFloat, static_cast<double>(value)});
}

void SqliteStore::setString(std::string_view key, std::string_view value) {
  std::lock_guard lock(mutex_);
  write({Write::Put, std::string(key), kString, std::string(value)});
}

bool SqliteStore::setAll(std::span<const StoreWrite> writes) {
  std::lock_guard lock(mutex_);
  // Never ahead of writes still waiting for another program's lock: while they wait, this fails too.
  if ((pending_ || !waiting_.empty()) && !flushWaiting()) {
    log::error("store {}: locked by another program; none of the {} keys is saved", name_, writes.size());
    return false;
  }
  if (int rc = query(db_, "BEGIN IMMEDIATE"); rc != SQLITE_OK) {
    log::error("store {}: could not start a transaction of {} keys: {}", name_, writes.size(),
               sqlite3_errmsg(db_));
    return false;
  }
  sqlite3_stmt* stmt = stmts_->put;
  for (const StoreWrite& w : writes) {
    ResetOnExit reset{stmt};
    bindText(stmt, 1, w.key);
    if (const auto* i = std::get_if<int32_t>(&w.value)) {
      sqlite3_bind_int(stmt, 2, kInt);
      sqlite3_bind_int(stmt, 3, *i);
    } else if (const auto* f = std::get_if<float>(&w.value)) {
      sqlite3_bind_int(stmt, 2, kFloat);
      sqlite3_bind_double(stmt, 3, static_cast<double>(*f));
    } else {
      sqlite3_bind_int(stmt, 2, kString);
      bindText(stmt, 3, std::get<std::string>(w.value));
    }
    if (sqlite3_step(stmt) != SQLITE_DONE) {
      log::error("store {}: could not save key '{}': {}; none of the {} keys written with it is saved", name_,
                 w.key, sqlite3_errmsg(db_), writes.size());
      query(db_, "ROLLBACK");
      return false;
    }
  }
  if (int rc = query(db_, "COMMIT"); rc != SQLITE_OK) {
    log::error("store {}: could not commit {} keys: {}; none of them is saved", name_, writes.size(),
               sqlite3_errmsg(db_));
    query(db_, "ROLLBACK");
    return false;
  }
  committed();
  return true;
}

bool SqliteStore::hasKey(std::string_view key) {
  std::lock_guard lock(mutex_);
  retryIfDue();
  if (const Write* w = waitingFor(key)) return w->op == Write::Put;
  return lookUp(db_, stmts_->has, key, false, name_, [](int, int, bool) { return true; });
}

void SqliteStore::deleteKey(std::string_view key) {
  std::lock_guard lock(mutex_);
  write({Write::Erase, std::string(key), 0, {}});
}

void SqliteStore::deleteAll() {
  std::lock_guard lock(mutex_);
  write({Write::EraseAll, {}, 0, {}});
}

// ---- the journal's background fsync (Sync::Background) ------------------------------------------

void SqliteStore::committed() {
  if (!syncer_.joinable()) return;
  {
    std::lock_guard lock(syncMutex_);
    ++commits_;
  }
  syncCv_.notify_all();
}

void SqliteStore::waitDurable() {
  if (!syncer_.joinable()) return;
  std::unique_lock lock(syncMutex_);
  syncCv_.wait(lock, [this] { return synced_ >= commits_; });
}

void SqliteStore::syncLoop() {
  // Any descriptor of the journal flushes the file's data: the commits are in the page cache already.
  int fd = -1;
  std::unique_lock lock(syncMutex_);
  for (;;) {
    syncCv_.wait(lock, [this] { return stopSync_ || commits_ > synced_; });
    if (commits_ == synced_) break;  // stopping, and nothing left to flush
    const uint64_t target = commits_;
    lock.unlock();
    if (fd < 0) fd = ::open((file_.string() + "-wal").c_str(), O_RDONLY | O_CLOEXEC);
    // Without a journal file the commits were checkpointed into the store file, which SQLite syncs.
    if (fd >= 0 && ::fdatasync(fd) != 0)
      log::error("store {}: could not flush the journal to the disk: {}", name_, std::strerror(errno));
    lock.lock();
    synced_ = target;
    syncCv_.notify_all();
  }
  if (fd >= 0) ::close(fd);
}

}  // namespace ft
