#pragma once
// The rules of the windows mode that need no display: which kind of real
// window each top-level window of the desktop gets, how the real windows are
// stacked under a window manager and without one, when the real focus may
// activate a window, and which reported geometry is the window manager's
// rather than an echo of our own request. Not for other folders (tests aside).

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "platform/rtl/Types.h"
#include "platform/win/WinTypes.h"

namespace kestrane::sdl {

// What the desktop tells of a window's type (_NET_WM_WINDOW_TYPE).
enum class TRealType : uint8_t { Normal, Dialog, Utility, PopupMenu, Dnd };

struct TRealKind {
  // Transient windows that never take the focus (menus, guides, the drop
  // preview, the drag outline, glows): the window manager never sees them.
  bool OverrideRedirect = false;
  TRealType Type = TRealType::Normal;
  // The top-level window whose real window this one is transient for (0: none).
  HWND TransientFor = 0;
  bool SkipTaskbar = false;
};

// The kind a top-level window of the desktop gets. A window that can never be
// activated is a transient; a form with an owner is transient for it.
TRealKind RealKindOf(HWND AWindow);

// Whether the real input focus arriving at this window may activate it: only
// a shown window that can be activated (one the program hides may be shown
// by someone else for a moment), and never while the mouse is captured (a
// drag, a menu, a move or size loop), which activation would end.
bool FocusMayActivate(HWND AWindow);

// How the real windows are stacked, front to back. Without a window manager
// they are all children of the root and are stacked as one list. Under one,
// the managed windows sit in the manager's frames: each override-redirect
// window is placed just above the frame of the first managed window behind
// it (its `OnTopOf` index; -1: nothing of ours behind it, it is lowered), in
// the order of the steps; the order of the managed ones is asked of the manager.
struct TStackStep {
  size_t Window = 0;  // index into the list
  int OnTopOf = -1;   // index of the managed window it is placed above
};
std::vector<TStackStep> PlanOverrideStacking(const std::vector<bool>& AOverrideFrontToBack);

// Some compositors show override-redirect windows in the order they were
// last mapped, whatever their stacking (sway, through XWayland): so they are
// kept mapped in their stacking order. Given when each was last mapped (a
// count that rises with every map), back to front: the first from which on
// all are to be mapped again, back to front (the size: none is).
size_t FirstToMapAgain(const std::vector<uint64_t>& AMappedBackToFront);

// The windows in their order, but each one's owners (`AOwnerOf`, among the
// windows) before it.
std::vector<HWND> OwnersFirst(const std::vector<HWND>& AWindows, const std::function<HWND(HWND)>& AOwnerOf);

// Without a compositing manager a shaped window's partly transparent pixels
// are shown composed over our own windows beneath; over anything else (the
// real screen) nothing of ours can compose them, and the desktop image holds
// them over its empty background: a dark fringe where a graded edge (a glow)
// fades out. There the faint ones (coverage below half) are left out of the
// shape; a window without both (faint throughout, or one translucency)
// stays as it is. `alpha` is
// the window's coverage (rows of `window`'s width), `backing` the rectangles
// of our opaque windows beneath.
void CutUnbacked(std::vector<uint8_t>& alpha, const TRect& window, const std::vector<TRect>& backing);

// Tells the geometry a window manager decided from the echoes of our own
// requests. Our moves are reported back late (and one after another while a
// window is dragged along): a report of one of the rectangles we asked for is
// ours, and so is any report while a request of ours is still fresh; anything
// else is where the manager put the window.
class TExpectedGeometry {
 public:
  static constexpr Int64 kFreshMs = 400;
  void Requested(const TRect& ARect, Int64 ANow);
  // True when the reported rectangle is the manager's decision, to follow.
  bool IsManagers(const TRect& AReported, Int64 ANow);

 private:
  std::deque<TRect> FPending;  // oldest first
  Int64 FLast = 0;
};

}  // namespace kestrane::sdl
