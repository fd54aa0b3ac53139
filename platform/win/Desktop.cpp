// The desktop: clock, monitors, and the compositor that stacks the top-level
// windows into one image.

#include <algorithm>
#include <chrono>
#include <cstdio>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "platform/gfx/Codecs.h"
#include "platform/gfx/Pixels.h"
#include "platform/rtl/ProcessState.h"
#include "platform/rtl/SafeWrite.h"
#include "platform/rtl/Text.h"
#include "platform/win/WinInternal.h"

namespace kestrane {

using namespace win;

namespace {

// Milliseconds on the monotonic clock. The real-time clock mode measures from this value.
Int64 SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A single monitor at the origin, 1920 by 1080, whose second rectangle is 40 pixels shorter.
std::vector<TMonitorSpec> DefaultMonitors() { return {{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}}}; }

}  // namespace

// Created on the first call and shared by the whole process afterwards.
TDesktop& TDesktop::Instance() {
  static TDesktop desktop;
  return desktop;
}

namespace {
// Registers a process-state entry at the Win layer whose callback calls Reset with its default
// arguments.
const TProcessStateEntry kDesktopState(u"Desktop", TStateLayer::Win, [] { TDesktop::Instance().Reset(); });
}  // namespace

// The image is sized from the monitors, so they are set first.
TDesktop::TDesktop() : FImpl(new Impl) {
  FMonitors = DefaultMonitors();
  ResizeImage();
}

void TDesktop::Reset(std::vector<TMonitorSpec> monitors, DWORD startTick) {
  auto& s = State();
  // Destroy top-level and utility windows; children go with their parents.
  for (int round = 0; round < 100 && !s.Windows.empty(); ++round) {
    std::vector<HWND> roots;
    for (auto& [h, w] : s.Windows)
      if (!w->Parent) roots.push_back(h);
    std::sort(roots.begin(), roots.end());
    // IsWindow skips a handle that an earlier destroy in the same round already took away.
    for (HWND h : roots)
      if (IsWindow(h)) DestroyWindow(h);
  }
  // Pending bitmaps are freed before the state holding their list is replaced.
  for (HBITMAP b : s.PendingDelete) DeleteObject(b);
  // The counters are read before the old state is deleted.
  HWND next = s.NextHandle;
  HHOOK nextHook = s.NextHook;
  HDWP nextDefer = s.NextDefer;
  delete FImpl;
  FImpl = new Impl;
  // Handles stay unique across resets so that stale ones stay stale.
  FImpl->NextHandle = next;
  FImpl->NextHook = nextHook;
  FImpl->NextDefer = nextDefer;
  // A reset always restarts on the virtual clock at startTick.
  FImpl->VirtualNow = startTick;
  FVirtualClock = true;
  SetMonitors(monitors.empty() ? DefaultMonitors() : std::move(monitors));
}

// On switching on, the clock freezes at the current time. On switching off, RealBase is set so
// that time goes on from the virtual value. Example: a virtual 5000 at steady 120000 gives a base
// of 115000.
void TDesktop::SetVirtualClock(bool on) {
  if (on == FVirtualClock) return;
  auto& s = State();
  if (on) {
    s.VirtualNow = Now();
  } else {
    s.RealBase = SteadyMs() - s.VirtualNow;
  }
  FVirtualClock = on;
}

Int64 TDesktop::Now() const { return FVirtualClock ? FImpl->VirtualNow : SteadyMs() - FImpl->RealBase; }

// Works only on the virtual clock and ignores negative steps. Timers fire in due order, ties
// broken by Seq. A timer due at 50 with interval 100 fires at 50, 150 and 250 when advancing by
// 250.
void TDesktop::Advance(Integer ms) {
  auto& s = State();
  if (!FVirtualClock || ms < 0) return;
  Int64 target = s.VirtualNow + ms;
  ProcessMessages();
  for (;;) {
    const Timer* due = nullptr;
    for (const auto& t : s.Timers)
      if (t.Due <= target && (!due || t.Due < due->Due || (t.Due == due->Due && t.Seq < due->Seq))) due = &t;
    if (!due) break;
    // The clock stands at the timer's due time while its handler runs.
    s.VirtualNow = std::max(s.VirtualNow, due->Due);
    // A copy is fired, because the handler may add or remove timers and so move the vector's
    // storage.
    Timer copy = *due;
    // Rescheduled before it runs, so the handler may kill or reset it.
    const_cast<Timer*>(due)->Due += due->Interval;
    FireTimer(copy);
    ProcessMessages();
  }
  // A nested Advance from a handler may have gone further already.
  s.VirtualNow = std::max(s.VirtualNow, target);
  // Messages posted by the last handler are delivered at the final time.
  ProcessMessages();
}

// Runs timers due at the current time on either clock. Returns the milliseconds until the next
// timer, 0 if one is already overdue, or -1 with no timers.
Integer TDesktop::RunDueTimers() {
  auto& s = State();
  Int64 now = Now();
  // The guard caps the firings of one call at 10000.
  for (int guard = 0; guard < 10000; ++guard) {
    const Timer* due = nullptr;
    for (const auto& t : s.Timers)
      if (t.Due <= now && (!due || t.Due < due->Due || (t.Due == due->Due && t.Seq < due->Seq))) due = &t;
    if (!due) break;
    Timer copy = *due;
    // Rescheduled from now rather than from the old due time, so missed periods fire once, not
    // once per period.
    const_cast<Timer*>(due)->Due = now + due->Interval;
    FireTimer(copy);
    ProcessMessages();
  }
  ProcessMessages();
  Int64 next = -1;
  now = Now();
  for (const auto& t : s.Timers) next = next < 0 ? t.Due : std::min(next, t.Due);
  return next < 0 ? -1 : Integer(std::max<Int64>(0, next - now));
}

void TDesktop::SetMonitors(std::vector<TMonitorSpec> monitors) {
  // Like Reset, an empty list means the default single monitor.
  if (monitors.empty()) monitors = DefaultMonitors();
  // A desktop too large for an image leaves the monitors as they were.
  std::vector<TMonitorSpec> old = std::move(FMonitors);
  FMonitors = std::move(monitors);
  // ResizeImage throws when the bitmap cannot be made. The old monitors are put back and the
  // exception goes on.
  try {
    ResizeImage();
  } catch (...) {
    FMonitors = std::move(old);
    throw;
  }
  // Windows that depend on the monitors (maximized forms) follow them.
  std::vector<HWND> tops = State().TopLevels;
  const TRect& primary = FMonitors.front().Bounds;
  for (HWND h : tops)
    if (IsWindow(h)) SendMessageW(h, WM_DISPLAYCHANGE, 32, MAKELPARAM(primary.Width(), primary.Height()));
}

// The union of every monitor rectangle. Monitors at 0..1920 and 1920..3200 give 0..3200. FMonitors
// is never empty here, since an empty list is replaced by defaults.
TRect TDesktop::Bounds() const {
  TRect r = FMonitors.front().Bounds;
  for (const auto& m : FMonitors) {
    r.Left = std::min(r.Left, m.Bounds.Left);
    r.Top = std::min(r.Top, m.Bounds.Top);
    r.Right = std::max(r.Right, m.Bounds.Right);
    r.Bottom = std::max(r.Bottom, m.Bounds.Bottom);
  }
  return r;
}

bool TDesktop::QuitPosted() const { return FImpl->Quit; }

void TDesktop::ResizeImage() {
  TRect b = Bounds();
  // With the same size kept, only a full repaint is needed.
  if (FImage && b.Width() == FWidth && b.Height() == FHeight) {
    Damage(b);
    return;
  }
  BITMAPINFO bi;
  bi.bmiHeader.biWidth = std::max<Integer>(1, b.Width());
  // A negative height makes the bitmap top-down, so row 0 is the desktop's top edge.
  bi.bmiHeader.biHeight = -std::max<Integer>(1, b.Height());
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP image = CreateDIBSection(0, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  // Throws before touching the old image, so a failed resize leaves it usable.
  if (!image) throw EOutOfResources(u"Out of system resources");
  if (FImage) DeleteObject(FImage);
  FImage = image;
  FPixels = static_cast<uint32_t*>(bits);
  FWidth = std::max<Integer>(1, b.Width());
  FHeight = std::max<Integer>(1, b.Height());
  // Old damage and composed rectangles belong to the old image and are dropped.
  FImpl->DamageRects.clear();
  FComposed.clear();
  Damage(b);
}

// --- Composition ----------------------------------------------------------------------------

void TDesktop::SetBackground(uint32_t pixel) {
  // The background is always fully opaque.
  FImpl->Background = pixel | 0xFF000000u;
  Damage(Bounds());
}

// Clipped to the desktop. A rectangle inside one already listed adds nothing.
void TDesktop::Damage(const TRect& r) {
  TRect c = Intersect(r, Bounds());
  if (c.IsEmpty()) return;
  auto& d = FImpl->DamageRects;
  for (auto& e : d) {
    if (e.Left <= c.Left && e.Top <= c.Top && e.Right >= c.Right && e.Bottom >= c.Bottom) return;
  }
  d.push_back(c);
  // Past 256 rectangles, the list becomes their single bounding rectangle.
  if (d.size() > 256) {
    // Many small changes: one rectangle around them costs less than sorting them out.
    TRect u = d.front();
    for (const auto& r : d)
      u = {std::min(u.Left, r.Left), std::min(u.Top, r.Top), std::max(u.Right, r.Right), std::max(u.Bottom, r.Bottom)};
    d.assign(1, u);
  }
}

namespace {

// A snapshot of one top-level window, with its screen rectangle and blending settings, taken for
// one Compose call.
struct Layer {
  TRect R;  // screen
  const uint32_t* Bits;
  Integer Stride;
  LayerMode Mode;
  uint32_t Alpha;
  uint32_t Key;  // pixel form of the colour key
  DWORD Flags;
  const std::vector<TRect>* Region;
  bool Opaque;  // covers its whole rectangle with no blending
};

// Pixels whose low 24 bits equal the key leave the desktop pixel as it is. The others are copied,
// or mixed per channel with weight k: k 128 puts a source channel of 200 over 0 at about 100.
void ColorKeyRow(uint32_t* d, const uint32_t* s, size_t n, uint32_t key, uint32_t k, bool blend) {
  for (size_t i = 0; i < n; ++i) {
    if ((s[i] & 0xFFFFFF) == key) continue;
    if (!blend) {
      d[i] = s[i];
    } else {
      uint32_t out = 0;
      for (int sh = 0; sh < 32; sh += 8) {
        uint32_t sc = (s[i] >> sh) & 0xFF, dc = (d[i] >> sh) & 0xFF;
        out |= pixels::Div255(sc * k + dc * (255 - k)) << sh;
      }
      d[i] = out;
    }
  }
}

// Copies pixels as they are opaque on the desktop (alpha 255). The AVX2 form
// also keeps the processor out of the slow mixing of 256-bit and legacy
// 128-bit vector code when it follows the blending kernels.
#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) void CopyOpaqueAvx2(uint32_t* d, const uint32_t* s, size_t n) {
  // Eight pixels per step, then a scalar tail for the last 0 to 7.
  size_t i = 0;
  const __m256i a = _mm256_set1_epi32(int(0xFF000000u));
  for (; i + 8 <= n; i += 8)
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i),
                        _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i)), a));
  for (; i < n; ++i) d[i] = s[i] | 0xFF000000u;
  _mm256_zeroupper();
}

// Sets alpha to 255 in place, eight pixels at a time.
__attribute__((target("avx2"))) void SetOpaqueAvx2(uint32_t* d, size_t n) {
  size_t i = 0;
  const __m256i a = _mm256_set1_epi32(int(0xFF000000u));
  for (; i + 8 <= n; i += 8) {
    __m256i* p = reinterpret_cast<__m256i*>(d + i);
    _mm256_storeu_si256(p, _mm256_or_si256(_mm256_loadu_si256(p), a));
  }
  for (; i < n; ++i) d[i] |= 0xFF000000u;
  _mm256_zeroupper();
}

// Checked once, at static initialisation.
const bool kAvx2 = __builtin_cpu_supports("avx2");
#else
const bool kAvx2 = false;
#endif

void CopyOpaque(uint32_t* d, const uint32_t* s, size_t n) {
#if defined(__x86_64__) || defined(__i386__)
  // Without AVX2, SSE2 handles four pixels per step where available, and a scalar loop handles the
  // rest.
  if (kAvx2) return CopyOpaqueAvx2(d, s, n);
#endif
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i a = _mm_set1_epi32(int(0xFF000000u));
  for (; i + 4 <= n; i += 4)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                     _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)), a));
#endif
  for (; i < n; ++i) d[i] = s[i] | 0xFF000000u;
}

// Forces alpha to 255 so that the desktop stays opaque after a copy or blend that may carry any
// alpha.
void SetOpaque(uint32_t* d, size_t n) {
#if defined(__x86_64__) || defined(__i386__)
  if (kAvx2) return SetOpaqueAvx2(d, n);
#endif
  for (size_t i = 0; i < n; ++i) d[i] |= 0xFF000000u;
}

// One layer over desktop pixels d (already opaque) from layer pixel s.
void ApplyPixels(const Layer& L, uint32_t* d, const uint32_t* s, size_t n) {
  // None copies the pixels as opaque. PerPixel blends premultiplied pixels, scaled by the constant
  // alpha when it is below 255. Attributes uses the colour key and constant alpha flags.
  switch (L.Mode) {
    case LayerMode::None:
      CopyOpaque(d, s, n);
      break;
    case LayerMode::PerPixel:
      // Over an opaque destination the result stays opaque.
      if (L.Alpha == 255)
        pixels::BlendOver(d, s, n);
      else
        pixels::BlendOverConst(d, s, n, L.Alpha);
      break;
    case LayerMode::Attributes: {
      bool blend = (L.Flags & LWA_ALPHA) && L.Alpha != 255;
      if (L.Flags & LWA_COLORKEY)
        ColorKeyRow(d, s, n, L.Key, L.Alpha, blend);
      else if (blend)
        pixels::BlendConst(d, s, n, L.Alpha);
      else
        pixels::Copy(d, s, n);
      // Copy and constant blending keep whatever alpha the source had, so the row is made opaque
      // again.
      SetOpaque(d, n);
      break;
    }
  }
}

// Applies a layer to row y between x0 and x1 (screen), through its region.
void ApplySpan(const Layer& L, uint32_t* row, Integer y, Integer x0, Integer x1, Integer deskLeft) {
  // The layer's source row for screen row y. Its columns are offset by the layer's left edge.
  const uint32_t* src = L.Bits + size_t(y - L.R.Top) * size_t(L.Stride);
  if (!L.Region) {
    ApplyPixels(L, row + (x0 - deskLeft), src + (x0 - L.R.Left), size_t(x1 - x0));
    return;
  }
  // Region rectangles are in layer coordinates and are shifted to the screen, then clipped to
  // x0..x1.
  Integer ly = y - L.R.Top;
  for (const TRect& rr : *L.Region) {
    if (ly < rr.Top || ly >= rr.Bottom) continue;
    Integer a = std::max(x0, L.R.Left + rr.Left), b = std::min(x1, L.R.Left + rr.Right);
    if (a < b) ApplyPixels(L, row + (a - deskLeft), src + (a - L.R.Left), size_t(b - a));
  }
}

// Composes one damaged rectangle. The rectangle is cut into bands of rows
// and, inside each band, into segments where the same layers are present;
// each segment starts from its topmost opaque layer (or the background), so
// a pixel hidden under an opaque window is never touched.
void ComposeArea(const std::vector<Layer>& layers, const TRect& r, const TRect& desk, uint32_t bg, uint32_t* pixels,
                 Integer width) {
  // One horizontal stretch of a band, covered by the same set of layers throughout.
  struct Segment {
    Integer X0, X1;
    int Base;                     // index of the opaque layer it starts from, or -1
    size_t AboveBegin, AboveEnd;  // range of `above`
  };
  // Scratch space kept between calls: composing allocates nothing in steady use.
  static thread_local std::vector<Integer> ys, xs;
  // Kept across calls, so composing reuses their storage.
  static thread_local std::vector<int> active, above;
  static thread_local std::vector<Segment> segs;
  // Band edges are the area's top and bottom plus every layer edge between them. Inside one band,
  // each layer covers either all rows or none.
  ys.assign({r.Top, r.Bottom});
  for (const Layer& L : layers) {
    if (L.R.Top > r.Top && L.R.Top < r.Bottom) ys.push_back(L.R.Top);
    if (L.R.Bottom > r.Top && L.R.Bottom < r.Bottom) ys.push_back(L.R.Bottom);
  }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  for (size_t bi = 0; bi + 1 < ys.size(); ++bi) {
    Integer y0 = ys[bi], y1 = ys[bi + 1];
    active.clear();
    xs.assign({r.Left, r.Right});
    for (size_t i = 0; i < layers.size(); ++i) {
      const Layer& L = layers[i];
      // A layer is active when it spans the whole band and overlaps the area horizontally. Because
      // of the band edges, spanning is the same as overlapping in y.
      if (L.R.Top > y0 || L.R.Bottom < y1 || L.R.Right <= r.Left || L.R.Left >= r.Right) continue;
      active.push_back(int(i));
      if (L.R.Left > r.Left && L.R.Left < r.Right) xs.push_back(L.R.Left);
      if (L.R.Right > r.Left && L.R.Right < r.Right) xs.push_back(L.R.Right);
    }
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    segs.clear();
    above.clear();
    // Segment edges come from the active layers, so each active layer covers a segment either
    // fully or not at all.
    for (size_t xi = 0; xi + 1 < xs.size(); ++xi) {
      Segment sg{xs[xi], xs[xi + 1], -1, above.size(), above.size()};
      size_t start = 0;
      // Searches from the top layer down. The first opaque layer covering the segment hides every
      // layer below it.
      for (size_t k = active.size(); k-- > 0;) {
        const Layer& L = layers[size_t(active[k])];
        if (L.Opaque && L.R.Left <= sg.X0 && L.R.Right >= sg.X1) {
          sg.Base = active[k];
          start = k + 1;
          break;
        }
      }
      // Only layers above the base are kept, in bottom-to-top order.
      for (size_t k = start; k < active.size(); ++k) {
        const Layer& L = layers[size_t(active[k])];
        if (L.R.Left <= sg.X0 && L.R.Right >= sg.X1) above.push_back(active[k]);
      }
      sg.AboveEnd = above.size();
      segs.push_back(sg);
    }
    for (Integer y = y0; y < y1; ++y) {
      uint32_t* row = pixels + size_t(y - desk.Top) * size_t(width);
      for (const Segment& sg : segs) {
        if (sg.Base >= 0) {
          const Layer& L = layers[size_t(sg.Base)];
          CopyOpaque(row + (sg.X0 - desk.Left),
                     L.Bits + size_t(y - L.R.Top) * size_t(L.Stride) + size_t(sg.X0 - L.R.Left), size_t(sg.X1 - sg.X0));
        } else {
          // With no opaque base, the segment starts from the background.
          pixels::Fill(row + (sg.X0 - desk.Left), size_t(sg.X1 - sg.X0), bg);
        }
        // Later layers are applied over earlier ones, so upper windows end on top.
        for (size_t k = sg.AboveBegin; k < sg.AboveEnd; ++k)
          ApplySpan(layers[size_t(above[k])], row, y, sg.X0, sg.X1, desk.Left);
      }
    }
  }
}

}  // namespace

std::vector<TRect> TDesktop::Compose() {
  auto& s = State();
  // Takes the damage list and leaves it empty for new damage.
  std::vector<TRect> rects = std::move(s.DamageRects);
  s.DamageRects.clear();
  if (rects.empty()) return rects;
  // Merge overlapping damage so no pixel is composed twice.
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t i = 0; i < rects.size() && !merged; ++i)
      for (size_t j = i + 1; j < rects.size() && !merged; ++j)
        if (!Intersect(rects[i], rects[j]).IsEmpty()) {
          TRect a = rects[i], b = rects[j];
          rects[i] = {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
                      std::max(a.Bottom, b.Bottom)};
          rects.erase(rects.begin() + Integer(j));
          merged = true;
        }
  }
  // Past 64 rectangles, one union rectangle replaces them.
  if (rects.size() > 64) {
    TRect u = rects.front();
    for (const auto& r : rects)
      u = {std::min(u.Left, r.Left), std::min(u.Top, r.Top), std::max(u.Right, r.Right), std::max(u.Bottom, r.Bottom)};
    rects = {u};
  }

  // Layers bottom to top.
  static thread_local std::vector<Layer> layers;
  layers.clear();
  // TopLevels lists the top window first, so it is walked in reverse to stack layers bottom to
  // top.
  for (auto it = s.TopLevels.rbegin(); it != s.TopLevels.rend(); ++it) {
    Wnd* w = FindQuiet(*it);
    if (!w || !(w->Style & WS_VISIBLE) || !w->Bits || w->Rect.IsEmpty()) continue;
    if ((w->ExStyle & WS_EX_LAYERED) && w->Layer == LayerMode::None) continue;  // nothing given to show yet
    Layer L;
    // Clipped to the window's surface size, so no pixel is read beyond its bits.
    L.R = kestrane::Bounds(w->Rect.Left, w->Rect.Top, std::min(w->Rect.Width(), w->SurfaceW),
                           std::min(w->Rect.Height(), w->SurfaceH));
    L.Bits = w->Bits;
    L.Stride = w->SurfaceStride;
    L.Mode = w->Layer;
    L.Alpha = w->LayerAlpha;
    // Swaps the first and third bytes of LayerKey: 0x00112233 becomes 0x00332211.
    L.Key = ((w->LayerKey & 0xFF) << 16) | (w->LayerKey & 0xFF00) | ((w->LayerKey >> 16) & 0xFF);
    L.Flags = w->LayerFlags;
    L.Region = w->Region ? &w->RegionRects : nullptr;
    // Opaque only without a region, and either with no layering or with attributes that have no
    // colour key and an alpha that is absent or 255.
    L.Opaque =
        !L.Region && (L.Mode == LayerMode::None || (L.Mode == LayerMode::Attributes && !(L.Flags & LWA_COLORKEY) &&
                                                    (!(L.Flags & LWA_ALPHA) || L.Alpha == 255)));
    layers.push_back(L);
  }

  TRect desk = Bounds();
  uint32_t bg = s.Background | 0xFF000000u;
  for (const TRect& r : rects) ComposeArea(layers, r, desk, bg, FPixels, FWidth);
  // Composed rectangles build up until TakeComposed, collapsing to one union past 64.
  FComposed.insert(FComposed.end(), rects.begin(), rects.end());
  if (FComposed.size() > 64) {
    TRect u = FComposed.front();
    for (const auto& r : FComposed)
      u = {std::min(u.Left, r.Left), std::min(u.Top, r.Top), std::max(u.Right, r.Right), std::max(u.Bottom, r.Bottom)};
    FComposed = {u};
  }
  // Only the rectangles composed by this call are returned.
  return rects;
}

// Hands over everything composed since the last call and starts a new list.
std::vector<TRect> TDesktop::TakeComposed() {
  std::vector<TRect> r = std::move(FComposed);
  FComposed.clear();
  return r;
}

// Damages the whole desktop first, so Compose redraws every pixel.
void TDesktop::ComposeAll() {
  Damage(Bounds());
  Compose();
}

namespace {

// The same rules as the compositor's.
bool HasColorKey(const Wnd& w) { return w.Layer == LayerMode::Attributes && (w.LayerFlags & LWA_COLORKEY); }
// Constant alpha counts only below 255; at 255 the window is still opaque.
bool HasConstantAlpha(const Wnd& w) {
  return w.Layer == LayerMode::Attributes && (w.LayerFlags & LWA_ALPHA) && w.LayerAlpha != 255;
}
// Whether a shown top-level window covers its rectangle opaquely.
bool CoversOpaquely(const Wnd& w) {
  return !w.Region &&
         (w.Layer == LayerMode::None || (w.Layer == LayerMode::Attributes && !HasColorKey(w) && !HasConstantAlpha(w)));
}

// Calls f(index, pixel) for each pixel the window shows (inside its region
// and its surface) in `area` (window coordinates, inside the window), index
// counting rows of the area's width, with the pixel as the compositor lays
// it over what is beneath: premultiplied, its alpha the window's coverage.
template <class F>
void EachShownPixel(const Wnd& w, const TRect& area, F f) {
  // Pixels come out premultiplied with their alpha as coverage. Plain pixels are forced opaque. A
  // keyed pixel becomes 0, fully transparent. Constant alpha scales every channel.
  bool key = HasColorKey(w), constant = HasConstantAlpha(w);
  uint32_t keyPixel = ((w.LayerKey & 0xFF) << 16) | (w.LayerKey & 0xFF00) | ((w.LayerKey >> 16) & 0xFF);
  auto scaled = [](uint32_t p, uint32_t k) {
    uint32_t r = 0;
    for (int sh = 0; sh < 32; sh += 8) r |= pixels::Div255(((p >> sh) & 0xFF) * k) << sh;
    return r;
  };
  auto span = [&](Integer y, Integer x0, Integer x1) {
    // Clipped to the area and to the surface width.
    x1 = std::min({x1, area.Right, w.SurfaceW});
    // Rows below the surface are skipped, so the caller's preset zeros remain.
    if (y >= w.SurfaceH) return;
    const uint32_t* src = w.Bits + size_t(y) * size_t(w.SurfaceStride);
    size_t row = size_t(y - area.Top) * size_t(area.Width());
    for (Integer x = std::max(x0, area.Left); x < x1; ++x) {
      uint32_t p = src[x] | 0xFF000000u;
      if (w.Layer == LayerMode::PerPixel)
        p = w.LayerAlpha == 255 ? src[x] : scaled(src[x], w.LayerAlpha);
      else if (key && (src[x] & 0xFFFFFF) == keyPixel)
        p = 0;
      else if (constant)
        p = scaled(p, w.LayerAlpha);
      f(row + size_t(x - area.Left), p);
    }
  };
  for (Integer y = area.Top; y < area.Bottom; ++y) {
    if (!w.Region) {
      span(y, area.Left, area.Right);
      continue;
    }
    for (const TRect& r : w.RegionRects)
      if (y >= r.Top && y < r.Bottom) span(y, r.Left, r.Right);
  }
}

}  // namespace

// Reports None for windows that show nothing, Opaque for full cover, and Shaped otherwise. The
// alpha mask is filled only for a Shaped result and only when one is asked for.
TWindowCover TDesktop::WindowCoverage(HWND hwnd, std::vector<uint8_t>* alpha) const {
  Wnd* w = FindQuiet(hwnd);
  if (!w || !IsTopLevel(*w) || !(w->Style & WS_VISIBLE) || !w->Bits || w->Rect.IsEmpty()) return TWindowCover::None;
  if ((w->ExStyle & WS_EX_LAYERED) && w->Layer == LayerMode::None) return TWindowCover::None;
  if (CoversOpaquely(*w)) return TWindowCover::Opaque;
  if (!alpha) return TWindowCover::Shaped;
  // The mask starts at 0, so pixels outside the region or surface count as uncovered.
  alpha->assign(size_t(w->Rect.Width()) * size_t(w->Rect.Height()), 0);
  EachShownPixel(*w, {0, 0, w->Rect.Width(), w->Rect.Height()},
                 [&](size_t i, uint32_t p) { (*alpha)[i] = uint8_t(p >> 24); });
  return TWindowCover::Shaped;
}

// The area is in screen coordinates and is cut to the window. The window's part is returned, with
// pixels it does not show left at 0.
TRect TDesktop::WindowPixels(HWND hwnd, std::vector<uint32_t>& pixels, const TRect* area) const {
  Wnd* w = FindQuiet(hwnd);
  if (!w || !IsTopLevel(*w) || !w->Bits) return {};
  TRect r = area ? Intersect(*area, w->Rect) : w->Rect;
  if (r.IsEmpty()) return {};
  pixels.assign(size_t(r.Width()) * size_t(r.Height()), 0);
  // Converted to window coordinates for EachShownPixel.
  EachShownPixel(*w, kestrane::Bounds(r.Left - w->Rect.Left, r.Top - w->Rect.Top, r.Width(), r.Height()),
                 [&](size_t i, uint32_t p) { pixels[i] = p; });
  return r;
}

// Reads the image as last composed, without composing. Points outside the desktop give 0.
uint32_t TDesktop::PixelAt(Integer x, Integer y) const {
  TRect b = Bounds();
  if (!b.Contains({x, y})) return 0;
  return FPixels[size_t(y - b.Top) * size_t(FWidth) + size_t(x - b.Left)];
}

namespace {

// A new top-down 32-bit bitmap holding rectangle `area` of a pixel array with
// rows of `stride` pixels; 0 when the area is empty or the bitmap cannot be made.
HBITMAP CopyToBitmap(const uint32_t* pixels, Integer stride, const TRect& area) {
  // Copies row by row, because the source stride can be wider than the area.
  if (area.IsEmpty()) return 0;
  BITMAPINFO bi;
  bi.bmiHeader.biWidth = area.Width();
  bi.bmiHeader.biHeight = -area.Height();
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(0, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bmp) return 0;
  auto* out = static_cast<uint32_t*>(bits);
  for (Integer y = area.Top; y < area.Bottom; ++y)
    std::copy_n(pixels + size_t(y) * size_t(stride) + size_t(area.Left), area.Width(),
                out + size_t(y - area.Top) * size_t(area.Width()));
  return bmp;
}

}  // namespace

HBITMAP TDesktop::CopyImage(const TRect* area) {
  // Pending damage is composed first, so the copy is current.
  Compose();
  TRect b = Bounds();
  TRect a = area ? Intersect(*area, b) : b;
  // Converted to image coordinates. With a desktop left edge at -1280, screen x 0 is image column
  // 1280.
  return CopyToBitmap(FPixels, FWidth, {a.Left - b.Left, a.Top - b.Top, a.Right - b.Left, a.Bottom - b.Top});
}

HBITMAP TDesktop::CopyWindowImage(HWND hwnd) {
  Wnd* w = Find(hwnd);
  if (!w) return 0;
  // A child draws into its top-level window's surface, so the copy is taken from there at the
  // child's offset.
  Wnd* top = FindQuiet(TopOf(hwnd));
  if (!top || !top->Bits) return 0;
  TPoint o = WindowOriginInSurface(*w);
  TRect a =
      Intersect(kestrane::Bounds(o.X, o.Y, w->Rect.Width(), w->Rect.Height()), {0, 0, top->SurfaceW, top->SurfaceH});
  return CopyToBitmap(top->Bits, top->SurfaceStride, a);
}

bool TDesktop::SavePng(const std::string& path, const TRect* area) {
  // Returns false when the bitmap, the encoding or the file write fails. The bitmap is freed on
  // every path once made.
  HBITMAP bmp = CopyImage(area);
  if (!bmp) return false;
  std::string data;
  try {
    data = WritePng(bmp, false);
  } catch (...) {
    DeleteObject(bmp);
    return false;
  }
  DeleteObject(bmp);
  return TryWriteFileSafely(Utf8ToString(path), data) == ERROR_SUCCESS;
}

}  // namespace kestrane
