#pragma once
// Whether a compositing manager runs on the X display the windows mode shows
// on, followed as it comes and goes. Under one, layered windows are shown by
// real windows with an alpha channel whose pixels the manager blends over
// whatever is beneath; without one they are shaped and composed over our
// own windows. Not for other folders.

#include <string>

namespace kestrane::sdl {

class TCompositorWatch {
 public:
  // Watches the display of SDL's X11 driver; on another driver it never
  // reports a compositing manager.
  TCompositorWatch();
  ~TCompositorWatch();
  TCompositorWatch(const TCompositorWatch&) = delete;
  TCompositorWatch& operator=(const TCompositorWatch&) = delete;

  // A compositing manager runs and the screen has a visual with alpha.
  bool Runs() const { return FRuns; }
  // Takes in what the display said since the last call, without waiting;
  // true when Runs() changed.
  bool Changed();
  // What to give SDL as the visual of a window with an alpha channel.
  const std::string& AlphaVisual() const { return FAlphaVisual; }

 private:
  bool Ask() const;
  void* FDisplay = nullptr;  // a connection of our own: SDL's is not ours to read
  unsigned long FSelection = 0;
  int FFixesEvent = -1;  // first event of the XFixes extension (-1: not there)
  std::string FAlphaVisual;
  bool FRuns = false;
};

}  // namespace kestrane::sdl
