// Size-class pools for components: blocks of one size are cut from 64 KiB chunks and reused through a
// free list. Main thread only, like everything that makes or destroys components. Under
// AddressSanitizer the pools step aside so that use-after-free of a component is still caught.
#include <cstdlib>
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
constexpr std::size_t kChunk = 64 * 1024;

struct FreeBlock {
  FreeBlock* next;
};

struct SizeClass {
  FreeBlock* free = nullptr;
  char* cursor = nullptr;
  char* end = nullptr;
};

struct Pools {
  SizeClass classes[kMaxPooled / kGranule + 1];
  std::vector<void*> chunks;  // kept for the life of the process
};

Pools& pools() {
  static Pools* p = new Pools();  // never destroyed: components may outlive static destruction order
  return *p;
}

std::size_t classOf(std::size_t size) {
  return (size + kGranule - 1) / kGranule;
}

}  // namespace

void* Component::operator new(std::size_t size) {
  if (!kPooled || size > kMaxPooled) return ::operator new(size);
  SizeClass& c = pools().classes[classOf(size)];
  if (c.free) {
    FreeBlock* b = c.free;
    c.free = b->next;
    return b;
  }
  const std::size_t block = classOf(size) * kGranule;
  if (c.cursor + block > c.end) {
    void* chunk = ::operator new(kChunk);
    pools().chunks.push_back(chunk);
    c.cursor = static_cast<char*>(chunk);
    c.end = c.cursor + kChunk;
  }
  void* p = c.cursor;
  c.cursor += block;
  return p;
}

void Component::operator delete(void* p, std::size_t size) noexcept {
  if (!p) return;
  if (!kPooled || size > kMaxPooled) {
    ::operator delete(p);
    return;
  }
  SizeClass& c = pools().classes[classOf(size)];
  auto* b = static_cast<FreeBlock*>(p);
  b->next = c.free;
  c.free = b;
}

}  // namespace ft
