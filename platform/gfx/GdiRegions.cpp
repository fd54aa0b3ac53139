// Regions: sets of pixels as bands of spans, combined band by band, and the
// region objects built on them.

#include <algorithm>
#include <cstring>

#include "platform/gfx/Gdi.h"
#include "platform/gfx/GdiInternal.h"

namespace kestrane {

using namespace gdi;

namespace gdi {

// --- Regions -------------------------------------------------------------------------

bool operator==(const Band& a, const Band& b) { return a.Top == b.Top && a.Bottom == b.Bottom && a.Spans == b.Spans; }
// Equality compares the band lists exactly. It gives the right answer only because Append keeps
// every region in one canonical form: no empty bands, and no two touching bands with equal spans.
bool operator==(const Region& a, const Region& b) { return a.FBands == b.FBands; }

// An empty rectangle yields no bands. Any other rectangle yields one band with one span, which
// Kind reports as SIMPLEREGION.
Region::Region(const TRect& r) {
  if (!r.IsEmpty()) FBands.push_back({r.Top, r.Bottom, {{r.Left, r.Right}}});
}

// Callers must append bands from top to bottom. Bands with no spans or no height are dropped. A
// band that starts where the last one ends, with identical spans, only extends it. Example:
// appending rows [0,5) and then [5,9), both with spans {(2,4)}, leaves a single band [0,9).
void Region::Append(Integer top, Integer bottom, std::vector<std::pair<Integer, Integer>>&& spans) {
  if (spans.empty() || top >= bottom) return;
  // Bands merge only when they touch exactly and their spans are equal, so the same pixel set
  // always gives the same band list.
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
    // Empty or inverted spans are dropped here.
    if (sp.first >= sp.second) continue;
    // Spans that overlap or merely touch are joined. Example: (1,3),(3,5),(7,8) becomes
    // (1,5),(7,8).
    if (!out.empty() && sp.first <= out.back().second)
      out.back().second = std::max(out.back().second, sp.second);
    else
      out.push_back(sp);
  }
  return out;
}

// Any mode outside the four boolean operations keeps only the first operand.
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

// The row is cut at every span edge of either input, so membership in a and in b is constant
// within each interval [x0,x1). InOp then decides whether that interval is kept. Both inputs must
// be sorted and disjoint, because the cursors ia and ib only move forward. Example: a={(0,4)},
// b={(2,6)} with RGN_XOR gives edges 0,2,4,6 and the result {(0,2),(4,6)}.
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
    // Kept intervals that abut are joined, so output spans never touch.
    if (!out.empty() && out.back().second == x0)
      out.back().second = x1;
    else
      out.push_back({x0, x1});
  }
  return out;
}

// Moves cursor past bands that end at or above row y. It returns the spans of the band covering y,
// or null in a gap. Successive calls must pass non-decreasing y, because the cursor never moves
// back.
const Spans* SpansAt(const std::vector<Band>& bands, size_t& cursor, Integer y) {
  while (cursor < bands.size() && bands[cursor].Bottom <= y) ++cursor;
  if (cursor < bands.size() && bands[cursor].Top <= y) return &bands[cursor].Spans;
  return nullptr;
}
}  // namespace

// Sweeps top to bottom. Every distinct top or bottom edge bounds a slab, and the rectangles
// covering each slab are merged into its spans. Sorting by Top lets next admit rectangles in
// order. active then drops those whose Bottom is at or above the slab's top.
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
    // A slab covered by no rectangle gets empty spans, which Append drops. Equal neighbouring
    // slabs merge there too.
    out.Append(y0, y1, MergeSpans(std::move(spans)));
  }
  return out;
}

// Returns the first band whose Bottom lies below y, that is, the first band that can contain row
// y. upper_bound applies because bands are sorted and disjoint.
std::vector<Band>::const_iterator Region::BandsFrom(Integer y) const {
  return std::upper_bound(FBands.begin(), FBands.end(), y, [](Integer at, const Band& bd) { return at < bd.Bottom; });
}

// Trims each band that meets r to r's rows and columns. A band whose spans all fall outside r
// vanishes in Append.
Region Region::ClippedTo(const TRect& r) const {
  Region out;
  for (auto it = BandsFrom(r.Top); it != FBands.end() && it->Top < r.Bottom; ++it) {
    Spans spans;
    for (const auto& [left, right] : it->Spans) {
      // Spans of a band never touch, so cut ones never do either.
      const Integer l = std::max(left, r.Left), rt = std::min(right, r.Right);
      if (l < rt) spans.push_back({l, rt});
    }
    out.Append(std::max(it->Top, r.Top), std::min(it->Bottom, r.Bottom), std::move(spans));
  }
  return out;
}

// In the general case, every band edge of both regions splits the plane into slabs. In each slab a
// region contributes one span list or none, and CombineSpans merges the two.
Region Region::Combine(const Region& a, const Region& b, int mode) {
  if (mode == RGN_COPY) return a;
  // The common case of clipping to a rectangle goes straight to the bands it meets.
  auto single = [](const Region& x) { return x.FBands.size() == 1 && x.FBands[0].Spans.size() == 1; };
  // AND is symmetric, so a single-rectangle operand on either side takes the clipping path.
  if (mode == RGN_AND && single(b)) return a.ClippedTo(b.Bounds());
  if (mode == RGN_AND && single(a)) return b.ClippedTo(a.Bounds());
  std::vector<Integer> ys;
  for (auto& bd : a.FBands) ys.insert(ys.end(), {bd.Top, bd.Bottom});
  for (auto& bd : b.FBands) ys.insert(ys.end(), {bd.Top, bd.Bottom});
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  Region out;
  size_t ca = 0, cb = 0;
  // A region with no band in a slab counts as an empty span list there, so OR, XOR and DIFF still
  // see the other region's spans.
  static const Spans kNone;
  for (size_t i = 0; i + 1 < ys.size(); ++i) {
    const Spans* sa = SpansAt(a.FBands, ca, ys[i]);
    const Spans* sb = SpansAt(b.FBands, cb, ys[i]);
    // Slabs where neither region has a band are skipped. Append also drops slabs whose result is
    // empty.
    if (!sa && !sb) continue;
    out.Append(ys[i], ys[i + 1], CombineSpans(sa ? *sa : kNone, sb ? *sb : kNone, mode));
  }
  return out;
}

// Returns the GDI kind codes: no bands is NULLREGION, and one band with one span is a single
// rectangle.
int Region::Kind() const {
  if (FBands.empty()) return NULLREGION;
  return FBands.size() == 1 && FBands[0].Spans.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Top and bottom come from the first and last bands. Left and right need a scan, using each band's
// sorted spans. This relies on no band having empty spans, which Append ensures.
TRect Region::Bounds() const {
  if (FBands.empty()) return {};
  TRect r{INT32_MAX, FBands.front().Top, INT32_MIN, FBands.back().Bottom};
  for (auto& b : FBands) {
    r.Left = std::min(r.Left, b.Spans.front().first);
    r.Right = std::max(r.Right, b.Spans.back().second);
  }
  return r;
}

// Bands are sorted, so the scan stops at the first band below y. Edges are half-open, so a point
// on a Bottom or on a span's right edge is outside.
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

// Builds the whole intersection to test it. With a one-rectangle operand this goes through
// ClippedTo.
bool Region::Intersects(const TRect& r) const { return !Combine(*this, Region(r), RGN_AND).Empty(); }

// Moving every coordinate by the same amount keeps the bands sorted and canonical, so nothing
// needs rebuilding.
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

// Emits one rectangle per span, band by band and left to right within a band.
std::vector<TRect> Region::Rects() const {
  std::vector<TRect> out;
  for (auto& b : FBands)
    for (auto& s : b.Spans) out.push_back({s.first, b.Top, s.second, b.Bottom});
  return out;
}

}  // namespace gdi

// --- Regions ------------------------------------------------------------------------------

namespace {
// Hands ownership of a new RegionObj to Register and returns the handle it gives.
HRGN NewRegion(Region r) {
  auto o = std::make_unique<RegionObj>();
  o->Rgn = std::move(r);
  return Register(std::move(o));
}
}  // namespace

HRGN CreateRectRgn(Integer left, Integer top, Integer right, Integer bottom) {
  return NewRegion(Region(Normalized(left, top, right, bottom)));
}
HRGN CreateRectRgnIndirect(const TRect& r) { return CreateRectRgn(r.Left, r.Top, r.Right, r.Bottom); }

// Accepts only a header of exactly the expected size, of type RDH_RECTANGLES, whose nCount
// rectangles fit in the count bytes after it. The division keeps nCount times the rectangle size
// from overflowing.
HRGN ExtCreateRegion(const void*, DWORD count, const RGNDATA* data) {
  if (!data || count < sizeof(RGNDATAHEADER)) return Fail(ERROR_INVALID_PARAMETER), 0;
  const RGNDATAHEADER& h = data->rdh;
  if (h.dwSize != sizeof(RGNDATAHEADER) || h.iType != RDH_RECTANGLES ||
      h.nCount > (count - sizeof(RGNDATAHEADER)) / sizeof(TRect))
    return Fail(ERROR_INVALID_PARAMETER), 0;
  std::vector<TRect> rects(h.nCount);
  // FromRects sorts and merges the rectangles, so their order and any overlaps in the buffer do
  // not matter.
  if (h.nCount) std::memcpy(rects.data(), data->Buffer, h.nCount * sizeof(TRect));
  for (TRect& r : rects) r = Normalized(r.Left, r.Top, r.Right, r.Bottom);
  return NewRegion(Region::FromRects(rects));
}

int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode) {
  auto* d = Get<RegionObj>(dest, Kind::Region);
  auto* a = Get<RegionObj>(src1, Kind::Region);
  // The range check treats RGN_AND through RGN_COPY as consecutive values. RGN_COPY reads only
  // src1, so src2 is looked up only for the other modes.
  if (!d || !a || mode < RGN_AND || mode > RGN_COPY) return ERROR;
  if (mode == RGN_COPY) {
    d->Rgn = a->Rgn;
    return d->Rgn.Kind();
  }
  auto* b = Get<RegionObj>(src2, Kind::Region);
  if (!b) return ERROR;
  // Combine builds a new region before the assignment, so dest may also be one of the sources.
  d->Rgn = Region::Combine(a->Rgn, b->Rgn, mode);
  return d->Rgn.Kind();
}

bool PtInRegion(HRGN rgn, Integer x, Integer y) {
  auto* r = Get<RegionObj>(rgn, Kind::Region);
  // A handle that is not a region reads as false.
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
  // Returns the region kind as well as the box, so callers can tell an empty region from a
  // rectangle or a complex region.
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

// With null data or a short buffer, only the required byte count is returned, so callers can ask
// once for the size and again with a buffer.
DWORD GetRegionData(HRGN rgn, DWORD count, RGNDATA* data) {
  auto* r = Get<RegionObj>(rgn, Kind::Region);
  if (!r) return 0;
  std::vector<TRect> rects = r->Rgn.Rects();
  DWORD need = DWORD(sizeof(RGNDATAHEADER) + rects.size() * sizeof(TRect));
  if (!data || count < need) return need;
  // Header fields not set below stay value-initialised.
  data->rdh = RGNDATAHEADER{};
  data->rdh.nCount = DWORD(rects.size());
  data->rdh.nRgnSize = DWORD(rects.size() * sizeof(TRect));
  data->rdh.rcBound = r->Rgn.Bounds();
  if (!rects.empty()) std::memcpy(data->Buffer, rects.data(), rects.size() * sizeof(TRect));
  return need;
}

}  // namespace kestrane
