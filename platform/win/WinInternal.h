#pragma once
// State of the window system shared by its source files. Not for other folders.

#include <deque>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/win/Desktop.h"
#include "platform/win/Windows.h"

namespace kestrane::win {

struct WndClass {
  UINT Style = 0;
  std::shared_ptr<WNDPROC> Proc;
  HCURSOR Cursor = 0;
  UnicodeString Name;
};

enum class LayerMode : uint8_t { None, PerPixel, Attributes };

struct Wnd {
  HWND Handle = 0;
  HWND Parent = 0;  // WS_CHILD windows
  HWND Owner = 0;   // top-level windows
  bool MessageOnly = false;
  DWORD Style = 0;
  DWORD ExStyle = 0;
  UINT ClassStyle = 0;
  HCURSOR ClassCursor = 0;
  UnicodeString ClassName;
  UnicodeString Text;
  std::shared_ptr<WNDPROC> Proc;
  intptr_t UserData = 0;
  bool Destroying = false;
  bool HiddenWithOwner = false;   // hidden when its owner was minimized, shown when it is restored
  bool RestoreMaximized = false;  // minimized while maximized: restoring maximizes it again

  TRect Rect;                  // parent's client coordinates (screen for top-level)
  TRect ClientRect;            // relative to the window's top-left
  std::vector<HWND> Children;  // front to back

  HRGN Region = 0;                 // window coordinates, owned
  std::vector<TRect> RegionRects;  // the same as rectangles, for composing

  // Where this window's children may paint, in its top-level's surface:
  // built at a paint, good while ClipEpoch stays TreeEpoch. Owned.
  HRGN ChildClip = 0;
  uint64_t ClipEpoch = 0;

  HRGN Update = 0;  // client coordinates
  bool EraseNeeded = false;
  bool FrameDirty = false;  // the non-client area needs WM_NCPAINT

  bool HasFrame() const { return ClientRect != TRect{0, 0, Rect.Width(), Rect.Height()}; }

  // Top-level windows only. The surface bitmap may be larger than the
  // window (SurfaceW x SurfaceH): it grows by half again when the window
  // outgrows it, so a window resized back and forth keeps its pixels where
  // they are. Rows are SurfaceStride pixels apart.
  HBITMAP Surface = 0;
  uint32_t* Bits = nullptr;
  Integer SurfaceW = 0;
  Integer SurfaceH = 0;
  Integer SurfaceStride = 0;
  Integer SurfaceRows = 0;  // rows the bitmap has
  HDC DC = 0;               // the surface's own DC (composition, layered updates)
  // DCs handed out by GetDC / BeginPaint, each its own, on this surface.
  struct DCUser {
    HDC Dc;
    HWND Window;
    TRect Area;  // screen area it may touch
  };
  std::vector<DCUser> DCUsers;
  LayerMode Layer = LayerMode::None;
  BYTE LayerAlpha = 255;  // per-pixel: the blend's constant alpha; attributes: LWA_ALPHA
  COLORREF LayerKey = 0;
  DWORD LayerFlags = 0;  // LWA_* for attributes mode
};

struct Timer {
  HWND Window = 0;
  UINT_PTR Id = 0;
  UINT Interval = 0;
  Int64 Due = 0;
  uint64_t Seq = 0;
  std::shared_ptr<TIMERPROC> Proc;
};

struct Hook {
  HHOOK Handle = 0;
  std::shared_ptr<HOOKPROC> Proc;
};

struct DeferEntry {
  HWND Window;
  HWND After;
  Integer X, Y, CX, CY;
  UINT Flags;
};

struct ClickMemory {
  HWND Window = 0;
  UINT Button = 0;  // the WM_*BUTTONDOWN message
  Int64 Time = 0;
  TPoint Pos;
  bool WasDouble = false;
};

}  // namespace kestrane::win

namespace kestrane {

struct TDesktop::Impl {
  std::unordered_map<HWND, std::unique_ptr<win::Wnd>> Windows;
  HWND NextHandle = 0x100;
  std::vector<HWND> TopLevels;  // front to back (windows with a screen area)
  std::map<UnicodeString, win::WndClass> Classes;
  std::deque<MSG> Queue;
  std::vector<win::Timer> Timers;
  uint64_t TimerSeq = 0;
  std::vector<win::Hook> Hooks;
  HHOOK NextHook = 1;
  std::vector<size_t> HookCalls;  // index of the hook running, per nested message
  std::map<HDWP, std::vector<win::DeferEntry>> Defers;
  HDWP NextDefer = 1;
  bool Quit = false;

  Int64 VirtualNow = 10000;
  Int64 RealBase = 0;

  HWND Capture = 0;
  HWND Focus = 0;
  HWND Active = 0;
  HWND Tracking = 0;  // mouse-leave tracking
  HWND LastUnder = 0;
  TPoint Cursor;
  HCURSOR CursorShape = IDC_ARROW;
  uint8_t Keys[256] = {};
  win::ClickMemory LastClick;
  // The system's own move or size loop started by WM_NCLBUTTONDOWN.
  HWND TrackWindow = 0;
  LRESULT TrackCode = 0;
  TPoint TrackStart;
  TRect TrackRect;
  std::vector<HBITMAP> PendingDelete;  // surfaces still selected somewhere (a saved DC state)

  uint32_t Background = 0xFF3A6EA5;
  std::vector<TRect> DamageRects;
  // Moves on at every change of a window's place, size, frame, visibility,
  // stacking, parent, style or region: the windows' clip caches go stale.
  uint64_t TreeEpoch = 1;

  std::function<void(std::exception_ptr)> ExceptionHandler;
  std::exception_ptr LastException;
};

}  // namespace kestrane

namespace kestrane::win {

TDesktop::Impl& S();
Wnd* Find(HWND h);              // null (last error set) for a stale handle
Wnd* FindQuiet(HWND h);         // null, last error untouched
HWND TopOf(HWND h);             // top-level window of a tree (itself for top-level)
bool IsTopLevel(const Wnd& w);  // has a screen area and no parent
TPoint ClientOriginOnScreen(const Wnd& w);
TPoint WindowOriginOnScreen(const Wnd& w);
// Window origin inside its top-level's surface.
TPoint WindowOriginInSurface(const Wnd& w);
bool Visible(const Wnd& w);                               // WS_VISIBLE up to the top
LRESULT Deliver(HWND h, UINT msg, WPARAM wp, LPARAM lp);  // the procedure, then the hooks
void DamageWindow(const Wnd& top);                        // the top-level's screen area
void DamageScreen(const TRect& r);
// Tells the desktop's window observer about a top-level window.
void Notify(const Wnd& w, TWindowChange change);
// False (the old surface kept) when the new size cannot be had.
bool ResizeSurface(Wnd& top);
void FreeSurface(Wnd& top);
// Invalidates every window of the tree under `top` that meets `r` (surface coordinates).
void InvalidateTreeArea(HWND top, const TRect& r);
void InvalidateClient(Wnd& w, const TRect* r, bool erase);
// The window tree changed in a way that may change what a window's DC clips to.
inline void TreeChanged() { ++S().TreeEpoch; }
void DropWindowState(HWND h);  // timers, capture, focus, active, tracking
void DispatchPaints();
// WM_NCPAINT when the frame needs it, then WM_PAINT when the client does.
void PaintOne(HWND h);
bool PaintPending();
void FireTimer(const Timer& t);
TRect Offset(const TRect& r, TPoint d);
void InputMouseMove();
void ActivateWindowInternal(HWND h, WORD how);  // 0 deactivates  // re-evaluates the window under the cursor

}  // namespace kestrane::win
