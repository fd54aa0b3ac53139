#include "platform/gfx/Gdi.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <tuple>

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

namespace {
bool Fail(DWORD code) {
  SetLastError(code);
  return false;
}
}  // namespace

Integer MulDiv(Integer a, Integer b, Integer c) {
  if (c == 0) return -1;
  int64_t p = int64_t(a) * b;
  int64_t q = c;
  bool neg = (p < 0) != (q < 0);
  p = p < 0 ? -p : p;
  q = q < 0 ? -q : q;
  int64_t r = (p + q / 2) / q;
  if (r > INT32_MAX) return -1;
  return Integer(neg ? -r : r);
}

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
  if (Bpp == 32) {
    std::memcpy(out, Row32(y) + x, size_t(n) * 4);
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

namespace {
uint32_t* Scratch(size_t n, int which) {
  // Rows for the drawing loops, kept between calls so that no fill or blit
  // allocates; `which` picks one of a few independent rows.
  thread_local std::vector<uint32_t> rows[3];
  std::vector<uint32_t>& r = rows[which];
  if (r.size() < n) r.resize(n);
  return r.data();
}
}  // namespace

// --- Regions -------------------------------------------------------------------------

bool operator==(const Band& a, const Band& b) { return a.Top == b.Top && a.Bottom == b.Bottom && a.Spans == b.Spans; }
bool operator==(const Region& a, const Region& b) { return a.FBands == b.FBands; }

Region::Region(const TRect& r) {
  if (!r.IsEmpty()) FBands.push_back({r.Top, r.Bottom, {{r.Left, r.Right}}});
}

void Region::Append(Integer top, Integer bottom, std::vector<std::pair<Integer, Integer>>&& spans) {
  if (spans.empty() || top >= bottom) return;
  if (!FBands.empty() && FBands.back().Bottom == top && FBands.back().Spans == spans) {
    FBands.back().Bottom = bottom;
    return;
  }
  FBands.push_back({top, bottom, std::move(spans)});
}

namespace {
using Spans = std::vector<std::pair<Integer, Integer>>;

// Sorted union of possibly overlapping spans.
Spans MergeSpans(Spans s) {
  std::sort(s.begin(), s.end());
  Spans out;
  for (auto& sp : s) {
    if (sp.first >= sp.second) continue;
    if (!out.empty() && sp.first <= out.back().second)
      out.back().second = std::max(out.back().second, sp.second);
    else
      out.push_back(sp);
  }
  return out;
}

bool InOp(bool a, bool b, int mode) {
  switch (mode) {
    case RGN_AND:
      return a && b;
    case RGN_OR:
      return a || b;
    case RGN_XOR:
      return a != b;
    case RGN_DIFF:
      return a && !b;
    default:
      return a;
  }
}

Spans CombineSpans(const Spans& a, const Spans& b, int mode) {
  std::vector<Integer> xs;
  for (auto& s : a) xs.insert(xs.end(), {s.first, s.second});
  for (auto& s : b) xs.insert(xs.end(), {s.first, s.second});
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  Spans out;
  size_t ia = 0, ib = 0;
  for (size_t i = 0; i + 1 < xs.size(); ++i) {
    Integer x0 = xs[i], x1 = xs[i + 1];
    while (ia < a.size() && a[ia].second <= x0) ++ia;
    while (ib < b.size() && b[ib].second <= x0) ++ib;
    bool inA = ia < a.size() && a[ia].first <= x0;
    bool inB = ib < b.size() && b[ib].first <= x0;
    if (!InOp(inA, inB, mode)) continue;
    if (!out.empty() && out.back().second == x0)
      out.back().second = x1;
    else
      out.push_back({x0, x1});
  }
  return out;
}

const Spans* SpansAt(const std::vector<Band>& bands, size_t& cursor, Integer y) {
  while (cursor < bands.size() && bands[cursor].Bottom <= y) ++cursor;
  if (cursor < bands.size() && bands[cursor].Top <= y) return &bands[cursor].Spans;
  return nullptr;
}
}  // namespace

Region Region::FromRects(const std::vector<TRect>& rects) {
  std::vector<TRect> rs;
  for (const TRect& r : rects)
    if (!r.IsEmpty()) rs.push_back(r);
  std::sort(rs.begin(), rs.end(), [](const TRect& a, const TRect& b) { return a.Top < b.Top; });
  std::vector<Integer> ys;
  for (const TRect& r : rs) ys.insert(ys.end(), {r.Top, r.Bottom});
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  Region out;
  std::vector<const TRect*> active;
  size_t next = 0;
  for (size_t i = 0; i + 1 < ys.size(); ++i) {
    Integer y0 = ys[i], y1 = ys[i + 1];
    while (next < rs.size() && rs[next].Top <= y0) active.push_back(&rs[next++]);
    active.erase(std::remove_if(active.begin(), active.end(), [&](const TRect* r) { return r->Bottom <= y0; }),
                 active.end());
    Spans spans;
    for (const TRect* r : active) spans.push_back({r->Left, r->Right});
    out.Append(y0, y1, MergeSpans(std::move(spans)));
  }
  return out;
}

Region Region::Combine(const Region& a, const Region& b, int mode) {
  if (mode == RGN_COPY) return a;
  std::vector<Integer> ys;
  for (auto& bd : a.FBands) ys.insert(ys.end(), {bd.Top, bd.Bottom});
  for (auto& bd : b.FBands) ys.insert(ys.end(), {bd.Top, bd.Bottom});
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  Region out;
  size_t ca = 0, cb = 0;
  static const Spans kNone;
  for (size_t i = 0; i + 1 < ys.size(); ++i) {
    const Spans* sa = SpansAt(a.FBands, ca, ys[i]);
    const Spans* sb = SpansAt(b.FBands, cb, ys[i]);
    if (!sa && !sb) continue;
    out.Append(ys[i], ys[i + 1], CombineSpans(sa ? *sa : kNone, sb ? *sb : kNone, mode));
  }
  return out;
}

int Region::Kind() const {
  if (FBands.empty()) return NULLREGION;
  return FBands.size() == 1 && FBands[0].Spans.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

TRect Region::Bounds() const {
  if (FBands.empty()) return {};
  TRect r{INT32_MAX, FBands.front().Top, INT32_MIN, FBands.back().Bottom};
  for (auto& b : FBands) {
    r.Left = std::min(r.Left, b.Spans.front().first);
    r.Right = std::max(r.Right, b.Spans.back().second);
  }
  return r;
}

bool Region::Contains(Integer x, Integer y) const {
  for (auto& b : FBands) {
    if (y < b.Top) return false;
    if (y >= b.Bottom) continue;
    for (auto& s : b.Spans)
      if (x >= s.first && x < s.second) return true;
    return false;
  }
  return false;
}

bool Region::Intersects(const TRect& r) const { return !Combine(*this, Region(r), RGN_AND).Empty(); }

void Region::Offset(Integer dx, Integer dy) {
  for (auto& b : FBands) {
    b.Top += dy;
    b.Bottom += dy;
    for (auto& s : b.Spans) {
      s.first += dx;
      s.second += dx;
    }
  }
}

std::vector<TRect> Region::Rects() const {
  std::vector<TRect> out;
  for (auto& b : FBands)
    for (auto& s : b.Spans) out.push_back({s.first, b.Top, s.second, b.Bottom});
  return out;
}

// --- Handle table ----------------------------------------------------------------------
// A handle is (generation << 20) | (slot + 1): a deleted handle's slot gets a
// new generation, so the stale handle no longer matches. The top bit stays
// clear, so 0 and -1 are never valid.

namespace {
struct Slot {
  uint32_t Generation = 1;
  std::unique_ptr<Object> Obj;
};
constexpr uint32_t kSlotBits = 20;
constexpr uint32_t kSlotMask = (1u << kSlotBits) - 1;
constexpr uint32_t kGenMask = 0x7FF;

struct Table {
  std::vector<Slot> Slots;
  std::vector<uint32_t> Free;
};
Table& Handles() {
  static Table t;
  return t;
}
}  // namespace

HGDIOBJ Register(std::unique_ptr<Object> obj) {
  Table& t = Handles();
  uint32_t index;
  if (!t.Free.empty()) {
    index = t.Free.back();
    t.Free.pop_back();
  } else {
    if (t.Slots.size() >= kSlotMask) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return 0;
    }
    index = uint32_t(t.Slots.size());
    t.Slots.emplace_back();
  }
  t.Slots[index].Obj = std::move(obj);
  return (t.Slots[index].Generation << kSlotBits) | (index + 1);
}

namespace {
Slot* SlotOf(HGDIOBJ h) {
  uint32_t index = (h & kSlotMask);
  Table& t = Handles();
  if (index == 0 || index > t.Slots.size()) return nullptr;
  Slot& s = t.Slots[index - 1];
  if (!s.Obj || s.Generation != (h >> kSlotBits)) return nullptr;
  return &s;
}

void Release(HGDIOBJ h) {
  uint32_t index = (h & kSlotMask) - 1;
  Table& t = Handles();
  Slot& s = t.Slots[index];
  s.Obj.reset();
  s.Generation = (s.Generation & kGenMask) + 1;
  if (s.Generation > kGenMask) s.Generation = 1;
  t.Free.push_back(index);
}
}  // namespace

Object* Lookup(HGDIOBJ h, Kind kind) {
  Slot* s = SlotOf(h);
  if (!s || s->Obj->ObjKind != kind) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return s->Obj.get();
}

namespace {
Object* LookupAny(HGDIOBJ h) {
  Slot* s = SlotOf(h);
  if (!s) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return s->Obj.get();
}

struct Stock {
  HGDIOBJ Objects[18] = {};
  HBITMAP DefaultBitmap = 0;
};

HGDIOBJ MakeStockBrush(UINT style, COLORREF color) {
  auto b = std::make_unique<BrushObj>();
  b->Style = style;
  b->Color = color;
  b->Stock = true;
  return Register(std::move(b));
}
HGDIOBJ MakeStockPen(int style, COLORREF color) {
  auto p = std::make_unique<PenObj>();
  p->Style = style;
  p->Color = color;
  p->Stock = true;
  return Register(std::move(p));
}

const Stock& Stocks() {
  static const Stock s = [] {
    Stock st;
    st.Objects[WHITE_BRUSH] = MakeStockBrush(BS_SOLID, 0xFFFFFF);
    st.Objects[BLACK_BRUSH] = MakeStockBrush(BS_SOLID, 0);
    st.Objects[NULL_BRUSH] = MakeStockBrush(BS_NULL, 0);
    st.Objects[WHITE_PEN] = MakeStockPen(PS_SOLID, 0xFFFFFF);
    st.Objects[BLACK_PEN] = MakeStockPen(PS_SOLID, 0);
    st.Objects[NULL_PEN] = MakeStockPen(PS_NULL, 0);
    LOGFONTW lf;
    lf.lfHeight = -11;
    lf.lfFaceName = u"DejaVu Sans";
    auto f = std::make_unique<FontObj>();
    f->Log = lf;
    f->Stock = true;
    st.Objects[DEFAULT_GUI_FONT] = Register(std::move(f));
    // Memory DCs start with this 1 x 1 bitmap; it may sit in any number of DCs.
    auto bmp = std::make_unique<BitmapObj>();
    MakeSurface(bmp->Pixels, 1, 1, 32);
    bmp->Stock = true;
    st.DefaultBitmap = Register(std::move(bmp));
    return st;
  }();
  return s;
}
}  // namespace

Surface& TargetOf(DCObj& dc) { return Get<BitmapObj>(dc.State.Bitmap, Kind::Bitmap)->Pixels; }

TRect ToDevice(const DCState& s, const TRect& r) {
  TPoint a = ToDevice(s, r.Left, r.Top), b = ToDevice(s, r.Right, r.Bottom);
  return {a.X, a.Y, b.X, b.Y};
}

namespace {
// ForEachVisible without the std::function, for the drawing loops.
template <class F>
void Pieces(DCObj& dc, const TRect& r, const F& fn) {
  Surface& s = TargetOf(dc);
  TRect v = Intersect(r, {0, 0, s.Width, s.Height});
  if (v.IsEmpty()) return;
  if (!dc.State.Clip) {
    fn(v);
    return;
  }
  for (const Band& b : dc.State.Clip->Bands()) {
    if (b.Bottom <= v.Top) continue;
    if (b.Top >= v.Bottom) break;
    for (auto& sp : b.Spans) {
      TRect piece = Intersect(v, {sp.first, b.Top, sp.second, b.Bottom});
      if (!piece.IsEmpty()) fn(piece);
    }
  }
}
}  // namespace

void ForEachVisible(DCObj& dc, const TRect& r, const std::function<void(const TRect&)>& fn) { Pieces(dc, r, fn); }

namespace {
// Fills the device rectangle p (already clipped) with one pixel value.
void FillPixel(const Surface& s, const TRect& p, uint32_t px) {
  if (s.Bpp == 32) {
    for (Integer y = p.Top; y < p.Bottom; ++y) pixels::Fill(s.Row32(y) + p.Left, size_t(p.Width()), px);
    return;
  }
  uint32_t* row = Scratch(size_t(p.Width()), 0);
  pixels::Fill(row, size_t(p.Width()), px);
  for (Integer y = p.Top; y < p.Bottom; ++y) s.Store(p.Left, y, p.Width(), row);
}
}  // namespace

void FillSolid(DCObj& dc, const TRect& r, COLORREF color) {
  Surface& s = TargetOf(dc);
  uint32_t px = PixelOf(color);
  Pieces(dc, r, [&](const TRect& p) { FillPixel(s, p, px); });
}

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
  b->BottomUp = h.biHeight > 0;
  uint8_t* data = b->Pixels.Bits;
  HBITMAP handle = Register(std::move(b));
  if (handle && bits) *bits = data;
  return handle;
}

HBITMAP CreateCompatibleBitmap(HDC, Integer width, Integer height) {
  auto b = std::make_unique<BitmapObj>();
  if (!MakeSurface(b->Pixels, std::max(width, 1), std::max(height, 1), 32)) return Fail(ERROR_NOT_ENOUGH_MEMORY), 0;
  return Register(std::move(b));
}

int GetObject(HGDIOBJ obj, int size, void* out) {
  Object* o = LookupAny(obj);
  if (!o) return 0;
  if (o->ObjKind == Kind::Bitmap) {
    auto* b = static_cast<BitmapObj*>(o);
    if (!out) return int(sizeof(BITMAP));
    if (size < int(sizeof(BITMAP))) return Fail(ERROR_INVALID_PARAMETER), 0;
    BITMAP bm;
    bm.bmWidth = b->Pixels.Width;
    bm.bmHeight = b->Pixels.Height;
    bm.bmWidthBytes = LONG(b->Pixels.Stride);
    bm.bmBitsPixel = WORD(b->Pixels.Bpp);
    bm.bmBits = b->Pixels.Bits;
    std::memcpy(out, &bm, sizeof bm);
    return int(sizeof bm);
  }
  if (o->ObjKind == Kind::Font) {
    if (!out) return int(sizeof(LOGFONTW));
    if (size < int(sizeof(LOGFONTW))) return Fail(ERROR_INVALID_PARAMETER), 0;
    *static_cast<LOGFONTW*>(out) = static_cast<FontObj*>(o)->Log;
    return int(sizeof(LOGFONTW));
  }
  return Fail(ERROR_INVALID_PARAMETER), 0;
}

// --- Brushes and pens -------------------------------------------------------------------

HBRUSH CreateSolidBrush(COLORREF color) {
  auto b = std::make_unique<BrushObj>();
  b->Color = color & 0xFFFFFF;
  return Register(std::move(b));
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  auto* src = Get<BitmapObj>(bitmap, Kind::Bitmap);
  if (!src) return 0;
  auto b = std::make_unique<BrushObj>();
  b->Style = BS_PATTERN;
  const Surface& s = src->Pixels;
  if (!MakeSurface(b->Pattern, s.Width, s.Height, 32)) return Fail(ERROR_NOT_ENOUGH_MEMORY), 0;
  for (Integer y = 0; y < s.Height; ++y) s.Load(0, y, s.Width, b->Pattern.Row32(y), 0);
  b->PatternBpp = s.Bpp;
  // A pattern of one value fills like a solid colour of that pixel.
  const Surface& p = b->Pattern;
  const uint32_t first = p.Row32(0)[0];
  b->Uniform = true;
  for (Integer y = 0; y < p.Height && b->Uniform; ++y) {
    const uint32_t* row = p.Row32(y);
    for (Integer x = 0; x < p.Width; ++x)
      if (row[x] != first) {
        b->Uniform = false;
        break;
      }
  }
  b->UniformPixel = first;
  return Register(std::move(b));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
  if (!lb) return Fail(ERROR_INVALID_PARAMETER), 0;
  switch (lb->lbStyle) {
    case BS_SOLID:
      return CreateSolidBrush(lb->lbColor);
    case BS_PATTERN:
      return CreatePatternBrush(HBITMAP(lb->lbHatch));
    case BS_NULL: {
      auto b = std::make_unique<BrushObj>();
      b->Style = BS_NULL;
      return Register(std::move(b));
    }
    default:
      return Fail(ERROR_INVALID_PARAMETER), 0;
  }
}

HPEN CreatePen(int style, int width, COLORREF color) {
  if (style != PS_SOLID && style != PS_NULL) return Fail(ERROR_INVALID_PARAMETER), 0;
  auto p = std::make_unique<PenObj>();
  p->Style = style;
  p->Width = std::max(width, 1);
  p->Color = color & 0xFFFFFF;
  return Register(std::move(p));
}

HGDIOBJ GetStockObject(int index) {
  if (index < 0 || index >= 18) return 0;
  return Stocks().Objects[index];
}

bool DeleteObject(HGDIOBJ obj) {
  Object* o = LookupAny(obj);
  if (!o || o->ObjKind == Kind::DC) return Fail(ERROR_INVALID_HANDLE);
  if (o->Stock) return true;
  if (o->Uses > 0) return Fail(ERROR_BUSY);
  Release(obj);
  return true;
}

// --- Regions ------------------------------------------------------------------------------

namespace {
HRGN NewRegion(Region r) {
  auto o = std::make_unique<RegionObj>();
  o->Rgn = std::move(r);
  return Register(std::move(o));
}
TRect Normalized(Integer l, Integer t, Integer r, Integer b) {
  return {std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}
}  // namespace

HRGN CreateRectRgn(Integer left, Integer top, Integer right, Integer bottom) {
  return NewRegion(Region(Normalized(left, top, right, bottom)));
}
HRGN CreateRectRgnIndirect(const TRect& r) { return CreateRectRgn(r.Left, r.Top, r.Right, r.Bottom); }

HRGN ExtCreateRegion(const void*, DWORD count, const RGNDATA* data) {
  if (!data || count < sizeof(RGNDATAHEADER)) return Fail(ERROR_INVALID_PARAMETER), 0;
  const RGNDATAHEADER& h = data->rdh;
  if (h.dwSize != sizeof(RGNDATAHEADER) || h.iType != RDH_RECTANGLES ||
      h.nCount > (count - sizeof(RGNDATAHEADER)) / sizeof(TRect))
    return Fail(ERROR_INVALID_PARAMETER), 0;
  std::vector<TRect> rects(h.nCount);
  if (h.nCount) std::memcpy(rects.data(), data->Buffer, h.nCount * sizeof(TRect));
  for (TRect& r : rects) r = Normalized(r.Left, r.Top, r.Right, r.Bottom);
  return NewRegion(Region::FromRects(rects));
}

int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode) {
  auto* d = Get<RegionObj>(dest, Kind::Region);
  auto* a = Get<RegionObj>(src1, Kind::Region);
  if (!d || !a || mode < RGN_AND || mode > RGN_COPY) return ERROR;
  if (mode == RGN_COPY) {
    d->Rgn = a->Rgn;
    return d->Rgn.Kind();
  }
  auto* b = Get<RegionObj>(src2, Kind::Region);
  if (!b) return ERROR;
  d->Rgn = Region::Combine(a->Rgn, b->Rgn, mode);
  return d->Rgn.Kind();
}

bool PtInRegion(HRGN rgn, Integer x, Integer y) {
  auto* r = Get<RegionObj>(rgn, Kind::Region);
  return r && r->Rgn.Contains(x, y);
}

bool RectInRegion(HRGN rgn, const TRect& rc) {
  auto* r = Get<RegionObj>(rgn, Kind::Region);
  return r && r->Rgn.Intersects(Normalized(rc.Left, rc.Top, rc.Right, rc.Bottom));
}

int GetRgnBox(HRGN rgn, TRect* box) {
  auto* r = Get<RegionObj>(rgn, Kind::Region);
  if (!r || !box) return ERROR;
  *box = r->Rgn.Bounds();
  return r->Rgn.Kind();
}

int OffsetRgn(HRGN rgn, Integer dx, Integer dy) {
  auto* r = Get<RegionObj>(rgn, Kind::Region);
  if (!r) return ERROR;
  r->Rgn.Offset(dx, dy);
  return r->Rgn.Kind();
}

bool EqualRgn(HRGN a, HRGN b) {
  auto* ra = Get<RegionObj>(a, Kind::Region);
  auto* rb = Get<RegionObj>(b, Kind::Region);
  return ra && rb && ra->Rgn == rb->Rgn;
}

DWORD GetRegionData(HRGN rgn, DWORD count, RGNDATA* data) {
  auto* r = Get<RegionObj>(rgn, Kind::Region);
  if (!r) return 0;
  std::vector<TRect> rects = r->Rgn.Rects();
  DWORD need = DWORD(sizeof(RGNDATAHEADER) + rects.size() * sizeof(TRect));
  if (!data || count < need) return need;
  data->rdh = RGNDATAHEADER{};
  data->rdh.nCount = DWORD(rects.size());
  data->rdh.nRgnSize = DWORD(rects.size() * sizeof(TRect));
  data->rdh.rcBound = r->Rgn.Bounds();
  if (!rects.empty()) std::memcpy(data->Buffer, rects.data(), rects.size() * sizeof(TRect));
  return need;
}

// --- Device contexts ------------------------------------------------------------------------

namespace {
DCObj* DcOf(HDC dc) { return Get<DCObj>(dc, Kind::DC); }

void Use(HGDIOBJ h, int delta) {
  if (Object* o = LookupAny(h)) o->Uses += delta;
}
void UseState(const DCState& s, int delta) {
  for (HGDIOBJ h : {s.Bitmap, s.Brush, s.Pen, s.Font}) Use(h, delta);
}
}  // namespace

HDC CreateCompatibleDC(HDC) {
  const Stock& st = Stocks();
  auto d = std::make_unique<DCObj>();
  d->State.Bitmap = st.DefaultBitmap;
  d->State.Brush = st.Objects[WHITE_BRUSH];
  d->State.Pen = st.Objects[BLACK_PEN];
  d->State.Font = st.Objects[DEFAULT_GUI_FONT];
  UseState(d->State, +1);
  return Register(std::move(d));
}

bool DeleteDC(HDC dc) {
  DCObj* d = DcOf(dc);
  if (!d) return false;
  auto unselect = [&](const DCState& s) {
    UseState(s, -1);
    if (auto* b = Get<BitmapObj>(s.Bitmap, Kind::Bitmap); b && b->SelectedIn == dc && b->Uses == 0) b->SelectedIn = 0;
  };
  unselect(d->State);
  for (const DCState& s : d->Saved) unselect(s);
  Release(dc);
  return true;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj) {
  DCObj* d = DcOf(dc);
  if (!d) return 0;
  Object* o = LookupAny(obj);
  if (!o) return 0;
  DCState& s = d->State;
  auto swap = [&](HGDIOBJ& slot) {
    HGDIOBJ old = slot;
    if (old == obj) return old;
    Use(obj, +1);
    Use(old, -1);
    slot = obj;
    return old;
  };
  switch (o->ObjKind) {
    case Kind::Bitmap: {
      auto* b = static_cast<BitmapObj*>(o);
      if (!b->Stock && b->SelectedIn != 0 && b->SelectedIn != dc) return Fail(ERROR_BUSY), 0;
      HGDIOBJ old = s.Bitmap;
      if (old == obj) return old;
      swap(s.Bitmap);
      if (!b->Stock) b->SelectedIn = dc;
      if (auto* ob = Get<BitmapObj>(old, Kind::Bitmap); ob && !ob->Stock && ob->Uses == 0) ob->SelectedIn = 0;
      return old;
    }
    case Kind::Brush:
      return swap(s.Brush);
    case Kind::Pen:
      return swap(s.Pen);
    case Kind::Font:
      return swap(s.Font);
    case Kind::Region:
      return SelectClipRgn(dc, obj);
    default:
      return Fail(ERROR_INVALID_HANDLE), 0;
  }
}

HGDIOBJ GetCurrentObject(HDC dc, UINT kind) {
  DCObj* d = DcOf(dc);
  if (!d) return 0;
  switch (kind) {
    case OBJ_BITMAP:
      return d->State.Bitmap;
    case OBJ_BRUSH:
      return d->State.Brush;
    case OBJ_PEN:
      return d->State.Pen;
    case OBJ_FONT:
      return d->State.Font;
    default:
      return 0;
  }
}

DWORD GetObjectType(HGDIOBJ obj) {
  Object* o = LookupAny(obj);
  if (!o) return 0;
  switch (o->ObjKind) {
    case Kind::Bitmap:
      return OBJ_BITMAP;
    case Kind::Brush:
      return OBJ_BRUSH;
    case Kind::Pen:
      return OBJ_PEN;
    case Kind::Font:
      return OBJ_FONT;
    case Kind::Region:
      return OBJ_REGION;
    case Kind::DC:
      return OBJ_MEMDC;
    default:
      return 0;
  }
}

namespace {
bool SetPoint(HDC dc, TPoint DCState::*field, Integer x, Integer y, TPoint* old, bool relative = false) {
  DCObj* d = DcOf(dc);
  if (!d) return false;
  TPoint& p = d->State.*field;
  if (old) *old = p;
  p = relative ? TPoint{p.X + x, p.Y + y} : TPoint{x, y};
  return true;
}
bool GetPoint(HDC dc, TPoint DCState::*field, TPoint* out) {
  DCObj* d = DcOf(dc);
  if (!d || !out) return false;
  *out = d->State.*field;
  return true;
}
}  // namespace

bool SetWindowOrgEx(HDC dc, Integer x, Integer y, TPoint* old) { return SetPoint(dc, &DCState::WindowOrg, x, y, old); }
bool GetWindowOrgEx(HDC dc, TPoint* p) { return GetPoint(dc, &DCState::WindowOrg, p); }
bool SetViewportOrgEx(HDC dc, Integer x, Integer y, TPoint* old) {
  return SetPoint(dc, &DCState::ViewportOrg, x, y, old);
}
bool GetViewportOrgEx(HDC dc, TPoint* p) { return GetPoint(dc, &DCState::ViewportOrg, p); }
bool OffsetViewportOrgEx(HDC dc, Integer dx, Integer dy, TPoint* old) {
  return SetPoint(dc, &DCState::ViewportOrg, dx, dy, old, true);
}
bool SetBrushOrgEx(HDC dc, Integer x, Integer y, TPoint* old) { return SetPoint(dc, &DCState::BrushOrg, x, y, old); }

namespace {
// The current clip, or the whole surface when there is none.
Region ClipOrSurface(DCObj& d) {
  if (d.State.Clip) return *d.State.Clip;
  Surface& s = TargetOf(d);
  return Region(TRect{0, 0, s.Width, s.Height});
}
int ClipKind(DCObj& d) { return d.State.Clip ? d.State.Clip->Kind() : SIMPLEREGION; }
}  // namespace

int IntersectClipRect(HDC dc, Integer left, Integer top, Integer right, Integer bottom) {
  DCObj* d = DcOf(dc);
  if (!d) return ERROR;
  Region r(ToDevice(d->State, Normalized(left, top, right, bottom)));
  d->State.Clip = Region::Combine(ClipOrSurface(*d), r, RGN_AND);
  return ClipKind(*d);
}

int ExcludeClipRect(HDC dc, Integer left, Integer top, Integer right, Integer bottom) {
  DCObj* d = DcOf(dc);
  if (!d) return ERROR;
  Region r(ToDevice(d->State, Normalized(left, top, right, bottom)));
  d->State.Clip = Region::Combine(ClipOrSurface(*d), r, RGN_DIFF);
  return ClipKind(*d);
}

int SelectClipRgn(HDC dc, HRGN rgn) {
  DCObj* d = DcOf(dc);
  if (!d) return ERROR;
  if (rgn == 0) {
    d->State.Clip.reset();
    return SIMPLEREGION;
  }
  auto* r = Get<RegionObj>(rgn, Kind::Region);
  if (!r) return ERROR;
  d->State.Clip = r->Rgn;
  return ClipKind(*d);
}

int GetClipBox(HDC dc, TRect* r) {
  DCObj* d = DcOf(dc);
  if (!d || !r) return ERROR;
  Region vis =
      Region::Combine(ClipOrSurface(*d), Region(TRect{0, 0, TargetOf(*d).Width, TargetOf(*d).Height}), RGN_AND);
  TRect b = vis.Bounds();
  const DCState& s = d->State;
  Integer dx = s.WindowOrg.X - s.ViewportOrg.X, dy = s.WindowOrg.Y - s.ViewportOrg.Y;
  *r = vis.Empty() ? TRect{} : TRect{b.Left + dx, b.Top + dy, b.Right + dx, b.Bottom + dy};
  return vis.Kind();
}

int SaveDC(HDC dc) {
  DCObj* d = DcOf(dc);
  if (!d) return 0;
  d->Saved.push_back(d->State);
  UseState(d->State, +1);
  return int(d->Saved.size());
}

bool RestoreDC(HDC dc, int saved) {
  DCObj* d = DcOf(dc);
  if (!d) return false;
  int depth = int(d->Saved.size());
  int level = saved < 0 ? depth + 1 + saved : saved;
  if (level < 1 || level > depth) return Fail(ERROR_INVALID_PARAMETER);
  DCState restored = d->Saved[size_t(level - 1)];
  // Drop the states above and including the one restored.
  for (int i = depth - 1; i >= level - 1; --i) {
    UseState(d->Saved[size_t(i)], -1);
    d->Saved.pop_back();
  }
  HBITMAP oldBitmap = d->State.Bitmap;
  UseState(restored, +1);
  UseState(d->State, -1);
  d->State = std::move(restored);
  if (oldBitmap != d->State.Bitmap) {
    if (auto* ob = Get<BitmapObj>(oldBitmap, Kind::Bitmap); ob && !ob->Stock && ob->Uses == 0) ob->SelectedIn = 0;
  }
  return true;
}

int SetBkMode(HDC dc, int mode) {
  DCObj* d = DcOf(dc);
  if (!d || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  return std::exchange(d->State.BkMode, mode);
}
int GetBkMode(HDC dc) {
  DCObj* d = DcOf(dc);
  return d ? d->State.BkMode : 0;
}
COLORREF SetBkColor(HDC dc, COLORREF color) {
  DCObj* d = DcOf(dc);
  return d ? std::exchange(d->State.BkColor, color & 0xFFFFFF) : CLR_INVALID;
}
COLORREF GetBkColor(HDC dc) {
  DCObj* d = DcOf(dc);
  return d ? d->State.BkColor : CLR_INVALID;
}
COLORREF SetTextColor(HDC dc, COLORREF color) {
  DCObj* d = DcOf(dc);
  return d ? std::exchange(d->State.TextColor, color & 0xFFFFFF) : CLR_INVALID;
}
COLORREF GetTextColor(HDC dc) {
  DCObj* d = DcOf(dc);
  return d ? d->State.TextColor : CLR_INVALID;
}
int SetStretchBltMode(HDC dc, int mode) {
  DCObj* d = DcOf(dc);
  if (!d || mode < 1 || mode > HALFTONE) return 0;
  return std::exchange(d->State.StretchMode, mode);
}
int GetStretchBltMode(HDC dc) {
  DCObj* d = DcOf(dc);
  return d ? d->State.StretchMode : 0;
}

// --- Drawing ------------------------------------------------------------------------------------

namespace {

// Pattern pixels a fill keeps expanded at most (4 MB).
constexpr size_t kMaxPatternRows = size_t(1) << 20;

// Fills device rectangle r with a brush, tiles aligned to the brush origin.
// `xorMode` combines by XOR instead of replacing.
void BrushFill(DCObj& d, const TRect& r, const BrushObj& b, bool xorMode) {
  if (b.Style == BS_NULL) return;
  Surface& s = TargetOf(d);
  if (b.Style == BS_SOLID) {
    if (!xorMode) return FillSolid(d, r, b.Color);
    uint32_t px = PixelOf(b.Color);
    Pieces(d, r, [&](const TRect& p) {
      uint32_t* row = Scratch(size_t(p.Width()), 0);
      for (Integer y = p.Top; y < p.Bottom; ++y) {
        s.Load(p.Left, y, p.Width(), row, 0);
        pixels::Xor(row, size_t(p.Width()), px);
        s.Store(p.Left, y, p.Width(), row);
      }
    });
    return;
  }
  if (b.Uniform && !xorMode) {
    Pieces(d, r, [&](const TRect& p) { FillPixel(s, p, b.UniformPixel); });
    return;
  }
  const Surface& pat = b.Pattern;
  const TPoint org = d.State.BrushOrg;
  auto wrap = [](int64_t v, Integer n) { return Integer((v % n + n) % n); };
  Pieces(d, r, [&](const TRect& p) {
    // Expand each pattern row the piece meets once; every device row is then
    // one store of a ready row. Past a bound on the rows kept (a tall
    // pattern on a wide piece) each device row is expanded as it comes.
    const size_t width = size_t(p.Width());
    const Integer rowsUsed = std::min(pat.Height, p.Height());
    const bool keep = width * size_t(rowsUsed) <= kMaxPatternRows;
    const Integer px0 = wrap(int64_t(p.Left) - org.X, pat.Width);
    const Integer py0 = wrap(int64_t(p.Top) - org.Y, pat.Height);
    auto expand = [&](Integer k, uint32_t* out) {
      const uint32_t* prow = pat.Row32((py0 + k) % pat.Height);
      Integer px = px0;
      for (size_t i = 0; i < width; ++i) {
        out[i] = prow[px];
        if (++px == pat.Width) px = 0;
      }
    };
    uint32_t* rows = Scratch(keep ? width * size_t(rowsUsed) : width, 0);
    if (keep)
      for (Integer k = 0; k < rowsUsed; ++k) expand(k, rows + size_t(k) * width);
    uint32_t* cur = xorMode ? Scratch(width, 1) : nullptr;
    for (Integer y = p.Top; y < p.Bottom; ++y) {
      const Integer k = (y - p.Top) % pat.Height;
      const uint32_t* row = rows + (keep ? size_t(k) * width : 0);
      if (!keep) expand(k, rows);
      if (xorMode) {
        s.Load(p.Left, y, p.Width(), cur, 0);
        for (size_t i = 0; i < width; ++i) cur[i] ^= row[i];
        row = cur;
      }
      s.Store(p.Left, y, p.Width(), row);
    }
  });
}

bool PatOp(DCObj& d, const TRect& dev, DWORD rop) {
  switch (rop) {
    case PATCOPY:
    case PATINVERT: {
      auto* b = Get<BrushObj>(d.State.Brush, Kind::Brush);
      if (!b) return false;
      BrushFill(d, dev, *b, rop == PATINVERT);
      return true;
    }
    case BLACKNESS:
      FillSolid(d, dev, 0);
      return true;
    case WHITENESS:
      FillSolid(d, dev, 0xFFFFFF);
      return true;
    case DSTINVERT: {
      BrushObj white;
      white.Color = 0xFFFFFF;
      BrushFill(d, dev, white, true);
      return true;
    }
    default:
      return Fail(ERROR_INVALID_PARAMETER);
  }
}

TRect DeviceRect(const DCState& s, Integer x, Integer y, Integer w, Integer h) {
  TPoint p = ToDevice(s, x, y);
  return {p.X, p.Y, p.X + w, p.Y + h};
}

// Pixels of a source rectangle, read before any writing so that source and
// destination may be the same surface. Pixels outside the source surface
// are marked absent.
struct SourceBlock {
  Integer W = 0, H = 0;
  std::vector<uint32_t> Px;
  std::vector<uint8_t> Present;
};

SourceBlock ReadSource(const Surface& s, const TRect& r, uint32_t alpha24) {
  SourceBlock b;
  b.W = r.Width();
  b.H = r.Height();
  b.Px.assign(size_t(b.W) * size_t(b.H), 0);
  b.Present.assign(b.Px.size(), 0);
  TRect v = Intersect(r, {0, 0, s.Width, s.Height});
  if (v.IsEmpty()) return b;
  for (Integer y = v.Top; y < v.Bottom; ++y) {
    size_t off = size_t(y - r.Top) * size_t(b.W) + size_t(v.Left - r.Left);
    s.Load(v.Left, y, v.Width(), &b.Px[off], alpha24);
    std::fill_n(&b.Present[off], v.Width(), uint8_t(1));
  }
  return b;
}

// floor((2i + 1) * sn / (2n)) for i in first..first+count-1, into m[0..count-1].
void SampleMap(Integer first, Integer count, Integer n, Integer sn, Integer* m) {
  for (Integer j = 0; j < count; ++j) m[j] = Integer(((2 * int64_t(first + j) + 1) * sn) / (2 * int64_t(n)));
}

// Sample maps kept between calls (one per axis), like the scratch rows.
Integer* MapScratch(size_t n, int which) {
  thread_local std::vector<Integer> maps[3];
  std::vector<Integer>& m = maps[which];
  if (m.size() < n) m.resize(n);
  return m.data();
}

// Copies (with nearest-neighbour scaling) or blends a source rectangle into
// the destination device rectangle.
enum class Op { Copy, Blend };

// One destination row of a blend between distinct surfaces: `row` holds the
// source pixels as 32-bit values (24-bit sources opaque); a 24-bit
// destination is read with alpha 0 and written back without it.
void BlendRow(const Surface& ds, Integer x, Integer y, const uint32_t* row, Integer n, bool perPixel, BYTE k) {
  uint32_t* drow = ds.Bpp == 32 ? ds.Row32(y) + x : Scratch(size_t(n), 2);
  if (ds.Bpp != 32) ds.Load(x, y, n, drow, 0);
  if (!perPixel)
    pixels::BlendConst(drow, row, size_t(n), k);
  else
    pixels::BlendOverConst(drow, row, size_t(n), k);
  if (ds.Bpp != 32) ds.Store(x, y, n, drow);
}

bool Transfer(HDC dest, Integer x, Integer y, Integer w, Integer h, HDC src, Integer sx, Integer sy, Integer sw,
              Integer sh, Op op, BLENDFUNCTION fn) {
  DCObj* d = DcOf(dest);
  DCObj* s = DcOf(src);
  if (!d || !s) return false;
  if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return Fail(ERROR_INVALID_PARAMETER);
  Surface& ss = TargetOf(*s);
  Surface& ds = TargetOf(*d);
  TPoint sp = ToDevice(s->State, sx, sy);
  TRect srect{sp.X, sp.Y, sp.X + sw, sp.Y + sh};
  if (op == Op::Blend && (srect.Left < 0 || srect.Top < 0 || srect.Right > ss.Width || srect.Bottom > ss.Height))
    return Fail(ERROR_INVALID_PARAMETER);
  bool perPixel = op == Op::Blend && (fn.AlphaFormat & AC_SRC_ALPHA);
  const BYTE k = fn.SourceConstantAlpha;
  // A 24-bit source reads as opaque for a blend and with alpha 0 for a copy.
  const uint32_t alpha24 = op == Op::Blend ? 0xFF000000u : 0;
  TRect drect = DeviceRect(d->State, x, y, w, h);
  if (op == Op::Copy && w == sw && h == sh && &ss != &ds) {
    // Fast path: unscaled copy between distinct surfaces; pixels outside the
    // source surface leave the destination as it was.
    TRect sv = Intersect(srect, {0, 0, ss.Width, ss.Height});
    TRect dv{drect.Left + (sv.Left - srect.Left), drect.Top + (sv.Top - srect.Top), 0, 0};
    dv.Right = dv.Left + sv.Width();
    dv.Bottom = dv.Top + sv.Height();
    if (sv.IsEmpty()) return true;
    Pieces(*d, dv, [&](const TRect& p) {
      Integer ox = p.Left - dv.Left + sv.Left, oy = p.Top - dv.Top + sv.Top;
      const size_t n = size_t(p.Width());
      for (Integer yy = p.Top; yy < p.Bottom; ++yy) {
        Integer ry = oy + yy - p.Top;
        if (ss.Bpp == ds.Bpp) {
          size_t bpp = size_t(ss.Bpp / 8);
          std::memcpy(ds.Row(yy) + size_t(p.Left) * bpp, ss.Row(ry) + size_t(ox) * bpp, n * bpp);
        } else if (ss.Bpp == 24) {
          pixels::Expand24(ds.Row32(yy) + p.Left, ss.Row(ry) + size_t(ox) * 3, n, alpha24);
        } else {
          pixels::Pack24(ds.Row(yy) + size_t(p.Left) * 3, ss.Row32(ry) + ox, n);
        }
      }
    });
    return true;
  }
  bool inside = srect.Left >= 0 && srect.Top >= 0 && srect.Right <= ss.Width && srect.Bottom <= ss.Height;
  if (op == Op::Blend && w == sw && h == sh && &ss != &ds) {
    // Fast path: unscaled blend between distinct surfaces (the source is inside its surface).
    Pieces(*d, drect, [&](const TRect& p) {
      Integer ox = p.Left - drect.Left + srect.Left, oy = p.Top - drect.Top + srect.Top;
      if (ss.Bpp == 32 && ds.Bpp == 32 && perPixel) {
        pixels::BlendOverRows(ds.Row32(p.Top) + p.Left, ds.Stride / 4, ss.Row32(oy) + ox, ss.Stride / 4,
                              size_t(p.Width()), size_t(p.Height()), k);
        return;
      }
      for (Integer yy = p.Top; yy < p.Bottom; ++yy) {
        const uint32_t* srow;
        if (ss.Bpp == 32) {
          srow = ss.Row32(oy + yy - p.Top) + ox;
        } else {
          uint32_t* row = Scratch(size_t(p.Width()), 1);
          ss.Load(ox, oy + yy - p.Top, p.Width(), row, alpha24);
          srow = row;
        }
        BlendRow(ds, p.Left, yy, srow, p.Width(), perPixel, k);
      }
    });
    return true;
  }
  // Sample maps cover only the destination pixels inside the surface, so a
  // huge destination rectangle costs no memory.
  const TRect vis = Intersect(drect, {0, 0, ds.Width, ds.Height});
  if (vis.IsEmpty()) return true;
  if (inside && &ss != &ds) {
    // Fast path: scaled copy or blend between distinct surfaces.
    Integer* mx = MapScratch(size_t(vis.Width()), 0);
    Integer* my = MapScratch(size_t(vis.Height()), 1);
    SampleMap(vis.Left - drect.Left, vis.Width(), w, sw, mx);
    SampleMap(vis.Top - drect.Top, vis.Height(), h, sh, my);
    Pieces(*d, drect, [&](const TRect& p) {
      const size_t n = size_t(p.Width());
      uint32_t* row = Scratch(n, 1);
      uint32_t* line = ss.Bpp == 32 ? nullptr : Scratch(size_t(sw), 0);
      const Integer* xs = &mx[p.Left - vis.Left];
      // Widening repeats each source pixel over a run of destination pixels:
      // rows are then filled run by run, from the run starts (the last entry
      // is the row's end).
      Integer* runs = nullptr;
      size_t runCount = 0;
      if (w >= 2 * sw) {
        runs = MapScratch(n + 1, 2);
        for (size_t i = 0; i < n; ++i)
          if (i == 0 || xs[i] != xs[i - 1]) runs[runCount++] = Integer(i);
        runs[runCount] = Integer(n);
      }
      Integer lastRy = -1;
      for (Integer yy = p.Top; yy < p.Bottom; ++yy) {
        Integer ry = srect.Top + my[yy - vis.Top];
        if (ry != lastRy) {
          // Consecutive rows from the same source row reuse the sampled row.
          const uint32_t* srow;
          if (line) {
            ss.Load(srect.Left, ry, sw, line, alpha24);
            srow = line;
          } else {
            srow = ss.Row32(ry) + srect.Left;
          }
          if (w == sw) {
            std::memcpy(row, srow + xs[0], n * 4);
          } else if (runs) {
            for (size_t r = 0; r < runCount; ++r)
              pixels::Fill(row + runs[r], size_t(runs[r + 1] - runs[r]), srow[xs[runs[r]]]);
          } else {
            for (size_t i = 0; i < n; ++i) row[i] = srow[xs[i]];
          }
          lastRy = ry;
        }
        if (op == Op::Copy)
          ds.Store(p.Left, yy, p.Width(), row);
        else
          BlendRow(ds, p.Left, yy, row, p.Width(), perPixel, k);
      }
    });
    return true;
  }
  std::vector<Integer> mx(static_cast<size_t>(vis.Width())), my(static_cast<size_t>(vis.Height()));
  SampleMap(vis.Left - drect.Left, vis.Width(), w, sw, mx.data());
  SampleMap(vis.Top - drect.Top, vis.Height(), h, sh, my.data());
  SourceBlock blk = ReadSource(ss, srect, alpha24);
  Pieces(*d, drect, [&](const TRect& p) {
    std::vector<uint32_t> row(size_t(p.Width())), cur(size_t(p.Width()));
    std::vector<uint8_t> present(size_t(p.Width()));
    for (Integer yy = p.Top; yy < p.Bottom; ++yy) {
      Integer ry = my[size_t(yy - vis.Top)];
      bool any = false, all = true;
      for (Integer i = 0; i < p.Width(); ++i) {
        size_t si = size_t(ry) * size_t(blk.W) + size_t(mx[size_t(p.Left + i - vis.Left)]);
        row[size_t(i)] = blk.Px[si];
        present[size_t(i)] = blk.Present[si];
        any |= present[size_t(i)] != 0;
        all &= present[size_t(i)] != 0;
      }
      if (!any) continue;
      if (op == Op::Copy && all) {
        ds.Store(p.Left, yy, p.Width(), row.data());
        continue;
      }
      ds.Load(p.Left, yy, p.Width(), cur.data(), 0);
      std::vector<uint32_t> out = cur;
      if (op == Op::Copy) {
        out = row;
      } else if (!perPixel) {
        pixels::BlendConst(out.data(), row.data(), out.size(), fn.SourceConstantAlpha);
      } else {
        pixels::BlendOverConst(out.data(), row.data(), out.size(), fn.SourceConstantAlpha);
      }
      for (size_t i = 0; i < out.size(); ++i)
        if (!present[i]) out[i] = cur[i];
      ds.Store(p.Left, yy, p.Width(), out.data());
    }
  });
  return true;
}

}  // namespace

bool BitBlt(HDC dest, Integer x, Integer y, Integer w, Integer h, HDC src, Integer sx, Integer sy, DWORD rop) {
  if (rop != SRCCOPY) {
    DCObj* d = DcOf(dest);
    if (!d) return false;
    if (w <= 0 || h <= 0) return true;
    return PatOp(*d, DeviceRect(d->State, x, y, w, h), rop);
  }
  if (w <= 0 || h <= 0) return DcOf(dest) && DcOf(src);
  return Transfer(dest, x, y, w, h, src, sx, sy, w, h, Op::Copy, {});
}

bool StretchBlt(HDC dest, Integer x, Integer y, Integer w, Integer h, HDC src, Integer sx, Integer sy, Integer sw,
                Integer sh, DWORD rop) {
  if (rop != SRCCOPY) return BitBlt(dest, x, y, w, h, src, sx, sy, rop);
  return Transfer(dest, x, y, w, h, src, sx, sy, sw, sh, Op::Copy, {});
}

bool PatBlt(HDC dc, Integer x, Integer y, Integer w, Integer h, DWORD rop) {
  DCObj* d = DcOf(dc);
  if (!d) return false;
  TRect r = DeviceRect(d->State, x, y, w, h);
  r = Normalized(r.Left, r.Top, r.Right, r.Bottom);
  return PatOp(*d, r, rop);
}

bool AlphaBlend(HDC dest, Integer x, Integer y, Integer w, Integer h, HDC src, Integer sx, Integer sy, Integer sw,
                Integer sh, BLENDFUNCTION fn) {
  if (fn.BlendOp != AC_SRC_OVER || fn.BlendFlags != 0 || (fn.AlphaFormat & ~AC_SRC_ALPHA))
    return Fail(ERROR_INVALID_PARAMETER);
  return Transfer(dest, x, y, w, h, src, sx, sy, sw, sh, Op::Blend, fn);
}

int FillRect(HDC dc, const TRect& r, HBRUSH brush) {
  DCObj* d = DcOf(dc);
  auto* b = Get<BrushObj>(brush, Kind::Brush);
  if (!d || !b) return 0;
  BrushFill(*d, ToDevice(d->State, r), *b, false);
  return 1;
}

bool Rectangle(HDC dc, Integer left, Integer top, Integer right, Integer bottom) {
  DCObj* d = DcOf(dc);
  if (!d) return false;
  auto* pen = Get<PenObj>(d->State.Pen, Kind::Pen);
  auto* brush = Get<BrushObj>(d->State.Brush, Kind::Brush);
  if (!pen || !brush) return false;
  TRect r = ToDevice(d->State, Normalized(left, top, right, bottom));
  if (pen->Style == PS_NULL) {
    // Without an outline the fill excludes the right and bottom edges.
    BrushFill(*d, {r.Left, r.Top, r.Right - 1, r.Bottom - 1}, *brush, false);
    return true;
  }
  Integer pw = pen->Width;
  BrushFill(*d, {r.Left + pw, r.Top + pw, r.Right - pw, r.Bottom - pw}, *brush, false);
  if (r.Width() <= 2 * pw || r.Height() <= 2 * pw) {
    FillSolid(*d, r, pen->Color);
    return true;
  }
  FillSolid(*d, {r.Left, r.Top, r.Right, r.Top + pw}, pen->Color);
  FillSolid(*d, {r.Left, r.Bottom - pw, r.Right, r.Bottom}, pen->Color);
  FillSolid(*d, {r.Left, r.Top + pw, r.Left + pw, r.Bottom - pw}, pen->Color);
  FillSolid(*d, {r.Right - pw, r.Top + pw, r.Right, r.Bottom - pw}, pen->Color);
  return true;
}

COLORREF SetPixel(HDC dc, Integer x, Integer y, COLORREF color) {
  DCObj* d = DcOf(dc);
  if (!d) return CLR_INVALID;
  TPoint p = ToDevice(d->State, x, y);
  bool drawn = false;
  FillSolid(*d, {p.X, p.Y, p.X + 1, p.Y + 1}, color);
  Pieces(*d, {p.X, p.Y, p.X + 1, p.Y + 1}, [&](const TRect&) { drawn = true; });
  return drawn ? (color & 0xFFFFFF) : CLR_INVALID;
}

COLORREF GetPixel(HDC dc, Integer x, Integer y) {
  DCObj* d = DcOf(dc);
  if (!d) return CLR_INVALID;
  TPoint p = ToDevice(d->State, x, y);
  Surface& s = TargetOf(*d);
  if (p.X < 0 || p.Y < 0 || p.X >= s.Width || p.Y >= s.Height) return CLR_INVALID;
  if (d->State.Clip && !d->State.Clip->Contains(p.X, p.Y)) return CLR_INVALID;
  uint32_t px;
  s.Load(p.X, p.Y, 1, &px, 0);
  return ColorOfPixel(px);
}

bool MoveToEx(HDC dc, Integer x, Integer y, TPoint* old) { return SetPoint(dc, &DCState::CurrentPos, x, y, old); }

bool LineTo(HDC dc, Integer x, Integer y) {
  DCObj* d = DcOf(dc);
  if (!d) return false;
  auto* pen = Get<PenObj>(d->State.Pen, Kind::Pen);
  if (!pen) return false;
  TPoint a = ToDevice(d->State, d->State.CurrentPos.X, d->State.CurrentPos.Y);
  TPoint b = ToDevice(d->State, x, y);
  d->State.CurrentPos = {x, y};
  if (pen->Style == PS_NULL) return true;
  // Bresenham, the last point excluded.
  int64_t dx = std::abs(int64_t(b.X) - a.X), dy = -std::abs(int64_t(b.Y) - a.Y);
  int sx = a.X < b.X ? 1 : -1, sy = a.Y < b.Y ? 1 : -1;
  int64_t err = dx + dy;
  Integer cx = a.X, cy = a.Y;
  Surface& s = TargetOf(*d);
  int64_t guard = dx - dy + 1;
  while ((cx != b.X || cy != b.Y) && guard-- > 0) {
    if (cx >= 0 && cy >= 0 && cx < s.Width && cy < s.Height) FillSolid(*d, {cx, cy, cx + 1, cy + 1}, pen->Color);
    int64_t e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      cx += sx;
    }
    if (e2 <= dx) {
      err += dx;
      cy += sy;
    }
  }
  return true;
}

bool GdiFlush() { return true; }

// --- Fonts and text ------------------------------------------------------------------------

HFONT CreateFontIndirectW(const LOGFONTW* lf) {
  if (!lf) return Fail(ERROR_INVALID_PARAMETER), 0;
  auto f = std::make_unique<FontObj>();
  f->Log = *lf;
  int turns = int(((int64_t(lf->lfEscapement) % 3600 + 3600) % 3600 + 450) / 900) % 4;
  f->Turns = turns;
  return Register(std::move(f));
}

bool GetLogFont(HFONT font, LOGFONTW* lf) {
  auto* f = Get<FontObj>(font, Kind::Font);
  if (!f || !lf) return false;
  *lf = f->Log;
  return true;
}

namespace {
FontInstance* FaceOf(HFONT font) {
  auto* f = Get<FontObj>(font, Kind::Font);
  if (!f) return nullptr;
  if (!f->Face) {
    // Resolving a description opens its font file; the face depends only on
    // the family, the height, boldness and italics, so fonts that agree on
    // these share the face resolved first. Bounded like any cache.
    using Key = std::tuple<UnicodeString, LONG, bool, bool>;
    static std::map<Key, std::shared_ptr<FontInstance>> faces;
    const LOGFONTW& lf = f->Log;
    Key key{lf.lfFaceName, lf.lfHeight, lf.lfWeight >= 600, lf.lfItalic != 0};
    auto it = faces.find(key);
    if (it == faces.end()) {
      if (faces.size() >= 256) faces.clear();
      it = faces.emplace(std::move(key), ResolveFont(lf)).first;
    }
    f->Face = it->second;
  }
  return f->Face.get();
}
}  // namespace

std::string GetFontFile(HFONT font) {
  FontInstance* f = FaceOf(font);
  return f ? FontFileOf(*f) : std::string();
}

bool GetTextMetricsW(HDC dc, TEXTMETRICW* tm) {
  DCObj* d = DcOf(dc);
  if (!d || !tm) return false;
  FontInstance* f = FaceOf(d->State.Font);
  if (!f) return false;
  FontMetrics(*f, *tm);
  auto* fo = Get<FontObj>(d->State.Font, Kind::Font);
  tm->tmWeight = fo->Log.lfWeight;
  tm->tmItalic = fo->Log.lfItalic;
  tm->tmUnderlined = fo->Log.lfUnderline;
  tm->tmStruckOut = fo->Log.lfStrikeOut;
  return true;
}

bool GetTextExtentPoint32W(HDC dc, std::u16string_view text, TSize* size) {
  DCObj* d = DcOf(dc);
  if (!d || !size) return false;
  FontInstance* f = FaceOf(d->State.Font);
  if (!f) return false;
  TEXTMETRICW tm;
  FontMetrics(*f, tm);
  *size = {TextAdvance(*f, text, nullptr), tm.tmHeight};
  return true;
}

bool ExtTextOutW(HDC dc, Integer x, Integer y, UINT options, const TRect* r, std::u16string_view text,
                 const Integer* dx) {
  DCObj* d = DcOf(dc);
  if (!d) return false;
  FontInstance* f = FaceOf(d->State.Font);
  if (!f) return false;
  auto* fo = Get<FontObj>(d->State.Font, Kind::Font);
  std::optional<TRect> clip;
  if (r) {
    TRect dr = ToDevice(d->State, Normalized(r->Left, r->Top, r->Right, r->Bottom));
    if (options & ETO_OPAQUE) FillSolid(*d, dr, d->State.BkColor);
    if (options & ETO_CLIPPED) clip = dr;
  }
  TPoint p = ToDevice(d->State, x, y);
  if (!(options & ETO_OPAQUE) && d->State.BkMode == OPAQUE && !text.empty()) {
    TEXTMETRICW tm;
    FontMetrics(*f, tm);
    Integer w = 0;
    if (dx) {
      for (size_t i = 0; i < text.size(); ++i) w += dx[i];
    } else {
      w = TextAdvance(*f, text, nullptr);
    }
    Integer h = tm.tmHeight;
    // The cell turned around (x, y) as the glyphs are.
    TRect cell;
    switch (fo->Turns) {
      case 0:
        cell = {p.X, p.Y, p.X + w, p.Y + h};
        break;
      case 1:
        cell = {p.X, p.Y - w, p.X + h, p.Y};
        break;
      case 2:
        cell = {p.X - w, p.Y - h, p.X, p.Y};
        break;
      default:
        cell = {p.X - h, p.Y, p.X, p.Y + w};
        break;
    }
    if (clip) cell = Intersect(cell, *clip);
    FillSolid(*d, cell, d->State.BkColor);
  }
  DrawGlyphs(*d, *f, fo->Turns, p.X, p.Y, text, dx, clip ? &*clip : nullptr, d->State.TextColor,
             fo->Log.lfUnderline != 0, fo->Log.lfStrikeOut != 0);
  return true;
}

bool TextOutW(HDC dc, Integer x, Integer y, std::u16string_view text) {
  return ExtTextOutW(dc, x, y, 0, nullptr, text, nullptr);
}

int DrawTextW(HDC dc, std::u16string_view text, TRect* r, UINT format) {
  DCObj* d = DcOf(dc);
  if (!d || !r) return 0;
  FontInstance* f = FaceOf(d->State.Font);
  if (!f) return 0;
  std::u16string s;
  if (format & DT_NOPREFIX) {
    s = text;
  } else {
    // "&x" shows x; "&&" shows one "&".
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] != u'&') {
        s += text[i];
      } else if (i + 1 < text.size()) {
        s += text[++i];
      }
    }
  }
  TEXTMETRICW tm;
  FontMetrics(*f, tm);
  Integer width = TextAdvance(*f, s, nullptr);
  Integer avail = r->Width();
  if ((format & DT_END_ELLIPSIS) && width > avail && !(format & DT_CALCRECT)) {
    const std::u16string dots = u"...";
    Integer dotsW = TextAdvance(*f, dots, nullptr);
    std::vector<Integer> adv;
    TextAdvance(*f, s, &adv);
    size_t n = 0;
    Integer w = 0;
    while (n < adv.size() && w + adv[n] + dotsW <= avail) w += adv[n++];
    // Never split a surrogate pair.
    if (n > 0 && n < s.size() && s[n] >= 0xDC00 && s[n] <= 0xDFFF) w -= adv[--n];
    s = s.substr(0, n) + dots;
    width = w + dotsW;
  }
  Integer th = tm.tmHeight;
  if (format & DT_CALCRECT) {
    r->Right = r->Left + width;
    r->Bottom = r->Top + th;
    return th;
  }
  Integer x = r->Left, y = r->Top;
  if (format & DT_CENTER)
    x = r->Left + (avail - width) / 2;
  else if (format & DT_RIGHT)
    x = r->Right - width;
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER)
      y = r->Top + (r->Height() - th) / 2;
    else if (format & DT_BOTTOM)
      y = r->Bottom - th;
  }
  UINT eto = (format & DT_NOCLIP) ? 0 : ETO_CLIPPED;
  ExtTextOutW(dc, x, y, eto, r, s, nullptr);
  return th;
}

}  // namespace kestrane
