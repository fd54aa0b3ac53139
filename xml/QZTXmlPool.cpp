#include "xml/QZTXmlPool.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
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
// Slabs are aligned to their size, so a block finds its slab by masking.
constexpr size_t kSlabBytes = 256 * 1024;
constexpr size_t kHeaderBytes = 64;

inline size_t ClassOf(size_t aSize) { return (aSize + kGrain - 1) / kGrain - 1; }

struct TFreeBlock {
  TFreeBlock* Next;
};

struct TThreadPool;

struct TSlabHeader {
  TThreadPool* Owner;
};

// One per thread. Blocks are carved from the thread's slabs in the order
// they are asked for, so a tree built in one go lies in document order.
// When every block is back, carving starts again at the first slab: the next
// tree is laid out in order too, not over a free list scattered by the last.
// A block freed on another thread joins that thread's free list and is
// never counted back by the pool that made it, which then keeps to its free
// lists rather than starting over.
struct TThreadPool {
  TFreeBlock* Free[kClasses] = {};
  char* Fresh = nullptr;  // untouched rest of the current slab
  char* FreshEnd = nullptr;
  std::vector<char*> Slabs;
  size_t NextSlab = 0;  // the slab carving moves on to
  size_t Given = 0;     // bytes of this pool's slabs handed out and not back
  size_t Peak = 0;

  void NextFreshSlab() {
    if (NextSlab == Slabs.size()) {
      void* slab = std::aligned_alloc(kSlabBytes, kSlabBytes);
      if (!slab) throw std::bad_alloc();
      static_cast<TSlabHeader*>(slab)->Owner = this;
      Slabs.push_back(static_cast<char*>(slab));
    }
    char* slab = Slabs[NextSlab++];
    Fresh = slab + kHeaderBytes;
    FreshEnd = slab + kSlabBytes;
    QZT_POISON(Fresh, kSlabBytes - kHeaderBytes);
  }

  // Every block is free: forget the free lists and carve from the start.
  void Restart() {
    for (TFreeBlock*& f : Free) f = nullptr;
    for (size_t i = 0; i < NextSlab; ++i) QZT_POISON(Slabs[i] + kHeaderBytes, kSlabBytes - kHeaderBytes);
    NextSlab = 0;
    Fresh = FreshEnd = nullptr;
    Given = 0;
  }
};

// Pools and their slabs live as long as the process: a block may be freed
// after the thread that made it has ended, or by a static object's
// destructor after this unit's statics are gone. So the list that owns the
// pools is built in static storage and never destroyed.
using TPools = std::vector<std::unique_ptr<TThreadPool>>;
std::mutex gPoolsLock;
alignas(TPools) unsigned char gPoolsRoom[sizeof(TPools)];
TPools* gPools = nullptr;

TThreadPool* NewPool() {
  auto pool = std::make_unique<TThreadPool>();
  std::lock_guard<std::mutex> lock(gPoolsLock);
  if (!gPools) gPools = std::construct_at(reinterpret_cast<TPools*>(gPoolsRoom));
  gPools->push_back(std::move(pool));
  return gPools->back().get();
}

thread_local TThreadPool* tPool = nullptr;

inline TSlabHeader* SlabOf(void* aBlock) {
  return reinterpret_cast<TSlabHeader*>(reinterpret_cast<uintptr_t>(aBlock) & ~(kSlabBytes - 1));
}

inline TThreadPool& ThisPool() {
  if (!tPool) tPool = NewPool();
  return *tPool;
}

// A block of aSize (1..QZTXmlPoolMaxBlock) from the pool's free list or its
// fresh room; when that room is used up, a new slab if kMayGrow, else nullptr.
template <bool kMayGrow>
[[gnu::always_inline]] inline void* Take(TThreadPool& pool, size_t aSize) {
  const size_t c = ClassOf(aSize);
  const size_t bytes = (c + 1) * kGrain;
  void* block;
  if (TFreeBlock* f = pool.Free[c]) {
    QZT_UNPOISON(f, bytes);
    pool.Free[c] = f->Next;
    block = f;
    if (SlabOf(block)->Owner == &pool) pool.Given += bytes;
  } else {
    if (static_cast<size_t>(pool.FreshEnd - pool.Fresh) < bytes) {
      if constexpr (!kMayGrow) return nullptr;
      pool.NextFreshSlab();
    }
    block = pool.Fresh;
    pool.Fresh += bytes;
    QZT_UNPOISON(block, bytes);
    pool.Given += bytes;
  }
  if (pool.Given > pool.Peak) pool.Peak = pool.Given;
#ifdef QZT_XML_POOL_ASAN
  // Only the bytes asked for may be touched.
  QZT_POISON(static_cast<char*>(block) + aSize, bytes - aSize);
#endif
  return block;
}

// A block of size class c onto the pool's free list.
inline void PushFree(TThreadPool& pool, void* aBlock, size_t c, size_t bytes) {
  QZT_UNPOISON(aBlock, bytes);
  auto* f = static_cast<TFreeBlock*>(aBlock);
  f->Next = pool.Free[c];
  pool.Free[c] = f;
  QZT_POISON(aBlock, bytes);
}

// The general paths, out of line: a thread's first block, a new slab, a
// zero-sized or large block, the last block back. Kept apart, the common
// paths save no registers and call nothing.
[[gnu::noinline]] void* AllocateAny(size_t aSize) {
  if (aSize == 0) aSize = 1;
  if (aSize > QZTXmlPoolMaxBlock) return ::operator new(aSize);
  return Take<true>(ThisPool(), aSize);
}

[[gnu::noinline]] void FreeAny(void* aBlock, size_t aSize) noexcept {
  if (!aBlock) return;
  if (aSize == 0) aSize = 1;
  if (aSize > QZTXmlPoolMaxBlock) {
    ::operator delete(aBlock);
    return;
  }
  const size_t c = ClassOf(aSize);
  const size_t bytes = (c + 1) * kGrain;
  TThreadPool& pool = ThisPool();
  if (SlabOf(aBlock)->Owner == &pool) {
    pool.Given -= bytes;
    if (pool.Given == 0) {
      pool.Restart();
      return;
    }
  }
  PushFree(pool, aBlock, c, bytes);
}

}  // namespace

void* QZTXmlPoolAllocate(size_t aSize) {
  TThreadPool* const pool = tPool;
  // Sizes 1..QZTXmlPoolMaxBlock of a thread that has its pool; 0 wraps.
  if (!pool || aSize - 1 >= QZTXmlPoolMaxBlock) return AllocateAny(aSize);
  if (void* block = Take<false>(*pool, aSize)) return block;
  return AllocateAny(aSize);
}

void QZTXmlPoolFree(void* aBlock, size_t aSize) noexcept {
  TThreadPool* const pool = tPool;
  if (!pool || !aBlock || aSize - 1 >= QZTXmlPoolMaxBlock) return FreeAny(aBlock, aSize);
  const size_t c = ClassOf(aSize);
  const size_t bytes = (c + 1) * kGrain;
  if (SlabOf(aBlock)->Owner == pool) {
    // The last block back starts the carving over: the general path.
    if (pool->Given == bytes) return FreeAny(aBlock, aSize);
    pool->Given -= bytes;
  }
  PushFree(*pool, aBlock, c, bytes);
}

size_t QZTXmlPoolInUse() { return ThisPool().Given; }
size_t QZTXmlPoolPeak() { return ThisPool().Peak; }
void QZTXmlPoolResetPeak() { ThisPool().Peak = ThisPool().Given; }

}  // namespace kestrane
