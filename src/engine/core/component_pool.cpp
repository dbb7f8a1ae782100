// Pools for components. Each component type has its own pool (the factories make components with
// new (pool) T()), so that the components of a type lie next to each other in memory in the order
// they were made, and a per-frame pass over a stretch of them walks memory in order. Components made
// with plain new (the transform) share pools by size. A pool cuts blocks of its size from 16 KiB
// chunks that belong to it alone, and reuses freed blocks through a free list; each chunk starts
// with a pointer to its pool, so a block goes back to its pool from its address alone.
//
// Main thread only, like everything that makes or destroys components. Under AddressSanitizer the
// pools step aside, so that use-after-free of a component is still caught.
#include <cstdint>
#include <new>
#include <vector>

#include "platform/object.h"

namespace ft {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

constexpr std::size_t kGranule = 16;
constexpr std::size_t kMaxPooled = 512;
constexpr std::size_t kChunk = 16 * 1024;   // a power of two; chunks are aligned to it
constexpr std::size_t kSlab = 64 * kChunk;  // chunks are cut from slabs of this size
constexpr std::size_t kHeader = 64;  // the pool pointer at the start of a chunk, padded to a cache line

struct FreeBlock {
  FreeBlock* next;
};

std::size_t roundUp(std::size_t size) {
  return (size + kGranule - 1) / kGranule * kGranule;
}

bool pooledSize(std::size_t size) {
  return kPooled && size <= kMaxPooled;
}

// Hands out aligned chunks from slabs kept for the life of the process.
class ChunkSource {
 public:
  char* take() {
    if (cursor_ == end_) {
      cursor_ = static_cast<char*>(::operator new(kSlab, std::align_val_t(kChunk)));
      end_ = cursor_ + kSlab;
    }
    char* c = cursor_;
    cursor_ += kChunk;
    return c;
  }

 private:
  char* cursor_ = nullptr;
  char* end_ = nullptr;
};

ChunkSource& chunks() {
  static ChunkSource* s = new ChunkSource();  // never destroyed: components may outlive statics
  return *s;
}

}  // namespace

class ComponentPool {
 public:
  explicit ComponentPool(std::size_t size) : block_(roundUp(size)), pooled_(pooledSize(size)) {}

  // False for a type too large for pools (or with pools off): its blocks come from global new.
  bool pooled() const { return pooled_; }

  void* allocate() {
    if (free_) {
      FreeBlock* b = free_;
      free_ = b->next;
      return b;
    }
    // Measured as a distance: before the first chunk both are null, and null + block_ is undefined.
    if (std::size_t(end_ - cursor_) < block_) {
      char* chunk = chunks().take();
      *reinterpret_cast<ComponentPool**>(chunk) = this;
      cursor_ = chunk + kHeader;
      end_ = chunk + kChunk;
    }
    void* p = cursor_;
    cursor_ += block_;
    return p;
  }

  void release(void* p) {
    auto* b = static_cast<FreeBlock*>(p);
    b->next = free_;
    free_ = b;
  }

  static ComponentPool& owning(void* block) {
    auto chunk = reinterpret_cast<std::uintptr_t>(block) & ~std::uintptr_t(kChunk - 1);
    return **reinterpret_cast<ComponentPool**>(chunk);
  }

 private:
  std::size_t block_;
  bool pooled_;
  FreeBlock* free_ = nullptr;
  char* cursor_ = nullptr;
  char* end_ = nullptr;
};

namespace {

// The pools of plain new, by size class.
ComponentPool& sharedPool(std::size_t size) {
  static auto* pools = new std::vector<ComponentPool*>(kMaxPooled / kGranule + 1, nullptr);
  ComponentPool*& p = (*pools)[roundUp(size) / kGranule];
  if (!p) p = new ComponentPool(size);
  return *p;
}

}  // namespace

ComponentPool& detail::newComponentPool(std::size_t blockSize) {
  return *new ComponentPool(blockSize);  // kept for the life of the process, like its chunks
}

void* Component::operator new(std::size_t size) {
  if (!pooledSize(size)) return ::operator new(size);
  return sharedPool(size).allocate();
}

void* Component::operator new(std::size_t size, ComponentPool& pool) {
  if (!pool.pooled()) return ::operator new(size);
  return pool.allocate();
}

void Component::operator delete(void* p, std::size_t size) noexcept {
  if (!p) return;
  if (!pooledSize(size)) {
    ::operator delete(p);
    return;
  }
  ComponentPool::owning(p).release(p);
}

// Only reached when a constructor threw.
void Component::operator delete(void* p, ComponentPool& pool) noexcept {
  if (!p) return;
  if (!pool.pooled()) {
    ::operator delete(p);
    return;
  }
  pool.release(p);
}

}  // namespace ft
