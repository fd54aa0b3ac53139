// The sdl presenter's desktop mode: one real window shows the whole desktop
// image. The window is the desktop's screen: resizing it resizes the monitors
// and their work areas (maximized forms follow), never scales the picture.

#include <algorithm>
#include <cmath>

#include "platform/display/Presenters.h"
#include "platform/display/SdlCommon.h"
#include "platform/rtl/Text.h"
#include "platform/win/Desktop.h"
#include "platform/win/Windows.h"

namespace kestrane {

namespace {

class TSdlDesktopPresenter : public sdl::TSdlPresenterBase {
 public:
  explicit TSdlDesktopPresenter(const std::string& title) {
    sdl::OpenVideo();
    TRect b = TDesktop::Instance().Bounds();
    int w = b.Width(), h = b.Height();
    // A desktop larger than the screen becomes as large as the screen allows.
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
      w = std::min(w, usable.w);
      h = std::min(h, usable.h);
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
    SDL_SetWindowMinimumSize(FWindow, 160, 120);
    ResizeDesktop(w, h);
    SDL_StartTextInput();
    FDirty = true;
  }

  ~TSdlDesktopPresenter() override { Close(); }

  const char* Name() const override { return "sdl-desktop"; }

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
    if (!FDirty && FRepaints == 0) return;
    FDirty = false;
    if (FRepaints > 0) --FRepaints;
    // The whole output, as it is now (a resize may be newer than the renderer's viewport).
    SDL_RenderSetViewport(FRenderer, nullptr);
    SDL_SetRenderDrawColor(FRenderer, 0, 0, 0, 255);
    SDL_RenderClear(FRenderer);
    SDL_RenderCopy(FRenderer, FTexture, nullptr, nullptr);
    SDL_RenderPresent(FRenderer);
  }

 private:
  // The desktop takes the window's size (window coordinates): monitors on its
  // right and bottom edges grow or shrink with it, work areas keep their insets.
  void ResizeDesktop(int w, int h) {
    auto& d = TDesktop::Instance();
    TRect old = d.Bounds();
    if (w <= 0 || h <= 0 || (w == old.Width() && h == old.Height())) return;
    Integer dx = w - old.Width(), dy = h - old.Height();
    std::vector<TMonitorSpec> mons = d.Monitors();
    for (TMonitorSpec& m : mons) {
      TRect inset{m.WorkArea.Left - m.Bounds.Left, m.WorkArea.Top - m.Bounds.Top, m.Bounds.Right - m.WorkArea.Right,
                  m.Bounds.Bottom - m.WorkArea.Bottom};
      if (m.Bounds.Right == old.Right) m.Bounds.Right = std::max(m.Bounds.Right + dx, m.Bounds.Left + 1);
      if (m.Bounds.Bottom == old.Bottom) m.Bounds.Bottom = std::max(m.Bounds.Bottom + dy, m.Bounds.Top + 1);
      m.WorkArea = {m.Bounds.Left + inset.Left, m.Bounds.Top + inset.Top, m.Bounds.Right - inset.Right,
                    m.Bounds.Bottom - inset.Bottom};
      // A work area squeezed to nothing becomes the whole monitor.
      if (m.WorkArea.Width() <= 0 || m.WorkArea.Height() <= 0) m.WorkArea = m.Bounds;
    }
    try {
      d.SetMonitors(std::move(mons));
    } catch (const EOutOfResources&) {
      return;  // too large for an image: the desktop keeps its size
    }
    FDirty = true;
  }

  // A window position (SDL's window coordinates) on the desktop.
  TPoint ToDesktop(int x, int y) const {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(FWindow, &ww, &wh);
    TRect b = TDesktop::Instance().Bounds();
    // The window and the desktop have the same size but for a resize on its way.
    double dx = double(x) * FTexW / std::max(1, ww), dy = double(y) * FTexH / std::max(1, wh);
    return {b.Left + Integer(std::floor(dx)), b.Top + Integer(std::floor(dy))};
  }

  void HandleWindowEvent(const SDL_WindowEvent& e) override {
    switch (e.event) {
      case SDL_WINDOWEVENT_FOCUS_LOST:
        TDesktop::Instance().CancelMode();
        break;
      case SDL_WINDOWEVENT_SIZE_CHANGED:
        ResizeDesktop(e.data1, e.data2);
        // The first frame may still go to a drawable of the old size.
        FRepaints = 2;
        break;
      case SDL_WINDOWEVENT_EXPOSED:
        FDirty = true;
        break;
      case SDL_WINDOWEVENT_CLOSE:
        FClosed = true;
        break;
      default:
        break;
    }
  }

  bool MousePoint(Uint32, int x, int y, TPoint& p) override {
    p = ToDesktop(x, y);
    return true;
  }

  void Close() {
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
  int FRepaints = 0;  // frames to draw whether or not anything changed
};

}  // namespace

std::unique_ptr<TPresenter> CreateSdlDesktopPresenter(const std::string& title) {
  return std::make_unique<TSdlDesktopPresenter>(title);
}

}  // namespace kestrane
