// Write latency of the persisted store: one setInt, committed, per iteration.
//
// Reports the median and 99th percentile of the single-write durations in microseconds (p50_us,
// p99_us) for each sync mode. The store file goes to $FT_BENCH_DIR, or the system temp folder;
// use a folder on the disk the game's data lives on, since the figures are those of its fsync.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/store/SqliteStore.h"

namespace {

namespace fs = std::filesystem;

fs::path benchFolder() {
  const char* dir = std::getenv("FT_BENCH_DIR");
  static int counter = 0;
  return fs::path(dir && *dir ? dir : fs::temp_directory_path()) /
         ("ft-bench-store-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
}

// The nearest-rank percentile of sorted samples.
double percentile(const std::vector<double>& sorted, double p) {
  if (sorted.empty()) return 0.0;
  const auto rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(sorted.size())));
  return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

void BM_SetInt(benchmark::State& state, ft::SqliteStore::Sync sync) {
  const fs::path dir = benchFolder();
  auto store = ft::SqliteStore::open(dir / "store.sqlite", sync);
  if (!store->persistent()) {
    state.SkipWithError("the store could not be opened on disk");
    return;
  }
  // Updates over a working set of keys, as a game saving its progress does.
  std::vector<std::string> keys;
  for (int i = 0; i < 256; ++i) keys.push_back("progress.key" + std::to_string(i));
  for (const std::string& key : keys) store->setInt(key, 0);

  std::vector<double> micros;
  micros.reserve(1 << 16);
  int32_t i = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    store->setInt(keys[static_cast<std::size_t>(i) % keys.size()], i);
    const auto end = std::chrono::steady_clock::now();
    micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    ++i;
  }
  std::sort(micros.begin(), micros.end());
  state.counters["p50_us"] = percentile(micros, 0.50);
  state.counters["p99_us"] = percentile(micros, 0.99);
  state.counters["max_us"] = micros.empty() ? 0.0 : micros.back();

  store.reset();
  std::error_code ec;
  fs::remove_all(dir, ec);
}

BENCHMARK_CAPTURE(BM_SetInt, sync_full, ft::SqliteStore::Sync::Full)->UseRealTime()->MinTime(2.0);
BENCHMARK_CAPTURE(BM_SetInt, sync_normal, ft::SqliteStore::Sync::Normal)->UseRealTime()->MinTime(2.0);
// The default: the caller pays Normal's cost; the journal reaches the disk on the store's own thread.
BENCHMARK_CAPTURE(BM_SetInt, sync_background, ft::SqliteStore::Sync::Background)->UseRealTime()->MinTime(2.0);

// How long after a write returns it is on the disk with Sync::Background (the window a power cut could
// still take it in); the write and the wait together, one at a time.
void BM_SetIntUntilDurable(benchmark::State& state) {
  const fs::path dir = benchFolder();
  auto store = ft::SqliteStore::open(dir / "store.sqlite", ft::SqliteStore::Sync::Background);
  if (!store->persistent()) {
    state.SkipWithError("the store could not be opened on disk");
    return;
  }
  int32_t i = 0;
  for (auto _ : state) {
    store->setInt("progress.cash", i++);
    store->waitDurable();
  }
  store.reset();
  fs::remove_all(dir);
}
BENCHMARK(BM_SetIntUntilDurable)->UseRealTime()->MinTime(2.0);

}  // namespace
