// Input: hit testing, mouse and keyboard delivery, double clicks, capture,
// focus and activation, mouse-leave tracking, cursors, the system's own move
// and size loop, monitors and metrics.

#include <algorithm>
#include <cstdlib>

#include "platform/rtl/OSProfile.h"
#include "platform/win/WinInternal.h"

namespace kestrane {

using namespace win;

namespace {

// Result of a hit test: the window under a point and the code it answered to WM_NCHITTEST. The
// default (Window 0, HTNOWHERE) means nothing was hit, and callers test `Window` to tell.
struct Hit {
  HWND Window = 0;
  LRESULT Code = HTNOWHERE;
};

// A window with no region accepts every point of its rectangle. The region is in window
// coordinates, so the screen point is shifted by the window's screen origin before the test.
bool InRegion(const Wnd& w, TPoint screen) {
  if (!w.Region) return true;
  TPoint o = WindowOriginOnScreen(w);
  return PtInRegion(w.Region, screen.X - o.X, screen.Y - o.Y);
}

// The window's rectangle placed at its screen origin, keeping its size.
TRect ScreenRect(const Wnd& w) {
  TPoint o = WindowOriginOnScreen(w);
  return Bounds(o.X, o.Y, w.Rect.Width(), w.Rect.Height());
}

// Children front to back, then the window itself; HTTRANSPARENT passes on.
Hit HitIn(HWND h, TPoint p) {
  Wnd* w = FindQuiet(h);
  if (!w) return {};
  TPoint co = ClientOriginOnScreen(*w);
  // The client rectangle moved so its top-left sits at the client origin on screen. Children are
  // searched only when the point is inside it, so a point on a frame or caption never reaches a
  // child.
  TRect client = Offset(w->ClientRect, {co.X - w->ClientRect.Left, co.Y - w->ClientRect.Top});
  if (client.Contains(p)) {
    // The list is copied because WM_NCHITTEST, sent during the recursion, runs window code that
    // may add or remove children.
    std::vector<HWND> kids = w->Children;
    for (HWND k : kids) {
      Wnd* c = FindQuiet(k);
      // Hidden and disabled children are skipped, so the point falls through to the next sibling
      // or to this window.
      if (!c || !(c->Style & WS_VISIBLE) || (c->Style & WS_DISABLED)) continue;
      if (!ScreenRect(*c).Contains(p) || !InRegion(*c, p)) continue;
      Hit r = HitIn(k, p);
      if (r.Window) return r;
    }
  }
  // The window may have been destroyed by code run while its children answered WM_NCHITTEST.
  if (!IsWindow(h)) return {};
  // A disabled window is not asked. It answers HTERROR, which the callers treat as hit but not to
  // be given mouse messages.
  if (FindQuiet(h)->Style & WS_DISABLED) return {h, HTERROR};
  LRESULT code = Deliver(h, WM_NCHITTEST, 0, PointToLParam(p));
  // An empty Hit (for HTTRANSPARENT, or when the window was destroyed while answering) makes the
  // caller go on to the next window beneath.
  if (code == HTTRANSPARENT || !IsWindow(h)) return {};
  return {h, code};
}

// Top-level windows are tried from the front of TopLevels, which is the topmost. The list is
// copied because hit testing runs window code.
Hit HitTest(TPoint p) {
  std::vector<HWND> tops = S().TopLevels;
  for (HWND t : tops) {
    Wnd* w = FindQuiet(t);
    if (!w || !(w->Style & WS_VISIBLE)) continue;
    if (!w->Rect.Contains(p) || !InRegion(*w, p)) continue;
    // A per-pixel layered window lets clicks through where it is fully transparent.
    if (w->Layer == LayerMode::PerPixel && w->Bits) {
      Integer x = p.X - w->Rect.Left, y = p.Y - w->Rect.Top;
      // Example: a window with Left 100 and the point at X 130 reads column 30. Its pixel's top
      // byte is the alpha, and 0 skips the window. Points beyond the surface (when the surface is
      // smaller than the window) are not treated as transparent.
      if (x < w->SurfaceW && y < w->SurfaceH && (w->Bits[size_t(y) * w->SurfaceStride + x] >> 24) == 0) continue;
    }
    Hit r = HitIn(t, p);
    if (r.Window) return r;
  }
  return {};
}

// Builds the MK_ flags of mouse messages from Keys, where bit 0x80 marks a key or button held
// down.
WPARAM KeyFlags() {
  auto& s = S();
  WPARAM f = 0;
  if (s.Keys[VK_LBUTTON] & 0x80) f |= MK_LBUTTON;
  if (s.Keys[VK_RBUTTON] & 0x80) f |= MK_RBUTTON;
  if (s.Keys[VK_MBUTTON] & 0x80) f |= MK_MBUTTON;
  if (s.Keys[VK_SHIFT] & 0x80) f |= MK_SHIFT;
  if (s.Keys[VK_CONTROL] & 0x80) f |= MK_CONTROL;
  return f;
}

// The up message is taken as this value plus 1 and the double click as plus 2, both below.
UINT DownMessage(TMouseButton b) {
  switch (b) {
    case TMouseButton::mbRight:
      return WM_RBUTTONDOWN;
    case TMouseButton::mbMiddle:
      return WM_MBUTTONDOWN;
    default:
      return WM_LBUTTONDOWN;
  }
}

// The virtual key whose Keys entry records this button's state.
int ButtonKey(TMouseButton b) {
  switch (b) {
    case TMouseButton::mbRight:
      return VK_RBUTTON;
    case TMouseButton::mbMiddle:
      return VK_MBUTTON;
    default:
      return VK_LBUTTON;
  }
}

// Converts a screen point to the client coordinates of `h` and packs it for a mouse message's
// lParam.
LPARAM ClientPoint(HWND h, TPoint screen) {
  ScreenToClient(h, &screen);
  return PointToLParam(screen);
}

// The hit code goes in the low word and the triggering mouse message in the high word.
void SetCursorFor(HWND h, LRESULT code, UINT msg) { Deliver(h, WM_SETCURSOR, h, MAKELPARAM(int(code), int(msg))); }

// Posts WM_MOUSELEAVE to the tracked window once the cursor is no longer over it. Tracking is
// cleared first, so each TrackMouseEvent call yields at most one leave.
void LeaveCheck(HWND under) {
  auto& s = S();
  if (s.Tracking && s.Tracking != under) {
    HWND t = s.Tracking;
    s.Tracking = 0;
    PostMessageW(t, WM_MOUSELEAVE, 0, 0);
  }
}

// The system's move or size loop: the window follows the cursor.
void TrackStep() {
  auto& s = S();
  Wnd* w = FindQuiet(s.TrackWindow);
  if (!w) {
    s.TrackWindow = 0;
    return;
  }
  // Offsets are measured from the cursor where the loop began, not from the last step. Example:
  // TrackRect (100,100,400,300), start (120,110), cursor now (150,90) with HTCAPTION gives
  // (130,80,430,280).
  Integer dx = s.Cursor.X - s.TrackStart.X, dy = s.Cursor.Y - s.TrackStart.Y;
  TRect r = s.TrackRect;
  switch (s.TrackCode) {
    case HTCAPTION:
      r = Offset(r, {dx, dy});
      break;
    case HTLEFT:
      r.Left += dx;
      break;
    case HTRIGHT:
      r.Right += dx;
      break;
    case HTTOP:
      r.Top += dy;
      break;
    case HTBOTTOM:
      r.Bottom += dy;
      break;
    case HTTOPLEFT:
      r.Left += dx, r.Top += dy;
      break;
    case HTTOPRIGHT:
      r.Right += dx, r.Top += dy;
      break;
    case HTBOTTOMLEFT:
      r.Left += dx, r.Bottom += dy;
      break;
    case HTBOTTOMRIGHT:
      r.Right += dx, r.Bottom += dy;
      break;
    default:
      break;
  }
  // Only sizing is limited. The minimum comes from WM_GETMINMAXINFO, never below 1, and the clamp
  // keeps the edge that is not being dragged. Example: Left 100, Right 400, min width 150, HTLEFT
  // with dx +300 gives Left 400 and width 0; Left has moved, so Left becomes 400 - 150 = 250.
  if (s.TrackCode != HTCAPTION) {
    MINMAXINFO mm{};
    Deliver(s.TrackWindow, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mm));
    Integer minW = std::max<Integer>(mm.ptMinTrackSize.X, 1), minH = std::max<Integer>(mm.ptMinTrackSize.Y, 1);
    if (r.Width() < minW) {
      if (r.Left != s.TrackRect.Left)
        r.Left = r.Right - minW;
      else
        r.Right = r.Left + minW;
    }
    if (r.Height() < minH) {
      if (r.Top != s.TrackRect.Top)
        r.Top = r.Bottom - minH;
      else
        r.Bottom = r.Top + minH;
    }
  }
  // SWP_NOZORDER and SWP_NOACTIVATE let the loop move the window without restacking or activating
  // it.
  SetWindowPos(s.TrackWindow, 0, r.Left, r.Top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

void TrackEnd() {
  auto& s = S();
  HWND h = s.TrackWindow;
  // TrackWindow is cleared before any message goes out, so mouse input reached from the
  // WM_CAPTURECHANGED or WM_EXITSIZEMOVE handlers takes the normal path instead of moving the
  // window.
  s.TrackWindow = 0;
  if (s.Capture == h) ReleaseCapture();
  if (IsWindow(h)) Deliver(h, WM_EXITSIZEMOVE, 0, 0);
}

// Keys, wheel and text go to the focus window, or to the active window when no focus window
// exists. A result of 0 drops the input.
HWND KeyTarget() {
  auto& s = S();
  if (s.Focus && IsWindow(s.Focus)) return s.Focus;
  if (s.Active && IsWindow(s.Active)) return s.Active;
  return 0;
}

}  // namespace

namespace win {

// Active is set before the old window is told, so code run by its deactivation messages sees the
// new active window. Each later step checks again that `h` is still active, because those handlers
// may activate another window.
void ActivateWindowInternal(HWND h, WORD how) {
  auto& s = S();
  if (h == s.Active) return;
  HWND old = s.Active;
  // Capture held inside another top-level window is cancelled before that window loses activation.
  if (s.Capture && h && TopOf(s.Capture) != h && IsWindow(s.Capture)) Deliver(s.Capture, WM_CANCELMODE, 0, 0);
  s.Active = h;
  if (old && IsWindow(old)) {
    Deliver(old, WM_NCACTIVATE, 0, 0);
    Deliver(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), LPARAM(h));
    // Focus inside the deactivated window is removed, unless a handler has already activated
    // something else.
    if (s.Focus && (s.Focus == old || IsChild(old, s.Focus)) && s.Active == h) SetFocus(0);
  }
  if (h && IsWindow(h) && s.Active == h) {
    Wnd* w = FindQuiet(h);
    // The window is raised with SWP_NOACTIVATE so raising does not start another activation.
    if (w && !S().TopLevels.empty() && S().TopLevels.front() != h)
      SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (IsWindow(h) && s.Active == h) {
      Deliver(h, WM_NCACTIVATE, 1, 0);
      Deliver(h, WM_ACTIVATE, MAKEWPARAM(how, 0), LPARAM(old));
    }
  }
}

// Replays a move at the cursor's current position, so hit testing, cursor shape and leave tracking
// follow windows that changed beneath a still cursor.
void InputMouseMove() { TDesktop::Instance().MouseMove(S().Cursor.X, S().Cursor.Y); }

}  // namespace win

// --- Capture, focus, activation -----------------------------------------------------------------

HWND SetCapture(HWND hwnd) {
  auto& s = S();
  // An unknown window leaves the capture unchanged and returns 0. Otherwise the old holder, when
  // different, is told after the new one is set.
  if (!Find(hwnd)) return 0;
  HWND old = s.Capture;
  s.Capture = hwnd;
  if (old && old != hwnd) Deliver(old, WM_CAPTURECHANGED, 0, LPARAM(hwnd));
  return old;
}

// Always reports success. The old holder receives WM_CAPTURECHANGED with lParam 0 after Capture is
// already cleared.
bool ReleaseCapture() {
  auto& s = S();
  HWND old = s.Capture;
  s.Capture = 0;
  if (old) Deliver(old, WM_CAPTURECHANGED, 0, 0);
  return true;
}

HWND GetCapture() { return S().Capture; }

// SetFocus(0) only clears the focus. For a window, its top-level window is activated first (not
// for message-only windows), which can destroy `hwnd` or move the focus. WM_SETFOCUS is sent only
// if no WM_KILLFOCUS handler moved the focus elsewhere. Returns the previous focus, or 0 when
// refused.
HWND SetFocus(HWND hwnd) {
  auto& s = S();
  HWND old = s.Focus;
  if (!hwnd) {
    if (!old) return 0;
    s.Focus = 0;
    Deliver(old, WM_KILLFOCUS, 0, 0);
    return old;
  }
  Wnd* w = Find(hwnd);
  if (!w || (w->Style & WS_DISABLED)) return 0;
  HWND top = TopOf(hwnd);
  if (!w->MessageOnly && top != s.Active) ActivateWindowInternal(top, WA_ACTIVE);
  if (!IsWindow(hwnd)) return 0;
  old = s.Focus;
  if (old == hwnd) return old;
  s.Focus = hwnd;
  if (old && IsWindow(old)) Deliver(old, WM_KILLFOCUS, hwnd, 0);
  if (s.Focus == hwnd) Deliver(hwnd, WM_SETFOCUS, old, 0);
  return old;
}

HWND GetFocus() { return S().Focus; }

// A child is replaced by its top-level window. SetActiveWindow(0) deactivates the current window.
// Returns the window active before.
HWND SetActiveWindow(HWND hwnd) {
  auto& s = S();
  HWND old = s.Active;
  if (hwnd) {
    Wnd* w = Find(hwnd);
    if (!w || w->MessageOnly) return 0;
    hwnd = TopOf(hwnd);
  }
  ActivateWindowInternal(hwnd, WA_ACTIVE);
  return old;
}

HWND GetActiveWindow() { return S().Active; }
// True when some window was active before, or when `hwnd`'s top-level window is active afterwards.
bool SetForegroundWindow(HWND hwnd) { return SetActiveWindow(hwnd) || GetActiveWindow() == TopOf(hwnd); }
HWND GetForegroundWindow() { return S().Active; }

bool TrackMouseEvent(TRACKMOUSEEVENT* tme) {
  auto& s = S();
  if (!tme) return false;
  // Cancelling clears tracking only when it is for the same window.
  if (tme->dwFlags & TME_CANCEL) {
    if (s.Tracking == tme->hwndTrack) s.Tracking = 0;
    return true;
  }
  if (!(tme->dwFlags & TME_LEAVE) || !Find(tme->hwndTrack)) return false;
  // Leaving is reported at once when the cursor is already elsewhere.
  s.Tracking = tme->hwndTrack;
  // With the cursor last over another window and no capture, LeaveCheck posts the leave at once.
  if (s.LastUnder != tme->hwndTrack && !s.Capture) LeaveCheck(s.LastUnder);
  return true;
}

bool GetCursorPos(TPoint* p) {
  if (!p) return false;
  *p = S().Cursor;
  return true;
}

bool SetCursorPos(Integer x, Integer y) {
  TDesktop::Instance().MouseMove(x, y);
  return true;
}

HCURSOR SetCursor(HCURSOR cursor) {
  auto& s = S();
  HCURSOR old = s.CursorShape;
  s.CursorShape = cursor;
  return old;
}

HCURSOR GetCursor() { return S().CursorShape; }
HCURSOR LoadCursorW(void*, HCURSOR id) { return id; }

// Bit 0x8000 reports the key down and bit 1 its toggle, which flips on each press in MouseDown and
// KeyDown.
int16_t GetKeyState(int vk) {
  if (vk < 0 || vk > 255) return 0;
  uint8_t k = S().Keys[vk];
  return int16_t((k & 0x80 ? 0x8000 : 0) | (k & 1));
}

// Only the down bit is kept; the toggle state is dropped.
int16_t GetAsyncKeyState(int vk) { return int16_t(GetKeyState(vk) & 0x8000); }

HWND WindowFromPoint(TPoint p) { return HitTest(p).Window; }

int GetSystemMetrics(int index) {
  const auto& mons = TDesktop::Instance().Monitors();
  // The primary monitor is the first one; with no monitors its sizes are 0.
  TRect prim = mons.empty() ? TRect{} : mons.front().Bounds;
  TRect all = TDesktop::Instance().Bounds();
  switch (index) {
    case SM_CXSCREEN:
      return prim.Width();
    case SM_CYSCREEN:
      return prim.Height();
    case SM_CYCAPTION:
      return 23;
    case SM_CYSMCAPTION:
      return 23;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
      return 4;
    case SM_CXDRAG:
    case SM_CYDRAG:
      return 4;
    case SM_CXVIRTUALSCREEN:
      return all.Width();
    case SM_CYVIRTUALSCREEN:
      return all.Height();
    case SM_CMONITORS:
      return int(mons.size());
    default:
      return OSProfileSystemMetric(index);
  }
}

// --- Monitors ---------------------------------------------------------------------------------------

namespace {

// Empty rectangles count as 0; the product is 64-bit so large rectangles cannot overflow.
int64_t Area(const TRect& r) { return r.IsEmpty() ? 0 : int64_t(r.Width()) * r.Height(); }

int64_t Distance2(const TRect& m, const TRect& r) {
  // The squared gap between the rectangles, with an axis counting 0 where they overlap. Example:
  // monitor Right 1920 and rect Left 2000 give dx = 2000 - 1920 + 1 = 81.
  int64_t dx = r.Right <= m.Left   ? int64_t(m.Left) - r.Right + 1
               : r.Left >= m.Right ? int64_t(r.Left) - m.Right + 1
                                   : 0;
  int64_t dy = r.Bottom <= m.Top   ? int64_t(m.Top) - r.Bottom + 1
               : r.Top >= m.Bottom ? int64_t(r.Top) - m.Bottom + 1
                                   : 0;
  return dx * dx + dy * dy;
}

}  // namespace

// A monitor handle is its index plus 1, so 0 means none and 1 is the primary. Empty rectangles are
// widened to one pixel. The largest overlap wins, with ties going to the earlier monitor; with no
// overlap the flags choose none, the primary, or the nearest by Distance2.
HMONITOR MonitorFromRect(const TRect& r, DWORD flags) {
  const auto& mons = TDesktop::Instance().Monitors();
  if (mons.empty()) return 0;
  TRect q = r;
  if (q.Right <= q.Left) q.Right = q.Left + 1;
  if (q.Bottom <= q.Top) q.Bottom = q.Top + 1;
  size_t best = 0;
  int64_t bestArea = 0;
  for (size_t i = 0; i < mons.size(); ++i) {
    int64_t a = Area(Intersect(mons[i].Bounds, q));
    if (a > bestArea) bestArea = a, best = i;
  }
  if (bestArea > 0) return HMONITOR(best + 1);
  if (flags == MONITOR_DEFAULTTONULL) return 0;
  if (flags == MONITOR_DEFAULTTOPRIMARY) return 1;
  int64_t bestD = -1;
  for (size_t i = 0; i < mons.size(); ++i) {
    int64_t d = Distance2(mons[i].Bounds, q);
    if (bestD < 0 || d < bestD) bestD = d, best = i;
  }
  return HMONITOR(best + 1);
}

HMONITOR MonitorFromPoint(TPoint p, DWORD flags) { return MonitorFromRect(Bounds(p.X, p.Y, 1, 1), flags); }

HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags) {
  TRect r;
  // An unknown window gets no monitor under MONITOR_DEFAULTTONULL and the primary otherwise.
  if (!GetWindowRect(hwnd, &r)) return flags == MONITOR_DEFAULTTONULL ? 0 : 1;
  return MonitorFromRect(r, flags);
}

bool GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info) {
  const auto& mons = TDesktop::Instance().Monitors();
  // Valid handles run from 1 to the monitor count.
  if (!info || monitor == 0 || monitor > mons.size()) return false;
  info->rcMonitor = mons[monitor - 1].Bounds;
  info->rcWork = mons[monitor - 1].WorkArea;
  info->dwFlags = monitor == 1 ? MONITORINFOF_PRIMARY : 0;
  return true;
}

std::vector<HMONITOR> EnumDisplayMonitors() {
  std::vector<HMONITOR> r;
  for (size_t i = 0; i < TDesktop::Instance().Monitors().size(); ++i) r.push_back(HMONITOR(i + 1));
  return r;
}

// --- Injected input ------------------------------------------------------------------------------------

void TDesktop::MouseMove(Integer x, Integer y) {
  // During a move or size loop the window follows the cursor and no mouse message is delivered.
  // With capture, the holder gets every move but counts as under the cursor only inside its window
  // rectangle.
  auto& s = State();
  s.Cursor = {x, y};
  if (s.TrackWindow) {
    TrackStep();
    ProcessMessages();
    return;
  }
  if (s.Capture) {
    HWND c = s.Capture;
    TRect r;
    bool inside = GetWindowRect(c, &r) && r.Contains(s.Cursor);
    LeaveCheck(inside ? c : 0);
    s.LastUnder = inside ? c : 0;
    Deliver(c, WM_MOUSEMOVE, KeyFlags(), ClientPoint(c, s.Cursor));
  } else {
    Hit hit = HitTest(s.Cursor);
    // Only a client-area hit counts for leave tracking, so moving onto a caption posts
    // WM_MOUSELEAVE.
    HWND under = hit.Code == HTCLIENT ? hit.Window : 0;
    LeaveCheck(under);
    s.LastUnder = under;
    // Nothing hit, or a disabled window, gets the arrow cursor and no move message.
    if (hit.Window && hit.Code != HTERROR) {
      SetCursorFor(hit.Window, hit.Code, WM_MOUSEMOVE);
      if (hit.Code == HTCLIENT)
        Deliver(hit.Window, WM_MOUSEMOVE, KeyFlags(), ClientPoint(hit.Window, s.Cursor));
      else if (hit.Code != HTNOWHERE)
        Deliver(hit.Window, WM_NCMOUSEMOVE, WPARAM(hit.Code), PointToLParam(s.Cursor));
    } else {
      SetCursor(IDC_ARROW);
    }
  }
  ProcessMessages();
}

void TDesktop::MouseDown(TMouseButton button) {
  auto& s = State();
  // Sets the down bit and flips the toggle bit.
  s.Keys[ButtonKey(button)] = uint8_t(0x80 | ((s.Keys[ButtonKey(button)] & 1) ^ 1));
  UINT down = DownMessage(button);
  HWND target;
  LRESULT code;
  // The capture holder gets every press as a client message, without hit testing or activation.
  if (s.Capture) {
    target = s.Capture;
    code = HTCLIENT;
  } else {
    Hit hit = HitTest(s.Cursor);
    if (!hit.Window || hit.Code == HTERROR || hit.Code == HTNOWHERE) {
      ProcessMessages();
      return;
    }
    target = hit.Window;
    code = hit.Code;
    HWND top = TopOf(target);
    bool eat = false;
    // A press on an inactive top-level window first asks the target through WM_MOUSEACTIVATE. The
    // *ANDEAT answers swallow the press after the cursor is set.
    if (top != s.Active) {
      LRESULT ma = Deliver(target, WM_MOUSEACTIVATE, top, MAKELPARAM(int(code), int(down)));
      if ((ma == MA_ACTIVATE || ma == MA_ACTIVATEANDEAT) && IsWindow(top)) ActivateWindowInternal(top, WA_CLICKACTIVE);
      eat = ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT;
    }
    if (IsWindow(target)) SetCursorFor(target, code, down);
    if (eat || !IsWindow(target)) {
      ProcessMessages();
      return;
    }
  }
  // Double click: the same button on the same window soon enough and close enough.
  auto& lc = s.LastClick;
  Int64 now = Now();
  // With SM_CXDOUBLECLK at 4, the press must land within 2 pixels of the last one. WasDouble keeps
  // a third quick press from being another double click; it starts a new pair.
  bool dbl = lc.Window == target && lc.Button == down && !lc.WasDouble && now - lc.Time <= GetDoubleClickTime() &&
             std::abs(s.Cursor.X - lc.Pos.X) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
             std::abs(s.Cursor.Y - lc.Pos.Y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
  Wnd* tw = FindQuiet(target);
  // A window whose class lacks CS_DBLCLKS gets a plain down message.
  if (dbl && !(tw->ClassStyle & CS_DBLCLKS)) dbl = false;
  lc = {target, down, now, s.Cursor, dbl};
  // Down plus 2 is the button's double-click message. Non-client presses are mapped to the WM_NC*
  // message and carry the hit code and screen coordinates.
  if (code == HTCLIENT)
    Deliver(target, down + (dbl ? 2 : 0), KeyFlags(), ClientPoint(target, s.Cursor));
  else
    Deliver(target, down - WM_LBUTTONDOWN + WM_NCLBUTTONDOWN + (dbl ? 2 : 0), WPARAM(code), PointToLParam(s.Cursor));
  ProcessMessages();
}

void TDesktop::MouseUp(TMouseButton button) {
  auto& s = State();
  // Clears the down bit and keeps the toggle.
  s.Keys[ButtonKey(button)] &= 0x7F;
  UINT up = DownMessage(button) + 1;
  // Releasing the left button ends the move or size loop and delivers no button-up; other buttons
  // go on as usual.
  if (s.TrackWindow && button == TMouseButton::mbLeft) {
    TrackEnd();
    ProcessMessages();
    return;
  }
  if (s.Capture) {
    HWND c = s.Capture;
    Deliver(c, up, KeyFlags(), ClientPoint(c, s.Cursor));
  } else {
    Hit hit = HitTest(s.Cursor);
    // Without capture, the release goes to the window under the cursor now, which may differ from
    // where the press landed.
    if (hit.Window && hit.Code != HTERROR && hit.Code != HTNOWHERE) {
      if (hit.Code == HTCLIENT)
        Deliver(hit.Window, up, KeyFlags(), ClientPoint(hit.Window, s.Cursor));
      else
        Deliver(hit.Window, up - WM_LBUTTONDOWN + WM_NCLBUTTONDOWN, WPARAM(hit.Code), PointToLParam(s.Cursor));
    }
  }
  ProcessMessages();
}

void TDesktop::Click(Integer x, Integer y, TMouseButton button) {
  // The move is skipped when the cursor is already there, so no extra WM_MOUSEMOVE is sent.
  if (State().Cursor != TPoint{x, y}) MouseMove(x, y);
  MouseDown(button);
  MouseUp(button);
}

void TDesktop::Wheel(Integer delta, bool horizontal) {
  auto& s = State();
  // The wheel goes to the key target, not to the window under the cursor. The high word carries
  // the delta and lParam the screen position.
  HWND t = KeyTarget();
  if (t)
    Deliver(t, horizontal ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL, MAKEWPARAM(int(KeyFlags()), delta),
            PointToLParam(s.Cursor));
  ProcessMessages();
}

void TDesktop::KeyDown(int vk) {
  auto& s = State();
  if (vk < 0 || vk > 255) return;
  // A press of a key already down is a repeat: the toggle stays and lParam bit 30 is set. Alt
  // without Ctrl sets bit 29 and makes it WM_SYSKEYDOWN; F10 is always a system key.
  bool repeat = s.Keys[vk] & 0x80;
  if (!repeat) s.Keys[vk] = uint8_t(0x80 | ((s.Keys[vk] & 1) ^ 1));
  bool alt = (s.Keys[VK_MENU] & 0x80) && !(s.Keys[VK_CONTROL] & 0x80);
  LPARAM lp = 1 | (alt ? (1 << 29) : 0) | (repeat ? (1 << 30) : 0);
  if (HWND t = KeyTarget()) Deliver(t, alt || vk == VK_F10 ? WM_SYSKEYDOWN : WM_KEYDOWN, WPARAM(vk), lp);
  ProcessMessages();
}

void TDesktop::KeyUp(int vk) {
  auto& s = State();
  if (vk < 0 || vk > 255) return;
  // Alt is read before the key is cleared, so releasing Alt itself is still reported in Alt
  // context. Bits 30 and 31 mark a release.
  bool alt = (s.Keys[VK_MENU] & 0x80) && !(s.Keys[VK_CONTROL] & 0x80);
  s.Keys[vk] &= 0x7F;
  LPARAM lp = LPARAM(1 | (alt ? (1 << 29) : 0) | (1 << 30) | (uint32_t(1) << 31));
  if (HWND t = KeyTarget()) Deliver(t, alt || vk == VK_MENU || vk == VK_F10 ? WM_SYSKEYUP : WM_KEYUP, WPARAM(vk), lp);
  ProcessMessages();
}

void TDesktop::Text(const UnicodeString& text) {
  for (char16_t c : text)
    if (HWND t = KeyTarget()) Deliver(t, WM_CHAR, WPARAM(c), 1);
  ProcessMessages();
}

void TDesktop::CancelMode() {
  auto& s = State();
  // A running move or size loop ends first. The capture holder, or else the focus window, then
  // gets WM_CANCELMODE.
  if (s.TrackWindow) TrackEnd();
  HWND t = s.Capture ? s.Capture : s.Focus;
  if (t && IsWindow(t)) Deliver(t, WM_CANCELMODE, 0, 0);
  ProcessMessages();
}

// The shape last set through SetCursor.
HCURSOR TDesktop::CurrentCursor() const { return FImpl->CursorShape; }

}  // namespace kestrane
