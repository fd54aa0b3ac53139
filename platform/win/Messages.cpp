// Messages: sending, the queue, timers, hooks, painting and the default
// window procedure.

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/win/WinInternal.h"

namespace kestrane {

using namespace win;

namespace win {

// Runs the window's procedure, then, when any hook is installed, passes the result to the newest
// hook in a CWPRETSTRUCT. The hook's return value is ignored: the caller always gets the
// procedure's result. A handle that no longer names a window yields 0 without calling anything.
LRESULT Deliver(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  Wnd* w = FindQuiet(h);
  if (!w) return 0;
  // Keep the procedure alive even if the window goes away inside it.
  std::shared_ptr<WNDPROC> proc = w->Proc;
  LRESULT r = (*proc)(h, msg, wp, lp);
  auto& s = S();
  if (!s.Hooks.empty()) {
    CWPRETSTRUCT c{r, lp, wp, msg, h};
    // Copied so the hook stays alive if it unhooks itself while running.
    std::shared_ptr<HOOKPROC> first = s.Hooks.front().Proc;
    // The pushed entry is the index in Hooks of the hook now running. CallNextHookEx reads it to
    // find the next hook. Each nested Deliver pushes its own entry, so inner chains do not disturb
    // outer ones.
    s.HookCalls.push_back(0);
    try {
      (*first)(HC_ACTION, 1, reinterpret_cast<LPARAM>(&c));
    } catch (...) {
      // Popped on the way out as well, so an exception from a hook leaves the stack balanced for
      // the outer dispatches.
      s.HookCalls.pop_back();
      throw;
    }
    s.HookCalls.pop_back();
  }
  return r;
}

namespace {

HRGN RectRgn(const TRect& r) { return CreateRectRgn(r.Left, r.Top, r.Right, r.Bottom); }

// Rectangle of a window (or its client area) in its top-level's surface.
TRect SurfaceRect(const Wnd& w, bool client) {
  // For a client rectangle, ClientRect is taken as relative to the window's own corner. For
  // example, a window whose origin is (10,20) with ClientRect {2,24,102,124} gives
  // {12,44,112,144}.
  TPoint o = WindowOriginInSurface(w);
  TRect r = client ? w.ClientRect : TRect{0, 0, w.Rect.Width(), w.Rect.Height()};
  return Offset(r, o);
}

// The window region is window-relative, so it is copied before being moved into surface
// coordinates. This leaves the window's own region untouched. A window without a region leaves
// `target` as it is.
void AndRegionOf(HRGN target, const Wnd& w) {
  if (!w.Region) return;
  HRGN r = CreateRectRgn(0, 0, 0, 0);
  CombineRgn(r, w.Region, 0, RGN_COPY);
  TPoint o = WindowOriginInSurface(w);
  OffsetRgn(r, o.X, o.Y);
  CombineRgn(target, target, r, RGN_AND);
  DeleteObject(r);
}

// Removes the window's whole shape from `target`: its rectangle, narrowed by its window region
// when it has one.
void SubtractWindow(HRGN target, const Wnd& w) {
  HRGN r = RectRgn(SurfaceRect(w, false));
  AndRegionOf(r, w);
  CombineRgn(target, target, r, RGN_DIFF);
  DeleteObject(r);
}

// Takes the visible children of `AParent` (those above `AStop` when given)
// that meet the target out of it: those without a window region as one
// region, and none that misses the target's bounding box.
void SubtractChildren(HRGN target, const Wnd& AParent, HWND AStop = 0) {
  TRect box;
  if (GetRgnBox(target, &box) == NULLREGION) return;
  const TPoint o = WindowOriginInSurface(AParent);
  // Children's rectangles are in the parent's client coordinates, so they are placed from the
  // parent's client corner, not its outer corner.
  const TPoint origin{o.X + AParent.ClientRect.Left, o.Y + AParent.ClientRect.Top};
  std::vector<TRect> plain;
  for (HWND h : AParent.Children) {
    // Children listed before `AStop` are the siblings above it; the loop stops there.
    if (h == AStop) break;
    const Wnd* c = FindQuiet(h);
    if (!c || !(c->Style & WS_VISIBLE)) continue;
    const TRect r = Offset(c->Rect, origin);
    if (Intersect(r, box).IsEmpty()) continue;
    if (c->Region)
      SubtractWindow(target, *c);
    else
      plain.push_back(r);
  }
  if (plain.empty()) return;
  // Plain rectangles are gathered into one RGNDATA so the target needs a single RGN_DIFF. The
  // buffer holds the header followed directly by the rectangles. Its bytes start zeroed because it
  // is a std::vector<char>.
  std::vector<char> buf(sizeof(RGNDATAHEADER) + plain.size() * sizeof(TRect));
  auto* data = new (buf.data()) RGNDATA;
  data->rdh.nCount = DWORD(plain.size());
  std::memcpy(buf.data() + sizeof(RGNDATAHEADER), plain.data(), plain.size() * sizeof(TRect));
  HRGN cover = ExtCreateRegion(nullptr, DWORD(buf.size()), data);
  CombineRgn(target, target, cover, RGN_DIFF);
  DeleteObject(cover);
}

// Declared ahead because ChildClip and ClipToPlace call each other, climbing one parent per step
// up to the top-level.
HRGN ChildClip(Wnd& w);

// Limits `rgn` to the window's region and to what its parent leaves it: the
// parent's children clip, less the siblings above it.
void ClipToPlace(HRGN rgn, Wnd& w) {
  // A window with no parent is limited only by its own region. Otherwise the chain continues
  // through the parent's cached ChildClip.
  AndRegionOf(rgn, w);
  if (Wnd* p = FindQuiet(w.Parent)) {
    CombineRgn(rgn, rgn, ChildClip(*p), RGN_AND);
    SubtractChildren(rgn, *p, w.Handle);
  }
}

// Where the children of a window may paint: its client area, clipped to its
// place. Kept until the tree changes, so the DCs of one paint pass share it
// instead of each building it again.
HRGN ChildClip(Wnd& w) {
  auto& s = S();
  // The cached region belongs to the Wnd and is reused while TreeEpoch is unchanged. Callers only
  // read it as a CombineRgn source and must never delete it.
  if (w.ChildClip && w.ClipEpoch == s.TreeEpoch) return w.ChildClip;
  HRGN rgn = RectRgn(SurfaceRect(w, true));
  ClipToPlace(rgn, w);
  // The old region is deleted only after the new one is built, because ClipToPlace may read other
  // windows' caches meanwhile.
  if (w.ChildClip) DeleteObject(w.ChildClip);
  w.ChildClip = rgn;
  w.ClipEpoch = s.TreeEpoch;
  return rgn;
}

// The part of a window that painting may touch, in surface coordinates,
// within `ALimit` (where the caller clips anyway).
// AStyleClip: WS_CLIPCHILDREN leaves the children out (GetDC, BeginPaint);
// GetDCEx goes by its flags alone.
HRGN VisibleRgn(Wnd& w, bool client, bool AStyleClip, const TRect& ALimit) {
  // The caller owns the returned region. Intersecting with `ALimit` first keeps the later combines
  // small.
  HRGN rgn = RectRgn(Intersect(SurfaceRect(w, client), ALimit));
  if (client)
    CombineRgn(rgn, rgn, ChildClip(w), RGN_AND);
  else
    ClipToPlace(rgn, w);
  if (AStyleClip && client && (w.Style & WS_CLIPCHILDREN)) SubtractChildren(rgn, w);
  return rgn;
}

HDC OpenDC(HWND hwnd, bool client, HRGN extraClip, bool styleClip = true) {
  Wnd* w = Find(hwnd);
  if (!w) return 0;
  // DCs draw into the top-level's surface bitmap, so a message-only or missing top-level cannot
  // give one.
  Wnd* top = FindQuiet(TopOf(hwnd));
  if (!top || top->MessageOnly) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The surface is brought to the top-level's size before use; without a surface there is nothing
  // to select.
  ResizeSurface(*top);
  if (!top->Surface) return 0;
  // Every caller gets a DC of its own, as nested users (a canvas measuring
  // text while the window paints) must not share clipping or state.
  HDC dc = CreateCompatibleDC(0);
  if (!dc) return 0;
  SelectObject(dc, top->Surface);
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  SelectObject(dc, GetStockObject(BLACK_PEN));
  SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  TRect area = SurfaceRect(*w, client);
  TPoint o{area.Left, area.Top};
  // With the viewport origin at the area's corner, callers draw in client (or window) coordinates
  // while the pixels land in surface coordinates. The brush origin follows so that patterns line
  // up with the window.
  SetViewportOrgEx(dc, o.X, o.Y, nullptr);
  SetBrushOrgEx(dc, o.X, o.Y, nullptr);
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, 0xFFFFFF);
  SetTextColor(dc, 0);
  HRGN clip;
  if (Visible(*w)) {
    TRect limit = area;
    // The extra clip's bounding box limits the visible region before the exact AND that follows.
    if (extraClip) GetRgnBox(extraClip, &limit);
    clip = VisibleRgn(*w, client, styleClip, limit);
    if (extraClip) CombineRgn(clip, clip, extraClip, RGN_AND);
  } else {
    // A hidden window gets an empty clip, so drawing through its DC touches nothing.
    clip = CreateRectRgn(0, 0, 0, 0);
  }
  SelectClipRgn(dc, clip);
  TRect box;
  GetRgnBox(clip, &box);
  DeleteObject(clip);
  // The recorded area is the clip box moved by the top-level's position. For example, a box
  // {5,5,50,50} in a top-level at (100,200) becomes {105,205,150,250}. ReleaseSurfaceDC damages
  // exactly that area.
  top->DCUsers.push_back({dc, hwnd, Offset(box, {top->Rect.Left, top->Rect.Top})});
  return dc;
}

bool NeedsPaint(const Wnd& w) { return (w.Update || w.FrameDirty) && !w.MessageOnly && Visible(w); }

// A depth-first search that returns a parent before its children, and children in list order. A
// hidden window hides its whole subtree. Windows whose top-level uses PerPixel layering are never
// returned, so such trees are never paint targets here.
HWND NextToPaint(HWND h) {
  Wnd* w = FindQuiet(h);
  if (!w) return 0;
  if (NeedsPaint(*w)) {
    Wnd* top = FindQuiet(TopOf(h));
    if (!(top && top->Layer == LayerMode::PerPixel)) return h;
  }
  if (!(w->Style & WS_VISIBLE)) return 0;
  for (HWND k : w->Children)
    if (HWND r = NextToPaint(k)) return r;
  return 0;
}

HWND FindPaintTarget() {
  for (HWND t : S().TopLevels)
    if (HWND r = NextToPaint(t)) return r;
  return 0;
}

}  // namespace

// `r` is in client coordinates and is clipped to the client size; an empty result changes nothing.
// New area is ORed into Update. Without WS_CLIPCHILDREN the same area goes on to each visible
// child, moved into that child's client coordinates.
void InvalidateClient(Wnd& w, const TRect* r, bool erase) {
  if (w.MessageOnly) return;
  TRect cr{0, 0, w.ClientRect.Width(), w.ClientRect.Height()};
  TRect area = r ? Intersect(*r, cr) : cr;
  if (area.IsEmpty()) return;
  HRGN add = CreateRectRgn(area.Left, area.Top, area.Right, area.Bottom);
  if (!w.Update) {
    w.Update = add;
  } else {
    CombineRgn(w.Update, w.Update, add, RGN_OR);
    DeleteObject(add);
  }
  if (erase) w.EraseNeeded = true;
  if (!(w.Style & WS_CLIPCHILDREN)) {
    for (HWND k : w.Children) {
      Wnd* c = FindQuiet(k);
      if (!c || !(c->Style & WS_VISIBLE)) continue;
      // The child's rectangle is in this window's client coordinates.
      TRect inChild = Offset(area, {-c->Rect.Left - c->ClientRect.Left, -c->Rect.Top - c->ClientRect.Top});
      InvalidateClient(*c, &inChild, erase);
    }
  }
}

// `r` is in surface coordinates. Each visible window whose client area it meets is invalidated
// there, with erase. Invisible windows and their subtrees are skipped. Areas reached twice through
// InvalidateClient's own spreading add nothing, since Update is a union.
void InvalidateTreeArea(HWND top, const TRect& r) {
  Wnd* w = FindQuiet(top);
  if (!w || !(w->Style & WS_VISIBLE) || r.IsEmpty()) return;
  // Each visible window goes with the origin its parent gives it, so that
  // none walks up the tree for its place. Invalidating sends nothing: the
  // tree stays as it is.
  std::vector<std::pair<Wnd*, TPoint>> stack{{w, WindowOriginInSurface(*w)}};
  while (!stack.empty()) {
    auto [c, origin] = stack.back();
    stack.pop_back();
    TRect cs = Offset(c->ClientRect, origin);
    TRect hit = Intersect(cs, r);
    if (!hit.IsEmpty()) {
      TRect local = Offset(hit, {-cs.Left, -cs.Top});
      InvalidateClient(*c, &local, true);
    }
    for (HWND k : c->Children)
      if (Wnd* kw = FindQuiet(k); kw && (kw->Style & WS_VISIBLE))
        stack.push_back({kw, {cs.Left + kw->Rect.Left, cs.Top + kw->Rect.Top}});
  }
}

bool PaintPending() { return FindPaintTarget() != 0; }

// The frame is painted before the client. After each delivery the window is looked up again,
// because its procedure may have destroyed it.
void PaintOne(HWND h) {
  Wnd* w = FindQuiet(h);
  if (!w) return;
  if (w->FrameDirty) {
    w->FrameDirty = false;
    Deliver(h, WM_NCPAINT, 1, 0);
    w = FindQuiet(h);
    if (!w) return;
  }
  if (!w->Update) return;
  Deliver(h, WM_PAINT, 0, 0);
  // A window that leaves its update region in place is validated, so that
  // painting always ends.
  if (Wnd* x = FindQuiet(h); x && x->Update) ValidateRect(h, nullptr);
}

// Each round clears the target's FrameDirty and Update, so rounds make progress. The cap bounds
// the loop when paint handlers keep invalidating.
void DispatchPaints() {
  for (int round = 0; round < 10000; ++round) {
    HWND h = FindPaintTarget();
    if (!h) return;
    PaintOne(h);
  }
}

// A timer with a procedure is called directly with the tick count. Otherwise the window receives
// WM_TIMER with lParam 0.
void FireTimer(const Timer& t) {
  if (t.Proc)
    (*t.Proc)(t.Window, WM_TIMER, t.Id, GetTickCount());
  else
    Deliver(t.Window, WM_TIMER, t.Id, 0);
}

// Clears every piece of shared state that still names `h`: its timers, capture, focus, tracking,
// hover, size-move target and last click. Activation passes to the owner when the owner is visible
// and not being destroyed.
void DropWindowState(HWND h) {
  auto& s = S();
  s.Timers.erase(std::remove_if(s.Timers.begin(), s.Timers.end(), [h](const Timer& t) { return t.Window == h; }),
                 s.Timers.end());
  if (s.Capture == h) s.Capture = 0;
  if (s.Focus == h) s.Focus = 0;
  if (s.Tracking == h) s.Tracking = 0;
  if (s.LastUnder == h) s.LastUnder = 0;
  if (s.TrackWindow == h) s.TrackWindow = 0;
  if (s.LastClick.Window == h) s.LastClick = {};
  if (s.Active == h) {
    Wnd* w = FindQuiet(h);
    // The owner is read before Active is cleared, while the window can still be found.
    HWND owner = w ? w->Owner : 0;
    Wnd* o = FindQuiet(owner);
    s.Active = 0;
    if (o && Visible(*o) && !o->Destroying) ActivateWindowInternal(owner, WA_ACTIVE);
  }
}

}  // namespace win

// --- Sending and posting ----------------------------------------------------------------------

LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!Find(hwnd)) return 0;
  return Deliver(hwnd, msg, wParam, lParam);
}

bool PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // A null handle is allowed and queues a message for no window. A handle that is not a window
  // fails.
  if (hwnd && !Find(hwnd)) return false;
  auto& s = S();
  if (s.Queue.size() >= 100000) {
    SetLastError(ERROR_NO_SYSTEM_RESOURCES);
    return false;
  }
  // Each posted message records the tick count and cursor position at posting time.
  s.Queue.push_back({hwnd, msg, wParam, lParam, GetTickCount(), s.Cursor});
  return true;
}

void PostQuitMessage(int exitCode) {
  auto& s = S();
  s.Quit = true;
  // The quit message is queued even when the queue is at its cap.
  s.Queue.push_back({0, WM_QUIT, WPARAM(exitCode), 0, GetTickCount(), s.Cursor});
}

// Messages come in this order: first the earliest matching posted message, then a due timer, then
// a paint. Timer and paint messages are built on demand and are never stored in the queue.
bool PeekMessageW(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
  auto& s = S();
  auto matches = [&](const MSG& m) {
    // With a window filter, messages for its descendants match too. A filter range of 0..0 accepts
    // every message.
    if (hwnd && m.hwnd != hwnd && !IsChild(hwnd, m.hwnd)) return false;
    if (filterMin == 0 && filterMax == 0) return true;
    return m.message >= filterMin && m.message <= filterMax;
  };
  for (auto it = s.Queue.begin(); it != s.Queue.end(); ++it) {
    if (!matches(*it)) continue;
    if (msg) *msg = *it;
    if (removeFlags & PM_REMOVE) s.Queue.erase(it);
    return true;
  }
  Int64 now = TDesktop::Instance().Now();
  const Timer* due = nullptr;
  for (const auto& t : s.Timers)
    if (t.Due <= now && (!due || t.Due < due->Due || (t.Due == due->Due && t.Seq < due->Seq))) due = &t;
  if (due) {
    MSG m{due->Window, WM_TIMER, due->Id, 0, GetTickCount(), s.Cursor};
    if (matches(m)) {
      if (msg) *msg = m;
      if (removeFlags & PM_REMOVE) {
        Timer* t = const_cast<Timer*>(due);
        // Removing a timer message only moves its due time forward by the interval; the timer
        // itself stays.
        t->Due = now + t->Interval;
      }
      return true;
    }
  }
  // PM_REMOVE does not clear a paint; it stays pending until the window is painted or validated.
  if (HWND p = FindPaintTarget()) {
    MSG m{p, WM_PAINT, 0, 0, GetTickCount(), s.Cursor};
    if (matches(m)) {
      if (msg) *msg = m;
      return true;
    }
  }
  return false;
}

LRESULT DispatchMessageW(const MSG* msg) {
  if (!msg) return 0;
  // A message with no window does nothing except run a windowless timer's procedure; WM_QUIT lands
  // here and returns 0.
  if (!msg->hwnd) {
    // Only timers without a window have something to run here.
    if (msg->message == WM_TIMER)
      for (const auto& t : S().Timers)
        if (!t.Window && t.Id == msg->wParam && t.Proc) {
          // The procedure is held by a copy, so KillTimer inside it cannot free the code that is
          // running.
          std::shared_ptr<TIMERPROC> p = t.Proc;
          (*p)(0, WM_TIMER, msg->wParam, msg->time);
          break;
        }
    return 0;
  }
  if (!IsWindow(msg->hwnd)) return 0;  // posted to a window that is gone
  if (msg->message == WM_TIMER) {
    for (const auto& t : S().Timers)
      if (t.Window == msg->hwnd && t.Id == msg->wParam) {
        // A window timer with a procedure bypasses the window procedure. A window timer without
        // one falls through to Deliver.
        if (t.Proc) {
          std::shared_ptr<TIMERPROC> p = t.Proc;
          (*p)(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
          return 0;
        }
        break;
      }
  }
  if (msg->message == WM_PAINT) {
    // Going through PaintOne paints a dirty frame as well, and ensures the window ends up
    // validated.
    PaintOne(msg->hwnd);
    return 0;
  }
  return Deliver(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

bool TranslateMessage(const MSG*) { return false; }

// Drains the queue, then due timers one at a time, then all pending paints, and returns once none
// are left. The guard bounds the loop when handlers keep posting or re-arming.
void ProcessMessages() {
  auto& s = S();
  for (long guard = 0; guard < 1000000; ++guard) {
    if (!s.Queue.empty()) {
      MSG m = s.Queue.front();
      s.Queue.pop_front();
      DispatchMessageW(&m);
      continue;
    }
    MSG m;
    if (PeekMessageW(&m, 0, WM_TIMER, WM_TIMER, PM_REMOVE)) {
      DispatchMessageW(&m);
      continue;
    }
    if (PaintPending()) {
      DispatchPaints();
      continue;
    }
    return;
  }
}

// --- Painting -------------------------------------------------------------------------------------

bool InvalidateRect(HWND hwnd, const TRect* r, bool erase) {
  if (!hwnd) {
    // A null handle invalidates the whole client area of every top-level and ignores `r`.
    for (HWND t : S().TopLevels)
      if (Wnd* w = FindQuiet(t)) InvalidateClient(*w, nullptr, erase);
    return true;
  }
  Wnd* w = Find(hwnd);
  if (!w) return false;
  InvalidateClient(*w, r, erase);
  return true;
}

bool InvalidateRgn(HWND hwnd, HRGN rgn, bool erase) {
  Wnd* w = Find(hwnd);
  if (!w) return false;
  // `rgn` is in client coordinates; a null region means the whole client area.
  if (!rgn) return InvalidateRect(hwnd, nullptr, erase);
  TRect box;
  if (GetRgnBox(rgn, &box) == ERROR) return false;
  if (box.IsEmpty()) return true;
  // What was invalid already stays so: the region only adds.
  HRGN before = 0;
  if (w->Update) {
    before = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(before, w->Update, 0, RGN_COPY);
  }
  // The bounding box is invalidated first, which also reaches children that do not clip. This
  // window's own Update is then trimmed back to the region's pixels.
  InvalidateClient(*w, &box, erase);
  w = FindQuiet(hwnd);
  if (w && w->Update) {
    // Keep only the region's own pixels for this window.
    HRGN add = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(add, rgn, 0, RGN_COPY);
    HRGN rest = CreateRectRgn(box.Left, box.Top, box.Right, box.Bottom);
    // `rest` is the part of the box outside the region. For an L-shaped region, this is the
    // missing corner; removing it leaves only the L.
    CombineRgn(rest, rest, add, RGN_DIFF);
    CombineRgn(w->Update, w->Update, rest, RGN_DIFF);
    // Area that was already invalid before this call is put back, so trimming never removes it.
    if (before) CombineRgn(w->Update, w->Update, before, RGN_OR);
    DeleteObject(add);
    DeleteObject(rest);
  }
  if (before) DeleteObject(before);
  return true;
}

bool ValidateRect(HWND hwnd, const TRect* r) {
  Wnd* w = Find(hwnd);
  if (!w) return false;
  if (!w->Update) return true;
  if (!r) {
    DeleteObject(w->Update);
    w->Update = 0;
    w->EraseNeeded = false;
    return true;
  }
  HRGN sub = CreateRectRgn(r->Left, r->Top, r->Right, r->Bottom);
  int kind = CombineRgn(w->Update, w->Update, sub, RGN_DIFF);
  DeleteObject(sub);
  // An emptied update region is deleted rather than kept, because NeedsPaint treats any non-null
  // Update as pending paint.
  if (kind == NULLREGION) {
    DeleteObject(w->Update);
    w->Update = 0;
    w->EraseNeeded = false;
  }
  return true;
}

// The bounding box of the update region, in client coordinates; the erase argument is ignored.
bool GetUpdateRect(HWND hwnd, TRect* r, bool) {
  Wnd* w = Find(hwnd);
  if (!w) return false;
  TRect box;
  if (w->Update) GetRgnBox(w->Update, &box);
  if (r) *r = box;
  return !box.IsEmpty();
}

bool UpdateWindow(HWND hwnd) {
  Wnd* w = Find(hwnd);
  if (!w) return false;
  // Unlike NextToPaint, this does not check for PerPixel layering, so windows in such trees are
  // painted when updated directly.
  if (NeedsPaint(*w)) PaintOne(hwnd);
  // Children with pending paint follow, as the system does for a full update.
  w = FindQuiet(hwnd);
  if (!w) return true;
  // The child list is copied, since painting may create or destroy children.
  std::vector<HWND> kids = w->Children;
  for (HWND k : kids)
    if (IsWindow(k)) UpdateWindow(k);
  return true;
}

bool RedrawWindow(HWND hwnd, const TRect* r, HRGN rgn, UINT flags) {
  if (hwnd && !Find(hwnd)) return false;
  if (flags & RDW_INVALIDATE) {
    if (rgn)
      InvalidateRgn(hwnd, rgn, flags & RDW_ERASE);
    else
      InvalidateRect(hwnd, r, flags & RDW_ERASE);
    // RDW_ALLCHILDREN invalidates the whole client area of every descendant, even below windows
    // with WS_CLIPCHILDREN.
    if ((flags & RDW_ALLCHILDREN) && hwnd) {
      std::vector<HWND> stack = GetChildWindows(hwnd);
      while (!stack.empty()) {
        HWND k = stack.back();
        stack.pop_back();
        InvalidateRect(k, nullptr, flags & RDW_ERASE);
        for (HWND g : GetChildWindows(k)) stack.push_back(g);
      }
    }
  }
  if ((flags & RDW_FRAME) && hwnd)
    if (Wnd* w = FindQuiet(hwnd); w && w->HasFrame()) w->FrameDirty = true;
  if (flags & RDW_UPDATENOW) {
    if (hwnd)
      UpdateWindow(hwnd);
    else
      DispatchPaints();
  }
  return true;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
  Wnd* w = Find(hwnd);
  if (!w || !ps) return 0;
  // Update and the erase flag are taken and cleared before painting starts. Invalidations made
  // while painting therefore wait for the next pass instead of being lost.
  HRGN update = w->Update;
  bool erase = w->EraseNeeded;
  w->Update = 0;
  w->EraseNeeded = false;
  HRGN clip = 0;
  TRect box;
  if (update) {
    GetRgnBox(update, &box);
    clip = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(clip, update, 0, RGN_COPY);
    TRect cs = SurfaceRect(*w, true);
    // The update region is moved from client to surface coordinates so OpenDC can use it as the
    // extra clip.
    OffsetRgn(clip, cs.Left, cs.Top);
    DeleteObject(update);
  } else {
    // With nothing to update, the DC gets an empty clip and draws nothing.
    clip = CreateRectRgn(0, 0, 0, 0);
  }
  HDC dc = OpenDC(hwnd, true, clip);
  DeleteObject(clip);
  ps->hdc = dc;
  ps->rcPaint = box;
  ps->fErase = false;
  // fErase stays true when WM_ERASEBKGND returns 0, meaning the procedure did not erase the
  // background.
  if (dc && erase) ps->fErase = Deliver(hwnd, WM_ERASEBKGND, dc, 0) == 0;
  return dc;
}

bool EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  if (!ps || !ps->hdc) return false;
  // Succeeds only if the DC was still recorded for some top-level.
  return ReleaseDC(hwnd, ps->hdc) == 1;
}

HDC GetDC(HWND hwnd) { return OpenDC(hwnd, true, 0); }

HDC GetWindowDC(HWND hwnd) { return OpenDC(hwnd, false, 0); }

// With DCX_EXCLUDERGN, the DC covers the area minus `clip`. With DCX_INTERSECTRGN alone, it covers
// only `clip`. A clip given with neither flag is ignored. The window's own WS_CLIPCHILDREN style
// is not applied; only DCX_CLIPCHILDREN removes children.
HDC GetDCEx(HWND hwnd, HRGN clip, DWORD flags) {
  Wnd* w = Find(hwnd);
  if (!w) return 0;
  bool client = !(flags & DCX_WINDOW);
  TRect area = SurfaceRect(*w, client);
  HRGN extra = 0;
  if (clip && (flags & (DCX_INTERSECTRGN | DCX_EXCLUDERGN))) {
    HRGN r = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(r, clip, 0, RGN_COPY);
    // `clip` is relative to the client or window corner and is moved into surface coordinates
    // here.
    OffsetRgn(r, area.Left, area.Top);
    if (flags & DCX_EXCLUDERGN) {
      extra = RectRgn(area);
      CombineRgn(extra, extra, r, RGN_DIFF);
      DeleteObject(r);
    } else {
      extra = r;
    }
  }
  if (flags & DCX_CLIPCHILDREN) {
    if (!extra) extra = RectRgn(area);
    SubtractChildren(extra, *w);
  }
  HDC dc = OpenDC(hwnd, client, extra, false);
  if (extra) DeleteObject(extra);
  return dc;
}

namespace {
// Returns false when this top-level never handed out `dc`. On success, the DC's recorded area is
// damaged if the top-level is visible. Each pending bitmap that DeleteObject accepts leaves the
// list; the rest wait for a later release.
bool ReleaseSurfaceDC(Wnd& top, HDC dc) {
  auto& users = top.DCUsers;
  auto it = std::find_if(users.begin(), users.end(), [dc](const Wnd::DCUser& u) { return u.Dc == dc; });
  if (it == users.end()) return false;
  const TRect area = it->Area;
  users.erase(it);
  DeleteDC(dc);
  if (top.Style & WS_VISIBLE) DamageScreen(area);
  auto& pend = S().PendingDelete;
  pend.erase(std::remove_if(pend.begin(), pend.end(), [](HBITMAP b) { return DeleteObject(b); }), pend.end());
  return true;
}
}  // namespace

int ReleaseDC(HWND hwnd, HDC dc) {
  // The current top-level is tried first. Then every window is checked, because the DC is recorded
  // on whichever top-level it was opened from.
  if (Wnd* top = FindQuiet(TopOf(hwnd)); top && ReleaseSurfaceDC(*top, dc)) return 1;
  // The window may have gone to another tree since the DC was taken: the DC
  // itself says whose it is.
  for (auto& [h, top] : S().Windows)
    if (ReleaseSurfaceDC(*top, dc)) return 1;
  // The window is gone; its DCs went with it.
  SetLastError(ERROR_INVALID_HANDLE);
  return 0;
}

// --- Timers and time --------------------------------------------------------------------------------

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  auto& s = S();
  if (hwnd && !Find(hwnd)) return 0;
  if (!hwnd) {
    if (!proc) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    // Timers without a window get fresh ids.
    UINT_PTR next = 0x7FFF;
    for (const auto& t : s.Timers)
      if (!t.Window) next = std::max(next, t.Id);
    id = next + 1;
  }
  if (s.Timers.size() >= 10000) {
    SetLastError(ERROR_NO_SYSTEM_RESOURCES);
    return 0;
  }
  // Intervals below 10 are raised to 10.
  elapse = std::max<UINT>(elapse, 10);
  Int64 now = TDesktop::Instance().Now();
  for (auto& t : s.Timers)
    if (t.Window == hwnd && t.Id == id) {
      t.Interval = elapse;
      t.Due = now + elapse;
      t.Seq = ++s.TimerSeq;
      t.Proc = proc ? std::make_shared<TIMERPROC>(std::move(proc)) : nullptr;
      // A zero id is reported as 1, so a successful call never returns 0.
      return id ? id : 1;
    }
  Timer t;
  t.Window = hwnd;
  t.Id = id;
  t.Interval = elapse;
  t.Due = now + elapse;
  t.Seq = ++s.TimerSeq;
  if (proc) t.Proc = std::make_shared<TIMERPROC>(std::move(proc));
  s.Timers.push_back(std::move(t));
  return id ? id : 1;
}

bool KillTimer(HWND hwnd, UINT_PTR id) {
  auto& s = S();
  auto it =
      std::find_if(s.Timers.begin(), s.Timers.end(), [&](const Timer& t) { return t.Window == hwnd && t.Id == id; });
  if (it == s.Timers.end()) return false;
  s.Timers.erase(it);
  return true;
}

// Truncated to 32 bits, so it wraps around; GetTickCount64 keeps the full value.
DWORD GetTickCount() { return DWORD(uint64_t(TDesktop::Instance().Now())); }
Int64 GetTickCount64() { return TDesktop::Instance().Now(); }
UINT GetDoubleClickTime() { return 500; }

// --- Hooks ---------------------------------------------------------------------------------------------

HHOOK SetWindowsHookExW(int kind, HOOKPROC proc, void*, DWORD threadId) {
  // Only WH_CALLWNDPROCRET hooks on the current thread are accepted; that thread's id is always 1.
  if (kind != WH_CALLWNDPROCRET || !proc || (threadId && threadId != GetCurrentThreadId())) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto& s = S();
  Hook h{s.NextHook++, std::make_shared<HOOKPROC>(std::move(proc))};
  s.Hooks.insert(s.Hooks.begin(), h);  // the newest hook is called first
  return h.Handle;
}

bool UnhookWindowsHookEx(HHOOK hook) {
  auto& s = S();
  auto it = std::find_if(s.Hooks.begin(), s.Hooks.end(), [&](const Hook& h) { return h.Handle == hook; });
  if (it == s.Hooks.end()) {
    SetLastError(ERROR_INVALID_HOOK_HANDLE);
    return false;
  }
  s.Hooks.erase(it);
  return true;
}

LRESULT CallNextHookEx(HHOOK, int code, WPARAM wParam, LPARAM lParam) {
  // The chain goes on from the hook that is running, whatever handle it passes.
  auto& s = S();
  if (s.HookCalls.empty()) return 0;
  // The next hook is the one after the index on top of HookCalls. For example, with three hooks,
  // Deliver runs index 0, its call runs index 1, and that one's call runs index 2. A call from
  // index 2 returns 0.
  size_t next = s.HookCalls.back() + 1;
  if (next >= s.Hooks.size()) return 0;
  std::shared_ptr<HOOKPROC> proc = s.Hooks[next].Proc;
  size_t saved = s.HookCalls.back();
  // The running index is raised during the call so a nested CallNextHookEx goes further down the
  // chain. It is restored afterwards, including when an exception is thrown.
  s.HookCalls.back() = next;
  LRESULT r;
  try {
    r = (*proc)(code, wParam, lParam);
  } catch (...) {
    s.HookCalls.back() = saved;
    throw;
  }
  s.HookCalls.back() = saved;
  return r;
}

DWORD GetCurrentThreadId() { return 1; }

// --- Default procedure ------------------------------------------------------------------------------------

LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Wnd* w = FindQuiet(hwnd);
  if (!w) return 0;
  switch (msg) {
    case WM_NCCREATE:
      return 1;
    case WM_NCPAINT:
      return 0;
    case WM_NCHITTEST: {
      if (w->MessageOnly) return HTNOWHERE;
      // The point is in screen coordinates. Inside the client area the result is HTCLIENT;
      // elsewhere in the window it is HTBORDER. No caption or sizing codes are produced here.
      TPoint p = PointFromLParam(lParam);
      TRect wr;
      GetWindowRect(hwnd, &wr);
      TRect cr = Offset(w->ClientRect, {wr.Left, wr.Top});
      if (cr.Contains(p)) return HTCLIENT;
      if (wr.Contains(p)) return HTBORDER;
      return HTNOWHERE;
    }
    case WM_SETCURSOR: {
      // The parent decides first; a non-zero answer from it ends the handling.
      if (w->Parent && Deliver(w->Parent, WM_SETCURSOR, wParam, lParam)) return 1;
      // The hit-test code is the low word of lParam, read as signed.
      switch (LRESULT(int16_t(LOWORD(lParam)))) {
        case HTCLIENT:
          if (w->ClassCursor) SetCursor(w->ClassCursor);
          return 0;
        case HTLEFT:
        case HTRIGHT:
          SetCursor(IDC_SIZEWE);
          return 1;
        case HTTOP:
        case HTBOTTOM:
          SetCursor(IDC_SIZENS);
          return 1;
        case HTTOPLEFT:
        case HTBOTTOMRIGHT:
          SetCursor(IDC_SIZENWSE);
          return 1;
        case HTTOPRIGHT:
        case HTBOTTOMLEFT:
          SetCursor(IDC_SIZENESW);
          return 1;
        default:
          SetCursor(IDC_ARROW);
          return 0;
      }
    }
    case WM_MOUSEACTIVATE:
      if (w->Parent) {
        // A parent's non-zero answer is used as it is; otherwise the window activates.
        if (LRESULT r = Deliver(w->Parent, WM_MOUSEACTIVATE, wParam, lParam)) return r;
      }
      return MA_ACTIVATE;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) SetFocus(hwnd);
      return 0;
    case WM_CANCELMODE:
      if (S().Capture == hwnd) ReleaseCapture();
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_WINDOWPOSCHANGED: {
      auto* wp = reinterpret_cast<const WINDOWPOS*>(lParam);
      if (!wp) return 0;
      if (!(wp->flags & SWP_NOMOVE))
        Deliver(hwnd, WM_MOVE, 0, MAKELPARAM(w->Rect.Left + w->ClientRect.Left, w->Rect.Top + w->ClientRect.Top));
      w = FindQuiet(hwnd);
      if (w && !(wp->flags & SWP_NOSIZE))
        Deliver(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w->ClientRect.Width(), w->ClientRect.Height()));
      return 0;
    }
    case WM_RBUTTONUP: {
      TPoint p = PointFromLParam(lParam);
      ClientToScreen(hwnd, &p);
      // A right click becomes WM_CONTEXTMENU with the point in screen coordinates and this window
      // in wParam.
      Deliver(hwnd, WM_CONTEXTMENU, hwnd, PointToLParam(p));
      return 0;
    }
    case WM_CONTEXTMENU:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
      // These messages go to the parent when this window does not handle them.
      if (w->Parent) return Deliver(w->Parent, msg, wParam, lParam);
      return 0;
    case WM_SETTEXT:
      // Here lParam points to a UnicodeString, not to a character string.
      if (lParam) w->Text = *reinterpret_cast<const UnicodeString*>(lParam);
      return 1;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits of a system command are masked off before comparing.
      if ((wParam & 0xFFF0) == SC_CLOSE) {
        Deliver(hwnd, WM_CLOSE, 0, 0);
        return 0;
      }
      // A window manager may decide this (TDesktop::SetStateKeeper).
      if (!w->Parent && TDesktop::Instance().KeepsState(hwnd, wParam)) return 0;
      if ((wParam & 0xFFF0) == SC_MINIMIZE) ShowWindow(hwnd, SW_MINIMIZE);
      if ((wParam & 0xFFF0) == SC_MAXIMIZE) ShowWindow(hwnd, SW_SHOWMAXIMIZED);
      if ((wParam & 0xFFF0) == SC_RESTORE) ShowWindow(hwnd, SW_RESTORE);
      return 0;
    case WM_NCLBUTTONDOWN: {
      LRESULT code = LRESULT(wParam);
      if (w->Parent || w->MessageOnly) return 0;
      // Sizing codes are the hit-test range from HTLEFT to HTBOTTOMRIGHT; HTCAPTION means a move.
      bool sizing = code >= HTLEFT && code <= HTBOTTOMRIGHT;
      if (code != HTCAPTION && !sizing) return 0;
      auto& s = S();
      // The tracking state records the window, the hit-test code, the start cursor and the start
      // rectangle. DropWindowState clears TrackWindow if the window is destroyed.
      s.TrackWindow = hwnd;
      s.TrackCode = code;
      s.TrackStart = s.Cursor;
      s.TrackRect = w->Rect;
      Deliver(hwnd, WM_ENTERSIZEMOVE, 0, 0);
      // Capture is taken only if WM_ENTERSIZEMOVE left the window alive.
      if (IsWindow(hwnd)) SetCapture(hwnd);
      return 0;
    }
    default:
      return 0;
  }
}

// --- Application exceptions ----------------------------------------------------------------------------------

void SetApplicationExceptionHandler(std::function<void(std::exception_ptr)> handler) {
  S().ExceptionHandler = std::move(handler);
}

// Without a handler the exception is kept, replacing any earlier one, until
// TakeUnhandledApplicationException collects it.
void HandleApplicationException(std::exception_ptr e) {
  auto& s = S();
  if (s.ExceptionHandler)
    s.ExceptionHandler(e);
  else
    s.LastException = e;
}

std::exception_ptr TakeUnhandledApplicationException() {
  auto& s = S();
  // Taking the exception clears it, so each one is returned once.
  std::exception_ptr e = s.LastException;
  s.LastException = nullptr;
  return e;
}

}  // namespace kestrane
