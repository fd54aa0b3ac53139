#include "xml/QZTXmlPool.h"

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define QZT_XML_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QZT_XML_POOL_ASAN 1
#endif
#endif

#ifdef QZT_XML_POOL_ASAN
#include <sanitizer/asan_interface.h>
#define QZT_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define QZT_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define QZT_POISON(p, n) ((void)(p), (void)(n))
#define QZT_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace kestrane {

namespace {

constexpr size_t kGrain = 16;
constexpr size_t kClasses = QZTXmlPoolMaxBlock / kGrain;
constexpr size_t kSlabBytes = 256 * 1024;

inline size_t ClassOf(size_t aSize) { return (aSize + kGrain - 1) / kGrain - 1; }

// Every slab ever made; they live as long as the process, so a block freed
// on another thread than the one that made it is still valid memory.
std::mutex gSlabLock;
std::vector<void*>* gSlabs = nullptr;

void* NewSlab() {
  void* slab = std::malloc(kSlabBytes);
  if (!slab) throw std::bad_alloc();
  std::lock_guard<std::mutex> lock(gSlabLock);
  if (!gSlabs) gSlabs = new std::vector<void*>;
  gSlabs->push_back(slab);
  return slab;
}

struct TFreeBlock {
  TFreeBlock* Next;
};

struct TThreadPool {
  TFreeBlock* Free[kClasses] = {};
  char* Fresh = nullptr;  // untouched rest of the current slab
  char* FreshEnd = nullptr;
  size_t InUse = 0;  // may wrap below zero for blocks freed on another thread
  size_t Peak = 0;

  void* Carve(size_t aBytes) {
    if (static_cast<size_t>(FreshEnd - Fresh) < aBytes) {
      Fresh = static_cast<char*>(NewSlab());
      FreshEnd = Fresh + kSlabBytes;
      QZT_POISON(Fresh, kSlabBytes);
    }
    void* block = Fresh;
    Fresh += aBytes;
    return block;
  }
};

thread_local TThreadPool tPool;

}  // namespace

void* QZTXmlPoolAllocate(size_t aSize) {
  if (aSize == 0) aSize = 1;
  if (aSize > QZTXmlPoolMaxBlock) return ::operator new(aSize);
  const size_t c = ClassOf(aSize);
  const size_t bytes = (c + 1) * kGrain;
  TThreadPool& pool = tPool;
  void* block;
  if (TFreeBlock* f = pool.Free[c]) {
    QZT_UNPOISON(f, bytes);
    pool.Free[c] = f->Next;
    // The next block of this size is likely cold: start fetching it now.
    __builtin_prefetch(f->Next, 1);
    block = f;
  } else {
    block = pool.Carve(bytes);
    QZT_UNPOISON(block, bytes);
  }
  pool.InUse += bytes;
  if (pool.InUse > pool.Peak && static_cast<ptrdiff_t>(pool.InUse) > 0) pool.Peak = pool.InUse;
#ifdef QZT_XML_POOL_ASAN
  // Only the bytes asked for may be touched.
  QZT_POISON(static_cast<char*>(block) + aSize, bytes - aSize);
#endif
  return block;
}

void QZTXmlPoolFree(void* aBlock, size_t aSize) noexcept {
  if (!aBlock) return;
  if (aSize == 0) aSize = 1;
  if (aSize > QZTXmlPoolMaxBlock) {
    ::operator delete(aBlock);
    return;
  }
  const size_t c = ClassOf(aSize);
  const size_t bytes = (c + 1) * kGrain;
  QZT_UNPOISON(aBlock, bytes);
  TThreadPool& pool = tPool;
  auto* f = static_cast<TFreeBlock*>(aBlock);
  f->Next = pool.Free[c];
  pool.Free[c] = f;
  pool.InUse -= bytes;
  QZT_POISON(aBlock, bytes);
}

size_t QZTXmlPoolInUse() { return tPool.InUse; }
size_t QZTXmlPoolPeak() { return tPool.Peak; }
void QZTXmlPoolResetPeak() { tPool.Peak = tPool.InUse; }

}  // namespace kestrane
