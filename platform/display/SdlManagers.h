#pragma once
// Which managers run on the X display the windows mode shows on, followed as
// they come, go and replace one another. A window manager decides the
// forms' state and place (without one nothing could bring a minimized form
// back) and may reparent them into its frames; a compositing manager blends
// layered windows, which are
// then shown by real windows with an alpha channel; without one they are
// shaped and composed over our own windows. Not for other folders.

#include <string>

namespace kestrane::sdl {

class TManagersWatch {
 public:
  // Watches the display of SDL's X11 driver; another driver's display
  // server manages the windows itself and composites nothing for us.
  TManagersWatch();
  ~TManagersWatch();
  TManagersWatch(const TManagersWatch&) = delete;
  TManagersWatch& operator=(const TManagersWatch&) = delete;

  // A window manager runs: it owns the screen's WM_S<n> selection, or names
  // its check window on the root (as the desktops' managers do).
  bool ManagerRuns() const { return FManager; }
  // A compositing manager runs and the screen has a visual with alpha.
  bool Composited() const { return FComposited; }

  struct TChanges {
    bool Manager = false;     // a window manager came, went or replaced another
    bool Compositor = false;  // Composited() changed
  };
  // Takes in what the display said since the last call, without waiting.
  TChanges Changes();
  // What to give SDL as the visual of a window with an alpha channel.
  const std::string& AlphaVisual() const { return FAlphaVisual; }

 private:
  bool AskManager() const;
  bool AskComposited() const;
  void* FDisplay = nullptr;  // a connection of our own: SDL's is not ours to read
  unsigned long FManagerSelection = 0, FCompositorSelection = 0, FCheck = 0;
  int FFixesEvent = -1;  // first event of the XFixes extension (-1: not there)
  std::string FAlphaVisual;
  bool FManager = false;
  bool FComposited = false;
};

}  // namespace kestrane::sdl
