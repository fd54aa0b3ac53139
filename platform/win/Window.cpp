// Windows: classes, creation and destruction, the tree, geometry, z-order,
// showing, regions, layered windows and deferred positioning.

#include <algorithm>
#include <cstring>

#include "platform/win/WinInternal.h"

namespace kestrane {

using namespace win;

namespace win {

// Every function here reaches the window table, z-order, focus and timers through this one desktop
// instance.
TDesktop::Impl& S() { return TDesktop::Instance().State(); }

Wnd* FindQuiet(HWND h) {
  auto& s = S();
  auto it = s.Windows.find(h);
  return it == s.Windows.end() ? nullptr : it->second.get();
}

Wnd* Find(HWND h) {
  Wnd* w = FindQuiet(h);
  if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return w;
}

bool IsTopLevel(const Wnd& w) { return !w.Parent && !w.MessageOnly; }

// Follows Parent links upward; a stale h, or a chain that reaches a destroyed parent, yields 0.
HWND TopOf(HWND h) {
  Wnd* w = FindQuiet(h);
  while (w && w->Parent) w = FindQuiet(w->Parent);
  return w ? w->Handle : 0;
}

TRect Offset(const TRect& r, TPoint d) { return {r.Left + d.X, r.Top + d.Y, r.Right + d.X, r.Bottom + d.Y}; }

// Recursive: a child's origin is its parent's client origin plus its own Rect offset. Example: a
// top-level window at (100, 50) with client offset (4, 24), holding a child at Rect.Left 10, gives
// a screen x of 100 + 4 + 10 = 114.
TPoint WindowOriginOnScreen(const Wnd& w) {
  if (w.MessageOnly) return {};
  if (!w.Parent) return {w.Rect.Left, w.Rect.Top};
  const Wnd* p = FindQuiet(w.Parent);
  TPoint o = p ? ClientOriginOnScreen(*p) : TPoint{};
  return {o.X + w.Rect.Left, o.Y + w.Rect.Top};
}

TPoint ClientOriginOnScreen(const Wnd& w) {
  TPoint o = WindowOriginOnScreen(w);
  return {o.X + w.ClientRect.Left, o.Y + w.ClientRect.Top};
}

// Surface coordinates are relative to the top-level window's outer rectangle, frame included; for
// the child above that is 114 - 100 = 14.
TPoint WindowOriginInSurface(const Wnd& w) {
  TPoint o = WindowOriginOnScreen(w);
  const Wnd* top = FindQuiet(TopOf(w.Handle));
  if (!top) return {};
  return {o.X - top->Rect.Left, o.Y - top->Rect.Top};
}

// Only Parent links count, so a top-level window's visibility depends on its own bit alone,
// whatever its owner's state.
bool Visible(const Wnd& w) {
  const Wnd* c = &w;
  while (c) {
    if (!(c->Style & WS_VISIBLE)) return false;
    c = c->Parent ? FindQuiet(c->Parent) : nullptr;
  }
  return true;
}

void DamageScreen(const TRect& r) { TDesktop::Instance().Damage(r); }

void Notify(const Wnd& w, TWindowChange change) {
  if (IsTopLevel(w)) TDesktop::Instance().WindowChanged(w.Handle, change);
}

// Children never damage the screen directly; their changes reach it by invalidating the top-level
// window's tree.
void DamageWindow(const Wnd& top) {
  if (IsTopLevel(top) && (top.Style & WS_VISIBLE)) DamageScreen(top.Rect);
}

// The window leaves the top level or goes: its surface and every DC on it
// go too (a DC still held fails ReleaseDC).
void FreeSurface(Wnd& top) {
  for (const Wnd::DCUser& u : top.DCUsers) DeleteDC(u.Dc);
  top.DCUsers.clear();
  if (top.DC) DeleteDC(top.DC);
  top.DC = 0;
  // DeleteObject fails while the bitmap is still selected into a saved DC state; the handle is
  // then parked in PendingDelete rather than dropped.
  if (top.Surface && !DeleteObject(top.Surface)) S().PendingDelete.push_back(top.Surface);
  top.Surface = 0;
  top.Bits = nullptr;
  top.SurfaceW = top.SurfaceH = top.SurfaceStride = top.SurfaceRows = 0;
}

bool ResizeSurface(Wnd& top) {
  // A zero-width or zero-height window still gets a 1 x 1 bitmap, so an empty window has a surface
  // to select into its DCs.
  Integer w = std::max<Integer>(1, top.Rect.Width());
  Integer h = std::max<Integer>(1, top.Rect.Height());
  if (top.Surface && top.SurfaceW == w && top.SurfaceH == h) return true;
  // Within the bitmap: the pixels stay (rows keep their stride); what comes
  // into view holds what was last drawn there and is painted over, as the
  // resize invalidates the window. A bitmap more than four times the
  // window's area is given up for one of the window's size.
  const bool oversized = int64_t(top.SurfaceStride) * top.SurfaceRows > 4 * int64_t(w) * h;
  // Reuse path: only the logical size changes, while stride and row count stay, so existing pixel
  // addresses remain valid.
  if (top.Surface && w <= top.SurfaceStride && h <= top.SurfaceRows && !oversized) {
    top.SurfaceW = w;
    top.SurfaceH = h;
    return true;
  }
  // A side that outgrows the bitmap grows by half again at least (or to the
  // bare size when that much cannot be had); a first surface is the window's size.
  Integer bw = w, bh = h;
  if (top.Surface && !oversized) {
    // Example: with a stride of 200 and a window grown to 250 wide, bw = max(250, 300) = 300; a
    // height of 80 fits in 100 rows, so bh stays 100.
    bw = w > top.SurfaceStride ? std::max(w, top.SurfaceStride + top.SurfaceStride / 2) : top.SurfaceStride;
    bh = h > top.SurfaceRows ? std::max(h, top.SurfaceRows + top.SurfaceRows / 2) : top.SurfaceRows;
  }
  BITMAPINFO bi;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bmp = 0;
  // Two tries: the grown size first, then the bare window size. The first one that allocates sets
  // the new stride and row count.
  for (TSize size : {TSize{bw, bh}, TSize{w, h}}) {
    bi.bmiHeader.biWidth = size.cx;
    bi.bmiHeader.biHeight = -size.cy;
    bmp = CreateDIBSection(0, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bmp) {
      bw = size.cx;
      bh = size.cy;
      break;
    }
  }
  if (!bmp) {
    // Too large: the window keeps its old surface, so painting and
    // composition stay inside what exists.
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  ShareSurfaceBitmap(bmp);
  auto* nb = static_cast<uint32_t*>(bits);
  if (top.Bits) {
    // Only the overlap of the old and new logical sizes is copied, row by row, from the old stride
    // to the new one.
    Integer cw = std::min(w, top.SurfaceW), ch = std::min(h, top.SurfaceH);
    for (Integer y = 0; y < ch; ++y)
      std::copy_n(top.Bits + size_t(y) * size_t(top.SurfaceStride), cw, nb + size_t(y) * size_t(bw));
  }
  // The surface's own DC is created once and kept; each new bitmap is selected into it.
  if (!top.DC) top.DC = CreateCompatibleDC(0);
  HBITMAP old = top.Surface;
  SelectObject(top.DC, bmp);
  // DCs handed out earlier go on drawing onto the window, not a freed bitmap.
  for (const Wnd::DCUser& u : top.DCUsers) SelectObject(u.Dc, bmp);
  // The old bitmap is deleted only after every DC has moved onto the new one, because a bitmap
  // that is still selected cannot be deleted.
  if (old && !DeleteObject(old)) S().PendingDelete.push_back(old);
  top.Surface = bmp;
  top.Bits = nb;
  top.SurfaceW = w;
  top.SurfaceH = h;
  top.SurfaceStride = bw;
  top.SurfaceRows = bh;
  return true;
}

}  // namespace win

// --- Classes -----------------------------------------------------------------------------

bool RegisterClassW(const WNDCLASSW& wc) {
  auto& s = S();
  // Class names must be non-empty and unique; registering an existing name fails and leaves the
  // first class in place.
  if (wc.lpszClassName.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (s.Classes.count(wc.lpszClassName)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return false;
  }
  WndClass c;
  c.Style = wc.style;
  // The procedure is held through a shared_ptr that each window of the class shares.
  // UnregisterClassW therefore leaves those windows working, since they hold their own reference
  // plus copies of the style and cursor.
  c.Proc = std::make_shared<WNDPROC>(wc.lpfnWndProc ? wc.lpfnWndProc : WNDPROC(DefWindowProcW));
  c.Cursor = wc.hCursor;
  c.Name = wc.lpszClassName;
  s.Classes.emplace(c.Name, std::move(c));
  return true;
}

bool UnregisterClassW(const UnicodeString& name) { return S().Classes.erase(name) > 0; }

bool GetClassInfoW(const UnicodeString& name, WNDCLASSW* wc) {
  auto& s = S();
  auto it = s.Classes.find(name);
  if (it == s.Classes.end()) return false;
  if (wc) {
    wc->style = it->second.Style;
    // The caller gets a copy of the std::function, not the shared holder.
    wc->lpfnWndProc = *it->second.Proc;
    wc->hCursor = it->second.Cursor;
    wc->lpszClassName = it->second.Name;
  }
  return true;
}

// --- Creation and destruction -------------------------------------------------------------

namespace {

// Asks the window for its client area. rgrc[0] goes out as the window rectangle and comes back as
// the client rectangle in the same coordinates. Example: Rect (100, 50, 400, 350) answered with
// (104, 74, 396, 346) gives ClientRect (4, 24, 296, 296).
void RecalcClient(HWND h) {
  Wnd* w = FindQuiet(h);
  if (!w) return;
  NCCALCSIZE_PARAMS p;
  p.rgrc[0] = w->Rect;
  Deliver(h, WM_NCCALCSIZE, 1, reinterpret_cast<LPARAM>(&p));
  // The handler may have destroyed the window, so it is looked up again.
  w = FindQuiet(h);
  if (!w) return;
  // An answer reaching outside the window is clipped to it; an empty result becomes a zero-size
  // client at the window's top-left.
  TRect c = Intersect(p.rgrc[0], w->Rect);
  if (c.IsEmpty()) c = {w->Rect.Left, w->Rect.Top, w->Rect.Left, w->Rect.Top};
  w->ClientRect = Offset(c, {-w->Rect.Left, -w->Rect.Top});
  // A client area smaller than the window means there is a frame, and that frame now needs
  // WM_NCPAINT.
  if (w->HasFrame()) w->FrameDirty = true;
  // The client origin may have moved, so cached child clips go stale.
  TreeChanged();
}

// Top-level z-order: topmost band first, owned windows above their owners.
void NormalizeZOrder() {
  auto& s = S();
  auto& z = s.TopLevels;
  // Owned windows of topmost owners are topmost themselves.
  for (HWND h : z) {
    Wnd* w = FindQuiet(h);
    for (Wnd* o = w ? FindQuiet(w->Owner) : nullptr; o; o = FindQuiet(o->Owner))
      if (o->ExStyle & WS_EX_TOPMOST) w->ExStyle |= WS_EX_TOPMOST;
  }
  // stable_partition moves topmost windows to the front and keeps the order within each band.
  std::stable_partition(z.begin(), z.end(), [](HWND h) {
    Wnd* w = FindQuiet(h);
    return w && (w->ExStyle & WS_EX_TOPMOST);
  });
  // Bubble pass: each round moves at most one owned window from behind its owner to just in front
  // of it, then starts over, with z.size() + 1 rounds as the bound. Example: [A, B], where A owns
  // B, becomes [B, A].
  for (size_t pass = 0; pass < z.size() + 1; ++pass) {
    bool moved = false;
    for (size_t i = 0; i < z.size() && !moved; ++i) {
      Wnd* w = FindQuiet(z[i]);
      if (!w || !w->Owner) continue;
      auto oi = std::find(z.begin(), z.end(), w->Owner);
      if (oi == z.end()) continue;
      size_t o = size_t(oi - z.begin());
      if (o < i) {  // owner in front of the owned window
        HWND h = z[i];
        z.erase(z.begin() + Integer(i));
        z.insert(z.begin() + Integer(o), h);
        moved = true;
      }
    }
    if (!moved) break;
  }
}

// Depth-first over the top-level list, so windows owned by owned windows are included; the
// duplicate check also stops any revisit.
void CollectOwned(HWND owner, std::vector<HWND>& out) {
  for (HWND h : S().TopLevels) {
    Wnd* w = FindQuiet(h);
    if (w && w->Owner == owner && std::find(out.begin(), out.end(), h) == out.end()) {
      out.push_back(h);
      CollectOwned(h, out);
    }
  }
}

// Removes the window from the z-order, reinserts it according to the insert-after value while
// adjusting its topmost bit, and then restores the band and owner rules.
void PlaceTopLevel(Wnd& w, HWND after, bool withOwned) {
  auto& z = S().TopLevels;
  HWND h = w.Handle;
  z.erase(std::remove(z.begin(), z.end(), h), z.end());
  size_t pos = 0;
  if (after == HWND_TOPMOST) {
    w.ExStyle |= WS_EX_TOPMOST;
    pos = 0;
  } else if (after == HWND_NOTOPMOST || after == HWND_TOP) {
    if (after == HWND_NOTOPMOST) w.ExStyle &= ~WS_EX_TOPMOST;
    pos = 0;
    // HWND_TOP and HWND_NOTOPMOST put a non-topmost window just behind the last topmost one; a
    // topmost window goes to the very front.
    if (!(w.ExStyle & WS_EX_TOPMOST))
      while (pos < z.size() && FindQuiet(z[pos]) && (FindQuiet(z[pos])->ExStyle & WS_EX_TOPMOST)) ++pos;
  } else if (after == HWND_BOTTOM) {
    w.ExStyle &= ~WS_EX_TOPMOST;
    pos = z.size();
  } else {
    auto it = std::find(z.begin(), z.end(), after);
    Wnd* a = FindQuiet(after);
    // An insert-after handle that is not a listed top-level window puts the window at the very
    // front; NormalizeZOrder then moves it behind the topmost band if it is not topmost.
    if (it == z.end() || !a) {
      pos = 0;
    } else {
      // Placed below a topmost window it joins the band; below another it leaves it.
      if (a->ExStyle & WS_EX_TOPMOST)
        w.ExStyle |= WS_EX_TOPMOST;
      else
        w.ExStyle &= ~WS_EX_TOPMOST;
      pos = size_t(it - z.begin()) + 1;
    }
  }
  z.insert(z.begin() + Integer(pos), h);
  // Owned windows found by CollectOwned are moved, in their current order, to the places just
  // before the owner, which is in front of it.
  if (withOwned) {
    std::vector<HWND> owned;
    CollectOwned(h, owned);
    // Keep their relative order, directly above the owner.
    std::vector<HWND> ordered;
    for (HWND x : z)
      if (std::find(owned.begin(), owned.end(), x) != owned.end()) ordered.push_back(x);
    for (HWND x : ordered) z.erase(std::remove(z.begin(), z.end(), x), z.end());
    auto oi = std::find(z.begin(), z.end(), h);
    z.insert(oi, ordered.begin(), ordered.end());
  }
  NormalizeZOrder();
}

// Children have no topmost band: all three front-like values mean front, and so does an unknown
// insert-after handle.
void PlaceChild(Wnd& parent, HWND h, HWND after) {
  auto& c = parent.Children;
  c.erase(std::remove(c.begin(), c.end(), h), c.end());
  if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
    c.insert(c.begin(), h);
  } else if (after == HWND_BOTTOM) {
    c.push_back(h);
  } else {
    auto it = std::find(c.begin(), c.end(), after);
    c.insert(it == c.end() ? c.begin() : it + 1, h);
  }
}

// Repaint what lies under a window's area in its tree (surface coordinates).
void ExposeInTree(const Wnd& w, const TRect& screen) {
  HWND top = TopOf(w.Handle);
  Wnd* t = FindQuiet(top);
  if (!t || t == &w) return;
  InvalidateTreeArea(top, Offset(screen, {-t->Rect.Left, -t->Rect.Top}));
}

TRect ScreenRectOf(const Wnd& w) {
  TPoint o = WindowOriginOnScreen(w);
  return Bounds(o.X, o.Y, w.Rect.Width(), w.Rect.Height());
}

// Runs only when the lost window was the active one. Activation passes to its owner if that owner
// is visible and not being destroyed; otherwise 0 is passed on.
void ActivateAfterLoss(HWND lost) {
  auto& s = S();
  if (s.Active != lost) return;
  Wnd* w = FindQuiet(lost);
  HWND next = 0;
  if (w && w->Owner) {
    Wnd* o = FindQuiet(w->Owner);
    if (o && Visible(*o) && !o->Destroying) next = o->Handle;
  }
  ActivateWindowInternal(next, WA_ACTIVE);
}

// Clears focus when it sits in the given window or in any descendant, so a hidden or disabled
// subtree keeps no focus.
void FocusLeaves(HWND tree) {
  auto& s = S();
  if (s.Focus && (s.Focus == tree || IsChild(tree, s.Focus))) SetFocus(0);
}

}  // namespace

HWND CreateWindowExW(DWORD exStyle, const UnicodeString& className, const UnicodeString& windowName, DWORD style,
                     Integer x, Integer y, Integer width, Integer height, HWND parent, void* param, WNDPROC proc) {
  auto& s = S();
  auto cit = s.Classes.find(className);
  if (cit == s.Classes.end()) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return 0;
  }
  // HWND_MESSAGE as the parent makes a message-only window with no parent, no screen area and no
  // surface.
  bool messageOnly = parent == HWND_MESSAGE;
  Wnd* pw = nullptr;
  if (parent && !messageOnly) {
    pw = Find(parent);
    if (!pw) return 0;
  }
  // WS_CHILD needs a real parent that is not message-only; without one the call fails with
  // ERROR_INVALID_PARAMETER.
  if ((style & WS_CHILD) && (!pw || pw->MessageOnly)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto w = std::make_unique<Wnd>();
  // Handles only count up, so a destroyed window's handle stays stale instead of naming a new
  // window.
  HWND h = s.NextHandle++;
  w->Handle = h;
  w->MessageOnly = messageOnly;
  // WS_VISIBLE is held back and applied by ShowWindow after WM_CREATE, WM_SIZE and WM_MOVE, so the
  // window is not shown before those run.
  w->Style = style & ~WS_VISIBLE;
  w->ExStyle = exStyle;
  w->ClassStyle = cit->second.Style;
  w->ClassCursor = cit->second.Cursor;
  w->ClassName = className;
  w->Text = windowName;
  // A procedure passed here overrides the class procedure for this window only.
  w->Proc = proc ? std::make_shared<WNDPROC>(std::move(proc)) : cit->second.Proc;
  width = std::max<Integer>(0, width);
  height = std::max<Integer>(0, height);
  w->Rect = messageOnly ? TRect{} : Bounds(x, y, width, height);
  w->ClientRect = Bounds(0, 0, w->Rect.Width(), w->Rect.Height());
  if (exStyle & WS_EX_LAYERED) w->Layer = LayerMode::None;
  Wnd* raw = w.get();
  s.Windows.emplace(h, std::move(w));
  // A new child goes to the front of its parent's children.
  if (pw && (style & WS_CHILD)) {
    raw->Parent = parent;
    pw->Children.insert(pw->Children.begin(), h);
    TreeChanged();
  } else if (!messageOnly) {
    // A non-child window given a parent is owned by that parent's top-level window, even when the
    // parent passed in is a child.
    if (pw) raw->Owner = TopOf(parent);
    PlaceTopLevel(*raw, HWND_TOP, false);
    // Without a surface the window is unwound entirely, and creation fails before any message is
    // sent.
    if (!ResizeSurface(*raw)) {
      DropWindowState(h);
      s.TopLevels.erase(std::remove(s.TopLevels.begin(), s.TopLevels.end(), h), s.TopLevels.end());
      if (raw->DC) DeleteDC(raw->DC);
      s.Windows.erase(h);
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return 0;
    }
  }
  struct CreateInfo {
    void* Param;
  } ci{param};
  // An answer of 0 to WM_NCCREATE aborts creation; if the handler already destroyed the window,
  // the existence check below returns 0 instead.
  if (!Deliver(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&ci)) && FindQuiet(h)) {
    DestroyWindow(h);
    return 0;
  }
  if (!FindQuiet(h)) return 0;
  if (!messageOnly) Notify(*FindQuiet(h), TWindowChange::Created);
  // WM_NCCALCSIZE is sent only after WM_NCCREATE has succeeded, and message-only windows get no
  // client computation at all.
  if (!messageOnly) RecalcClient(h);
  // An answer of -1 to WM_CREATE destroys the window and fails creation.
  if (Deliver(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(param)) == -1) {
    DestroyWindow(h);
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  raw = FindQuiet(h);
  if (!raw) return 0;
  if (!messageOnly) {
    // WM_SIZE carries the client size and WM_MOVE the client origin in parent or screen
    // coordinates; for example, Rect.Left 100 plus ClientRect.Left 4 gives 104.
    Deliver(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(raw->ClientRect.Width(), raw->ClientRect.Height()));
    raw = FindQuiet(h);
    if (raw)
      Deliver(h, WM_MOVE, 0, MAKELPARAM(raw->Rect.Left + raw->ClientRect.Left, raw->Rect.Top + raw->ClientRect.Top));
  }
  if ((style & WS_VISIBLE) && FindQuiet(h)) ShowWindow(h, SW_SHOW);
  // Any handler may have destroyed the window, so the handle is returned only if it still exists.
  return FindQuiet(h) ? h : 0;
}

bool IsWindow(HWND hwnd) { return FindQuiet(hwnd) != nullptr; }

bool DestroyWindow(HWND hwnd) {
  Wnd* w = Find(hwnd);
  if (!w) return false;
  // A second call made during destruction, for example from a handler, reports success without
  // starting again.
  if (w->Destroying) return true;
  w->Destroying = true;
  auto& s = S();
  // Owned top-level windows are destroyed before their owner.
  if (!w->Parent && !w->MessageOnly) {
    std::vector<HWND> owned;
    for (HWND h : s.TopLevels)
      if (Wnd* o = FindQuiet(h); o && o->Owner == hwnd) owned.push_back(h);
    for (HWND h : owned) DestroyWindow(h);
  }
  w = FindQuiet(hwnd);
  if (!w) return true;
  // Hiding first damages the screen and moves focus and activation away before WM_DESTROY is sent.
  if (!w->MessageOnly && (w->Style & WS_VISIBLE))
    SetWindowPos(hwnd, 0, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  Deliver(hwnd, WM_DESTROY, 0, 0);
  w = FindQuiet(hwnd);
  if (!w) return true;
  // Children are destroyed from a copy, because each destruction removes that child from this
  // list.
  std::vector<HWND> kids = w->Children;
  for (HWND k : kids) DestroyWindow(k);
  // WM_NCDESTROY is sent only after all children are gone.
  Deliver(hwnd, WM_NCDESTROY, 0, 0);
  w = FindQuiet(hwnd);
  if (!w) return true;
  DropWindowState(hwnd);
  if (w->Parent) {
    if (Wnd* p = FindQuiet(w->Parent)) {
      auto& c = p->Children;
      c.erase(std::remove(c.begin(), c.end(), hwnd), c.end());
    }
  } else {
    auto& z = s.TopLevels;
    z.erase(std::remove(z.begin(), z.end(), hwnd), z.end());
    // Any window that still names this one as its owner loses it, so no stale owner handle is left
    // behind.
    for (auto& [h, o] : s.Windows)
      if (o->Owner == hwnd) o->Owner = 0;
    Notify(*w, TWindowChange::Destroyed);
  }
  if (w->Region) DeleteObject(w->Region);
  if (w->Update) DeleteObject(w->Update);
  if (w->ChildClip) DeleteObject(w->ChildClip);
  FreeSurface(*w);
  // Erasing frees the Wnd, so w must not be used after this line.
  s.Windows.erase(hwnd);
  TreeChanged();
  return true;
}

HWND AllocateHWnd(TWndMethod method) {
  auto& s = S();
  static const UnicodeString kClass = u"TPUtilWindow";
  // The utility class is registered on first use and kept from then on.
  if (!s.Classes.count(kClass)) {
    WNDCLASSW wc;
    wc.lpszClassName = kClass;
    RegisterClassW(wc);
  }
  // The method takes over once the window exists, so it never sees the
  // creation messages.
  HWND h = CreateWindowExW(WS_EX_TOOLWINDOW, kClass, u"", WS_POPUP, 0, 0, 0, 0, HWND_MESSAGE, nullptr);
  if (h && method) SetWindowProc(h, MakeWndProc(std::move(method)));
  return h;
}

// Wraps a method that takes a TMessage as a procedure; Result starts at 0, so a method that sets
// nothing answers 0.
WNDPROC MakeWndProc(TWndMethod method) {
  return [m = std::move(method)](HWND, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
    TMessage message{msg, wp, lp, 0};
    m(message);
    return message.Result;
  };
}

void DeallocateHWnd(HWND hwnd) {
  if (IsWindow(hwnd)) DestroyWindow(hwnd);
}

// Returns a copy of the old procedure for chaining through CallWindowProcW; a null new procedure
// installs DefWindowProcW.
WNDPROC SetWindowProc(HWND hwnd, WNDPROC proc) {
  Wnd* w = Find(hwnd);
  if (!w) return nullptr;
  WNDPROC old = *w->Proc;
  w->Proc = std::make_shared<WNDPROC>(proc ? std::move(proc) : WNDPROC(DefWindowProcW));
  return old;
}

LRESULT CallWindowProcW(const WNDPROC& proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // An empty procedure falls back to DefWindowProcW.
  return proc ? proc(hwnd, msg, wParam, lParam) : DefWindowProcW(hwnd, msg, wParam, lParam);
}

// --- Tree ------------------------------------------------------------------------------------

HWND GetParent(HWND hwnd) {
  Wnd* w = Find(hwnd);
  if (!w) return 0;
  // For a top-level window this is its owner, so 0 means the window has neither parent nor owner.
  return w->Parent ? w->Parent : w->Owner;
}

HWND GetAncestorRoot(HWND hwnd) { return TopOf(hwnd); }

HWND GetWindowOwner(HWND hwnd) {
  Wnd* w = Find(hwnd);
  return w ? w->Owner : 0;
}

// True for any descendant, not only direct children; a window is not its own child.
bool IsChild(HWND parent, HWND hwnd) {
  Wnd* w = FindQuiet(hwnd);
  while (w && w->Parent) {
    if (w->Parent == parent) return true;
    w = FindQuiet(w->Parent);
  }
  return false;
}

HWND SetParent(HWND hwnd, HWND newParent) {
  auto& s = S();
  Wnd* w = Find(hwnd);
  if (!w || w->MessageOnly) return 0;
  Wnd* np = newParent ? Find(newParent) : nullptr;
  // Refuses to make a window its own parent or a child of one of its descendants, either of which
  // would form a cycle in the tree.
  if (newParent && (!np || np->MessageOnly || newParent == hwnd || IsChild(hwnd, newParent))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  HWND old = w->Parent;
  bool vis = Visible(*w);
  // The screen rectangle is taken before unlinking, so the window keeps its place on screen and
  // its Rect is re-expressed against the new parent's client origin. Example: screen position
  // (300, 200) under a client origin of (110, 74) becomes Rect.Left/Top (190, 126).
  TRect screen = ScreenRectOf(*w);
  if (vis) {
    if (w->Parent)
      ExposeInTree(*w, screen);
    else
      DamageWindow(*w);
  }
  // Unlink.
  if (w->Parent) {
    if (Wnd* p = FindQuiet(w->Parent))
      p->Children.erase(std::remove(p->Children.begin(), p->Children.end(), hwnd), p->Children.end());
  } else {
    s.TopLevels.erase(std::remove(s.TopLevels.begin(), s.TopLevels.end(), hwnd), s.TopLevels.end());
    // Leaving the top level drops the surface and every DC on it, and the observer is told
    // Destroyed.
    FreeSurface(*w);
    Notify(*w, TWindowChange::Destroyed);  // no longer top-level
  }
  if (np) {
    TPoint o = ClientOriginOnScreen(*np);
    w->Parent = newParent;
    w->Owner = 0;
    // Becoming a child swaps WS_POPUP for WS_CHILD and drops any owner.
    w->Style = (w->Style & ~WS_POPUP) | WS_CHILD;
    w->Rect = Offset(screen, {-o.X, -o.Y});
    np->Children.insert(np->Children.begin(), hwnd);
  } else {
    w->Parent = 0;
    w->Style = (w->Style & ~WS_CHILD);
    w->Rect = screen;
    PlaceTopLevel(*w, HWND_TOP, false);
    ResizeSurface(*w);
    Notify(*w, TWindowChange::Created);
  }
  // Any reparenting makes the cached clips stale.
  TreeChanged();
  w = FindQuiet(hwnd);
  if (w && Visible(*w)) {
    if (w->Parent) {
      ExposeInTree(*w, ScreenRectOf(*w));
    } else {
      // A new top-level window has a fresh surface, so its whole client area is invalidated with
      // erase.
      InvalidateClient(*w, nullptr, true);
      DamageWindow(*w);
    }
  }
  return old;
}

std::vector<HWND> GetChildWindows(HWND hwnd) {
  Wnd* w = Find(hwnd);
  return w ? w->Children : std::vector<HWND>{};
}

std::vector<HWND> GetTopLevelWindows() { return S().TopLevels; }

UnicodeString GetClassNameW(HWND hwnd) {
  Wnd* w = Find(hwnd);
  return w ? w->ClassName : UnicodeString();
}

HWND FindWindowW(const UnicodeString& className, const UnicodeString& windowName) {
  for (HWND h : S().TopLevels) {
    Wnd* w = FindQuiet(h);
    // An empty class or title matches anything; top-level windows are searched front to back, and
    // the first match wins.
    if (w && (className.empty() || w->ClassName == className) && (windowName.empty() || w->Text == windowName))
      return h;
  }
  return 0;
}

intptr_t GetWindowLongPtrW(HWND hwnd, int index) {
  Wnd* w = Find(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWL_STYLE:
      return intptr_t(w->Style);
    case GWL_EXSTYLE:
      return intptr_t(w->ExStyle);
    case GWLP_USERDATA:
      return w->UserData;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
  }
}

intptr_t SetWindowLongPtrW(HWND hwnd, int index, intptr_t value) {
  Wnd* w = Find(hwnd);
  if (!w) return 0;
  intptr_t old = 0;
  switch (index) {
    case GWL_STYLE:
      old = intptr_t(w->Style);
      // Visibility and the child bit change only through their own calls.
      w->Style = (DWORD(value) & ~(WS_VISIBLE | WS_CHILD)) | (w->Style & (WS_VISIBLE | WS_CHILD));
      TreeChanged();
      break;
    case GWL_EXSTYLE:
      old = intptr_t(w->ExStyle);
      w->ExStyle = DWORD(value);
      // Clearing WS_EX_LAYERED leaves layered mode, and the client area is repainted, since the
      // surface may hold UpdateLayeredWindow's pixels.
      if (!(w->ExStyle & WS_EX_LAYERED) && w->Layer != LayerMode::None) {
        w->Layer = LayerMode::None;
        InvalidateClient(*w, nullptr, true);
        DamageWindow(*w);
      }
      // The observer hears of a shape change whenever the layered bit flips, in either direction.
      if ((DWORD(old) ^ w->ExStyle) & WS_EX_LAYERED) Notify(*w, TWindowChange::Shape);
      // A topmost flip on a top-level window re-sorts the bands. Clearing the bit moves the window
      // behind the topmost band through stable_partition, unless a topmost owner sets it again.
      if (!w->Parent && !w->MessageOnly && ((DWORD(old) ^ w->ExStyle) & WS_EX_TOPMOST)) {
        NormalizeZOrder();
        DamageWindow(*w);
        Notify(*w, TWindowChange::Restacked);
      }
      break;
    case GWLP_USERDATA:
      old = w->UserData;
      w->UserData = value;
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
  }
  return old;
}

bool SetWindowTextW(HWND hwnd, const UnicodeString& text) {
  if (!Find(hwnd)) return false;
  // The text reaches the window only through its WM_SETTEXT handler, and a zero answer counts as
  // failure.
  return SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(&text)) != 0;
}

UnicodeString GetWindowTextW(HWND hwnd) {
  Wnd* w = Find(hwnd);
  return w ? w->Text : UnicodeString();
}

// --- Geometry ----------------------------------------------------------------------------------

bool GetWindowRect(HWND hwnd, TRect* r) {
  Wnd* w = Find(hwnd);
  if (!w || !r) return false;
  *r = ScreenRectOf(*w);
  return true;
}

bool GetClientRect(HWND hwnd, TRect* r) {
  Wnd* w = Find(hwnd);
  if (!w || !r) return false;
  *r = {0, 0, w->ClientRect.Width(), w->ClientRect.Height()};
  return true;
}

bool ClientToScreen(HWND hwnd, TPoint* p) {
  Wnd* w = Find(hwnd);
  if (!w || !p) return false;
  TPoint o = ClientOriginOnScreen(*w);
  p->X += o.X;
  p->Y += o.Y;
  return true;
}

bool ScreenToClient(HWND hwnd, TPoint* p) {
  Wnd* w = Find(hwnd);
  if (!w || !p) return false;
  TPoint o = ClientOriginOnScreen(*w);
  p->X -= o.X;
  p->Y -= o.Y;
  return true;
}

// A 0 handle stands for the screen. The return value packs the X and Y shift: going from a client
// origin of (110, 74) to one of (10, 20) shifts by (100, 54), returned as MAKELPARAM(100, 54).
Integer MapWindowPoints(HWND from, HWND to, TPoint* points, UINT count) {
  TPoint a, b;
  if (from) {
    Wnd* w = Find(from);
    if (!w) return 0;
    a = ClientOriginOnScreen(*w);
  }
  if (to) {
    Wnd* w = Find(to);
    if (!w) return 0;
    b = ClientOriginOnScreen(*w);
  }
  for (UINT i = 0; i < count; ++i) {
    points[i].X += a.X - b.X;
    points[i].Y += a.Y - b.Y;
  }
  return MAKELPARAM(a.X - b.X, a.Y - b.Y);
}

bool SetWindowPos(HWND hwnd, HWND insertAfter, Integer x, Integer y, Integer cx, Integer cy, UINT flags) {
  Wnd* w = Find(hwnd);
  if (!w) return false;
  // Message-only windows have no geometry, so the call succeeds without sending anything.
  if (w->MessageOnly) return true;
  WINDOWPOS wp{hwnd, insertAfter, x, y, cx, cy, flags};
  if (flags & SWP_NOMOVE) wp.x = w->Rect.Left, wp.y = w->Rect.Top;
  if (flags & SWP_NOSIZE) wp.cx = w->Rect.Width(), wp.cy = w->Rect.Height();
  if (!(flags & SWP_NOSENDCHANGING)) {
    Deliver(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
    w = FindQuiet(hwnd);
    if (!w) return false;
  }
  // The flags are read back from wp, so a WM_WINDOWPOSCHANGING handler can change them along with
  // the rectangle.
  flags = wp.flags;
  // Negative sizes, whether from the caller or from a handler, become 0.
  wp.cx = std::max<Integer>(0, wp.cx);
  wp.cy = std::max<Integer>(0, wp.cy);
  TRect oldRect = w->Rect;
  TRect newRect = Bounds(wp.x, wp.y, wp.cx, wp.cy);
  bool moved = newRect.Left != oldRect.Left || newRect.Top != oldRect.Top;
  bool sized = newRect.Width() != oldRect.Width() || newRect.Height() != oldRect.Height();
  bool wasVisible = Visible(*w);
  bool top = IsTopLevel(*w);
  // Show and hide act only when WS_VISIBLE actually changes.
  bool show = (flags & SWP_SHOWWINDOW) && !(w->Style & WS_VISIBLE);
  bool hide = (flags & SWP_HIDEWINDOW) && (w->Style & WS_VISIBLE);
  bool zchange = !(flags & SWP_NOZORDER);

  // The old area is damaged before Rect changes, so whatever the window covered repaints.
  if (wasVisible && (moved || sized || hide || zchange)) {
    if (top)
      DamageWindow(*w);
    else
      ExposeInTree(*w, ScreenRectOf(*w));
  }
  w->Rect = newRect;
  if (zchange) {
    if (top)
      PlaceTopLevel(*w, insertAfter, !(flags & SWP_NOOWNERZORDER));
    else if (Wnd* p = FindQuiet(w->Parent))
      PlaceChild(*p, hwnd, insertAfter);
  }
  if (show) w->Style |= WS_VISIBLE;
  if (hide) w->Style &= ~WS_VISIBLE;
  // Kept clips are in surface coordinates: a top-level window's place,
  // stacking or visibility changes none (its size changes them through
  // RecalcClient).
  if (!top && (moved || sized || show || hide || zchange)) TreeChanged();
  bool surfaceOk = true;
  // A size change or SWP_FRAMECHANGED recomputes the client area; a frame change without a resize
  // repaints the whole client area.
  if (sized || (flags & SWP_FRAMECHANGED)) {
    RecalcClient(hwnd);
    w = FindQuiet(hwnd);
    if (!w) return false;
    // If the surface resize fails, the old surface stays and the call still runs to the end, then
    // returns false with ERROR_NOT_ENOUGH_MEMORY.
    if (top) surfaceOk = ResizeSurface(*w);
    if (!sized) InvalidateClient(*w, nullptr, true);
  }
  if (show && w->HasFrame()) w->FrameDirty = true;
  bool nowVisible = Visible(*w);
  if (nowVisible && (moved || sized || show || zchange)) {
    if (top) {
      // A window coming on screen paints whole, children included: those
      // made while it was hidden have never painted.
      if (show)
        InvalidateTreeArea(hwnd, Bounds(0, 0, w->Rect.Width(), w->Rect.Height()));
      else if (sized)
        InvalidateClient(*w, nullptr, true);
      DamageWindow(*w);
    } else {
      // The window and what overlaps it repaint at the new place.
      ExposeInTree(*w, ScreenRectOf(*w));
    }
  }
  // Hiding takes focus out of the window's subtree and, for a top-level window, passes activation
  // on.
  if (hide) {
    FocusLeaves(hwnd);
    if (top) ActivateAfterLoss(hwnd);
  }
  w = FindQuiet(hwnd);
  if (!w) return true;
  // Activation needs all of these: a visible top-level window, no SWP_NOACTIVATE, a show or
  // restack, no WS_EX_NOACTIVATE, and a window that is not already active.
  if (top && nowVisible && !(flags & SWP_NOACTIVATE) && (show || zchange) && !(w->ExStyle & WS_EX_NOACTIVATE) &&
      S().Active != hwnd)
    SetActiveWindow(hwnd);
  if (top) {
    if (moved) Notify(*w, TWindowChange::Moved);
    if (sized) Notify(*w, TWindowChange::Resized);
    if (zchange) Notify(*w, TWindowChange::Restacked);
    if (show) Notify(*w, TWindowChange::Shown);
    if (hide) Notify(*w, TWindowChange::Hidden);
  }
  // WM_WINDOWPOSCHANGED reports what actually happened: a window that did not move or resize gets
  // SWP_NOMOVE or SWP_NOSIZE even if the caller did not pass them.
  if (!moved) flags |= SWP_NOMOVE;
  if (!sized) flags |= SWP_NOSIZE;
  WINDOWPOS done{hwnd, insertAfter, newRect.Left, newRect.Top, newRect.Width(), newRect.Height(), flags};
  Deliver(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&done));
  if (!surfaceOk) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return surfaceOk;
}

bool MoveWindow(HWND hwnd, Integer x, Integer y, Integer width, Integer height, bool repaint) {
  return SetWindowPos(hwnd, 0, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

namespace {

// WM_SHOWWINDOW with wParam 0 goes out before the window is hidden; why is 0 or SW_PARENTCLOSING.
void HideWindow(HWND hwnd, LPARAM why) {
  Deliver(hwnd, WM_SHOWWINDOW, 0, why);
  SetWindowPos(hwnd, 0, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A minimized window's owned windows are out of sight with it, and come back
// with it (not those hidden meanwhile).
void ShowOwned(HWND owner, bool show) {
  std::vector<HWND> owned;
  CollectOwned(owner, owned);
  for (HWND h : owned) {
    Wnd* o = FindQuiet(h);
    if (!o) continue;
    if (!show && (o->Style & WS_VISIBLE)) {
      // Marked so that a later restore re-shows only the windows this minimize hid.
      o->HiddenWithOwner = true;
      HideWindow(h, SW_PARENTCLOSING);
    } else if (show && o->HiddenWithOwner) {
      o->HiddenWithOwner = false;
      Deliver(h, WM_SHOWWINDOW, 1, SW_PARENTOPENING);
      if (FindQuiet(h))
        SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
  }
}

}  // namespace

bool ShowWindow(HWND hwnd, int cmd) {
  Wnd* w = Find(hwnd);
  if (!w) return false;
  bool was = (w->Style & WS_VISIBLE) != 0;
  // Message-only windows cannot be shown, so the call just reports the unchanged state.
  if (w->MessageOnly) return was;
  if (cmd == SW_MINIMIZE) {
    // Minimizing twice does nothing; the first minimize records whether the window was maximized.
    if (w->Style & WS_MINIMIZE) return was;
    w->RestoreMaximized = (w->Style & WS_MAXIMIZE) != 0;
    w->Style = (w->Style & ~WS_MAXIMIZE) | WS_MINIMIZE;
    ShowOwned(hwnd, false);
    // Like every branch here, this returns the visibility from before the call.
    if (was && FindQuiet(hwnd)) HideWindow(hwnd, 0);
    return was;
  }
  // Any command other than minimize detaches the window from its owner's restore.
  w->HiddenWithOwner = false;
  if (cmd == SW_HIDE) {
    if (!was) return false;
    HideWindow(hwnd, 0);
    return true;
  }
  bool restore = (w->Style & WS_MINIMIZE) != 0;
  // Example: a window minimized while maximized and then given SW_RESTORE keeps zoomed = true,
  // while SW_RESTORE on a window that is not minimized clears maximize. Only the style bits change
  // here; the rectangle is left as it is.
  bool zoomed = restore ? w->RestoreMaximized : (w->Style & WS_MAXIMIZE) != 0;
  if (cmd == SW_SHOWMAXIMIZED)
    zoomed = true;
  else if (cmd == SW_SHOWNORMAL || (cmd == SW_RESTORE && !restore))
    zoomed = false;
  w->Style = (w->Style & ~(WS_MINIMIZE | WS_MAXIMIZE)) | (zoomed ? WS_MAXIMIZE : 0);
  // SW_SHOWNOACTIVATE and SW_SHOWNA do not activate; SW_MAXIMIZE equals SW_SHOWMAXIMIZED, so it
  // does.
  bool activate = cmd == SW_SHOW || cmd == SW_SHOWNORMAL || cmd == SW_RESTORE || cmd == SW_SHOWMAXIMIZED;
  if (!was) Deliver(hwnd, WM_SHOWWINDOW, 1, 0);
  if (!FindQuiet(hwnd)) return was;
  // Showing a hidden window brings it to the front of its band; without
  // activation a window already shown keeps its place.
  UINT f = SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE;
  if (!activate) f |= SWP_NOACTIVATE | (was ? SWP_NOZORDER : 0);
  SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, f);
  // Owned windows come back only after their owner is shown again.
  if (restore && FindQuiet(hwnd)) ShowOwned(hwnd, true);
  return was;
}

bool IsIconic(HWND hwnd) {
  Wnd* w = FindQuiet(hwnd);
  return w && (w->Style & WS_MINIMIZE);
}

bool IsZoomed(HWND hwnd) {
  Wnd* w = FindQuiet(hwnd);
  return w && (w->Style & WS_MAXIMIZE);
}

bool IsWindowVisible(HWND hwnd) {
  Wnd* w = FindQuiet(hwnd);
  return w && Visible(*w);
}

bool EnableWindow(HWND hwnd, bool enable) {
  Wnd* w = Find(hwnd);
  if (!w) return false;
  bool wasDisabled = (w->Style & WS_DISABLED) != 0;
  // If nothing changes, no WM_ENABLE is sent; the return value is the previous disabled state.
  if (wasDisabled == !enable) return wasDisabled;
  if (enable) {
    w->Style &= ~WS_DISABLED;
  } else {
    w->Style |= WS_DISABLED;
    // Disabling takes focus away from the subtree and releases any capture this window holds.
    FocusLeaves(hwnd);
    if (S().Capture == hwnd) ReleaseCapture();
  }
  Deliver(hwnd, WM_ENABLE, enable ? 1 : 0, 0);
  return wasDisabled;
}

bool IsWindowEnabled(HWND hwnd) {
  Wnd* w = FindQuiet(hwnd);
  return w && !(w->Style & WS_DISABLED);
}

bool BringWindowToTop(HWND hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

// --- Deferred positioning -------------------------------------------------------------------------

HDWP BeginDeferWindowPos(Integer count) {
  if (count < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto& s = S();
  HDWP h = s.NextDefer++;
  // The reservation is capped at 1024 entries, so a huge count does not allocate up front; each
  // call gives a new batch handle.
  s.Defers[h].reserve(size_t(std::min<Integer>(count, 1024)));
  return h;
}

HDWP DeferWindowPos(HDWP info, HWND hwnd, HWND insertAfter, Integer x, Integer y, Integer cx, Integer cy, UINT flags) {
  auto& s = S();
  auto it = s.Defers.find(info);
  if (it == s.Defers.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (!Find(hwnd)) {
    s.Defers.erase(it);  // the whole batch is abandoned, as the caller cannot end it
    return 0;
  }
  // A window deferred twice keeps the slot of its first entry, but the later values replace the
  // earlier ones.
  for (auto& e : it->second)
    if (e.Window == hwnd) {
      e = {hwnd, insertAfter, x, y, cx, cy, flags};
      return info;
    }
  it->second.push_back({hwnd, insertAfter, x, y, cx, cy, flags});
  return info;
}

bool EndDeferWindowPos(HDWP info) {
  auto& s = S();
  auto it = s.Defers.find(info);
  if (it == s.Defers.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  // The batch is moved out and removed before it is applied, so handlers running inside
  // SetWindowPos cannot extend or end it. Entries apply in the order they were first deferred, and
  // windows destroyed since then are skipped.
  std::vector<DeferEntry> entries = std::move(it->second);
  s.Defers.erase(it);
  for (const auto& e : entries)
    if (IsWindow(e.Window)) SetWindowPos(e.Window, e.After, e.X, e.Y, e.CX, e.CY, e.Flags);
  // Returns true even when one of the SetWindowPos calls failed.
  return true;
}

// --- Regions ----------------------------------------------------------------------------------------

int SetWindowRgn(HWND hwnd, HRGN rgn, bool redraw) {
  Wnd* w = Find(hwnd);
  if (!w) return 0;
  if (rgn && GetObjectType(rgn) != OBJ_REGION) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  bool vis = Visible(*w) && !w->MessageOnly;
  // The old shape is damaged before the region changes, so areas the new region leaves out
  // repaint.
  if (vis) {
    if (IsTopLevel(*w))
      DamageWindow(*w);
    else
      ExposeInTree(*w, ScreenRectOf(*w));
  }
  // The window takes ownership of rgn and deletes the previous region; a null rgn removes the
  // shape.
  if (w->Region) DeleteObject(w->Region);
  w->Region = rgn;
  w->RegionRects.clear();
  TreeChanged();
  if (rgn) {
    // Size query, then fill: the first call returns the byte count, and the rectangles are read as
    // TRect records from the buffer only when the second call returns that same count.
    DWORD n = GetRegionData(rgn, 0, nullptr);
    std::vector<char> buf(n);
    if (n && GetRegionData(rgn, n, reinterpret_cast<RGNDATA*>(buf.data())) == n) {
      auto* data = reinterpret_cast<RGNDATA*>(buf.data());
      const char* p = data->Buffer;
      for (DWORD i = 0; i < data->rdh.nCount; ++i) {
        TRect r;
        std::memcpy(&r, p + i * sizeof(TRect), sizeof(TRect));
        w->RegionRects.push_back(r);
      }
    }
  }
  if (vis && redraw) InvalidateClient(*w, nullptr, true);
  Notify(*w, TWindowChange::Shape);
  return 1;
}

int GetWindowRgn(HWND hwnd, HRGN rgn) {
  Wnd* w = Find(hwnd);
  if (!w) return ERROR;
  if (!w->Region) return ERROR;
  // Copies into the caller's region; the window keeps its own.
  return CombineRgn(rgn, w->Region, 0, RGN_COPY);
}

// --- Layered windows ----------------------------------------------------------------------------------

bool UpdateLayeredWindow(HWND hwnd, HDC, const TPoint* dst, const TSize* size, HDC src, const TPoint* srcPos,
                         COLORREF key, const BLENDFUNCTION* blend, DWORD flags) {
  Wnd* w = Find(hwnd);
  if (!w) return false;
  // Per-pixel updates need a layered top-level window that is not in attributes mode; colour-keyed
  // updates are refused.
  if (!(w->ExStyle & WS_EX_LAYERED) || w->Parent || w->MessageOnly || w->Layer == LayerMode::Attributes ||
      (flags & ULW_COLORKEY)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  (void)key;
  TRect r = w->Rect;
  // dst moves the window while keeping its size, and size then sets the extent from the new
  // top-left.
  if (dst) r = Bounds(dst->X, dst->Y, r.Width(), r.Height());
  if (size) {
    if (size->cx < 0 || size->cy < 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return false;
    }
    r.Right = r.Left + size->cx;
    r.Bottom = r.Top + size->cy;
  }
  if (src && GetObjectType(src) != OBJ_MEMDC && GetObjectType(src) != OBJ_DC) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  // Geometry changes go through SetWindowPos, so messages, damage and the surface resize happen as
  // for any other move.
  if (r != w->Rect) {
    SetWindowPos(hwnd, 0, r.Left, r.Top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    w = FindQuiet(hwnd);
    if (!w) return false;
  }
  w->Layer = LayerMode::PerPixel;
  w->LayerAlpha = blend ? blend->SourceConstantAlpha : 255;
  w->LayerFlags = flags;
  if (src) {
    TPoint sp = srcPos ? *srcPos : TPoint{};
    // The surface must match the possibly new size before the source pixels are copied to its
    // top-left corner.
    if (!ResizeSurface(*w)) return false;
    // Copy the pixels as they are (alpha included) into the window's surface.
    if (!BitBlt(w->DC, 0, 0, r.Width(), r.Height(), src, sp.X, sp.Y, SRCCOPY)) return false;
    // ULW_OPAQUE sets the alpha byte to 0xFF across the logical size only, not the whole stride.
    if (flags & ULW_OPAQUE)
      for (Integer y = 0; y < w->SurfaceH; ++y) {
        uint32_t* row = w->Bits + size_t(y) * size_t(w->SurfaceStride);
        for (Integer x = 0; x < w->SurfaceW; ++x) row[x] |= 0xFF000000u;
      }
  }
  // Any pending invalid area is dropped, since the caller's pixels now stand for the content.
  if (w->Update) {
    DeleteObject(w->Update);
    w->Update = 0;
  }
  DamageWindow(*w);
  Notify(*w, TWindowChange::Shape);
  return true;
}

bool SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags) {
  Wnd* w = Find(hwnd);
  if (!w) return false;
  if (!(w->ExStyle & WS_EX_LAYERED) || w->Parent || w->MessageOnly) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  bool wasPerPixel = w->Layer == LayerMode::PerPixel;
  w->Layer = LayerMode::Attributes;
  // Only the colour's low 24 bits are kept, and only LWA_ALPHA and LWA_COLORKEY of the flags.
  w->LayerKey = key & 0xFFFFFF;
  w->LayerAlpha = alpha;
  w->LayerFlags = flags & (LWA_ALPHA | LWA_COLORKEY);
  // Leaving per-pixel mode repaints the client area, because the surface still holds the caller's
  // pixels.
  if (wasPerPixel) InvalidateClient(*w, nullptr, true);
  DamageWindow(*w);
  Notify(*w, TWindowChange::Shape);
  return true;
}

bool GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, BYTE* alpha, DWORD* flags) {
  Wnd* w = Find(hwnd);
  // Fails for any window not in attributes mode, per-pixel windows included.
  if (!w || w->Layer != LayerMode::Attributes) return false;
  if (key) *key = w->LayerKey;
  if (alpha) *alpha = w->LayerAlpha;
  if (flags) *flags = w->LayerFlags;
  return true;
}

}  // namespace kestrane
