// The presenter with a real window: one SDL window shows the desktop image,
// scaled to the window with its aspect kept, and its mouse and keyboard
// events become desktop input.

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "platform/display/Presenter.h"
#include "platform/display/Presenters.h"
#include "platform/rtl/Text.h"
#include "platform/win/Desktop.h"
#include "platform/win/Windows.h"

namespace kestrane {

namespace {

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

class TSdlPresenter : public TPresenter {
 public:
  explicit TSdlPresenter(const std::string& title) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
      throw EPresenterError(Utf8ToString(std::string("Cannot open the display: ") + SDL_GetError()));
    TRect b = TDesktop::Instance().Bounds();
    int w = b.Width(), h = b.Height();
    // Shrink to the screen, keeping the desktop's aspect.
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0 && (w > usable.w || h > usable.h)) {
      double s = std::min(double(usable.w) / w, double(usable.h) / h);
      w = std::max(1, int(w * s));
      h = std::max(1, int(h * s));
    }
    FWindow =
        SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, SDL_WINDOW_RESIZABLE);
    if (FWindow) FRenderer = SDL_CreateRenderer(FWindow, -1, 0);
    if (FWindow && !FRenderer) FRenderer = SDL_CreateRenderer(FWindow, -1, SDL_RENDERER_SOFTWARE);
    if (!FWindow || !FRenderer) {
      std::string err = SDL_GetError();
      Close();
      throw EPresenterError(Utf8ToString("Cannot open the display: " + err));
    }
    SDL_StartTextInput();
    FDirty = true;
  }

  ~TSdlPresenter() override { Close(); }

  const char* Name() const override { return "sdl"; }

  SDL_Window* Window() const { return FWindow; }

  void Present() override {
    auto& d = TDesktop::Instance();
    TRect b = d.Bounds();
    if (!FTexture || FTexW != d.Width() || FTexH != d.Height()) {
      if (FTexture) SDL_DestroyTexture(FTexture);
      FTexture =
          SDL_CreateTexture(FRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, d.Width(), d.Height());
      if (!FTexture) throw EPresenterError(Utf8ToString(std::string("Cannot present: ") + SDL_GetError()));
      FTexW = d.Width();
      FTexH = d.Height();
      d.ComposeAll();
      d.TakeComposed();
      SDL_UpdateTexture(FTexture, nullptr, d.Pixels(), FTexW * 4);
      FDirty = true;
    }
    d.Compose();
    for (const TRect& r : d.TakeComposed()) {
      SDL_Rect sr{r.Left - b.Left, r.Top - b.Top, r.Width(), r.Height()};
      const uint32_t* p = d.Pixels() + size_t(sr.y) * size_t(FTexW) + size_t(sr.x);
      SDL_UpdateTexture(FTexture, &sr, p, FTexW * 4);
      FDirty = true;
    }
    if (!FDirty) return;
    FDirty = false;
    SDL_Rect dst = Target();
    SDL_SetRenderDrawColor(FRenderer, 0, 0, 0, 255);
    SDL_RenderClear(FRenderer);
    SDL_RenderCopy(FRenderer, FTexture, nullptr, &dst);
    SDL_RenderPresent(FRenderer);
  }

  bool PumpEvents(int timeoutMs) override {
    if (FClosed) return false;
    SDL_Event e;
    bool have = timeoutMs > 0 ? SDL_WaitEventTimeout(&e, timeoutMs) != 0 : SDL_PollEvent(&e) != 0;
    while (have) {
      Handle(e);
      have = SDL_PollEvent(&e) != 0;
    }
    HCURSOR shape = TDesktop::Instance().CurrentCursor();
    if (shape != FShownCursor) {
      FShownCursor = shape;
      SDL_SystemCursor sc = SystemCursorOf(shape);
      auto it = FCursors.find(sc);
      if (it == FCursors.end()) it = FCursors.emplace(sc, SDL_CreateSystemCursor(sc)).first;
      if (it->second) SDL_SetCursor(it->second);
    }
    return !FClosed;
  }

 private:
  // Where the desktop image goes in the window (output pixels), aspect kept.
  SDL_Rect Target() const {
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(FRenderer, &ow, &oh);
    if (ow <= 0 || oh <= 0 || FTexW <= 0 || FTexH <= 0) return {0, 0, ow, oh};
    double s = std::min(double(ow) / FTexW, double(oh) / FTexH);
    int w = std::max(1, int(FTexW * s + 0.5)), h = std::max(1, int(FTexH * s + 0.5));
    if (std::abs(w - FTexW) <= 1 && std::abs(h - FTexH) <= 1) w = FTexW, h = FTexH;
    return {(ow - w) / 2, (oh - h) / 2, w, h};
  }

  // A window position (SDL's window coordinates) on the desktop.
  TPoint ToDesktop(int x, int y) const {
    int ww = 1, wh = 1, ow = 1, oh = 1;
    SDL_GetWindowSize(FWindow, &ww, &wh);
    SDL_GetRendererOutputSize(FRenderer, &ow, &oh);
    double px = double(x) * ow / std::max(1, ww), py = double(y) * oh / std::max(1, wh);
    SDL_Rect t = Target();
    TRect b = TDesktop::Instance().Bounds();
    double dx = (px - t.x) * FTexW / std::max(1, t.w), dy = (py - t.y) * FTexH / std::max(1, t.h);
    return {b.Left + Integer(std::floor(dx)), b.Top + Integer(std::floor(dy))};
  }

  void Handle(const SDL_Event& e) {
    auto& d = TDesktop::Instance();
    switch (e.type) {
      case SDL_QUIT:
        FClosed = true;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) d.CancelMode();
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_EXPOSED) FDirty = true;
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) FClosed = true;
        break;
      case SDL_MOUSEMOTION: {
        TPoint p = ToDesktop(e.motion.x, e.motion.y);
        d.MouseMove(p.X, p.Y);
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        TPoint p = ToDesktop(e.button.x, e.button.y);
        TPoint cur;
        GetCursorPos(&cur);
        if (cur != p) d.MouseMove(p.X, p.Y);
        TMouseButton b = e.button.button == SDL_BUTTON_RIGHT    ? TMouseButton::mbRight
                         : e.button.button == SDL_BUTTON_MIDDLE ? TMouseButton::mbMiddle
                                                                : TMouseButton::mbLeft;
        if (e.button.button > SDL_BUTTON_RIGHT) break;
        if (e.type == SDL_MOUSEBUTTONDOWN)
          d.MouseDown(b);
        else
          d.MouseUp(b);
        break;
      }
      case SDL_MOUSEWHEEL:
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

  void Close() {
    for (auto& [k, c] : FCursors)
      if (c) SDL_FreeCursor(c);
    FCursors.clear();
    if (FTexture) SDL_DestroyTexture(FTexture);
    if (FRenderer) SDL_DestroyRenderer(FRenderer);
    if (FWindow) SDL_DestroyWindow(FWindow);
    FTexture = nullptr;
    FRenderer = nullptr;
    FWindow = nullptr;
    // The video subsystem stays up for the rest of the process: shutting it
    // down unloads the display libraries it loaded, which makes the next
    // presenter pay for loading them again and hides their allocations'
    // origin from leak checking.
  }

  SDL_Window* FWindow = nullptr;
  SDL_Renderer* FRenderer = nullptr;
  SDL_Texture* FTexture = nullptr;
  int FTexW = 0;
  int FTexH = 0;
  bool FDirty = false;
  bool FClosed = false;
  HCURSOR FShownCursor = 0;
  std::map<SDL_SystemCursor, SDL_Cursor*> FCursors;
};

}  // namespace

std::unique_ptr<TPresenter> CreateSdlPresenter(const std::string& title) {
  return std::make_unique<TSdlPresenter>(title);
}

}  // namespace kestrane
