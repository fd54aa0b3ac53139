#pragma once
// The window system: windows and their tree, messages and the queue, timers,
// hooks, capture, focus and activation, z-order, layered windows, window
// regions, deferred positioning, monitors, hit testing and cursors.
//
// Every window of the process lives on one virtual desktop (Desktop.h). A
// top-level window keeps a 32-bit backing surface that it and its children
// paint into; the desktop composes those surfaces into one image.
//
// All calls belong to one (GUI) thread. A call with a stale or zero window
// handle fails (0 / false, GetLastError() = ERROR_INVALID_WINDOW_HANDLE) and
// touches nothing. Exceptions raised by a window procedure pass through
// SendMessage, DispatchMessage and the desktop's pumping calls unchanged.

#include <exception>
#include <functional>
#include <vector>

#include "platform/gfx/Gdi.h"
#include "platform/rtl/Types.h"
#include "platform/win/WinTypes.h"

namespace kestrane {

// --- Classes and windows --------------------------------------------------------------

struct WNDCLASSW {
  UINT style = 0;
  WNDPROC lpfnWndProc;
  HCURSOR hCursor = 0;  // 0: the window sets its cursor itself
  UnicodeString lpszClassName;
};

// False when the name is taken (ERROR_CLASS_ALREADY_EXISTS) or empty.
bool RegisterClassW(const WNDCLASSW& wc);
bool UnregisterClassW(const UnicodeString& name);
bool GetClassInfoW(const UnicodeString& name, WNDCLASSW* wc);

// Creates a window of a registered class. With WS_CHILD `parent` is the parent
// window and x, y are relative to its client area; otherwise the window is
// top-level, `parent` (when given) becomes its owner (the owner's top-level
// window) and x, y are screen coordinates. HWND_MESSAGE as parent makes a
// window without a screen area. `proc`, when given, replaces the class's
// procedure for this window. Sends WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE
// (lParam = the create parameter), WM_SIZE and WM_MOVE; WS_VISIBLE then shows it.
HWND CreateWindowExW(DWORD exStyle, const UnicodeString& className, const UnicodeString& windowName, DWORD style,
                     Integer x, Integer y, Integer width, Integer height, HWND parent, void* param = nullptr,
                     WNDPROC proc = nullptr);
// Destroys owned windows first, then sends WM_DESTROY to the window and each
// descendant, then WM_NCDESTROY; timers, capture, focus and activation go with
// it. Safe to call from the window's own procedure.
bool DestroyWindow(HWND hwnd);
bool IsWindow(HWND hwnd);

// A hidden window without a screen area whose procedure is `method` (timers,
// capture). DeallocateHWnd destroys it (timers included).
HWND AllocateHWnd(TWndMethod method);
void DeallocateHWnd(HWND hwnd);

// The procedure's default handling of every message it does not handle itself.
LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Replaces the window's procedure; returns the previous one.
WNDPROC SetWindowProc(HWND hwnd, WNDPROC proc);
LRESULT CallWindowProcW(const WNDPROC& proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// A window procedure that hands each message to a method as a TMessage and
// answers its Result.
WNDPROC MakeWndProc(TWndMethod method);

HWND GetParent(HWND hwnd);        // parent of a child, owner of a top-level window
HWND GetAncestorRoot(HWND hwnd);  // the top-level window of a tree
HWND GetWindowOwner(HWND hwnd);
// Re-parents a window (0: makes it top-level, keeping its screen position).
HWND SetParent(HWND hwnd, HWND newParent);
bool IsChild(HWND parent, HWND hwnd);
// Children front to back.
std::vector<HWND> GetChildWindows(HWND hwnd);
// Top-level windows of the desktop front to back (windows without a screen
// area are not listed).
std::vector<HWND> GetTopLevelWindows();
UnicodeString GetClassNameW(HWND hwnd);
// The first top-level window of that class and title (an empty text matches any).
HWND FindWindowW(const UnicodeString& className, const UnicodeString& windowName);

intptr_t GetWindowLongPtrW(HWND hwnd, int index);
intptr_t SetWindowLongPtrW(HWND hwnd, int index, intptr_t value);
// Sends WM_SETTEXT with lParam pointing to the UnicodeString.
bool SetWindowTextW(HWND hwnd, const UnicodeString& text);
UnicodeString GetWindowTextW(HWND hwnd);

// --- Geometry ---------------------------------------------------------------------------

bool GetWindowRect(HWND hwnd, TRect* r);  // screen
bool GetClientRect(HWND hwnd, TRect* r);  // (0, 0, width, height) of the client area
bool ClientToScreen(HWND hwnd, TPoint* p);
bool ScreenToClient(HWND hwnd, TPoint* p);
Integer MapWindowPoints(HWND from, HWND to, TPoint* points, UINT count);

bool SetWindowPos(HWND hwnd, HWND insertAfter, Integer x, Integer y, Integer cx, Integer cy, UINT flags);
bool MoveWindow(HWND hwnd, Integer x, Integer y, Integer width, Integer height, bool repaint);
// True when the window was visible before.
bool ShowWindow(HWND hwnd, int cmd);
// SW_MINIMIZE hides the window and the windows it owns (WS_MINIMIZE); any
// command that shows it restores them. SW_SHOWMAXIMIZED marks it maximized
// (WS_MAXIMIZE; its owner gives it the work area). SW_RESTORE brings a
// minimized window back to the state it had, maximized or normal, and makes a
// maximized one normal; SW_SHOWNORMAL always makes it normal.
bool IsIconic(HWND hwnd);
bool IsZoomed(HWND hwnd);
bool IsWindowVisible(HWND hwnd);            // the window and all its parents are shown
bool EnableWindow(HWND hwnd, bool enable);  // true when it was disabled
bool IsWindowEnabled(HWND hwnd);
bool BringWindowToTop(HWND hwnd);

// Positions applied together; windows destroyed in between are skipped.
HDWP BeginDeferWindowPos(Integer count);
HDWP DeferWindowPos(HDWP info, HWND hwnd, HWND insertAfter, Integer x, Integer y, Integer cx, Integer cy, UINT flags);
bool EndDeferWindowPos(HDWP info);

// The window takes over the region (window coordinates); 0 removes it. It
// clips painting, composition and hit testing.
int SetWindowRgn(HWND hwnd, HRGN rgn, bool redraw);
// Copies the window's region into rgn; ERROR when it has none.
int GetWindowRgn(HWND hwnd, HRGN rgn);

// --- Layered windows ---------------------------------------------------------------------

// The window shows a copy of the source's pixels (premultiplied alpha with
// ULW_ALPHA), at dst/size when given.
bool UpdateLayeredWindow(HWND hwnd, HDC screenDC, const TPoint* dst, const TSize* size, HDC src, const TPoint* srcPos,
                         COLORREF key, const BLENDFUNCTION* blend, DWORD flags);
// The window paints itself; the desktop leaves out pixels of the key colour
// (LWA_COLORKEY) and blends the rest with a constant alpha (LWA_ALPHA).
bool SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags);
bool GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, BYTE* alpha, DWORD* flags);

// --- Messages -------------------------------------------------------------------------------

LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Queued; a message for a window destroyed before it is dispatched is dropped.
bool PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// Posted messages first, then WM_TIMER of due timers, then WM_PAINT.
bool PeekMessageW(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
LRESULT DispatchMessageW(const MSG* msg);
bool TranslateMessage(const MSG* msg);
// Delivers every queued message, due timer and pending paint until none is left.
void ProcessMessages();

// --- Painting -----------------------------------------------------------------------------------

struct PAINTSTRUCT {
  HDC hdc = 0;
  bool fErase = false;
  TRect rcPaint;
};

bool InvalidateRect(HWND hwnd, const TRect* r, bool erase);
bool InvalidateRgn(HWND hwnd, HRGN rgn, bool erase);
bool ValidateRect(HWND hwnd, const TRect* r);
bool GetUpdateRect(HWND hwnd, TRect* r, bool erase);
// Sends WM_PAINT now when the window has an update region.
bool UpdateWindow(HWND hwnd);
constexpr UINT RDW_INVALIDATE = 0x0001;
constexpr UINT RDW_ERASE = 0x0004;
constexpr UINT RDW_ALLCHILDREN = 0x0080;
constexpr UINT RDW_UPDATENOW = 0x0100;
constexpr UINT RDW_FRAME = 0x0400;
bool RedrawWindow(HWND hwnd, const TRect* r, HRGN rgn, UINT flags);

// A DC on the window's client area (clipped to its visible part); sends
// WM_ERASEBKGND when the update region asks for erasing.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
bool EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
// DCs on the client area or the whole window, each its own, released in any
// order.
HDC GetDC(HWND hwnd);
HDC GetWindowDC(HWND hwnd);
// A DC chosen by flags: DCX_WINDOW the whole window (else the client area),
// DCX_CLIPCHILDREN leaves the children out, else they are painted over
// whatever the window's style (WS_CLIPCHILDREN is GetDC's rule, not this one),
// DCX_INTERSECTRGN / DCX_EXCLUDERGN clip by `clip` (coordinates of that
// area; the caller keeps it). Every DC here is a cache DC that leaves out the
// siblings above, so DCX_CACHE, DCX_CLIPSIBLINGS, DCX_PARENTCLIP and
// DCX_LOCKWINDOWUPDATE change nothing. Released with ReleaseDC.
HDC GetDCEx(HWND hwnd, HRGN clip, DWORD flags);
int ReleaseDC(HWND hwnd, HDC dc);

// --- Timers and time ----------------------------------------------------------------------------

// (Re)starts timer `id` of the window; `elapse` below 10 ms counts as 10 ms.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc = nullptr);
bool KillTimer(HWND hwnd, UINT_PTR id);
// Milliseconds of the desktop clock.
DWORD GetTickCount();
Int64 GetTickCount64();
UINT GetDoubleClickTime();

// --- Hooks -------------------------------------------------------------------------------------

// WH_CALLWNDPROCRET: the hook sees each message after its window procedure
// (lParam points to a CWPRETSTRUCT). threadId 0 or the current thread.
HHOOK SetWindowsHookExW(int kind, HOOKPROC proc, void* module, DWORD threadId);
bool UnhookWindowsHookEx(HHOOK hook);
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);
DWORD GetCurrentThreadId();

// --- Input state, capture, focus, activation ------------------------------------------------------

HWND SetCapture(HWND hwnd);
bool ReleaseCapture();
HWND GetCapture();
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
bool SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();
bool TrackMouseEvent(TRACKMOUSEEVENT* tme);
bool GetCursorPos(TPoint* p);
bool SetCursorPos(Integer x, Integer y);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
HCURSOR LoadCursorW(void* instance, HCURSOR id);
// Bit 0x8000: the key is down; bit 1: toggled.
int16_t GetKeyState(int vk);
int16_t GetAsyncKeyState(int vk);
// The window under a screen point, after WM_NCHITTEST (HTTRANSPARENT falls
// through to the window beneath).
HWND WindowFromPoint(TPoint p);
// SM_CXDRAG / SM_CYDRAG give the drag threshold.
int GetSystemMetrics(int index);

// --- Monitors ---------------------------------------------------------------------------------

HMONITOR MonitorFromRect(const TRect& r, DWORD flags);
HMONITOR MonitorFromPoint(TPoint p, DWORD flags);
HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags);
bool GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info);
std::vector<HMONITOR> EnumDisplayMonitors();

// --- Application-level exception handling -----------------------------------------------------------

// Where code that must go on after an error (the animator's timer, the timer
// pool) hands the exception in flight; the application object installs the
// handler. Without one the exception is kept as the last one seen.
void SetApplicationExceptionHandler(std::function<void(std::exception_ptr)> handler);
void HandleApplicationException(std::exception_ptr e);
// The last exception handled without a handler (tests), then cleared.
std::exception_ptr TakeUnhandledApplicationException();

}  // namespace kestrane
