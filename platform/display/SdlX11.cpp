// What the windows mode needs of X11 beyond SDL: window shapes (the X Shape
// extension), the kinds of real window a window manager expects, stacking
// that never configures a window against one that is not its sibling, asking
// the manager for activation, the work area, and an error handler that logs
// instead of ending the program. Kept in a file of its own: X11's headers
// define names (None, Status, Window) that clash with ours.

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "platform/display/SdlCommon.h"
#include "platform/display/SdlXlib.h"

namespace kestrane::sdl {

namespace {

bool X11Of(SDL_Window* window, ::Display*& display, ::Window& xwindow) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  display = info.info.x11.display;
  xwindow = info.info.x11.window;
  return display != nullptr;
}

bool HasShape(::Display* display) {
  int event = 0, error = 0;
  return XShapeQueryExtension(display, &event, &error) != 0;
}

Atom AtomOf(::Display* display, const char* name) { return XInternAtom(display, name, False); }

// The display of our windows, once the first of them is watched.
::Display* watched = nullptr;

// --- Errors ---------------------------------------------------------------------------------

// Errors of requests that may fail by nature (a window gone meanwhile) are
// not reported while `quiet` is held.
int quiet = 0;
TErrorReport errors;

int OnXError(::Display* display, XErrorEvent* e) {
  if (quiet > 0) return 0;
  char text[128] = "", number[16], request[64] = "";
  XGetErrorText(display, e->error_code, text, sizeof text);
  std::snprintf(number, sizeof number, "%d", e->request_code);
  XGetErrorDatabaseText(display, "XRequest", number, number, request, sizeof request);
  std::string line = errors.Line(e->request_code, e->error_code, e->resourceid, text, request);
  if (!line.empty()) std::fputs(line.c_str(), stderr);
  return 0;
}

}  // namespace

void HandleXErrors() {
  static bool installed = false;
  if (!installed) XSetErrorHandler(OnXError);
  installed = true;
}

TQuiet::TQuiet(::Display* display) : FDisplay(display) {
  HandleXErrors();
  XSync(FDisplay, False);  // errors of what was asked before are told
  ++quiet;
}

TQuiet::~TQuiet() {
  XSync(FDisplay, False);
  --quiet;
}

std::vector<unsigned long> LongsOf(::Display* display, ::Window window, const char* name, Atom type) {
  Atom actual = 0;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> out;
  if (XGetWindowProperty(display, window, AtomOf(display, name), 0, 64, False, type, &actual, &format, &n, &after,
                         &data) == Success &&
      data && format == 32) {
    const auto* items = reinterpret_cast<const unsigned long*>(data);
    out.assign(items, items + n);
  }
  if (data) XFree(data);
  return out;
}

namespace {

// --- Window kinds ----------------------------------------------------------------------------

// SDL offers to take the focus itself when the manager asks (WM_TAKE_FOCUS),
// which it never does; a manager that asks a window mapped without the focus
// then flags it as demanding attention. The manager gives the focus itself.
void DropTakeFocus(::Display* display, ::Window window) {
  Atom* protocols = nullptr;
  int n = 0;
  if (!XGetWMProtocols(display, window, &protocols, &n)) return;
  const Atom takeFocus = AtomOf(display, "WM_TAKE_FOCUS");
  std::vector<Atom> kept;
  std::copy_if(protocols, protocols + n, std::back_inserter(kept), [&](Atom a) { return a != takeFocus; });
  XFree(protocols);
  if (kept.size() != size_t(n)) XSetWMProtocols(display, window, kept.data(), int(kept.size()));
}

// Whether the window manager may give the window the input focus (WM_HINTS).
void SetInputHint(::Display* display, ::Window window, bool input) {
  if (XWMHints* hints = XGetWMHints(display, window)) {
    hints->flags |= InputHint;
    hints->input = input ? True : False;
    XSetWMHints(display, window, hints);
    XFree(hints);
  }
}

const char* TypeName(TRealType type) {
  switch (type) {
    case TRealType::Dialog:
      return "_NET_WM_WINDOW_TYPE_DIALOG";
    case TRealType::Utility:
      return "_NET_WM_WINDOW_TYPE_UTILITY";
    case TRealType::PopupMenu:
      return "_NET_WM_WINDOW_TYPE_POPUP_MENU";
    case TRealType::Dnd:
      return "_NET_WM_WINDOW_TYPE_DND";
    default:
      return "_NET_WM_WINDOW_TYPE_NORMAL";
  }
}

// The child of the root that holds the window: its frame when a window
// manager reparented it, else the window itself (0 when it is gone).
::Window RootChildOf(::Display* display, ::Window window) {
  TQuiet q(display);
  for (;;) {
    ::Window root = 0, parent = 0, *kids = nullptr;
    unsigned n = 0;
    if (!XQueryTree(display, window, &root, &parent, &kids, &n)) return 0;
    if (kids) XFree(kids);
    if (parent == root || parent == 0) return window;
    window = parent;
  }
}

void SendToRoot(::Display* display, ::Window window, const char* message, long a, long b, long c, long d = 0) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = AtomOf(display, message);
  e.xclient.format = 32;
  e.xclient.data.l[0] = a;
  e.xclient.data.l[1] = b;
  e.xclient.data.l[2] = c;
  e.xclient.data.l[3] = d;
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
}

std::vector<::Window> lastManagedOrder;

// Requests to the manager say they come from an application (not a pager).
constexpr long kFromApplication = 1;

// Whether a window manager has taken the window (it set WM_STATE).
bool IsManaged(::Display* display, ::Window window) {
  return !LongsOf(display, window, "WM_STATE", AnyPropertyType).empty();
}

// The server's time now: the time stamp of a change to one of our windows'
// properties. (Our windows select property changes.)
unsigned long ServerTime(::Display* display, ::Window window) {
  const Atom stamp = AtomOf(display, "_KESTRANE_TIME");
  XChangeProperty(display, window, stamp, XA_CARDINAL, 32, PropModeAppend, nullptr, 0);
  XSync(display, False);
  struct TWanted {
    ::Window Window;
    Atom Stamp;
  } wanted{window, stamp};
  XEvent e;
  if (!XCheckIfEvent(
          display, &e,
          [](::Display*, XEvent* ev, XPointer arg) -> Bool {
            const auto* w = reinterpret_cast<const TWanted*>(arg);
            return ev->type == PropertyNotify && ev->xproperty.window == w->Window && ev->xproperty.atom == w->Stamp;
          },
          reinterpret_cast<XPointer>(&wanted)))
    return CurrentTime;
  XDeleteProperty(display, window, stamp);
  return e.xproperty.time;
}

// The children of the root, bottom to top.
std::vector<::Window> RootOrder(::Display* display) {
  ::Window root = 0, parent = 0, *kids = nullptr;
  unsigned n = 0;
  std::vector<::Window> order;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &kids, &n)) order.assign(kids, kids + n);
  if (kids) XFree(kids);
  return order;
}

// Whether root children listed front to back are stacked so.
bool InOrder(const std::vector<::Window>& order, const std::vector<::Window>& frontToBack) {
  auto at = [&](::Window w) { return std::find(order.begin(), order.end(), w) - order.begin(); };
  for (size_t i = 1; i < frontToBack.size(); ++i)
    if (at(frontToBack[i - 1]) < at(frontToBack[i])) return false;
  return true;
}

// Whether each override-redirect window already sits above its managed
// window's frame, those above the same frame in their order.
bool OverridesInPlace(const std::vector<::Window>& order, const std::vector<::Window>& ids,
                      const std::vector<::Window>& tops, const std::vector<TStackStep>& steps) {
  auto at = [&](::Window w) { return std::find(order.begin(), order.end(), w) - order.begin(); };
  long previous = 0;
  int previousTarget = -2;
  for (const TStackStep& s : steps) {
    long mine = at(ids[s.Window]);
    if (s.OnTopOf >= 0 && mine < at(tops[size_t(s.OnTopOf)])) return false;
    if (s.OnTopOf == previousTarget && mine > previous) return false;
    previous = mine;
    previousTarget = s.OnTopOf;
  }
  return true;
}

}  // namespace

void SetWindowShape(SDL_Window* window, const std::vector<TRect>& rects, bool whole, bool inputOnly) {
  ::Display* display = nullptr;
  ::Window xwindow = 0;
  if (!X11Of(window, display, xwindow) || !HasShape(display)) return;
  int kind = inputOnly ? ShapeInput : ShapeBounding;
  if (whole) {
    XShapeCombineMask(display, xwindow, kind, 0, 0, 0, ShapeSet);
  } else {
    std::vector<XRectangle> xr;
    xr.reserve(rects.size());
    for (const TRect& r : rects)
      xr.push_back({short(r.Left), short(r.Top), static_cast<unsigned short>(r.Width()),
                    static_cast<unsigned short>(r.Height())});
    XShapeCombineRectangles(display, xwindow, kind, 0, 0, xr.data(), int(xr.size()), ShapeSet, YXBanded);
  }
  XFlush(display);
}

void WatchDisplay(SDL_Window* window) {
  ::Display* display = nullptr;
  ::Window xwindow = 0;
  if (!X11Of(window, display, xwindow)) return;
  HandleXErrors();
  if (watched != display) {
    watched = display;
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  }
  // The root's properties tell of the work area; its children's configure
  // events of a frame the manager raised (over our override-redirect
  // windows) or moved (with ours inside). SDL selects the root's events anew
  // with every window it makes.
  ::Window root = DefaultRootWindow(display);
  XWindowAttributes a;
  if (XGetWindowAttributes(display, root, &a))
    XSelectInput(display, root, a.your_event_mask | PropertyChangeMask | SubstructureNotifyMask);
}

void ForgetDisplay() {
  watched = nullptr;
  ForgetManagedOrder();
}

bool WaitForDisplay(int timeoutMs) {
  if (!watched) return false;
  // Events a request read while it waited for its reply are not waited for.
  if (XEventsQueued(watched, QueuedAfterFlush) > 0) return true;
  pollfd p{ConnectionNumber(watched), POLLIN, 0};
  poll(&p, 1, timeoutMs);
  return true;
}

unsigned long UserTimeOf(const SDL_SysWMmsg* message) {
  if (!message || message->subsystem != SDL_SYSWM_X11) return 0;
  const XEvent& e = message->msg.x11.event;
  if (e.type == ButtonPress || e.type == ButtonRelease) return e.xbutton.time;
  if (e.type == KeyPress || e.type == KeyRelease) return e.xkey.time;
  return 0;
}

TRootChange RootChangeOf(const SDL_SysWMmsg* message) {
  if (!message || message->subsystem != SDL_SYSWM_X11) return TRootChange::Other;
  const XEvent& e = message->msg.x11.event;
  if (e.type == ConfigureNotify) {
    // A managed window of ours, or a manager's frame that carries one along
    // (the manager need not tell the client), may be somewhere new. (Asked
    // of the server: a report repeating the last is dropped by SDL.)
    if (!e.xconfigure.override_redirect) return TRootChange::Placed;
    return e.xconfigure.event == DefaultRootWindow(e.xconfigure.display) ? TRootChange::Stacking : TRootChange::Other;
  }
  // Into a frame or out of one: the window's place on the screen changed with it.
  if (e.type == ReparentNotify) return TRootChange::Frame;
  if (e.type != PropertyNotify) return TRootChange::Other;
  ::Display* display = e.xproperty.display;
  auto is = [&](const char* name) { return e.xproperty.atom == AtomOf(display, name); };
  if (e.xproperty.window != DefaultRootWindow(display)) {
    // Our windows' own: what the manager made of them.
    if (is("_NET_WM_STATE") || is("WM_STATE") || is("_NET_WM_DESKTOP")) return TRootChange::WindowState;
    return is("_NET_FRAME_EXTENTS") ? TRootChange::Frame : TRootChange::Other;
  }
  if (is("_NET_CURRENT_DESKTOP")) return TRootChange::WindowState;
  return is("_NET_WORKAREA") ? TRootChange::Desktop : TRootChange::Other;
}

void SetWindowKind(SDL_Window* window, const TRealKind& kind, SDL_Window* transientFor) {
  ::Display* display = nullptr;
  ::Window xwindow = 0, owner = 0;
  if (!X11Of(window, display, xwindow)) return;
  if (kind.OverrideRedirect) {
    // Only takes effect on the next map: set before the first one.
    XSetWindowAttributes a{};
    a.override_redirect = True;
    XChangeWindowAttributes(display, xwindow, CWOverrideRedirect, &a);
  }
  Atom type = AtomOf(display, TypeName(kind.Type));
  XChangeProperty(display, xwindow, AtomOf(display, "_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&type), 1);
  if (X11Of(transientFor, display, owner))
    XSetTransientForHint(display, xwindow, owner);
  else
    XDeleteProperty(display, xwindow, XA_WM_TRANSIENT_FOR);
  SetInputHint(display, xwindow, !kind.OverrideRedirect);
  DropTakeFocus(display, xwindow);
  if (!kind.OverrideRedirect) {
    // The forms draw their own frames. (SDL says so only when some client
    // named the atom before, which no manager did when none has run yet.)
    Atom motif = AtomOf(display, "_MOTIF_WM_HINTS");
    long decorations[5] = {2, 0, 0, 0, 0};  // flags: decorations given; none
    XChangeProperty(display, xwindow, motif, motif, 32, PropModeReplace, reinterpret_cast<unsigned char*>(decorations),
                    5);
    // Our positions are the client's own, whatever frame the manager adds.
    XSizeHints hints{};
    long supplied = 0;
    XGetWMNormalHints(display, xwindow, &hints, &supplied);
    hints.flags |= PWinGravity;
    hints.win_gravity = StaticGravity;
    XSetWMNormalHints(display, xwindow, &hints);
  }
  XFlush(display);
}

void PrepareMap(SDL_Window* window, const TRealKind& kind, SDL_Window* transientFor, bool maximized) {
  SetWindowKind(window, kind, transientFor);
  ::Display* display = nullptr;
  ::Window xwindow = 0;
  if (!X11Of(window, display, xwindow) || kind.OverrideRedirect) return;
  // The manager drops a window's state when it is withdrawn; the next map
  // reads it afresh.
  std::vector<Atom> state;
  if (kind.SkipTaskbar)
    state = {AtomOf(display, "_NET_WM_STATE_SKIP_TASKBAR"), AtomOf(display, "_NET_WM_STATE_SKIP_PAGER")};
  if (maximized)
    state.insert(state.end(),
                 {AtomOf(display, "_NET_WM_STATE_MAXIMIZED_VERT"), AtomOf(display, "_NET_WM_STATE_MAXIMIZED_HORZ")});
  XChangeProperty(display, xwindow, AtomOf(display, "_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(state.data()), int(state.size()));
  XFlush(display);
}

void FocusOnMap(SDL_Window* window, bool focus, unsigned long userTime) {
  ::Display* display = nullptr;
  ::Window xwindow = 0;
  if (!X11Of(window, display, xwindow)) return;
  // A user time of 0 asks the manager not to focus the window when it maps;
  // some managers then flag it as demanding attention, unless it takes no
  // input at all for the moment (AcceptFocus gives that back). Else it is
  // the time of the user's last action, which the manager weighs against
  // the focused window's.
  const Atom property = AtomOf(display, "_NET_WM_USER_TIME");
  if (focus && !userTime) {
    XDeleteProperty(display, xwindow, property);
  } else {
    long time = focus ? long(userTime) : 0;
    XChangeProperty(display, xwindow, property, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&time), 1);
  }
  SetInputHint(display, xwindow, focus);
}

void AcceptFocus(SDL_Window* window) {
  ::Display* display = nullptr;
  ::Window xwindow = 0;
  if (!X11Of(window, display, xwindow)) return;
  SetInputHint(display, xwindow, true);
  XFlush(display);
}

void ActivateWindow(SDL_Window* window, bool manager, unsigned long userTime) {
  ::Display* display = nullptr;
  ::Window xwindow = 0;
  if (!X11Of(window, display, xwindow)) {
    SDL_RaiseWindow(window);
    SDL_SetWindowInputFocus(window);
    return;
  }
  if (manager && IsManaged(display, xwindow)) {
    // The manager raises and focuses it, its frame and its transients with
    // it: asked as an application asks, with the time of the user's action
    // behind the request (the server's time now when there was none yet).
    SendToRoot(display, xwindow, "_NET_ACTIVE_WINDOW", kFromApplication,
               long(userTime ? userTime : ServerTime(display, xwindow)), 0);
  } else {
    TQuiet q(display);
    XRaiseWindow(display, xwindow);
    XWindowAttributes a;
    if (XGetWindowAttributes(display, xwindow, &a) && a.map_state == IsViewable)
      XSetInputFocus(display, xwindow, RevertToParent, CurrentTime);
  }
  XFlush(display);
}

bool RealGeometry(SDL_Window* window, TRect& rect, TRect& frame) {
  ::Display* display = nullptr;
  ::Window xwindow = 0, child = 0;
  if (!X11Of(window, display, xwindow)) return false;
  TQuiet q(display);
  XWindowAttributes a, f;
  int x = 0, y = 0;
  // Not while the manager is still framing it: the frame may not be in place yet.
  if (!XGetWindowAttributes(display, xwindow, &a) || a.map_state != IsViewable ||
      !XTranslateCoordinates(display, xwindow, DefaultRootWindow(display), 0, 0, &x, &y, &child))
    return false;
  rect = Bounds(x, y, a.width, a.height);
  const ::Window top = RootChildOf(display, xwindow);
  if (!top || !XGetWindowAttributes(display, top, &f)) return false;
  frame = Bounds(f.x, f.y, f.width + 2 * f.border_width, f.height + 2 * f.border_width);
  return true;
}

bool PointerState(SDL_Window* window, TPoint& p, bool& held) {
  ::Display* display = nullptr;
  ::Window xwindow = 0;
  if (!X11Of(window, display, xwindow)) {
    held = SDL_GetGlobalMouseState(&p.X, &p.Y) != 0;
    return true;
  }
  ::Window root = 0, child = 0;
  int x = 0, y = 0;
  unsigned mask = 0;
  if (!XQueryPointer(display, DefaultRootWindow(display), &root, &child, &p.X, &p.Y, &x, &y, &mask)) return false;
  held = (mask & (Button1Mask | Button2Mask | Button3Mask)) != 0;
  return true;
}

bool IsMapped(SDL_Window* window) {
  ::Display* display = nullptr;
  ::Window xwindow = 0;
  if (!X11Of(window, display, xwindow)) return (SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN) != 0;
  TQuiet q(display);
  XWindowAttributes a;
  return XGetWindowAttributes(display, xwindow, &a) && a.map_state != IsUnmapped;
}

bool HoldsInputFocus(const std::vector<SDL_Window*>& windows) {
  ::Display* display = nullptr;
  ::Window focus = 0, x = 0;
  int revert = 0;
  for (SDL_Window* w : windows) {
    if (!X11Of(w, display, x)) return false;
    if (!focus) XGetInputFocus(display, &focus, &revert);
    if (x == focus) return true;
  }
  return false;
}

void ForgetManagedOrder() { lastManagedOrder.clear(); }

void RestackWindows(const std::vector<SDL_Window*>& frontToBack, const std::vector<bool>& override, bool manager) {
  std::vector<::Window> ids, tops;
  ::Display* display = nullptr;
  for (SDL_Window* w : frontToBack) {
    ::Window x = 0;
    if (!X11Of(w, display, x)) break;
    ids.push_back(x);
  }
  if (!display || ids.size() != frontToBack.size()) {
    // Another video driver: raising each from the back leaves them in order.
    for (auto it = frontToBack.rbegin(); it != frontToBack.rend(); ++it) SDL_RaiseWindow(*it);
    return;
  }
  for (::Window x : ids) tops.push_back(RootChildOf(display, x));
  // Nothing is asked while the windows are in place: each request comes
  // back as a configure event of the root's children, which would ask again.
  std::vector<::Window> order = RootOrder(display);
  if (!manager) {
    // All children of the root: siblings, stacked as one list.
    if (!InOrder(order, ids)) XRestackWindows(display, ids.data(), int(ids.size()));
    XFlush(display);
    return;
  }
  // Override-redirect windows go just above the frame of the managed window
  // behind them (the window itself, where the manager framed it not);
  // managed windows and frames are only ever named as siblings, never
  // configured: the manager stacks them, and would take a managed window
  // named as the sibling of another for one it stacks.
  std::vector<TStackStep> steps = PlanOverrideStacking(override);
  if (!OverridesInPlace(order, ids, tops, steps)) {
    // A frame named as the sibling may be gone meanwhile (the manager took
    // it off the window): the next pass stacks against what is there then.
    TQuiet q(display);
    for (const TStackStep& s : steps) {
      ::Window w = ids[s.Window];
      ::Window below = s.OnTopOf >= 0 ? tops[size_t(s.OnTopOf)] : 0;
      if (below && tops[s.Window] == w) {
        XWindowChanges c{};
        c.sibling = below;
        c.stack_mode = Above;
        XConfigureWindow(display, w, CWSibling | CWStackMode, &c);
      } else if (!below) {
        XLowerWindow(display, w);
      }
    }
  }
  // The managed ones in the order asked of the manager, once per new order.
  std::vector<::Window> managed;
  for (size_t i = 0; i < ids.size(); ++i)
    if (!override[i]) managed.push_back(ids[i]);
  if (managed != lastManagedOrder) {
    lastManagedOrder = managed;
    for (size_t i = managed.size(); i-- > 1;)
      SendToRoot(display, managed[i - 1], "_NET_RESTACK_WINDOW", kFromApplication, long(managed[i]), Above);
  }
  XFlush(display);
}

// --- What the window manager decides ------------------------------------------------------

bool ReadManagerProps(SDL_Window* window, TManagerProps& props) {
  ::Display* display = nullptr;
  ::Window xwindow = 0;
  if (!X11Of(window, display, xwindow)) return false;
  TQuiet q(display);
  props = {};
  const Atom hidden = AtomOf(display, "_NET_WM_STATE_HIDDEN"), vert = AtomOf(display, "_NET_WM_STATE_MAXIMIZED_VERT"),
             horz = AtomOf(display, "_NET_WM_STATE_MAXIMIZED_HORZ");
  for (unsigned long a : LongsOf(display, xwindow, "_NET_WM_STATE", XA_ATOM)) {
    props.Hidden = props.Hidden || a == hidden;
    props.MaximizedVert = props.MaximizedVert || a == vert;
    props.MaximizedHorz = props.MaximizedHorz || a == horz;
  }
  for (unsigned long a : LongsOf(display, DefaultRootWindow(display), "_NET_SUPPORTED", XA_ATOM))
    props.MarksHidden = props.MarksHidden || a == hidden;
  std::vector<unsigned long> wm = LongsOf(display, xwindow, "WM_STATE", AnyPropertyType);
  props.Managed = !wm.empty();
  props.Iconic = props.Managed && wm[0] == IconicState;
  // Cardinals: 32 bits, whatever the width of long.
  std::vector<unsigned long> desktop = LongsOf(display, xwindow, "_NET_WM_DESKTOP", XA_CARDINAL);
  if (!desktop.empty()) props.Desktop = uint32_t(desktop[0]);
  std::vector<unsigned long> current =
      LongsOf(display, DefaultRootWindow(display), "_NET_CURRENT_DESKTOP", XA_CARDINAL);
  if (!current.empty()) props.CurrentDesktop = uint32_t(current[0]);
  return true;
}

void AskMaximized(SDL_Window* window, bool maximized) {
  ::Display* display = nullptr;
  ::Window xwindow = 0;
  if (!X11Of(window, display, xwindow)) return;
  SendToRoot(display, xwindow, "_NET_WM_STATE", maximized ? 1 : 0,
             long(AtomOf(display, "_NET_WM_STATE_MAXIMIZED_VERT")),
             long(AtomOf(display, "_NET_WM_STATE_MAXIMIZED_HORZ")), kFromApplication);
  XFlush(display);
}

void MoveWindowTo(SDL_Window* window, TPoint p) {
  ::Display* display = nullptr;
  ::Window xwindow = 0;
  if (!X11Of(window, display, xwindow)) {
    SDL_SetWindowPosition(window, p.X, p.Y);
    return;
  }
  // Our windows ask for static gravity: the point is the client's own,
  // whatever frame the manager adds. (SDL takes the frame's extents off,
  // as for a frame placed at the point, which would shift a framed window
  // by its frame on every move.)
  XMoveWindow(display, xwindow, p.X, p.Y);
  XFlush(display);
}

void Deiconify(SDL_Window* window) {
  ::Display* display = nullptr;
  ::Window xwindow = 0;
  if (!X11Of(window, display, xwindow)) {
    SDL_RestoreWindow(window);
    return;
  }
  // Mapping an iconic window asks the manager to bring it back, as it was
  // (SDL's restore would also end a maximize).
  XMapRaised(display, xwindow);
  XFlush(display);
}

}  // namespace kestrane::sdl
