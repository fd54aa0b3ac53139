// GDI objects: the handle table every object lives in, the stock objects,
// brushes and pens, and the calls that ask or delete any kind of object.

#include "platform/gfx/Gdi.h"

#include <algorithm>
#include <cstring>

#include "platform/gfx/GdiInternal.h"

namespace kestrane {

using namespace gdi;

// Multiplies in 64 bits so a * b cannot overflow, rounds the magnitude half up and then restores
// the sign, so halves go away from zero. For example, MulDiv(5, 1, 2) gives p = 5, q = 2, r = (5 +
// 1) / 2 = 3, and MulDiv(-5, 1, 2) gives -3.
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

// --- Handle table ----------------------------------------------------------------------
// A handle is (generation << 20) | (slot + 1): a deleted handle's slot gets a
// new generation, so the stale handle no longer matches. The top bit stays
// clear, so 0 and -1 are never valid.

namespace {
// Generation starts at 1, so the first handle of slot 0 is (1 << 20) | 1 = 0x100001.
struct Slot {
  uint32_t Generation = 1;
  std::unique_ptr<Object> Obj;
};
// The slot number takes the low 20 bits and the generation the next 11 bits (kGenMask), so a
// handle uses at most 31 bits.
constexpr uint32_t kSlotBits = 20;
constexpr uint32_t kSlotMask = (1u << kSlotBits) - 1;
constexpr uint32_t kGenMask = 0x7FF;

// Free holds the indices of released slots; Register takes the last one, so slots are reused most
// recently freed first.
struct Table {
  std::vector<Slot> Slots;
  std::vector<uint32_t> Free;
};
// A function-local static, so the table is built on first use whichever call comes first.
Table& Handles() {
  static Table t;
  return t;
}
}  // namespace

// Reuses a freed slot before growing the vector. For example, slot index 2 at generation 3 yields
// (3 << 20) | 3 = 0x300003.
HGDIOBJ Register(std::unique_ptr<Object> obj) {
  Table& t = Handles();
  uint32_t index;
  if (!t.Free.empty()) {
    index = t.Free.back();
    t.Free.pop_back();
  } else {
    // At most kSlotMask slots, so index + 1 always fits the 20-bit slot field; beyond that the
    // call fails with 0.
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
// Low bits of 0, as in a zero handle, name no slot. The slot must still hold an object, and its
// generation must equal the handle's high bits, which rejects deleted handles and any handle whose
// high bits exceed kGenMask.
Slot* SlotOf(HGDIOBJ h) {
  uint32_t index = (h & kSlotMask);
  Table& t = Handles();
  if (index == 0 || index > t.Slots.size()) return nullptr;
  Slot& s = t.Slots[index - 1];
  if (!s.Obj || s.Generation != (h >> kSlotBits)) return nullptr;
  return &s;
}
}  // namespace

// Does no validation: the handle must already have been looked up, as DeleteObject and DeleteDC do
// before calling it. The generation steps forward and wraps from kGenMask back to 1, never 0.
void Release(HGDIOBJ h) {
  uint32_t index = (h & kSlotMask) - 1;
  Table& t = Handles();
  Slot& s = t.Slots[index];
  s.Obj.reset();
  s.Generation = (s.Generation & kGenMask) + 1;
  if (s.Generation > kGenMask) s.Generation = 1;
  t.Free.push_back(index);
}

// Fails with ERROR_INVALID_HANDLE for a handle of another kind as well as for a stale one.
Object* Lookup(HGDIOBJ h, Kind kind) {
  Slot* s = SlotOf(h);
  if (!s || s->Obj->ObjKind != kind) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return s->Obj.get();
}

Object* LookupAny(HGDIOBJ h) {
  Slot* s = SlotOf(h);
  if (!s) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return s->Obj.get();
}

namespace {
// Stock objects are ordinary table entries; the Stock flag is what makes DeleteObject leave them
// alone.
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
}  // namespace

// Built once, on the first call, by a static initialiser. Every stock handle is registered here
// before CreateCompatibleDC or GetStockObject can hand it out.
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
    // Negative, so an em size of 11 pixels.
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

}  // namespace gdi

// With a null out, returns the size the object's structure needs. Only bitmaps and fonts are
// answered; any other kind fails with ERROR_INVALID_PARAMETER.
int GetObject(HGDIOBJ obj, int size, void* out) {
  Object* o = LookupAny(obj);
  if (!o) return 0;
  if (o->ObjKind == Kind::Bitmap) {
    auto* b = static_cast<BitmapObj*>(o);
    if (!out) return int(sizeof(BITMAP));
    // The comma operator sets the last error and then yields 0.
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
  // Keeps only 0x00BBGGRR, dropping anything in the top byte.
  b->Color = color & 0xFFFFFF;
  return Register(std::move(b));
}

// The pixels are converted row by row into a 32-bit copy, so later changes to the bitmap or its
// deletion do not affect the brush. PatternBpp remembers the source depth.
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
  // The inner break only leaves the row; the Uniform test in the outer condition ends the scan at
  // the first differing pixel. A 2 x 2 pattern whose pixels all equal 0x00FF0000 stays Uniform,
  // with UniformPixel 0x00FF0000.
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

// For BS_PATTERN, lbHatch carries the bitmap handle. lbColor is only read for BS_SOLID.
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
  // Widths of 0 or below become 1.
  p->Width = std::max(width, 1);
  p->Color = color & 0xFFFFFF;
  return Register(std::move(p));
}

HGDIOBJ GetStockObject(int index) {
  // Indices outside 0..17 return 0 without setting the last error.
  if (index < 0 || index >= 18) return 0;
  return Stocks().Objects[index];
}

// Device contexts must go through DeleteDC. Stock objects report success but stay. A Uses count
// above 0 means a DC's current or saved state still holds the object, so the call fails with
// ERROR_BUSY.
bool DeleteObject(HGDIOBJ obj) {
  Object* o = LookupAny(obj);
  if (!o || o->ObjKind == Kind::DC) return Fail(ERROR_INVALID_HANDLE);
  if (o->Stock) return true;
  if (o->Uses > 0) return Fail(ERROR_BUSY);
  Release(obj);
  return true;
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
      // Every device context reports OBJ_MEMDC.
      return OBJ_MEMDC;
    default:
      return 0;
  }
}

}  // namespace kestrane
