// The persisted key/value store on one SQLite file.
//
// The file is opened in WAL journal mode and every set/delete is one committed transaction before the
// call returns. A sound file that may not be written (read-only, or of a newer schema version) is read
// into memory with an error line and never written; an index, table or trigger added beside ours is
// left alone. A file that is corrupt, unreadable or not one of ours is moved aside to
// `<file>.corrupt-<UTC time>` and a fresh store takes its place; when not even a fresh file can be
// made, the store lives in memory for this run. Either way one error line says what happened and the
// game goes on. Write and read errors at run time (a full disk) are logged and never thrown.
//
// One store may be used from several threads; calls are serialised.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace ft {

class SqliteStore final : public Store {
 public:
  // How far a commit is flushed before the write call returns. Both keep every returned write
  // across a crash or kill of the game process (tests/store/kill_test.cpp); they differ only when
  // the machine loses power.
  enum class Sync {
    // fsync on every commit: a returned write survives power loss too, at a few hundred
    // microseconds per write.
    Full,
    // fsync only at WAL checkpoints: after power loss the last commits may be rolled back (the
    // file stays consistent). Some ten microseconds per write; the default.
    Normal,
  };

  // Opens or creates the store in `file`, creating its parent folders. Never fails: see the top of
  // this file for what happens to a bad file.
  static std::unique_ptr<SqliteStore> open(const std::filesystem::path& file, Sync sync = Sync::Normal);
  // A store that lives in memory only and is gone when destroyed.
  static std::unique_ptr<SqliteStore> openInMemory();

  ~SqliteStore() override;
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  int32_t getInt(std::string_view key, int32_t fallback = 0) override;
  float getFloat(std::string_view key, float fallback = 0.0f) override;
  std::string getString(std::string_view key, std::string_view fallback = {}) override;

  void setInt(std::string_view key, int32_t value) override;
  void setFloat(std::string_view key, float value) override;
  void setString(std::string_view key, std::string_view value) override;

  bool hasKey(std::string_view key) override;
  void deleteKey(std::string_view key) override;
  void deleteAll() override;

  // False when the store fell back to memory (or was made with openInMemory()).
  bool persistent() const { return !file_.empty(); }
  // The file written, or empty for a store in memory.
  const std::filesystem::path& file() const { return file_; }

  // The cached statements; defined in SqliteStore.cpp.
  struct Statements;

 private:
  SqliteStore(sqlite3* db, std::filesystem::path file, std::unique_ptr<Statements> statements);
  static std::unique_ptr<SqliteStore> openReadOnly(const std::filesystem::path& file, const std::string& why);

  // Steps a bound statement that writes; logs a failure as an error naming `what` and `key`.
  void runWrite(sqlite3_stmt* stmt, std::string_view what, std::string_view key);

  std::mutex mutex_;
  sqlite3* db_;
  std::filesystem::path file_;
  std::string name_;  // for log lines
  std::unique_ptr<Statements> stmts_;
};

}  // namespace ft
