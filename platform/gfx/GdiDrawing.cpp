// Drawing on a device context: fills with brushes, blits with scaling and
// alpha blending, rectangles, pixels and lines.

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/gfx/Gdi.h"
#include "platform/gfx/GdiInternal.h"
#include "platform/gfx/Pixels.h"

namespace kestrane {

using namespace gdi;

namespace gdi {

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
  // A glyph run or a tab meets few of a window's many bands: start at the first.
  const Region& clip = *dc.State.Clip;
  for (auto b = clip.BandsFrom(v.Top); b != clip.Bands().end() && b->Top < v.Bottom; ++b) {
    for (auto& sp : b->Spans) {
      TRect piece = Intersect(v, {sp.first, b->Top, sp.second, b->Bottom});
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
    pixels::FillRows(s.Row32(p.Top) + p.Left, s.Stride / 4, size_t(p.Width()), size_t(p.Height()), px);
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
        if (ss.Direct() && ds.Bpp == 32) {
          pixels::Copy(ds.Row32(yy) + p.Left, ss.Row32(ry) + ox, n);
        } else if (ss.Bpp == 32 && ds.Bpp == 32) {  // a source without alpha
          pixels::CopyAlpha(ds.Row32(yy) + p.Left, ss.Row32(ry) + ox, n, alpha24);
        } else if (ss.Bpp == ds.Bpp) {
          const size_t bpp = size_t(ss.Bpp / 8);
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
      if (ss.Direct() && ds.Bpp == 32 && perPixel) {
        pixels::BlendOverRows(ds.Row32(p.Top) + p.Left, ds.Stride / 4, ss.Row32(oy) + ox, ss.Stride / 4,
                              size_t(p.Width()), size_t(p.Height()), k);
        return;
      }
      for (Integer yy = p.Top; yy < p.Bottom; ++yy) {
        const uint32_t* srow;
        if (ss.Direct()) {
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
      uint32_t* line = ss.Direct() ? nullptr : Scratch(size_t(sw), 0);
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

}  // namespace kestrane
