// The sdl presenter's desktop mode: one real window shows the whole desktop
// image. The window is the desktop's screen: resizing it resizes the monitors
// and their work areas (maximized forms follow), never scales the picture.

#include <algorithm>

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
    if (!FWindow) throw EPresenterError(Utf8ToString(std::string("Cannot open the display: ") + SDL_GetError()));
    SDL_SetWindowMinimumSize(FWindow, 160, 120);
    ResizeDesktop(w, h);
    SDL_StartTextInput();
    FDirty = true;
  }

  ~TSdlDesktopPresenter() override {
    // The video subsystem stays up for the rest of the process: shutting it
    // down unloads the display libraries it loaded, which makes the next
    // presenter pay for loading them again and hides their allocations'
    // origin from leak checking.
    SDL_DestroyWindow(FWindow);
  }

  const char* Name() const override { return "sdl-desktop"; }

  void Present() override {
    auto& d = TDesktop::Instance();
    d.Compose();
    std::vector<TRect> parts = d.TakeComposed();
    bool renewed = false;
    SDL_Surface* image = FImage.Get(&renewed);
    if (!image) throw EPresenterError(Utf8ToString(std::string("Cannot present: ") + SDL_GetError()));
    if (FDirty || renewed) parts.assign(1, d.Bounds());
    // While a resize is on its way the window is not yet the desktop's size:
    // everything is shown again until it is.
    int w = 0, h = 0;
    SDL_GetWindowSize(FWindow, &w, &h);
    FDirty = w != d.Width() || h != d.Height();
    if (!parts.empty()) sdl::ShowParts(FWindow, image, {d.Bounds().Left, d.Bounds().Top}, parts);
  }

 private:
  // The desktop takes the window's size: monitors on its right and bottom
  // edges grow or shrink with it, work areas keep their insets.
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

  void HandleWindowEvent(const SDL_WindowEvent& e) override {
    switch (e.event) {
      case SDL_WINDOWEVENT_FOCUS_LOST:
        TDesktop::Instance().CancelMode();
        break;
      case SDL_WINDOWEVENT_SIZE_CHANGED:
        ResizeDesktop(e.data1, e.data2);
        FDirty = true;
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

  // One window pixel per desktop pixel.
  bool MousePoint(Uint32, int x, int y, TPoint& p) override {
    TRect b = TDesktop::Instance().Bounds();
    p = {b.Left + x, b.Top + y};
    return true;
  }

  SDL_Window* FWindow = nullptr;
  sdl::TDesktopImage FImage;
  bool FDirty = false;
};

}  // namespace

std::unique_ptr<TPresenter> CreateSdlDesktopPresenter(const std::string& title) {
  return std::make_unique<TSdlDesktopPresenter>(title);
}

}  // namespace kestrane
