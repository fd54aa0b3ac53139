// The sdl presenter's windows mode: the desktop takes the real screen's
// geometry and every visible top-level window of it is shown by a borderless
// real window of its own, at the same place and size and in the same stacking
// order. Each real window shows the composed desktop image at its rectangle:
// where the desktop window is on top that is its own pixels, and where it is
// translucent that is its pixels composed over the program's windows beneath.
// Pixels the compositor leaves out (fully transparent, outside a window
// region, of the colour key) are cut out of the real window's shape, so the
// real screen shows through and clicks go to what is beneath. Where a
// compositing manager runs, each real window shows its own pixels instead,
// a layered one through an alpha channel, premultiplied: the manager blends
// it over whatever is beneath on the real screen, and its shape only bounds
// where it takes input.
//
// The desktop is the authority on geometry: the real windows are placed
// where its windows are; moving and sizing go through the forms' own loops.

#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>

#include "platform/display/Presenters.h"
#include "platform/display/SdlCommon.h"
#include "platform/display/SdlManagers.h"
#include "platform/gfx/Rects.h"
#include "platform/rtl/Text.h"
#include "platform/win/Desktop.h"
#include "platform/win/Windows.h"

namespace kestrane {

namespace {

// The rectangles where coverage is non-zero, row spans merged down the rows
// they repeat on (y-x banded, as X wants them).
std::vector<TRect> ShapeOf(const std::vector<uint8_t>& alpha, Integer w, Integer h) {
  std::vector<TRect> out;
  std::vector<std::pair<Integer, Integer>> prev, cur;
  size_t band = 0;  // first rectangle of the previous row's band
  for (Integer y = 0; y < h; ++y) {
    cur.clear();
    const uint8_t* row = alpha.data() + size_t(y) * size_t(w);
    for (Integer x = 0; x < w;) {
      if (!row[x]) {
        ++x;
        continue;
      }
      Integer x0 = x;
      while (x < w && row[x]) ++x;
      cur.emplace_back(x0, x);
    }
    if (y > 0 && cur == prev) {
      for (size_t i = band; i < out.size(); ++i) out[i].Bottom = y + 1;
      continue;
    }
    band = out.size();
    for (auto [x0, x1] : cur) out.push_back({x0, y, x1, y + 1});
    prev = cur;
  }
  return out;
}

class TSdlWindowsPresenter : public sdl::TSdlPresenterBase {
 public:
  explicit TSdlWindowsPresenter(const std::string& title) : FTitle(title) {
    sdl::OpenVideo();
    // The program decides what closing a window means; a click on an
    // inactive window is a click, as on any desktop.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Translucent windows need the compositing manager: never ask it to step aside.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    ReadMonitors();
    FManagers = std::make_unique<sdl::TManagersWatch>();
    TDesktop::Instance().SetStateKeeper([this](HWND h, WPARAM command) { return AskManager(h, command); });
    TDesktop::Instance().SetWindowObserver([this](HWND, TWindowChange) { FSync = true; });
    SDL_StartTextInput();
  }

  ~TSdlWindowsPresenter() override {
    TDesktop::Instance().SetWindowObserver(nullptr);
    TDesktop::Instance().SetStateKeeper(nullptr);
    for (auto& [h, real] : FReals) SDL_DestroyWindow(real.Window);
    FReals.clear();
  }

  const char* Name() const override { return "sdl-windows"; }

  void Present() override {
    auto& d = TDesktop::Instance();
    d.Compose();
    std::vector<TRect> damage = d.TakeComposed();
    // A shaped window whose pixels changed may have changed its shape.
    for (const auto& [h, real] : FReals)
      if (real.Shaped && real.Shown)
        for (const TRect& r : damage)
          if (!Intersect(r, real.Rect).IsEmpty()) FSync = true;
    if (FSync) Sync();
    FollowActivation();
    bool renewed = false;
    SDL_Surface* image = FImage.Get(&renewed);
    if (!image) return;
    // Back to front: a compositor that stacks our override-redirect windows
    // in the order they come (sway, through XWayland) counts a window as
    // come when its first picture arrives.
    for (auto it = FStack.rbegin(); it != FStack.rend(); ++it) {
      const HWND h = *it;
      auto found = FReals.find(h);
      if (found == FReals.end() || !found->second.Shown) continue;
      TReal& real = found->second;
      std::vector<TRect> parts;
      if (real.Dirty || renewed)
        parts.push_back(real.Rect);
      else
        for (const TRect& r : damage)
          if (TRect p = Intersect(r, real.Rect); !p.IsEmpty()) parts.push_back(p);
      real.Dirty = false;
      if (parts.empty()) continue;
      if (FManagers->Composited())
        ShowOwnPixels(h, real, parts);
      else
        sdl::ShowParts(real.Window, image, {real.Rect.Left, real.Rect.Top}, parts);
    }
  }

 private:
  struct TReal {
    SDL_Window* Window = nullptr;
    TRect Rect;           // where it is on the screen
    bool Shown = false;   // mapped
    uint64_t Mapped = 0;  // when it was last mapped: the count of maps then
    bool Shaped = false;  // has a shape of its own
    bool Alpha = false;   // has an alpha channel: shows its own pixels, composed by the compositing manager
    std::vector<TRect> Shape;
    bool Dirty = true;       // shows nothing yet: every pixel is to be copied
    bool Minimized = false;  // iconified by the window manager
    sdl::TManagerState State;
    sdl::TRealKind Kind;
    SDL_Window* TransientFor = nullptr;
    sdl::TExpectedGeometry Expected;
    UnicodeString Title;
    // How far the frame around it reaches out on each side, as last seen;
    // Reframed: that changed, and the window may have moved with it.
    std::optional<TRect> Insets;
    bool Reframed = false;
  };

  // The desktop takes the real screen's geometry: one monitor per display,
  // the first the primary, with the work areas the display reports.
  void ReadMonitors() {
    std::vector<TMonitorSpec> mons;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
      SDL_Rect b, u;
      if (SDL_GetDisplayBounds(i, &b) != 0 || b.w <= 0 || b.h <= 0) continue;
      if (SDL_GetDisplayUsableBounds(i, &u) != 0 || u.w <= 0 || u.h <= 0) u = b;
      mons.push_back({Bounds(b.x, b.y, b.w, b.h), Bounds(u.x, u.y, u.w, u.h)});
    }
    if (mons.empty()) throw EPresenterError(Utf8ToString(std::string("Cannot open the display: ") + SDL_GetError()));
    auto& d = TDesktop::Instance();
    const auto& now = d.Monitors();
    bool same = now.size() == mons.size();
    for (size_t i = 0; same && i < mons.size(); ++i)
      same = now[i].Bounds == mons[i].Bounds && now[i].WorkArea == mons[i].WorkArea;
    if (same) return;
    try {
      d.SetMonitors(std::move(mons));
    } catch (const EOutOfResources&) {
      throw EPresenterError(u"Cannot open the display: the screen is too large for the desktop image");
    }
  }

  // Brings the real windows in line with the desktop's top-level windows.
  void Sync() {
    FSync = false;
    auto& d = TDesktop::Instance();
    std::vector<HWND> tops = GetTopLevelWindows();  // front to back
    // Gone, or to be made again with or without an alpha channel (a real
    // window keeps its visual for life).
    for (auto it = FReals.begin(); it != FReals.end();)
      it = std::find(tops.begin(), tops.end(), it->first) == tops.end() || it->second.Alpha != WantsAlpha(it->first)
               ? Destroy(it)
               : std::next(it);
    // Out of sight first, front to back: an owned form goes before its owner
    // is minimized (a manager would minimize it along, and it would come
    // back as a minimize of its own).
    struct TShown {
      TWindowCover Cover;
      TRect Rect;
      std::vector<TRect> Shape;
    };
    std::map<HWND, TShown> shown;
    for (HWND h : tops) {
      TWindowCover cover = d.WindowCoverage(h, &FAlpha);
      TRect r;
      GetWindowRect(h, &r);
      auto it = FReals.find(h);
      std::vector<TRect> shape;
      if (cover == TWindowCover::Shaped) {
        // The compositing manager blends even the faintest pixel of a window
        // with an alpha channel over what is beneath.
        if (!WantsAlpha(h)) sdl::CutUnbacked(FAlpha, r, OpaqueBehind(tops, h));
        shape = ShapeOf(FAlpha, r.Width(), r.Height());
      }
      // While its form is on another workspace a transient stays out of
      // sight with it; the desktop keeps it as it is.
      if (cover == TWindowCover::None || (cover == TWindowCover::Shaped && shape.empty()) ||
          (it != FReals.end() && it->second.Kind.OverrideRedirect && OwnerAway(h))) {
        if (it != FReals.end() && it->second.Shown) Hide(h, it->second);
        continue;
      }
      shown[h] = {cover, r, std::move(shape)};
    }
    std::vector<HWND> placed, order;
    std::copy_if(tops.begin(), tops.end(), std::back_inserter(order), [&](HWND h) { return shown.count(h) != 0; });
    // Owners first: a form is transient for its owner's real window from its
    // first map on (a manager may read that only then).
    for (HWND h : sdl::OwnersFirst(order, GetWindowOwner)) {
      auto& [cover, r, shape] = shown[h];
      auto it = FReals.find(h);
      if (it == FReals.end()) it = Create(h, r);
      if (it == FReals.end()) continue;
      TReal& real = it->second;
      FollowOwner(h, real);
      if (real.State.Away) continue;  // the manager shows it again as it was
      // While the manager holds a form maximized, its place and size are the
      // manager's: the desktop follows them. (A request to cover the monitor
      // would even be taken for one to go full screen.)
      if (real.Rect != r && real.State.Maximized && !real.Kind.OverrideRedirect && Managed()) {
        FMoved = true;
      } else if (real.Rect != r) {
        real.Expected.Requested(r, d.Now());
        // A manager may change the request, or refuse it without a word
        // (no configure event): where the window is, is looked at again.
        FMoved = FMoved || !real.Kind.OverrideRedirect;
        if (real.Rect.Width() != r.Width() || real.Rect.Height() != r.Height()) {
          SDL_SetWindowSize(real.Window, r.Width(), r.Height());
          real.Dirty = true;
        }
        if (real.Rect.Left != r.Left || real.Rect.Top != r.Top) sdl::MoveWindowTo(real.Window, {r.Left, r.Top});
        real.Rect = r;
      }
      UnicodeString title = GetWindowTextW(h);
      if (title != real.Title) {
        real.Title = title;
        SDL_SetWindowTitle(real.Window, StringToUtf8(title).c_str());
      }
      if (cover == TWindowCover::Shaped) {
        if (!real.Shaped || shape != real.Shape) sdl::SetWindowShape(real.Window, shape, false, real.Alpha);
        real.Shaped = true;
        real.Shape = std::move(shape);
      } else if (real.Shaped) {
        sdl::SetWindowShape(real.Window, {}, true, real.Alpha);
        real.Shaped = false;
        real.Shape.clear();
      }
      if (!real.Shown) Show(h, real);
      placed.push_back(h);
    }
    FStack.clear();
    std::copy_if(tops.begin(), tops.end(), std::back_inserter(FStack),
                 [&](HWND h) { return std::find(placed.begin(), placed.end(), h) != placed.end(); });
    MapInStackingOrder();
    // Restacked whatever changed: SDL and the window manager raise windows
    // on their own now and then (showing, resizing, focusing).
    Restack();
  }

  // Some compositors (sway, through XWayland) show our override-redirect
  // windows in the order they were last mapped, whatever their stacking:
  // the guide a user sees on top would not be the one a drop takes. So they
  // are kept mapped in their stacking order: a window shown beneath others
  // already there has them mapped again, above it.
  void MapInStackingOrder() {
    std::vector<HWND> overrides;  // back to front
    std::vector<uint64_t> mapped;
    for (auto h = FStack.rbegin(); h != FStack.rend(); ++h)
      if (auto r = FReals.find(*h); r != FReals.end() && r->second.Shown && r->second.Kind.OverrideRedirect) {
        overrides.push_back(*h);
        mapped.push_back(r->second.Mapped);
      }
    for (size_t i = sdl::FirstToMapAgain(mapped); i < overrides.size(); ++i) {
      TReal& real = FReals[overrides[i]];
      SDL_HideWindow(real.Window);
      Show(overrides[i], real);
    }
  }

  std::map<HWND, TReal>::iterator Destroy(std::map<HWND, TReal>::iterator it) {
    for (auto& [h, other] : FReals)
      if (other.TransientFor == it->second.Window) other.TransientFor = nullptr;
    FById.erase(SDL_GetWindowID(it->second.Window));
    SDL_DestroyWindow(it->second.Window);
    if (FFocused == it->first) FFocused = 0;
    return FReals.erase(it);
  }

  // Layered windows get an alpha channel while a compositing manager runs.
  bool WantsAlpha(HWND h) const {
    return FManagers->Composited() && (GetWindowLongPtrW(h, GWL_EXSTYLE) & WS_EX_LAYERED);
  }

  // Under a compositing manager every window shows its own pixels (with an
  // alpha channel: premultiplied, as the manager wants them): the desktop
  // image has our translucent windows blended in already, and the manager
  // would blend them again.
  void ShowOwnPixels(HWND h, const TReal& real, const std::vector<TRect>& parts) {
    TRect all = parts.front();
    for (const TRect& p : parts) UnionRect(&all, &all, &p);
    TRect r = TDesktop::Instance().WindowPixels(h, FOwnPixels, &all);
    if (r.IsEmpty()) return;
    SDL_Surface* own = SDL_CreateRGBSurfaceWithFormatFrom(FOwnPixels.data(), r.Width(), r.Height(), 32, r.Width() * 4,
                                                          SDL_PIXELFORMAT_ARGB8888);
    if (!own) return;
    SDL_SetSurfaceBlendMode(own, SDL_BLENDMODE_NONE);
    sdl::ShowParts(real.Window, own, {real.Rect.Left, real.Rect.Top}, parts, &r);
    SDL_FreeSurface(own);
  }

  // Whether the window or one of its owners is on another workspace.
  bool OwnerAway(HWND h) const {
    for (; h; h = GetWindowOwner(h))
      if (auto it = FReals.find(h); it != FReals.end() && it->second.State.Away) return true;
    return false;
  }

  // The rectangles of our opaque shown windows behind `h` (tops: front to back).
  static std::vector<TRect> OpaqueBehind(const std::vector<HWND>& tops, HWND h) {
    std::vector<TRect> out;
    auto& d = TDesktop::Instance();
    for (auto it = std::find(tops.begin(), tops.end(), h); it != tops.end(); ++it)
      if (TRect r; *it != h && d.WindowCoverage(*it) == TWindowCover::Opaque && GetWindowRect(*it, &r))
        out.push_back(r);
    return out;
  }

  // Out of sight: a form minimized under a window manager is iconified (it
  // stays on the task bar, which can restore it); anything else is unmapped.
  void Hide(HWND h, TReal& real) {
    if (IsIconic(h) && Managed() && !real.Kind.OverrideRedirect) {
      if (!real.Minimized) SDL_MinimizeWindow(real.Window);
      real.Minimized = true;
    } else {
      SDL_HideWindow(real.Window);
    }
    real.Shown = false;
  }

  void Show(HWND h, TReal& real) {
    // Only the desktop's active window is to take the focus as it maps; the
    // others take it when clicked or activated later, never asking for the
    // user's attention.
    const bool managed = !real.Kind.OverrideRedirect, focus = GetActiveWindow() == h;
    // Iconified by a manager that has gone: nobody brings it back but us.
    if (!Managed()) real.Minimized = false;
    // A withdrawn window's state is told afresh as it maps: the manager
    // forgot it.
    if (!real.Minimized) sdl::PrepareMap(real.Window, real.Kind, real.TransientFor, IsZoomed(h));
    if (managed) sdl::FocusOnMap(real.Window, focus, FUserTime);
    if (real.Minimized)
      sdl::Deiconify(real.Window);
    else
      SDL_ShowWindow(real.Window);
    if (managed && !focus) sdl::AcceptFocus(real.Window);
    real.Minimized = false;
    real.Shown = true;
    real.Mapped = ++FMaps;
    real.Dirty = true;
    // A manager gives the focus as it maps (or brings back) a window, as it
    // was asked or as it decides. Without one SDL hands the focus to every
    // window it shows: the active window takes it back.
    if (!Managed())
      FFocused = 0;
    else if (focus)
      FFocused = h;
  }

  // A form whose owner changed is transient for its new owner's real window.
  void FollowOwner(HWND h, TReal& real) {
    if (real.Kind.OverrideRedirect) return;
    sdl::TRealKind kind = sdl::RealKindOf(h);
    auto owner = FReals.find(kind.TransientFor);
    SDL_Window* transientFor = owner == FReals.end() ? nullptr : owner->second.Window;
    if (transientFor == real.TransientFor && kind.Type == real.Kind.Type) return;
    real.Kind = kind;
    real.TransientFor = transientFor;
    sdl::SetWindowKind(real.Window, kind, transientFor);
  }

  void Restack() {
    std::vector<SDL_Window*> order;
    std::vector<bool> override;
    for (HWND h : FStack)
      if (auto r = FReals.find(h); r != FReals.end() && r->second.Shown) {
        order.push_back(r->second.Window);
        override.push_back(r->second.Kind.OverrideRedirect);
      }
    sdl::RestackWindows(order, override, Managed());
  }

  std::map<HWND, TReal>::iterator Create(HWND h, const TRect& r) {
    // Windows that never take the focus (menus, guides, glows) are left
    // alone by the window manager; the others are managed windows without
    // decorations, as the forms draw their own.
    sdl::TRealKind kind = sdl::RealKindOf(h);
    Uint32 flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN;
    // Managed ones are resizable: SDL pins the others' size for the
    // manager, which then refuses to maximize them.
    flags |= kind.OverrideRedirect ? SDL_WINDOW_POPUP_MENU : SDL_WINDOW_RESIZABLE;
    if (kind.SkipTaskbar) flags |= SDL_WINDOW_SKIP_TASKBAR;
    UnicodeString title = GetWindowTextW(h);
    std::string text = title.empty() ? FTitle : StringToUtf8(title);
    // SDL gives the window the visual asked for, with a colormap and a
    // border pixel of its own, as X wants for a visual not the root's.
    bool alpha = WantsAlpha(h);
    if (alpha) SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, FManagers->AlphaVisual().c_str());
    SDL_Window* w = SDL_CreateWindow(text.c_str(), r.Left, r.Top, std::max<Integer>(1, r.Width()),
                                     std::max<Integer>(1, r.Height()), flags);
    if (alpha) SDL_ResetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID);
    if (!w) throw EPresenterError(Utf8ToString(std::string("Cannot show a window: ") + SDL_GetError()));
    // SDL asks the root's events anew with every window it makes.
    sdl::WatchDisplay(w);
    auto owner = FReals.find(kind.TransientFor);
    TReal real;
    real.Window = w;
    real.Rect = r;
    real.Kind = kind;
    real.TransientFor = owner == FReals.end() ? nullptr : owner->second.Window;
    real.Title = title;
    real.Alpha = alpha;
    // Its kind is told as it first maps (Show).
    FById[SDL_GetWindowID(w)] = h;
    return FReals.emplace(h, std::move(real)).first;
  }

  // The real input focus follows the desktop's active window.
  void FollowActivation() {
    HWND active = GetActiveWindow();
    if (active == FFocused) return;
    auto it = FReals.find(active);
    if (it != FReals.end() && it->second.Shown && !it->second.Kind.OverrideRedirect) {
      sdl::ActivateWindow(it->second.Window, Managed(), FUserTime);
      // Raising may have put it above the desktop's topmost windows.
      Restack();
    }
    FFocused = active;
  }

  HWND WindowOf(Uint32 id) const {
    auto it = FById.find(id);
    return it == FById.end() ? 0 : it->second;
  }

  void HandleWindowEvent(const SDL_WindowEvent& e) override {
    HWND h = WindowOf(e.windowID);
    auto it = FReals.find(h);
    if (!h || it == FReals.end()) return;
    switch (e.event) {
      case SDL_WINDOWEVENT_EXPOSED:
        it->second.Dirty = true;
        break;
      case SDL_WINDOWEVENT_SHOWN:
        if (!it->second.Shown) FMapped = true;
        break;
      case SDL_WINDOWEVENT_FOCUS_GAINED:
        // The user (or the window manager) chose this window. A window that
        // came with a drag or a menu does not end it: the active window
        // takes the focus back.
        FFocused = h;
        if (GetActiveWindow() != h && sdl::FocusMayActivate(h))
          SetActiveWindow(h);
        else if (GetActiveWindow() != h)
          FFocused = 0;
        FSync = true;
        break;
      case SDL_WINDOWEVENT_MOVED:
      case SDL_WINDOWEVENT_SIZE_CHANGED:
        FMoved = true;
        break;
      case SDL_WINDOWEVENT_FOCUS_LOST:
        FFocusLost = true;
        break;
      case SDL_WINDOWEVENT_LEAVE:
        FLeft = true;
        break;
      case SDL_WINDOWEVENT_CLOSE:
        // The window manager's close button: the window's own close command.
        PostMessageW(h, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
      default:
        break;
    }
  }

  bool MousePoint(Uint32 windowId, int x, int y, TPoint& p) override {
    // While the mouse is captured (a window dragged along, a menu open) the
    // pointer may be anywhere and the window reporting it may be moving: the
    // pointer's screen position is the truth. Otherwise windows stay put and
    // the event's own position (in event order) is.
    bool held = false;
    if (GetCapture()) return Pointer(p, held);
    auto it = FReals.find(WindowOf(windowId));
    if (it == FReals.end()) return false;
    p = {it->second.Rect.Left + x, it->second.Rect.Top + y};
    return true;
  }

  void HandleSystemEvent(const SDL_SysWMmsg* message) override {
    if (unsigned long time = sdl::UserTimeOf(message)) FUserTime = time;
    switch (sdl::RootChangeOf(message)) {
      case sdl::TRootChange::Desktop:
        ReadMonitors();
        break;
      case sdl::TRootChange::Stacking:
        FRestack = true;
        break;
      case sdl::TRootChange::Placed:
        FRestack = true;
        FMoved = true;
        break;
      case sdl::TRootChange::WindowState:
        FStates = true;
        break;
      case sdl::TRootChange::Frame:
        // A frame came or went (a reparent, decorations turned on or off):
        // the window moved with it.
        FMoved = true;
        break;
      default:
        break;
    }
  }

  // A form's minimize, maximize or restore is the window manager's to make
  // (TDesktop::SetStateKeeper): it is asked, and the form stays as it is
  // until the manager says it made the change (FollowStates), which may be
  // never: a manager may ignore the request. True while the form is to stay
  // as it is. Without a manager nothing could bring a minimized window back:
  // minimizing is not possible; anything else is done at once. A form the
  // manager has not taken yet is told its state as it maps.
  bool AskManager(HWND h, WPARAM command) {
    if (!Managed()) return command == SC_MINIMIZE;
    auto it = FReals.find(h);
    sdl::TManagerProps props;
    if (it == FReals.end() || it->second.Kind.OverrideRedirect || !sdl::ReadManagerProps(it->second.Window, props) ||
        !props.Managed)
      return false;
    SDL_Window* w = it->second.Window;
    const sdl::TManagerState now = sdl::ManagerStateOf(props);
    switch (command) {
      case SC_MINIMIZE:
        if (now.Minimized) return false;
        SDL_MinimizeWindow(w);
        return true;
      case SC_MAXIMIZE:
        if (now.Maximized && !now.Minimized) return false;
        if (now.Minimized) sdl::Deiconify(w);
        sdl::AskMaximized(w, true);
        return true;
      case SC_RESTORE:
        // A minimized form comes back as it was; a maximized one ends its maximize.
        if (IsIconic(h)) {
          if (!now.Minimized) return false;
          sdl::Deiconify(w);
        } else {
          if (!now.Maximized) return false;
          sdl::AskMaximized(w, false);
        }
        return true;
      default:
        return false;
    }
  }

  // A window manager came, went or took over from another: it manages our
  // windows as if it had been there from the start. It knows nothing of the
  // order we asked for, may move them into its frames and tells their state
  // anew. Where none runs, nothing could bring a minimized window back:
  // minimizing is not possible, and forms it held minimized come back.
  void ManagerChanged() {
    sdl::ForgetManagedOrder();
    FRestack = FStates = FMoved = FMapped = true;
    FFocused = 0;
    if (Managed()) return;
    std::vector<HWND> minimized;
    for (const auto& [h, real] : FReals)
      if (IsIconic(h)) minimized.push_back(h);
    Restore(minimized);
  }

  static void Restore(const std::vector<HWND>& AWindows) {
    for (HWND h : AWindows)
      if (IsWindow(h) && IsIconic(h)) SendMessageW(h, WM_SYSCOMMAND, SC_RESTORE, 0);
  }

  // A real window mapped while we keep it out of sight was mapped by someone
  // else (a tool, a window manager that went): a minimized form comes back
  // whole, as from a task bar; anything else the program hides goes out of
  // sight again. While a manager runs, what it does to a window it iconified
  // reaches the form through its state.
  void FollowMaps() {
    FMapped = false;
    std::vector<HWND> minimized;
    for (auto& [h, real] : FReals) {
      if (real.Shown || (Managed() && real.Minimized) || !sdl::IsMapped(real.Window)) continue;
      if (IsIconic(h))
        minimized.push_back(h);
      else if (!IsWindowVisible(h))
        SDL_HideWindow(real.Window);
    }
    Restore(minimized);
  }

  // What the manager did to the forms (a task bar's or pager's minimize,
  // maximize or restore) reaches them as the system command it is, before
  // the geometry that came with it is followed. A workspace switch is none:
  // the forms keep their state, and their transients go out of sight with
  // them until they are back.
  void FollowStates() {
    FStates = false;
    auto& d = TDesktop::Instance();
    std::vector<std::pair<HWND, WPARAM>> commands;
    std::map<HWND, sdl::TManagerState> states;
    for (auto& [h, real] : FReals)
      if (sdl::TManagerProps props; !real.Kind.OverrideRedirect && sdl::ReadManagerProps(real.Window, props))
        states[h] = sdl::ManagerStateOf(props);
    // A manager minimizes a form's transients along with it; they go and
    // come back with their owner.
    auto ownerMinimized = [&](HWND h) {
      for (HWND o = GetWindowOwner(h); o; o = GetWindowOwner(o))
        if (auto s = states.find(o); s != states.end() && s->second.Minimized) return true;
      return false;
    };
    for (const auto& [h, now] : states) {
      TReal& real = FReals[h];
      if (now == real.State) continue;
      WPARAM command = sdl::SystemCommandFor(real.State, now, IsIconic(h), IsZoomed(h));
      if (command == SC_MINIMIZE && ownerMinimized(h)) command = 0;
      if (now.Away != real.State.Away) FSync = true;
      if (now.Minimized != real.State.Minimized) real.Minimized = now.Minimized;
      real.State = now;
      if (command) commands.emplace_back(h, command);
    }
    for (const auto& [h, command] : commands) {
      if (!IsWindow(h)) continue;
      const bool zoomed = IsZoomed(h);
      SendMessageW(h, WM_SYSCOMMAND, command, 0);
      // A form restored from maximized takes its own normal bounds back,
      // whatever size the manager kept for it (it may never have known
      // them: the form came maximized at the start): they are asked of the
      // manager, as any move of the program's.
      if (TRect r; zoomed && !IsZoomed(h) && GetWindowRect(h, &r)) FReals[h].Expected.Requested(r, d.Now());
    }
    // The manager focused what it brought back as it decided: the form
    // activated along is not to be activated again by us.
    if (!commands.empty()) FFocused = GetActiveWindow();
  }

  // Where the window manager put or sized a managed window, the desktop's
  // window follows, in a drag too (a manager may keep a form it maps on the
  // screen); echoes of our own requests are told apart. True while a window
  // is not where the desktop has it and that may still be our own request on
  // its way: it is looked at again.
  bool FollowManager() {
    auto& d = TDesktop::Instance();
    std::vector<std::pair<HWND, TRect>> moves;
    bool undecided = false;
    for (auto& [h, real] : FReals) {
      if (!real.Shown || real.Kind.OverrideRedirect) continue;
      TRect now, frame, desktop;
      if (!sdl::RealGeometry(real.Window, now, frame) || !GetWindowRect(h, &desktop)) continue;
      const TRect insets{now.Left - frame.Left, now.Top - frame.Top, frame.Right - now.Right,
                         frame.Bottom - now.Bottom};
      if (real.Insets != insets) {
        real.Reframed = real.Insets.has_value();
        real.Insets = insets;
      }
      // Where the real window stays, the desktop may still have to follow
      // it: we ask nothing of a window the manager holds maximized.
      if (now == real.Rect) {
        real.Reframed = false;
        if (now != desktop && real.State.Maximized) moves.emplace_back(h, now);
        continue;
      }
      if (!real.Expected.IsManagers(now, d.Now())) {
        undecided = true;
        continue;
      }
      // Our windows ask for static gravity: a frame that comes, goes or
      // changes around one leaves it where it is. A manager that keeps the
      // frame's rectangle instead moved it with the frame, and sized it to
      // what the frame leaves: it is asked back to its place (the desktop
      // follows the manager if that refuses).
      if (real.Reframed && desktop == real.Rect && !real.State.Maximized) {
        real.Reframed = false;
        real.Expected.Requested(real.Rect, d.Now());
        if (now.Width() != real.Rect.Width() || now.Height() != real.Rect.Height()) {
          SDL_SetWindowSize(real.Window, real.Rect.Width(), real.Rect.Height());
          real.Dirty = true;
        }
        sdl::MoveWindowTo(real.Window, {real.Rect.Left, real.Rect.Top});
        undecided = true;
        continue;
      }
      real.Rect = now;
      moves.emplace_back(h, now);
      // SDL takes the size it last asked for as the window's until the
      // window reports another; one the manager refused without a word
      // reports none, and SDL would clip the pointer and the pixels to it.
      int width = 0, height = 0;
      SDL_GetWindowSize(real.Window, &width, &height);
      if (width != now.Width() || height != now.Height()) {
        SDL_SetWindowSize(real.Window, now.Width(), now.Height());
        real.Dirty = true;
      }
    }
    for (const auto& [h, r] : moves)
      if (IsWindow(h)) SetWindowPos(h, 0, r.Left, r.Top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    return undecided;
  }

  // A window manager runs.
  bool Managed() const { return FManagers->ManagerRuns(); }

  // Where the pointer is on the screen, asked of the server.
  bool Pointer(TPoint& p, bool& held) const {
    return !FReals.empty() && sdl::PointerState(FReals.begin()->second.Window, p, held);
  }

  // Focus passing from one of our windows to another (a click on an
  // inactive form) is no loss, though the real window losing it hears first.
  bool OursHoldFocus() const {
    std::vector<SDL_Window*> windows;
    for (const auto& [h, real] : FReals) windows.push_back(real.Window);
    return sdl::HoldsInputFocus(windows);
  }

  void AfterEvents() override {
    auto& d = TDesktop::Instance();
    const sdl::TManagersWatch::TChanges changes = FManagers->Changes();
    // A compositing manager came or went: every window is shown anew.
    if (changes.Compositor) {
      FSync = true;
      for (auto& [h, real] : FReals) real.Dirty = true;
    }
    if (changes.Manager) ManagerChanged();
    if (FMapped) FollowMaps();
    // The manager raises frames on its own (a click, an activation); not
    // every such raise reaches us as an event, so the order is also looked
    // at now and then.
    if (FRestack || (Managed() && d.Now() - FRestackedAt >= 250)) {
      Restack();
      FRestackedAt = d.Now();
    }
    FRestack = false;
    if (FStates) FollowStates();
    if (FMoved) FMoved = FollowManager();
    TPoint pointer, cur;
    bool held = false;
    if (GetCapture() && Pointer(pointer, held) && GetCursorPos(&cur) && cur != pointer) {
      // Captured: the pointer is followed wherever it is. (SDL drops a
      // motion whose position in its window did not change, which is every
      // motion of a window dragged along with the pointer.)
      d.MouseMove(pointer.X, pointer.Y);
    }
    if (FFocusLost && !SDL_GetKeyboardFocus() && !OursHoldFocus()) {
      // The program's windows lost the focus to another program.
      d.CancelMode();
      if (GetActiveWindow()) SetActiveWindow(0);
      FFocused = 0;
    }
    FFocusLost = false;
    if (FLeft && !SDL_GetMouseFocus() && Pointer(pointer, held) && !held) {
      // The pointer went out to the real screen: nothing of ours is under it.
      d.MouseMove(pointer.X, pointer.Y);
    }
    FLeft = false;
  }

  std::string FTitle;
  std::map<HWND, TReal> FReals;
  std::map<Uint32, HWND> FById;
  std::vector<HWND> FStack;  // shown real windows, front to back, as stacked
  uint64_t FMaps = 0;        // real windows mapped so far
  std::vector<uint8_t> FAlpha;
  std::vector<uint32_t> FOwnPixels;
  std::unique_ptr<sdl::TManagersWatch> FManagers;
  sdl::TDesktopImage FImage;
  bool FSync = true;
  HWND FFocused = 0;  // the window whose real window has (or was given) the input focus
  bool FFocusLost = false;
  bool FLeft = false;
  bool FMoved = false;    // a real window may not be where the desktop has it
  bool FRestack = false;  // a window of the screen was restacked
  bool FStates = false;   // the manager changed a window's state or the workspace
  bool FMapped = false;   // a real window we keep out of sight may have been mapped
  Int64 FRestackedAt = 0;
  unsigned long FUserTime = 0;  // X time of the user's last key or button (0: none yet)
};

}  // namespace

std::unique_ptr<TPresenter> CreateSdlWindowsPresenter(const std::string& title) {
  return std::make_unique<TSdlWindowsPresenter>(title);
}

}  // namespace kestrane
