#pragma once
// What the sdl presenter's two modes share: opening SDL's video on a real
// display, and turning keyboard, text, wheel and mouse events into desktop
// input. Not for other folders.

#include <SDL.h>

#include <map>
#include <vector>

#include "platform/display/Presenter.h"
#include "platform/display/RealWindowState.h"
#include "platform/display/RealWindows.h"
#include "platform/rtl/Types.h"
#include "platform/win/WinTypes.h"

namespace kestrane::sdl {

// Starts SDL's video on a real display. SDL's offscreen and dummy drivers
// show nothing, so they are used only when asked for by name
// (SDL_VIDEODRIVER); EPresenterError saying why when no display answers.
void OpenVideo();

// The desktop image as an SDL surface to copy from, without copying its
// pixels; made again when the image was (Reset, monitor change).
class TDesktopImage {
 public:
  TDesktopImage() = default;
  TDesktopImage(const TDesktopImage&) = delete;
  TDesktopImage& operator=(const TDesktopImage&) = delete;
  ~TDesktopImage();
  // Null when SDL cannot make it; `renewed` tells that it is a new one.
  SDL_Surface* Get(bool* renewed = nullptr);

 private:
  SDL_Surface* FSurface = nullptr;
  const uint32_t* FPixels = nullptr;
};

// Copies parts of an image (screen rectangles) into a window's surface whose
// top-left is the screen point `origin`, and brings them on screen. The
// image covers `imageAt` on the screen (null: it is the desktop image).
// Parts outside the image or the window are clipped.
void ShowParts(SDL_Window* window, SDL_Surface* image, TPoint origin, const std::vector<TRect>& parts,
               const TRect* imageAt = nullptr);

class TSdlPresenterBase : public TPresenter {
 public:
  ~TSdlPresenterBase() override;
  bool PumpEvents(int timeoutMs) override;

 protected:
  virtual void HandleWindowEvent(const SDL_WindowEvent& e) = 0;
  // A window system's own event (when asked for).
  virtual void HandleSystemEvent(const SDL_SysWMmsg*) {}
  // The desktop position of a mouse event at (x, y) of window `windowId`.
  // False: the event is not for the desktop.
  virtual bool MousePoint(Uint32 windowId, int x, int y, TPoint& p) = 0;
  // After each batch of events.
  virtual void AfterEvents() {}
  bool FClosed = false;

 private:
  void Handle(const SDL_Event& e);
  HCURSOR FShownCursor = 0;
  std::map<SDL_SystemCursor, SDL_Cursor*> FCursors;
};

// X11 services SDL lacks; each does nothing on another video driver.
// The window shows only these rectangles (window coordinates) and takes
// input only there; `whole` gives it back its whole rectangle. `inputOnly`:
// it shows its whole rectangle and only its input is shaped.
void SetWindowShape(SDL_Window* window, const std::vector<TRect>& rects, bool whole, bool inputOnly = false);
// With every window SDL makes (it drops the root's events we asked for): our
// X error handler, once (an error is logged once with its request and window,
// and never ends the program), and the root's property changes and
// children's configure events as system events.
void WatchDisplay(SDL_Window* window);
// Waits until the display of our windows has something for us or `timeoutMs`
// passes; false when no display is watched (the caller waits through SDL).
// Waiting here, not through SDL: SDL's wait sends a wake-up message to its
// newest window for each event that comes meanwhile, over a second
// connection that nothing orders before that window's destruction.
bool WaitForDisplay(int timeoutMs);
// The display watched is about to close.
void ForgetDisplay();
// What a system event tells of the screen: the work area changed (Desktop),
// a window was restacked (Stacking), a managed window or a manager's frame
// was configured: restacked, and maybe one of ours moved (Placed), the
// manager changed a window's state or the workspace shown (WindowState), or
// a window's frame came, went or changed (Frame).
enum class TRootChange : uint8_t { Other, Desktop, Stacking, Placed, WindowState, Frame };
TRootChange RootChangeOf(const SDL_SysWMmsg* message);
// Makes a real window, before its first map, the kind given: override-redirect
// or managed (without decorations), its type, the window it is transient for
// (null: none).
void SetWindowKind(SDL_Window* window, const TRealKind& kind, SDL_Window* transientFor);
// Before a withdrawn window is mapped: its kind, and the state it is to show
// in (off the task bar and pager, maximized), told afresh as the window
// manager wants them.
void PrepareMap(SDL_Window* window, const TRealKind& kind, SDL_Window* transientFor, bool maximized);
// Asks the window manager to focus a managed window when it is next mapped
// (or deiconified), or not to (then it takes no input until AcceptFocus,
// once the manager has seen the map).
// `userTime`: the time of the user's last action (0: none yet).
void FocusOnMap(SDL_Window* window, bool focus, unsigned long userTime);
void AcceptFocus(SDL_Window* window);
// Raises the window and gives it the input focus: through the window manager
// when it manages the window, directly otherwise. `userTime`: the time of
// the user's action that led to it (0: none).
void ActivateWindow(SDL_Window* window, bool manager, unsigned long userTime);
// The time of a user's action an X event tells (a key or a button; 0: none).
unsigned long UserTimeOf(const SDL_SysWMmsg* message);
// Where the window really is now on the screen (asked of the server, not
// SDL's cache, which echoes of our moves may have left behind), and where
// the child of the root that holds it is (its frame, or the window itself);
// false while it is not viewable (a manager maps a frame once it placed it).
bool RealGeometry(SDL_Window* window, TRect& rect, TRect& frame);
// Where the pointer is on the screen now and whether a button is held, asked
// of the server. (SDL's own answer is renewed only by a device's motion,
// never by a warp of the pointer.) `window`: any of ours, for the display.
bool PointerState(SDL_Window* window, TPoint& p, bool& held);
// Whether the window is mapped now (by us or by anyone else).
bool IsMapped(SDL_Window* window);
// Whether one of the windows has the input focus now (asked of the server:
// its focus events may still be on their way).
bool HoldsInputFocus(const std::vector<SDL_Window*>& windows);
// What the window manager says of a managed window now (asked of the server).
bool ReadManagerProps(SDL_Window* window, TManagerProps& props);
// Asks the window manager to maximize a window it manages or end its
// maximize. (A window it has not taken yet is told its state as it maps.)
void AskMaximized(SDL_Window* window, bool maximized);
// Moves the window so that its own top-left (not its frame's) is at `p`.
void MoveWindowTo(SDL_Window* window, TPoint p);
// Brings an iconified window back.
void Deiconify(SDL_Window* window);
// A window manager that comes or replaces another knows nothing of the
// order asked of the last one: the next restack asks again.
void ForgetManagedOrder();
// Stacks the windows in this order, front first (`override`: which ones are
// override-redirect; `manager`: a window manager runs and stacks the
// others), without ever configuring a window against another that is not
// its sibling or that the manager stacks.
void RestackWindows(const std::vector<SDL_Window*>& frontToBack, const std::vector<bool>& override, bool manager);

}  // namespace kestrane::sdl
