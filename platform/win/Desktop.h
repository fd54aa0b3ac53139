#pragma once
// The virtual desktop: its size and monitors, its clock (real, or virtual in
// tests), the input entry points that presenters and tests feed, and the
// compositor that stacks the top-level windows into one image.
//
// Input goes through the same path whatever its source: a presenter turns
// real mouse and keyboard events into these calls, a test calls them
// directly. Each call delivers its messages at once, then pumps the queue.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/gfx/Gdi.h"
#include "platform/rtl/Types.h"
#include "platform/win/WinTypes.h"

namespace kestrane {

struct TMonitorSpec {
  TRect Bounds;
  TRect WorkArea;
};

// What happened to a top-level window, for a presenter that mirrors each of
// them with a real window. `Shape` covers the window region and the layered
// attributes (what of the window the compositor shows).
enum class TWindowChange : uint8_t { Created, Destroyed, Moved, Resized, Shown, Hidden, Restacked, Shape };

// How a top-level window shows on the desktop.
enum class TWindowCover : uint8_t {
  None,    // not at all (hidden, or a layered window given nothing yet)
  Opaque,  // every pixel of its rectangle, opaquely
  Shaped,  // through a region, a colour key or alpha
};

class TDesktop {
 public:
  // The one desktop of the process.
  static TDesktop& Instance();

  // Destroys every window, timer, hook and queued message and starts over
  // with these monitors (the first is the primary; default one 1920 x 1080
  // with a 40-pixel task bar at the bottom) and a virtual clock at `startTick`.
  void Reset(std::vector<TMonitorSpec> monitors = {}, DWORD startTick = 10000);

  // --- Clock
  bool VirtualClock() const { return FVirtualClock; }
  // A real clock advances by itself (presenters); a virtual one only by Advance.
  void SetVirtualClock(bool on);
  Int64 Now() const;
  // Moves the virtual clock forward, firing due timers in order of their due
  // time (ties in the order the timers were set), pumping the queue after
  // each, then pumps once more at the end.
  void Advance(Integer ms);
  // The real-clock step of a presenter's loop: fires the timers that are due
  // now and pumps. Returns milliseconds until the next timer (-1: none).
  Integer RunDueTimers();

  // --- Monitors
  const std::vector<TMonitorSpec>& Monitors() const { return FMonitors; }
  // Sends WM_DISPLAYCHANGE to every top-level window once they are in place.
  void SetMonitors(std::vector<TMonitorSpec> monitors);
  // Union of all monitors.
  TRect Bounds() const;

  // --- Input (screen coordinates)
  void MouseMove(Integer x, Integer y);
  void MouseDown(TMouseButton button);
  void MouseUp(TMouseButton button);
  // Move, press and release.
  void Click(Integer x, Integer y, TMouseButton button = TMouseButton::mbLeft);
  void Wheel(Integer delta, bool horizontal = false);
  void KeyDown(int vk);
  void KeyUp(int vk);
  // WM_CHAR for each UTF-16 unit, to the focus window.
  void Text(const UnicodeString& text);
  // The desktop lost the user's attention (the presenter window lost focus):
  // the capture holder gets WM_CANCELMODE.
  void CancelMode();

  // --- Composition
  // Colour of the desktop where no window is (0x00RRGGBB as a pixel).
  void SetBackground(uint32_t pixel);
  // Marks a screen rectangle for recomposition.
  void Damage(const TRect& r);
  // Recomposes the damaged areas; returns them (screen coordinates, inside
  // the desktop bounds) and clears the damage.
  std::vector<TRect> Compose();
  // Recomposes everything.
  void ComposeAll();
  // Everything composed since the last call (whoever asked for the
  // composition), then forgotten: what a presenter must bring on screen.
  std::vector<TRect> TakeComposed();
  // The desktop image: 32-bit pixels 0xAARRGGBB (alpha always 255), rows
  // top-down, Bounds() wide; valid until the next Reset or monitor change.
  const uint32_t* Pixels() const { return FPixels; }
  Integer Width() const { return FWidth; }
  Integer Height() const { return FHeight; }
  uint32_t PixelAt(Integer x, Integer y) const;
  // The desktop image (composed first) as a 32-bit bitmap the caller owns.
  HBITMAP CopyImage(const TRect* area = nullptr);
  // A window's own surface (what it painted or was given), as a bitmap the
  // caller owns; 0 for a window without one.
  HBITMAP CopyWindowImage(HWND hwnd);
  // PNG of the composed desktop; false when the file cannot be written.
  bool SavePng(const std::string& path, const TRect* area = nullptr);

  // --- Presenters
  // Told after a top-level window was created, destroyed, moved, resized,
  // shown, hidden, restacked or reshaped (nullptr: nobody). Kept across Reset.
  void SetWindowObserver(std::function<void(HWND, TWindowChange)> observer) { FWindowObserver = std::move(observer); }
  // Who decides whether a top-level window is minimized, maximized or
  // restored. A presenter showing the windows under a window manager asks
  // the manager, and the window changes only once the manager says it did
  // (its answer comes back as the system command); with no manager to bring
  // a minimized window back, minimizing is not possible. Given the system
  // command (SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE) for a window, the keeper
  // answers true when the window is to stay as it is for now, false when it
  // changes at once. None (the default): every change is made at once.
  // Kept across Reset.
  using TStateKeeper = std::function<bool(HWND, WPARAM)>;
  void SetStateKeeper(TStateKeeper keeper) { FStateKeeper = std::move(keeper); }
  bool KeepsState(HWND hwnd, WPARAM command) const { return FStateKeeper && FStateKeeper(hwnd, command & 0xFFF0); }
  // How the window shows; for Shaped, `alpha` (when given) receives the
  // coverage of each pixel of its rectangle (rows top-down, 0: not shown,
  // 255: opaque).
  TWindowCover WindowCoverage(HWND hwnd, std::vector<uint8_t>* alpha = nullptr) const;
  // A top-level window's pixels in `area` of the screen (null: all of it)
  // as the compositor lays them over what is beneath: premultiplied
  // 0xAARRGGBB, 0 where it shows nothing, rows of the returned rectangle's
  // width. For a presenter that leaves the stacking and blending to the
  // screen. An empty rectangle when there is nothing there.
  TRect WindowPixels(HWND hwnd, std::vector<uint32_t>& pixels, const TRect* area = nullptr) const;
  // Shape the cursor has now (for presenters).
  HCURSOR CurrentCursor() const;
  // True after PostQuitMessage until the next Reset.
  bool QuitPosted() const;

  // Internals shared with the window system.
  struct Impl;
  Impl& State() { return *FImpl; }
  void WindowChanged(HWND hwnd, TWindowChange change) {
    if (FWindowObserver) FWindowObserver(hwnd, change);
  }

 private:
  TDesktop();
  void ResizeImage();

  Impl* FImpl;
  bool FVirtualClock = true;
  std::vector<TMonitorSpec> FMonitors;
  std::vector<TRect> FComposed;
  HBITMAP FImage = 0;
  uint32_t* FPixels = nullptr;
  Integer FWidth = 0;
  Integer FHeight = 0;
  std::function<void(HWND, TWindowChange)> FWindowObserver;
  TStateKeeper FStateKeeper;
};

}  // namespace kestrane
