// What the windows mode needs of X11 beyond SDL: window shapes (the X Shape
// extension) and stacking several windows at once. Kept in a file of its own:
// X11's headers define names (None, Status, Window) that clash with ours.

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

#include <vector>

#include "platform/display/SdlCommon.h"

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

}  // namespace

void SetWindowShape(SDL_Window* window, const std::vector<TRect>& rects, bool whole) {
  ::Display* display = nullptr;
  ::Window xwindow = 0;
  if (!X11Of(window, display, xwindow) || !HasShape(display)) return;
  if (whole) {
    XShapeCombineMask(display, xwindow, ShapeBounding, 0, 0, 0, ShapeSet);
  } else {
    std::vector<XRectangle> xr;
    xr.reserve(rects.size());
    for (const TRect& r : rects)
      xr.push_back({short(r.Left), short(r.Top), static_cast<unsigned short>(r.Width()),
                    static_cast<unsigned short>(r.Height())});
    XShapeCombineRectangles(display, xwindow, ShapeBounding, 0, 0, xr.data(), int(xr.size()), ShapeSet, YXBanded);
  }
  XFlush(display);
}

void RestackWindows(const std::vector<SDL_Window*>& frontToBack) {
  std::vector<::Window> ids;
  ::Display* display = nullptr;
  for (SDL_Window* w : frontToBack) {
    ::Window x = 0;
    if (X11Of(w, display, x)) ids.push_back(x);
  }
  if (display && ids.size() == frontToBack.size()) {
    XRestackWindows(display, ids.data(), int(ids.size()));
    XFlush(display);
    return;
  }
  // Another video driver: raising each from the back leaves them in order.
  for (auto it = frontToBack.rbegin(); it != frontToBack.rend(); ++it) SDL_RaiseWindow(*it);
}

}  // namespace kestrane::sdl
