// The sdl presenter's shared part: opening the video on a real display, the
// keyboard, text, wheel and mouse events of either mode, the cursor shape,
// and the choice of mode.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/display/Presenters.h"
#include "platform/display/SdlCommon.h"
#include "platform/rtl/Text.h"
#include "platform/win/Desktop.h"
#include "platform/win/Windows.h"

namespace kestrane {

namespace sdl {

namespace {

// Maps SDL key codes by range arithmetic, relying on each range being consecutive: letters give
// 'A' to 'Z', digits '0' to '9', F1 to F12 count up from VK_F1. Left and right modifiers share one
// code each; any other key gives 0, which Handle drops.
int VirtualKeyOf(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return 'A' + (k - SDLK_a);
  if (k >= SDLK_0 && k <= SDLK_9) return '0' + (k - SDLK_0);
  if (k >= SDLK_F1 && k <= SDLK_F12) return VK_F1 + (k - SDLK_F1);
  switch (k) {
    case SDLK_RETURN:
      return VK_RETURN;
    case SDLK_ESCAPE:
      return VK_ESCAPE;
    case SDLK_BACKSPACE:
      return VK_BACK;
    case SDLK_TAB:
      return VK_TAB;
    case SDLK_SPACE:
      return VK_SPACE;
    case SDLK_LEFT:
      return VK_LEFT;
    case SDLK_RIGHT:
      return VK_RIGHT;
    case SDLK_UP:
      return VK_UP;
    case SDLK_DOWN:
      return VK_DOWN;
    case SDLK_HOME:
      return VK_HOME;
    case SDLK_END:
      return VK_END;
    case SDLK_PAGEUP:
      return VK_PRIOR;
    case SDLK_PAGEDOWN:
      return VK_NEXT;
    case SDLK_INSERT:
      return VK_INSERT;
    case SDLK_DELETE:
      return VK_DELETE;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
      return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT:
      return VK_MENU;
    default:
      return 0;
  }
}

// Any shape not listed, the normal arrow included, shows as the arrow.
SDL_SystemCursor SystemCursorOf(HCURSOR c) {
  switch (c) {
    case IDC_IBEAM:
      return SDL_SYSTEM_CURSOR_IBEAM;
    case IDC_WAIT:
      return SDL_SYSTEM_CURSOR_WAIT;
    case IDC_CROSS:
      return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case IDC_SIZENWSE:
      return SDL_SYSTEM_CURSOR_SIZENWSE;
    case IDC_SIZENESW:
      return SDL_SYSTEM_CURSOR_SIZENESW;
    case IDC_SIZEWE:
      return SDL_SYSTEM_CURSOR_SIZEWE;
    case IDC_SIZENS:
      return SDL_SYSTEM_CURSOR_SIZENS;
    case IDC_SIZEALL:
      return SDL_SYSTEM_CURSOR_SIZEALL;
    case IDC_NO:
      return SDL_SYSTEM_CURSOR_NO;
    case IDC_HAND:
      return SDL_SYSTEM_CURSOR_HAND;
    default:
      return SDL_SYSTEM_CURSOR_ARROW;
  }
}

// Drivers that open no window anyone can see.
bool ShowsNothing(const char* name) {
  return std::strcmp(name, "offscreen") == 0 || std::strcmp(name, "dummy") == 0 || std::strcmp(name, "evdev") == 0;
}

// Being noreturn lets OpenVideo end on a call to it without a return.
[[noreturn]] void CannotOpen(const std::string& why) {
  throw EPresenterError(Utf8ToString("Cannot open the display: " + why));
}

}  // namespace

void OpenVideo() {
  // Window surfaces go straight through the display's own framebuffer: an
  // accelerated one would load a graphics driver and recreate each window
  // (losing its shape and place) the first time its pixels are shown. The
  // pixels are copied, never scaled, so nothing is lost.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // SDL_GetHint also reads the SDL_VIDEODRIVER environment variable. A driver asked for this way
  // is tried alone: its failure is the error, with no search.
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (asked && *asked) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) CannotOpen(SDL_GetError());
    return;
  }
  // Left to itself SDL falls back to its offscreen driver and runs unseen:
  // only drivers that show something are tried, in SDL's order.
  std::string errors;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const char* name = SDL_GetVideoDriver(i);
    if (!name || ShowsNothing(name)) continue;
    // Without a runtime folder no Wayland server can be reached; trying only
    // prints the client library's complaint.
    if (std::strcmp(name, "wayland") == 0 && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("WAYLAND_SOCKET") &&
        !std::getenv("XDG_RUNTIME_DIR"))
      continue;
    // The hint pins this one attempt and is reset at once, so the next candidate and any later
    // open start unpinned.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, name);
    bool ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (ok) return;
    // Failures are joined as "name: reason" separated by "; ".
    errors += std::string(errors.empty() ? "" : "; ") + name + ": " + SDL_GetError();
  }
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // Only when neither DISPLAY nor WAYLAND_DISPLAY is set to something does the message blame the
  // missing display; otherwise it lists each driver's error, or "no video driver" when every one
  // was skipped.
  if ((!display || !*display) && (!wayland || !*wayland))
    CannotOpen("no display server to show windows on (DISPLAY is not set)");
  CannotOpen("no display server answered (" + (errors.empty() ? std::string("no video driver") : errors) + ")");
}

TDesktopImage::~TDesktopImage() {
  if (FSurface) SDL_FreeSurface(FSurface);
}

// Wraps the desktop's pixel buffer without copying it. The wrapper is kept while the buffer's
// address and size are unchanged; otherwise it is rebuilt and `renewed` is set true. If creation
// fails, null is returned and the next call tries again.
SDL_Surface* TDesktopImage::Get(bool* renewed) {
  auto& d = TDesktop::Instance();
  if (renewed) *renewed = false;
  if (FSurface && FPixels == d.Pixels() && FSurface->w == d.Width() && FSurface->h == d.Height()) return FSurface;
  if (FSurface) SDL_FreeSurface(FSurface);
  // A pitch of width times 4 assumes 32-bit pixels in packed rows.
  FSurface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(d.Pixels()), d.Width(), d.Height(), 32,
                                                d.Width() * 4, SDL_PIXELFORMAT_ARGB8888);
  FPixels = d.Pixels();
  // No blending: blits copy the pixels as they are instead of mixing them into the window.
  if (FSurface) SDL_SetSurfaceBlendMode(FSurface, SDL_BLENDMODE_NONE);
  if (renewed) *renewed = true;
  return FSurface;
}

// Each part is clipped to the image's area (`imageAt`, else the desktop's bounds) and to the
// window's area placed at `origin`, then copied from image coordinates to window coordinates. With
// the image at (0,0), origin (100,50) and a part (120,60)-(140,80), the source is at (120,60), the
// target at (20,10), both 20 by 20. Only these rectangles are pushed to the screen.
void ShowParts(SDL_Window* window, SDL_Surface* image, TPoint origin, const std::vector<TRect>& parts,
               const TRect* imageAt) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (!surface || !image) return;
  TRect b = imageAt ? *imageAt : TDesktop::Instance().Bounds();
  TRect shown = Bounds(origin.X, origin.Y, surface->w, surface->h);
  std::vector<SDL_Rect> updated;
  for (const TRect& part : parts) {
    TRect p = Intersect(Intersect(part, b), shown);
    if (p.IsEmpty()) continue;
    SDL_Rect src{p.Left - b.Left, p.Top - b.Top, p.Width(), p.Height()};
    SDL_Rect dst{p.Left - origin.X, p.Top - origin.Y, p.Width(), p.Height()};
    SDL_BlitSurface(image, &src, surface, &dst);
    updated.push_back({p.Left - origin.X, p.Top - origin.Y, p.Width(), p.Height()});
  }
  if (!updated.empty()) SDL_UpdateWindowSurfaceRects(window, updated.data(), int(updated.size()));
}

TSdlPresenterBase::~TSdlPresenterBase() {
  // A failed cursor creation is cached as null, hence the check.
  for (auto& [k, c] : FCursors)
    if (c) SDL_FreeCursor(c);
  // The display is let go with the presenter: the next one opens the display
  // named then (another server may have taken its place).
  ForgetDisplay();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool TSdlPresenterBase::PumpEvents(int timeoutMs) {
  if (FClosed) return false;
  SDL_Event e;
  bool have = SDL_PollEvent(&e) != 0;
  // SDL waits only when nothing is pending and a timeout is given. When WaitForDisplay answers
  // true, one poll follows it; otherwise SDL's own timed wait is used.
  if (!have && timeoutMs > 0)
    have = WaitForDisplay(timeoutMs) ? SDL_PollEvent(&e) != 0 : SDL_WaitEventTimeout(&e, timeoutMs) != 0;
  // Everything pending is drained before AfterEvents.
  while (have) {
    Handle(e);
    have = SDL_PollEvent(&e) != 0;
  }
  AfterEvents();
  HCURSOR shape = TDesktop::Instance().CurrentCursor();
  if (shape != FShownCursor) {
    FShownCursor = shape;
    SDL_SystemCursor sc = SystemCursorOf(shape);
    auto it = FCursors.find(sc);
    // Each system shape's cursor is created once and cached; a failed one stays null and is not
    // retried.
    if (it == FCursors.end()) it = FCursors.emplace(sc, SDL_CreateSystemCursor(sc)).first;
    if (it->second) SDL_SetCursor(it->second);
  }
  // After an SDL_QUIT this answers false, and every later call does so at once.
  return !FClosed;
}

void TSdlPresenterBase::Handle(const SDL_Event& e) {
  auto& d = TDesktop::Instance();
  switch (e.type) {
    case SDL_QUIT:
      FClosed = true;
      break;
    case SDL_WINDOWEVENT:
      HandleWindowEvent(e.window);
      break;
    case SDL_SYSWMEVENT:
      HandleSystemEvent(e.syswm.msg);
      break;
    case SDL_MOUSEMOTION: {
      TPoint p;
      if (MousePoint(e.motion.windowID, e.motion.x, e.motion.y, p)) d.MouseMove(p.X, p.Y);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // Only left, middle and right are passed on; extra buttons are ignored.
      if (e.button.button > SDL_BUTTON_RIGHT) break;
      TPoint p;
      if (!MousePoint(e.button.windowID, e.button.x, e.button.y, p)) break;
      TPoint cur;
      GetCursorPos(&cur);
      // The pointer is moved to the press point first, so a press with no motion event before it
      // still lands where SDL reports it.
      if (cur != p) d.MouseMove(p.X, p.Y);
      TMouseButton b = e.button.button == SDL_BUTTON_RIGHT    ? TMouseButton::mbRight
                       : e.button.button == SDL_BUTTON_MIDDLE ? TMouseButton::mbMiddle
                                                              : TMouseButton::mbLeft;
      if (e.type == SDL_MOUSEBUTTONDOWN)
        d.MouseDown(b);
      else
        d.MouseUp(b);
      break;
    }
    case SDL_MOUSEWHEEL:
      // SDL counts wheel notches; each becomes one WHEEL_DELTA, and horizontal scrolling passes
      // true.
      if (e.wheel.y) d.Wheel(e.wheel.y * WHEEL_DELTA);
      if (e.wheel.x) d.Wheel(e.wheel.x * WHEEL_DELTA, true);
      break;
    case SDL_KEYDOWN:
      if (int vk = VirtualKeyOf(e.key.keysym.sym)) d.KeyDown(vk);
      break;
    case SDL_KEYUP:
      if (int vk = VirtualKeyOf(e.key.keysym.sym)) d.KeyUp(vk);
      break;
    case SDL_TEXTINPUT:
      d.Text(Utf8ToString(e.text.text));
      break;
    default:
      break;
  }
}

}  // namespace sdl

std::unique_ptr<TPresenter> CreateSdlPresenter(const std::string& title, TSdlMode mode) {
  // An unset or empty variable means windows mode, and any value other than "windows" or "desktop"
  // throws. An explicit mode ignores the variable.
  if (mode == TSdlMode::FromEnvironment) {
    const char* chosen = std::getenv("KESTRANE_PRESENTER");
    std::string name = chosen ? chosen : "";
    if (name.empty() || name == "windows")
      mode = TSdlMode::Windows;
    else if (name == "desktop")
      mode = TSdlMode::Desktop;
    else
      throw EPresenterError(Utf8ToString("Unknown presenter mode in KESTRANE_PRESENTER: \"" + name +
                                         "\" (use \"windows\" or \"desktop\")"));
  }
  return mode == TSdlMode::Desktop ? CreateSdlDesktopPresenter(title) : CreateSdlWindowsPresenter(title);
}

}  // namespace kestrane
