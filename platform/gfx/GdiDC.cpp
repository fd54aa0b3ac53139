// Device contexts: the objects selected into them, origins, clipping, saved
// states and drawing modes.

#include <utility>

#include "platform/gfx/Gdi.h"
#include "platform/gfx/GdiInternal.h"

namespace kestrane {

using namespace gdi;

namespace gdi {

// Maps each corner through the point overload and keeps them in the order given.
TRect ToDevice(const DCState& s, const TRect& r) {
  TPoint a = ToDevice(s, r.Left, r.Top), b = ToDevice(s, r.Right, r.Bottom);
  return {a.X, a.Y, b.X, b.Y};
}

}  // namespace gdi

// --- Device contexts ------------------------------------------------------------------------

namespace {
// Adjusts the count of objects held by DC states. Zero or stale handles are skipped, so a state
// holding them is not an error.
void Use(HGDIOBJ h, int delta) {
  if (Object* o = LookupAny(h)) o->Uses += delta;
}
// Only these four handles are counted; the clip is a Region value, not a handle.
void UseState(const DCState& s, int delta) {
  for (HGDIOBJ h : {s.Bitmap, s.Brush, s.Pen, s.Font}) Use(h, delta);
}
}  // namespace

// The argument is not used. The DC starts with the stock 1 x 1 bitmap, white brush, black pen and
// GUI font, each counted once for this state.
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

// Undoes the count of the current state and of every saved state (SaveDC counted each). A bitmap's
// SelectedIn is cleared only when this DC owned it and no remaining state uses it, which lets
// another DC select it.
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
  // Reselecting the current object returns it without touching counts. Otherwise the new object is
  // counted before the old one is dropped.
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
      // A bitmap owned by another DC is refused with ERROR_BUSY. Stock and shared bitmaps may sit
      // in any number of DCs.
      if (!b->Stock && !b->Shared && b->SelectedIn != 0 && b->SelectedIn != dc) return Fail(ERROR_BUSY), 0;
      HGDIOBJ old = s.Bitmap;
      // Returning here keeps a reselect from claiming ownership or changing counts.
      if (old == obj) return old;
      swap(s.Bitmap);
      if (!b->Stock && !b->Shared) b->SelectedIn = dc;
      // The previous bitmap is freed for other DCs only once no state uses it. For example, if A
      // is selected and SaveDC raises its Uses to 2, selecting B drops A to 1, and A stays owned
      // by this DC.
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
      // The region kind comes back in place of a handle, and the clip is a copy of the region.
      return SelectClipRgn(dc, obj);
    default:
      return Fail(ERROR_INVALID_HANDLE), 0;
  }
}

HGDIOBJ GetCurrentObject(HDC dc, UINT kind) {
  DCObj* d = DcOf(dc);
  if (!d) return 0;
  // Only bitmap, brush, pen and font are answered; OBJ_REGION and others give 0.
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

namespace {
// The member pointer picks which point of the state to change. old receives the value before the
// change, and relative adds x and y to it instead of replacing it.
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
  // In device pixels, like the stored clip.
  if (d.State.Clip) return *d.State.Clip;
  Surface& s = TargetOf(d);
  return Region(TRect{0, 0, s.Width, s.Height});
}
// No clip counts as SIMPLEREGION, the whole surface.
int ClipKind(DCObj& d) { return d.State.Clip ? d.State.Clip->Kind() : SIMPLEREGION; }
}  // namespace

// With no clip, the surface rectangle is clipped, so the result is never larger than the surface.
int IntersectClipRect(HDC dc, Integer left, Integer top, Integer right, Integer bottom) {
  DCObj* d = DcOf(dc);
  if (!d) return ERROR;
  const TRect r = ToDevice(d->State, Normalized(left, top, right, bottom));
  // Clipped in place of a copy: a window's clip may hold many bands.
  d->State.Clip = d->State.Clip ? d->State.Clip->ClippedTo(r) : ClipOrSurface(*d).ClippedTo(r);
  return ClipKind(*d);
}

int ExcludeClipRect(HDC dc, Integer left, Integer top, Integer right, Integer bottom) {
  DCObj* d = DcOf(dc);
  if (!d) return ERROR;
  Region r(ToDevice(d->State, Normalized(left, top, right, bottom)));
  // With no clip, the rectangle is cut from the whole surface, so afterwards the DC always has a
  // clip.
  d->State.Clip = Region::Combine(ClipOrSurface(*d), r, RGN_DIFF);
  return ClipKind(*d);
}

// A handle of 0 removes the clip. Otherwise the region is copied, so later changes to the region
// object leave the DC's clip alone.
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

// -1 for a bad DC or a bad region; rgn is left unchanged when the DC has no clip.
int GetClipRgn(HDC dc, HRGN rgn) {
  DCObj* d = DcOf(dc);
  auto* r = Get<RegionObj>(rgn, Kind::Region);
  if (!d || !r) return -1;
  if (!d->State.Clip) return 0;
  r->Rgn = *d->State.Clip;
  return 1;
}

// Intersects the clip with the surface, since a selected region may reach past it. It then
// converts device pixels to logical ones by adding WindowOrg - ViewportOrg: with the viewport at
// (10, 0), a device box {10, 0, 50, 20} becomes {0, 0, 40, 20}. An empty result gives an all-zero
// rectangle.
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

// The saved copy holds its own counts, so objects in a saved state cannot be deleted until it is
// dropped.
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
  // A negative level counts back from the newest: with depth 3, -1 gives 3 and -2 gives 2.
  int level = saved < 0 ? depth + 1 + saved : saved;
  if (level < 1 || level > depth) return Fail(ERROR_INVALID_PARAMETER);
  // Copied before the pops below destroy the saved entry.
  DCState restored = d->Saved[size_t(level - 1)];
  // Drop the states above and including the one restored.
  for (int i = depth - 1; i >= level - 1; --i) {
    UseState(d->Saved[size_t(i)], -1);
    d->Saved.pop_back();
  }
  HBITMAP oldBitmap = d->State.Bitmap;
  // The restored state is counted before the current one is dropped, so an object held by both
  // never reaches a count of 0 along the way.
  UseState(restored, +1);
  UseState(d->State, -1);
  d->State = std::move(restored);
  if (oldBitmap != d->State.Bitmap) {
    // The bitmap that was current is freed for other DCs when no state uses it any more.
    if (auto* ob = Get<BitmapObj>(oldBitmap, Kind::Bitmap); ob && !ob->Stock && ob->Uses == 0) ob->SelectedIn = 0;
  }
  return true;
}

int SetBkMode(HDC dc, int mode) {
  DCObj* d = DcOf(dc);
  // An unknown mode returns 0 and leaves the DC unchanged; otherwise the previous mode is
  // returned.
  if (!d || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  return std::exchange(d->State.BkMode, mode);
}
int GetBkMode(HDC dc) {
  DCObj* d = DcOf(dc);
  return d ? d->State.BkMode : 0;
}
COLORREF SetBkColor(HDC dc, COLORREF color) {
  DCObj* d = DcOf(dc);
  // Colours are stored as 24 bits. A bad handle gives CLR_INVALID.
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
  // Accepts 1 through HALFTONE and only stores it; scaling does not read it.
  if (!d || mode < 1 || mode > HALFTONE) return 0;
  return std::exchange(d->State.StretchMode, mode);
}
int GetStretchBltMode(HDC dc) {
  DCObj* d = DcOf(dc);
  return d ? d->State.StretchMode : 0;
}

// Sets the point LineTo starts from.
bool MoveToEx(HDC dc, Integer x, Integer y, TPoint* old) { return SetPoint(dc, &DCState::CurrentPos, x, y, old); }

}  // namespace kestrane
