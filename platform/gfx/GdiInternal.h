#pragma once
// Internal state of the device layer shared by its source files. Not for
// other folders. The calls are cut by what they work on:
//   Gdi.cpp          handle table, stock objects, brushes and pens, GetObject
//   GdiSurfaces.cpp  pixel memory and bitmaps
//   GdiRegions.cpp   Region and the region calls
//   GdiDC.cpp        device contexts: selection, origins, clipping, states
//   GdiDrawing.cpp   fills, blits and blending, rectangles, pixels, lines
//   GdiFonts.cpp     font objects and the text calls
//   GdiText.cpp      faces, glyph cache and glyph drawing (FreeType)

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/gfx/Gdi.h"

namespace kestrane::gdi {

// Pixels of a bitmap. 32-bit rows are Width * 4 bytes; 24-bit rows are padded
// to a multiple of 4 bytes.
struct Surface {
  Integer Width = 0;
  Integer Height = 0;
  int Bpp = 32;
  // 32-bit pixels whose top byte is not part of the picture (a section with
  // colour masks and no alpha): drawn on like any 32-bit surface, read like a
  // 24-bit one, so a picture kept this way needs no repacking of its rows.
  bool NoAlpha = false;
  size_t Stride = 0;
  uint8_t* Bits = nullptr;
  std::unique_ptr<uint8_t, void (*)(void*)> Memory{nullptr, nullptr};

  uint8_t* Row(Integer y) const { return Bits + size_t(y) * Stride; }
  uint32_t* Row32(Integer y) const { return reinterpret_cast<uint32_t*>(Row(y)); }
  // Rows that read as they lie in memory (32-bit with alpha).
  bool Direct() const { return Bpp == 32 && !NoAlpha; }
  // Reads n pixels from (x, y) as 32-bit values; pixels without alpha
  // (24-bit or NoAlpha) get `alpha`.
  void Load(Integer x, Integer y, Integer n, uint32_t* out, uint32_t alpha) const;
  // Writes n 32-bit values to (x, y); a 24-bit surface drops the alpha.
  void Store(Integer x, Integer y, Integer n, const uint32_t* in) const;
};

// Allocates a zeroed surface; false when the size is out of range.
bool MakeSurface(Surface& s, Integer width, Integer height, int bpp);

// A set of pixels as bands of equal rows, each with sorted disjoint spans.
struct Band {
  Integer Top = 0;
  Integer Bottom = 0;
  std::vector<std::pair<Integer, Integer>> Spans;  // [left, right)
};

class Region {
 public:
  Region() = default;
  explicit Region(const TRect& r);
  static Region FromRects(const std::vector<TRect>& rects);

  static Region Combine(const Region& a, const Region& b, int mode);
  // The part of the region inside r.
  Region ClippedTo(const TRect& r) const;
  bool Empty() const { return FBands.empty(); }
  int Kind() const;
  TRect Bounds() const;
  bool Contains(Integer x, Integer y) const;
  bool Intersects(const TRect& r) const;
  void Offset(Integer dx, Integer dy);
  const std::vector<Band>& Bands() const { return FBands; }
  // The first band that reaches below y: the bands run down without overlap.
  std::vector<Band>::const_iterator BandsFrom(Integer y) const;
  std::vector<TRect> Rects() const;
  friend bool operator==(const Region&, const Region&);

 private:
  void Append(Integer top, Integer bottom, std::vector<std::pair<Integer, Integer>>&& spans);
  std::vector<Band> FBands;
};

bool operator==(const Band& a, const Band& b);

enum class Kind : uint8_t { None, Bitmap, Brush, Pen, Font, Region, DC };

struct Object {
  explicit Object(Kind k) : ObjKind(k) {}
  virtual ~Object() = default;
  Kind ObjKind;
  int Uses = 0;  // references from device contexts (current and saved states)
  bool Stock = false;
};

struct BitmapObj : Object {
  BitmapObj() : Object(Kind::Bitmap) {}
  Surface Pixels;
  bool BottomUp = false;  // as requested at creation (GetObject reports it)
  HDC SelectedIn = 0;
  bool Shared = false;  // a window surface: any number of DCs draw on it at once
};

struct BrushObj : Object {
  BrushObj() : Object(Kind::Brush) {}
  UINT Style = BS_SOLID;
  COLORREF Color = 0;
  Surface Pattern;  // BS_PATTERN: a 32-bit copy of the bitmap
  int PatternBpp = 32;
  bool Uniform = false;  // BS_PATTERN of one pixel value, UniformPixel
  uint32_t UniformPixel = 0;
};

struct PenObj : Object {
  PenObj() : Object(Kind::Pen) {}
  int Style = PS_SOLID;
  int Width = 1;
  COLORREF Color = 0;
};

struct FontInstance;

struct FontObj : Object {
  FontObj() : Object(Kind::Font) {}
  LOGFONTW Log;
  std::shared_ptr<FontInstance> Face;
  int Turns = 0;  // quarter turns counter-clockwise (escapement / 900)
};

struct RegionObj : Object {
  RegionObj() : Object(Kind::Region) {}
  Region Rgn;
};

struct DCState {
  HBITMAP Bitmap = 0;
  HBRUSH Brush = 0;
  HPEN Pen = 0;
  HFONT Font = 0;
  TPoint WindowOrg;
  TPoint ViewportOrg;
  TPoint BrushOrg;
  TPoint CurrentPos;
  std::optional<Region> Clip;  // device pixels
  COLORREF TextColor = 0;
  COLORREF BkColor = 0xFFFFFF;
  int BkMode = OPAQUE;
  int StretchMode = BLACKONWHITE;
};

struct DCObj : Object {
  DCObj() : Object(Kind::DC) {}
  DCState State;
  std::vector<DCState> Saved;
};

// Sets the last error; false, for `return Fail(code)` in the calls.
inline bool Fail(DWORD code) {
  SetLastError(code);
  return false;
}

// The rectangle with its corners in order.
inline TRect Normalized(Integer l, Integer t, Integer r, Integer b) {
  return {std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}

// Handle table (Gdi.cpp).
HGDIOBJ Register(std::unique_ptr<Object> obj);
Object* Lookup(HGDIOBJ h, Kind kind);  // null (and the last error set) when bad
Object* LookupAny(HGDIOBJ h);          // the same, of any kind
// Frees the object and retires the handle (which must be valid).
void Release(HGDIOBJ h);
template <class T>
T* Get(HGDIOBJ h, Kind kind) {
  return static_cast<T*>(Lookup(h, kind));
}
inline DCObj* DcOf(HDC dc) { return Get<DCObj>(dc, Kind::DC); }

// The stock objects, made on first use and never deleted.
struct Stock {
  HGDIOBJ Objects[18] = {};
  HBITMAP DefaultBitmap = 0;  // memory DCs start with this 1 x 1 bitmap
};
const Stock& Stocks();

// The surface of the DC's bitmap.
Surface& TargetOf(DCObj& dc);
inline TPoint ToDevice(const DCState& s, Integer x, Integer y) {
  return {x - s.WindowOrg.X + s.ViewportOrg.X, y - s.WindowOrg.Y + s.ViewportOrg.Y};
}
TRect ToDevice(const DCState& s, const TRect& r);
// Calls fn for each visible piece of the device rectangle r (clip region and
// surface bounds applied).
void ForEachVisible(DCObj& dc, const TRect& r, const std::function<void(const TRect&)>& fn);

// Device colour of a COLORREF in a 32-bit pixel (alpha 0).
constexpr uint32_t PixelOf(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
constexpr COLORREF ColorOfPixel(uint32_t p) { return ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF); }

// Fills the device rectangle with a solid colour (alpha 0), clipped (GdiDrawing.cpp).
void FillSolid(DCObj& dc, const TRect& r, COLORREF color);

// Text: implemented in GdiText.cpp.
std::shared_ptr<FontInstance> ResolveFont(const LOGFONTW& lf);
std::string FontFileOf(const FontInstance& f);
void FontMetrics(const FontInstance& f, TEXTMETRICW& tm);
Integer TextAdvance(FontInstance& f, std::u16string_view text, std::vector<Integer>* advances);
// Draws the text with its cell's top-left at device point (x, y), turned by
// `turns` quarter turns counter-clockwise, clipped to `clip` (device) and the
// DC's clip.
void DrawGlyphs(DCObj& dc, FontInstance& f, int turns, Integer x, Integer y, std::u16string_view text,
                const Integer* dx, const TRect* clip, COLORREF color, bool underline, bool strikeout);

}  // namespace kestrane::gdi
