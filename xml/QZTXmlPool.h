#pragma once
// Small blocks for the XML tree (nodes, child lists, attribute records) and
// for other objects made and freed by the hundred (a dock style's layers and
// element lists), carved from large slabs and recycled through per-thread
// free lists. A big tree then costs a few slab allocations to build and a
// list push per object to free. Slabs are kept for reuse, so the process
// holds on to the most it ever needed at once. Once every block of a thread
// is back, carving starts again from its first slab, so trees built one after
// another lie in the order they were built. Blocks freed in sanitized builds
// are poisoned, so a use after free is still reported.

#include <cstddef>
#include <new>

namespace kestrane {

// Blocks up to this size come from the pool; larger ones from the heap.
// Large enough for the attribute records of an element with 25 attributes
// and a child list of 128 nodes: such blocks taken from and given back to the
// process heap by the hundred thousand cost it merging and sorting work that
// grows faster than the tree.
constexpr size_t QZTXmlPoolMaxBlock = 1024;

void* QZTXmlPoolAllocate(size_t aSize);
void QZTXmlPoolFree(void* aBlock, size_t aSize) noexcept;

// Bytes of pool blocks this thread holds now, and the most it held since the
// last reset (memory measurements: slabs kept from earlier trees are not new
// heap, but their blocks in use still count).
size_t QZTXmlPoolInUse();
size_t QZTXmlPoolPeak();
void QZTXmlPoolResetPeak();

// Allocator for the tree's vectors and other lists of pool blocks.
template <class T>
struct TQZTXmlPoolAllocator {
  using value_type = T;
  TQZTXmlPoolAllocator() noexcept = default;
  template <class U>
  TQZTXmlPoolAllocator(const TQZTXmlPoolAllocator<U>&) noexcept {}
  T* allocate(size_t n) {
    if (n > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    return static_cast<T*>(QZTXmlPoolAllocate(n * sizeof(T)));
  }
  void deallocate(T* p, size_t n) noexcept { QZTXmlPoolFree(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const TQZTXmlPoolAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace kestrane
