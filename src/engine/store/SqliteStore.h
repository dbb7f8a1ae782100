// The persisted key/value store on one SQLite file.
//
// The file is opened in WAL journal mode and every set/delete is one committed transaction before the
// call returns. A sound file that may not be written (read-only, or of a newer schema version) is read
// into memory with an error line and never written; an index, table or trigger added beside ours is
// left alone. A file that is corrupt, unreadable or not one of ours is moved aside to
// `<file>.corrupt-<UTC time>` and a fresh store takes its place; when not even a fresh file can be
// made, the store lives in memory for this run. Either way one error line says what happened and the
// game goes on. Write and read errors at run time (a full disk) are logged and never thrown. A write
// that finds the file locked by another program waits in memory (see retryWaiting()). A file that
// another program holds locked when the store opens is not given up: the store starts at once with
// nothing read, writes wait in memory, and a thread of the store tries the file again until the lock
// goes; then the file's keys are read and the waiting writes saved over them, the file as it was
// first copied to `<file>.before-<UTC time>` when they replace saved values (see opening()).
//
// One store may be used from several threads; calls are serialised.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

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
    // file stays consistent). Some ten microseconds per write.
    Normal,
    // Commits as Normal, and a thread of the store fsyncs the journal right after: a returned write
    // survives a kill at once and power loss a few milliseconds later, at Normal's cost on the
    // caller's thread. The default.
    Background,
  };

  // Opens or creates the store in `file`, creating its parent folders. Never fails: see the top of
  // this file for what happens to a bad file.
  static std::unique_ptr<SqliteStore> open(const std::filesystem::path& file, Sync sync = Sync::Background);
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

  bool setAll(std::span<const StoreWrite> writes) override;

  bool hasKey(std::string_view key) override;
  void deleteKey(std::string_view key) override;
  void deleteAll() override;

  // False when the store fell back to memory (or was made with openInMemory()).
  bool persistent() const { return !file_.empty() && !memoryOnly_; }
  // The file written, or empty for a store in memory.
  const std::filesystem::path& file() const { return file_; }

  // Waits until every write returned so far has reached the disk (with Sync::Background; at once
  // otherwise). For quitting, and for tests.
  void waitDurable();

  // Writes that found the file locked by another program wait in memory (reads see them) and are
  // tried again at the next call after a short pause, and when the store is closed. Tries now; true
  // when none is left waiting.
  bool retryWaiting();
  std::size_t waitingWrites();

  // True while the file was locked by another program since the store opened: reads see only the
  // writes of this run, which wait in memory. A thread of the store opens the file once the lock
  // goes, and from then on its keys are read and the waiting writes are saved.
  bool opening();

  // The cached statements and a write waiting for a lock; defined in SqliteStore.cpp.
  struct Statements;
  struct Write;

 private:
  SqliteStore(sqlite3* db, std::filesystem::path file, std::unique_ptr<Statements> statements,
              Sync sync = Sync::Normal);
  // A store of `file`, which another program holds locked: it starts in memory and opens the file
  // from a thread of its own when it can.
  static std::unique_ptr<SqliteStore> openLater(const std::filesystem::path& file, Sync sync,
                                                const std::string& why);
  // The opener thread: tries the file until it opens, the store is closed, or it fails otherwise.
  void openLoop();
  // Takes the opened file's connection in place of the stand-in in memory; under mutex_.
  void adopt(sqlite3* db, std::unique_ptr<Statements> statements);
  // How many of the waiting writes change or delete a value the file holds; under mutex_.
  std::size_t savedValuesReplaced();
  static std::unique_ptr<SqliteStore> openReadOnly(const std::filesystem::path& file, const std::string& why);

  // Runs one write, or queues it behind the ones waiting for a lock; logs a failure as an error.
  void write(Write w);
  // Binds and steps one write; returns SQLite's result.
  int apply(const Write& w);
  void retryIfDue();
  bool flushWaiting();
  // The newest waiting write of `key`, if any (nullptr: none waits).
  const Write* waitingFor(std::string_view key) const;
  // The background fsync of the journal (Sync::Background).
  void committed();
  void syncLoop();

  std::mutex mutex_;
  sqlite3* db_;
  std::filesystem::path file_;
  std::string name_;  // for log lines
  std::unique_ptr<Statements> stmts_;

  std::vector<Write> waiting_;  // oldest first
  std::chrono::steady_clock::time_point lastTry_{};

  // While the file is locked by another program at start-up (openLater()).
  bool pending_ = false;
  Sync sync_ = Sync::Normal;
  std::condition_variable openCv_;  // with mutex_
  bool stopOpen_ = false;
  std::atomic<bool> memoryOnly_{false};  // the locked file turned out unusable once opened
  std::thread opener_;

  std::mutex syncMutex_;
  std::condition_variable syncCv_;
  uint64_t commits_ = 0, synced_ = 0;
  bool stopSync_ = false;
  std::thread syncer_;
};

}  // namespace ft
