// Pixel surfaces: the memory behind every bitmap (large blocks recycled for
// the next bitmap of the same size) and the bitmaps made on it.

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/gfx/Gdi.h"
#include "platform/gfx/GdiInternal.h"
#include "platform/gfx/Pixels.h"

#if defined(__SANITIZE_ADDRESS__)
#define KESTRANE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTRANE_ASAN 1
#endif
#endif
#ifdef KESTRANE_ASAN
#include <sanitizer/asan_interface.h>
// A kept block stays poisoned, so pixels used after their bitmap went are still caught.
#define KESTRANE_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define KESTRANE_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define KESTRANE_POISON(p, n) ((void)(p), (void)(n))
#define KESTRANE_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace kestrane {

using namespace gdi;

namespace gdi {

// --- Surfaces ---------------------------------------------------------------------

namespace {
// Large pixel blocks freed lately, kept for the next surface of the same
// size: a bitmap replaced by one like it (a reloaded style sheet, a buffer
// made afresh) then gets memory whose pages are mapped already instead of
// faulting in new ones. Small blocks go straight back to malloc.
struct FreeBlocks {
  static constexpr size_t MinBytes = size_t(64) << 10;
  static constexpr size_t MaxBytes = size_t(64) << 20;
  static constexpr size_t MaxCount = 4;
  std::vector<std::pair<size_t, void*>> Blocks;  // usable size, block; oldest first
  size_t Bytes = 0;
};
// Never destroyed: surfaces may be freed during static destruction.
FreeBlocks& Freed() {
  static FreeBlocks* f = [] {
    auto* blocks = new FreeBlocks;
    blocks->Blocks.reserve(FreeBlocks::MaxCount);  // releasing never allocates
    return blocks;
  }();
  return *f;
}
// Each block starts with a header holding its usable size; the pixels follow.
constexpr size_t kBlockHeader = 64;

void* TakeBlock(size_t size) {
  FreeBlocks& f = Freed();
  for (size_t i = f.Blocks.size(); i-- > 0;)
    if (f.Blocks[i].first == size) {
      void* b = f.Blocks[i].second;
      f.Blocks.erase(f.Blocks.begin() + std::ptrdiff_t(i));
      f.Bytes -= size;
      KESTRANE_UNPOISON(static_cast<uint8_t*>(b) + kBlockHeader, size);
      return b;
    }
  void* b = std::aligned_alloc(64, kBlockHeader + size);
  if (b) std::memcpy(b, &size, sizeof size);
  return b;
}

void ReleaseBits(void* bits) {
  if (!bits) return;
  void* b = static_cast<uint8_t*>(bits) - kBlockHeader;
  size_t size;
  std::memcpy(&size, b, sizeof size);
  FreeBlocks& f = Freed();
  if (size < FreeBlocks::MinBytes || size > FreeBlocks::MaxBytes) return std::free(b);
  while (!f.Blocks.empty() && (f.Blocks.size() >= FreeBlocks::MaxCount || f.Bytes + size > FreeBlocks::MaxBytes)) {
    KESTRANE_UNPOISON(static_cast<uint8_t*>(f.Blocks.front().second) + kBlockHeader, f.Blocks.front().first);
    std::free(f.Blocks.front().second);
    f.Bytes -= f.Blocks.front().first;
    f.Blocks.erase(f.Blocks.begin());
  }
  f.Blocks.emplace_back(size, b);
  f.Bytes += size;
  KESTRANE_POISON(bits, size);
}
}  // namespace

bool MakeSurface(Surface& s, Integer width, Integer height, int bpp) {
  if (width < 1 || height < 1 || width > MaxSurfaceSide || height > MaxSurfaceSide ||
      int64_t(width) * height > MaxSurfacePixels || (bpp != 24 && bpp != 32))
    return false;
  size_t stride = bpp == 32 ? size_t(width) * 4 : (size_t(width) * 3 + 3) & ~size_t(3);
  size_t bytes = stride * size_t(height);
  // Rounded up so that vector loops may read whole 32-byte blocks.
  void* block = TakeBlock((bytes + 63) & ~size_t(63));
  if (!block) return false;
  uint8_t* mem = static_cast<uint8_t*>(block) + kBlockHeader;
  std::memset(mem, 0, bytes);
  s.Width = width;
  s.Height = height;
  s.Bpp = bpp;
  s.Stride = stride;
  s.Bits = mem;
  s.Memory = std::unique_ptr<uint8_t, void (*)(void*)>(s.Bits, ReleaseBits);
  return true;
}

void Surface::Load(Integer x, Integer y, Integer n, uint32_t* out, uint32_t alpha) const {
  if (Direct()) {
    std::memcpy(out, Row32(y) + x, size_t(n) * 4);
    return;
  }
  if (Bpp == 32) {
    pixels::CopyAlpha(out, Row32(y) + x, size_t(n), alpha);
    return;
  }
  pixels::Expand24(out, Row(y) + size_t(x) * 3, size_t(n), alpha);
}

void Surface::Store(Integer x, Integer y, Integer n, const uint32_t* in) const {
  if (Bpp == 32) {
    std::memmove(Row32(y) + x, in, size_t(n) * 4);
    return;
  }
  pixels::Pack24(Row(y) + size_t(x) * 3, in, size_t(n));
}

Surface& TargetOf(DCObj& dc) { return Get<BitmapObj>(dc.State.Bitmap, Kind::Bitmap)->Pixels; }

}  // namespace gdi

// --- Bitmaps ----------------------------------------------------------------------------

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, void*, DWORD) {
  if (bits) *bits = nullptr;
  if (!info || usage != DIB_RGB_COLORS) return Fail(ERROR_INVALID_PARAMETER), 0;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  bool okFormat = (h.biCompression == BI_RGB && (h.biBitCount == 24 || h.biBitCount == 32)) ||
                  (h.biCompression == BI_BITFIELDS && h.biBitCount == 32);
  if (h.biSize < 40 || h.biPlanes != 1 || !okFormat || h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN)
    return Fail(ERROR_INVALID_PARAMETER), 0;
  auto b = std::make_unique<BitmapObj>();
  Integer height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  if (!MakeSurface(b->Pixels, h.biWidth, height, h.biBitCount)) return Fail(ERROR_NOT_ENOUGH_MEMORY), 0;
  b->Pixels.NoAlpha = h.biCompression == BI_BITFIELDS;
  b->BottomUp = h.biHeight > 0;
  uint8_t* data = b->Pixels.Bits;
  HBITMAP handle = Register(std::move(b));
  if (handle && bits) *bits = data;
  return handle;
}

bool ShareSurfaceBitmap(HBITMAP bmp) {
  auto* b = Get<BitmapObj>(bmp, Kind::Bitmap);
  if (!b || b->Stock) return Fail(ERROR_INVALID_HANDLE), false;
  b->Shared = true;
  return true;
}

HBITMAP CreateCompatibleBitmap(HDC, Integer width, Integer height) {
  auto b = std::make_unique<BitmapObj>();
  if (!MakeSurface(b->Pixels, std::max(width, 1), std::max(height, 1), 32)) return Fail(ERROR_NOT_ENOUGH_MEMORY), 0;
  return Register(std::move(b));
}

}  // namespace kestrane
