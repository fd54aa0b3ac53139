#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/gfx/Pixels.h"
#include "platform/rtl/Exceptions.h"
#include "platform/win/Desktop.h"
#include "platform/win/Windows.h"

namespace kestrane {
namespace {

struct Logged {
  HWND Window;
  UINT Msg;
  WPARAM WParam;
  LPARAM LParam;
};

// Each window created through the fixture logs its messages and can have
// per-message handlers.
class WindowTest : public ::testing::Test {
 protected:
  using Handler = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT&)>;

  void SetUp() override {
    TDesktop::Instance().Reset();
    WNDCLASSW wc;
    wc.style = CS_DBLCLKS;
    wc.lpszClassName = u"Test";
    wc.hCursor = IDC_ARROW;
    ASSERT_TRUE(RegisterClassW(wc));
    wc.style = 0;
    wc.lpszClassName = u"NoDbl";
    ASSERT_TRUE(RegisterClassW(wc));
  }

  void TearDown() override { TDesktop::Instance().Reset(); }

  HWND Make(const TRect& r, DWORD style = WS_POPUP | WS_VISIBLE, HWND parent = 0, DWORD ex = 0,
            const UnicodeString& cls = u"Test") {
    return CreateWindowExW(ex, cls, u"", style, r.Left, r.Top, r.Width(), r.Height(), parent, nullptr,
                           [this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                             Log.push_back({h, m, w, l});
                             auto it = Handlers.find({h, m});
                             LRESULT res = 0;
                             if (it != Handlers.end() && it->second(h, m, w, l, res)) return res;
                             return DefWindowProcW(h, m, w, l);
                           });
  }

  void On(HWND h, UINT m, Handler f) { Handlers[{h, m}] = std::move(f); }

  // Messages of one window among the interesting ones.
  std::vector<UINT> Msgs(HWND h, std::initializer_list<UINT> only) const {
    std::vector<UINT> r;
    for (const auto& l : Log)
      if (l.Window == h && std::find(only.begin(), only.end(), l.Msg) != only.end()) r.push_back(l.Msg);
    return r;
  }

  TDesktop& D() { return TDesktop::Instance(); }

  std::vector<Logged> Log;
  std::map<std::pair<HWND, UINT>, Handler> Handlers;
};

const std::initializer_list<UINT> kMouse = {WM_MOUSEMOVE,      WM_LBUTTONDOWN, WM_LBUTTONUP,    WM_LBUTTONDBLCLK,
                                            WM_RBUTTONDOWN,    WM_RBUTTONUP,   WM_CONTEXTMENU,  WM_MOUSEACTIVATE,
                                            WM_ACTIVATE,       WM_SETFOCUS,    WM_KILLFOCUS,    WM_CANCELMODE,
                                            WM_CAPTURECHANGED, WM_MOUSELEAVE,  WM_NCLBUTTONDOWN};

TEST_F(WindowTest, ClickAndDoubleClickMessageOrder) {
  HWND a = Make(Bounds(100, 100, 200, 150));
  ASSERT_EQ(GetActiveWindow(), a);
  Log.clear();
  D().Click(150, 150);
  EXPECT_EQ(Msgs(a, kMouse), (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP}));
  // Client coordinates and button flags.
  auto down = std::find_if(Log.begin(), Log.end(), [](const Logged& l) { return l.Msg == WM_LBUTTONDOWN; });
  EXPECT_EQ(PointFromLParam(down->LParam), (TPoint{50, 50}));
  EXPECT_EQ(down->WParam & MK_LBUTTON, MK_LBUTTON);

  Log.clear();
  D().Advance(200);
  D().Click(151, 151);  // within the time and 2 pixels: a double click
  D().Click(151, 151);  // a third press starts over
  EXPECT_EQ(Msgs(a, kMouse),
            (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONDBLCLK, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}));
  struct Case {
    Integer Wait, Dx;
    UINT Expected;
  };
  for (Case c : {Case{600, 0, WM_LBUTTONDOWN}, Case{100, 3, WM_LBUTTONDOWN}, Case{499, 2, WM_LBUTTONDBLCLK}}) {
    D().Advance(1000);
    D().Click(150, 150);
    Log.clear();
    D().Advance(c.Wait);
    D().Click(150 + c.Dx, 150);
    auto m = Msgs(a, {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK});
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0], c.Expected) << c.Wait << " ms, " << c.Dx << " px";
  }
  // Without CS_DBLCLKS a quick second press stays a press.
  HWND b = Make(Bounds(400, 100, 50, 50), WS_POPUP | WS_VISIBLE, 0, 0, u"NoDbl");
  Log.clear();
  D().Click(410, 110);
  D().Click(410, 110);
  EXPECT_EQ(Msgs(b, {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDOWN}));
}

TEST_F(WindowTest, RightClickBringsContextMenuAndInactiveClickActivates) {
  HWND a = Make(Bounds(0, 0, 100, 100));
  HWND b = Make(Bounds(200, 0, 100, 100));
  ASSERT_EQ(GetActiveWindow(), b);
  Log.clear();
  D().Click(50, 50);
  EXPECT_EQ(Msgs(a, kMouse), (std::vector<UINT>{WM_MOUSEMOVE, WM_MOUSEACTIVATE, WM_ACTIVATE, WM_SETFOCUS,
                                                WM_LBUTTONDOWN, WM_LBUTTONUP}));
  EXPECT_EQ(Msgs(b, kMouse), (std::vector<UINT>{WM_ACTIVATE, WM_KILLFOCUS}));
  EXPECT_EQ(GetActiveWindow(), a);
  EXPECT_EQ(GetFocus(), a);

  // A window answering MA_NOACTIVATE is clicked without being activated.
  On(b, WM_MOUSEACTIVATE, [](HWND, UINT, WPARAM, LPARAM, LRESULT& r) {
    r = MA_NOACTIVATE;
    return true;
  });
  Log.clear();
  D().Click(250, 50, TMouseButton::mbRight);
  EXPECT_EQ(GetActiveWindow(), a);
  EXPECT_EQ(Msgs(b, kMouse),
            (std::vector<UINT>{WM_MOUSEMOVE, WM_MOUSEACTIVATE, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_CONTEXTMENU}));
}

TEST_F(WindowTest, CaptureFollowsTheMouseAndCancelModeReleasesIt) {
  HWND a = Make(Bounds(100, 100, 100, 100));
  HWND other = Make(Bounds(400, 400, 100, 100));
  SetActiveWindow(a);
  On(a, WM_LBUTTONDOWN, [](HWND h, UINT, WPARAM, LPARAM, LRESULT&) {
    SetCapture(h);
    return true;
  });
  D().MouseMove(150, 150);
  D().MouseDown(TMouseButton::mbLeft);
  ASSERT_EQ(GetCapture(), a);
  Log.clear();
  D().MouseMove(450, 450);  // over the other window: still ours
  EXPECT_TRUE(Msgs(other, {WM_MOUSEMOVE}).empty());
  ASSERT_EQ(Msgs(a, {WM_MOUSEMOVE}).size(), 1u);
  EXPECT_EQ(PointFromLParam(Log.back().LParam), (TPoint{350, 350}));
  D().CancelMode();
  EXPECT_EQ(Msgs(a, kMouse), (std::vector<UINT>{WM_MOUSEMOVE, WM_CANCELMODE, WM_CAPTURECHANGED}));
  EXPECT_EQ(GetCapture(), 0u);
  D().MouseUp(TMouseButton::mbLeft);
  EXPECT_EQ(Msgs(other, {WM_LBUTTONUP}).size(), 1u);

  // Activating another window cancels the capture of a utility window too.
  std::vector<UINT> seen;
  HWND util = 0;
  util = AllocateHWnd([&](TMessage& m) {
    seen.push_back(m.Msg);
    if (m.Msg == WM_MOUSEMOVE) {
      EXPECT_EQ(PointFromLParam(m.LParam), (TPoint{300, 310}));  // screen coordinates
    }
    m.Result = DefWindowProcW(util, m.Msg, m.WParam, m.LParam);
  });
  SetCapture(util);
  D().MouseMove(300, 310);
  SetActiveWindow(other);
  EXPECT_EQ(seen, (std::vector<UINT>{WM_MOUSEMOVE, WM_CANCELMODE, WM_CAPTURECHANGED}));
  EXPECT_EQ(GetCapture(), 0u);
  DeallocateHWnd(util);
  EXPECT_FALSE(IsWindow(util));
}

TEST_F(WindowTest, TransparentHitFallsThroughAndRegionsShapeHits) {
  HWND below = Make(Bounds(0, 0, 300, 300));
  HWND above = Make(Bounds(50, 50, 100, 100), WS_POPUP | WS_VISIBLE, 0, WS_EX_LAYERED);
  On(above, WM_NCHITTEST, [](HWND, UINT, WPARAM, LPARAM, LRESULT& r) {
    r = HTTRANSPARENT;
    return true;
  });
  EXPECT_EQ(WindowFromPoint({60, 60}), below);
  Log.clear();
  D().Click(60, 60);
  EXPECT_TRUE(Msgs(above, {WM_LBUTTONDOWN}).empty());
  EXPECT_EQ(Msgs(below, {WM_LBUTTONDOWN}).size(), 1u);

  // A transparent child passes to its sibling beneath, then to its parent.
  HWND sib = Make(Bounds(10, 10, 50, 50), WS_CHILD | WS_VISIBLE, below);
  HWND glass = Make(Bounds(0, 0, 100, 100), WS_CHILD | WS_VISIBLE, below);
  On(glass, WM_NCHITTEST, [](HWND, UINT, WPARAM, LPARAM, LRESULT& r) {
    r = HTTRANSPARENT;
    return true;
  });
  EXPECT_EQ(WindowFromPoint({20, 20}), sib);
  EXPECT_EQ(WindowFromPoint({80, 20}), below);

  // An L-shaped window: its cut-out corner belongs to the window beneath.
  HWND shaped = Make(Bounds(200, 200, 80, 80));
  HRGN rgn = CreateRectRgn(0, 0, 80, 40);
  HRGN leg = CreateRectRgn(0, 40, 40, 80);
  CombineRgn(rgn, rgn, leg, RGN_OR);
  DeleteObject(leg);
  ASSERT_TRUE(SetWindowRgn(shaped, rgn, true));
  EXPECT_EQ(WindowFromPoint({210, 250}), shaped);
  EXPECT_EQ(WindowFromPoint({270, 210}), shaped);
  EXPECT_EQ(WindowFromPoint({270, 250}), below);
  Log.clear();
  D().Click(270, 250);
  EXPECT_TRUE(Msgs(shaped, {WM_LBUTTONDOWN}).empty());
}

TEST_F(WindowTest, TimersFireInOrderOfDueTime) {
  HWND a = Make(Bounds(0, 0, 10, 10));
  std::vector<std::pair<UINT_PTR, DWORD>> fired;
  DWORD start = GetTickCount();
  int twos = 0;
  On(a, WM_TIMER, [&](HWND h, UINT, WPARAM id, LPARAM, LRESULT&) {
    fired.push_back({id, GetTickCount() - start});
    if (id == 2 && ++twos == 3) KillTimer(h, 2);
    return true;
  });
  SetTimer(a, 1, 30);
  SetTimer(a, 2, 20);
  D().Advance(59);
  EXPECT_EQ(fired, (std::vector<std::pair<UINT_PTR, DWORD>>{{2, 20}, {1, 30}, {2, 40}}));
  fired.clear();
  D().Advance(61);  // at 60 both are due: the first one set runs first; timer 2 then stops
  EXPECT_EQ(fired, (std::vector<std::pair<UINT_PTR, DWORD>>{{1, 60}, {2, 60}, {1, 90}, {1, 120}}));
  EXPECT_EQ(GetTickCount() - start, 120u);
  // Setting a timer again restarts its interval; killing an unknown one fails.
  fired.clear();
  SetTimer(a, 1, 50);
  D().Advance(40);
  SetTimer(a, 1, 50);
  D().Advance(40);
  EXPECT_TRUE(fired.empty());
  EXPECT_FALSE(KillTimer(a, 7));
  DestroyWindow(a);
  D().Advance(100);
  EXPECT_TRUE(fired.empty());
  EXPECT_EQ(SetTimer(a, 1, 10), 0u);
  // A timer without a window runs its procedure and gets an id of its own.
  int loose = 0;
  UINT_PTR lid = SetTimer(0, 0, 15, [&](HWND h, UINT m, UINT_PTR, DWORD) {
    EXPECT_EQ(h, 0u);
    EXPECT_EQ(m, WM_TIMER);
    ++loose;
  });
  ASSERT_NE(lid, 0u);
  D().Advance(30);
  EXPECT_EQ(loose, 2);
  MSG m;
  D().Advance(0);
  EXPECT_FALSE(PeekMessageW(&m, 0, 0, 0, PM_NOREMOVE));
  KillTimer(0, lid);
}

TEST_F(WindowTest, PostsToADestroyedWindowAreDropped) {
  HWND a = Make(Bounds(0, 0, 10, 10));
  HWND b = Make(Bounds(0, 0, 10, 10));
  ASSERT_TRUE(PostMessageW(a, WM_USER + 1, 1, 2));
  ASSERT_TRUE(PostMessageW(b, WM_USER + 1, 3, 4));
  DestroyWindow(a);
  Log.clear();
  ProcessMessages();
  EXPECT_TRUE(Msgs(a, {WM_USER + 1}).empty());
  EXPECT_EQ(Msgs(b, {WM_USER + 1}).size(), 1u);
  EXPECT_FALSE(PostMessageW(a, WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_EQ(SendMessageW(a, WM_USER, 0, 0), 0);
  TRect r;
  EXPECT_FALSE(GetWindowRect(a, &r));
  EXPECT_FALSE(SetWindowPos(a, 0, 0, 0, 5, 5, 0));
  EXPECT_EQ(GetDC(a), 0u);
}

TEST_F(WindowTest, WindowDestroyedInsideItsOwnHandler) {
  HWND parent = Make(Bounds(0, 0, 200, 200));
  HWND child = Make(Bounds(10, 10, 50, 50), WS_CHILD | WS_VISIBLE, parent);
  auto big = std::make_shared<std::vector<int>>(1000, 7);  // captured state that must outlive the call
  On(child, WM_LBUTTONDOWN, [big](HWND h, UINT, WPARAM, LPARAM, LRESULT&) {
    SetCapture(h);
    DestroyWindow(h);
    EXPECT_EQ((*big)[999], 7);
    PostMessageW(h, WM_USER, 0, 0);  // refused: the window is gone
    return true;
  });
  SetFocus(child);
  D().Click(20, 20);
  EXPECT_FALSE(IsWindow(child));
  EXPECT_EQ(GetCapture(), 0u);
  EXPECT_EQ(GetFocus(), 0u);
  EXPECT_TRUE(GetChildWindows(parent).empty());
  EXPECT_EQ(Msgs(child, {WM_DESTROY, WM_NCDESTROY, WM_LBUTTONUP}), (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
  EXPECT_EQ(Msgs(parent, {WM_LBUTTONUP}).size(), 1u);  // the release lands on what is now there

  // A DC taken on a window that is destroyed before it is released still goes back.
  HWND gone = Make(Bounds(0, 0, 10, 10), WS_CHILD | WS_VISIBLE, parent);
  HDC dc = GetDC(gone);
  ASSERT_NE(dc, 0u);
  DestroyWindow(gone);
  EXPECT_EQ(ReleaseDC(gone, dc), 1);
  EXPECT_EQ(ReleaseDC(gone, dc), 0);

  // Destroying a window takes its owned windows and children with it, owned first.
  HWND owner = Make(Bounds(0, 0, 10, 10));
  HWND owned = Make(Bounds(0, 0, 10, 10), WS_POPUP | WS_VISIBLE, owner);
  HWND kid = Make(Bounds(0, 0, 5, 5), WS_CHILD | WS_VISIBLE, owner);
  Log.clear();
  DestroyWindow(owner);
  std::vector<HWND> order;
  for (const auto& l : Log)
    if (l.Msg == WM_DESTROY) order.push_back(l.Window);
  EXPECT_EQ(order, (std::vector<HWND>{owned, owner, kid}));
  EXPECT_FALSE(IsWindow(owned) || IsWindow(kid));
}

TEST_F(WindowTest, DeferredPositioningSkipsWindowsDestroyedMeanwhile) {
  HWND a = Make(Bounds(0, 0, 10, 10));
  HWND b = Make(Bounds(0, 0, 10, 10));
  HWND c = Make(Bounds(0, 0, 10, 10));
  HDWP d = BeginDeferWindowPos(3);
  d = DeferWindowPos(d, a, 0, 10, 20, 30, 40, SWP_NOZORDER);
  d = DeferWindowPos(d, b, 0, 50, 60, 70, 80, SWP_NOZORDER);
  d = DeferWindowPos(d, c, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  ASSERT_NE(d, 0u);
  TRect r;
  GetWindowRect(a, &r);
  EXPECT_EQ(r, Bounds(0, 0, 10, 10));  // nothing happens before the end
  DestroyWindow(b);
  EXPECT_TRUE(EndDeferWindowPos(d));
  GetWindowRect(a, &r);
  EXPECT_EQ(r, Bounds(10, 20, 30, 40));
  EXPECT_EQ(GetTopLevelWindows().front(), c);
  EXPECT_FALSE(EndDeferWindowPos(d));  // a batch ends once
  // A stale window in DeferWindowPos abandons the batch.
  HDWP e = BeginDeferWindowPos(1);
  EXPECT_EQ(DeferWindowPos(e, b, 0, 0, 0, 1, 1, 0), 0u);
  EXPECT_FALSE(EndDeferWindowPos(e));
}

TEST_F(WindowTest, ZOrderBandsAndOwnedWindows) {
  HWND a = Make(Bounds(0, 0, 10, 10));
  HWND b = Make(Bounds(0, 0, 10, 10));
  HWND top = Make(Bounds(0, 0, 10, 10), WS_POPUP | WS_VISIBLE, 0, WS_EX_TOPMOST);
  HWND owned = Make(Bounds(0, 0, 10, 10), WS_POPUP | WS_VISIBLE, a);
  EXPECT_EQ(GetTopLevelWindows(), (std::vector<HWND>{top, owned, b, a}));
  // Bringing the owner forward brings what it owns along, above it.
  SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(GetTopLevelWindows(), (std::vector<HWND>{top, owned, a, b}));
  // An owned window cannot go below its owner.
  SetWindowPos(owned, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(GetTopLevelWindows(), (std::vector<HWND>{top, owned, a, b}));
  // A window placed below a topmost one joins the band; below another it leaves it.
  SetWindowPos(b, top, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_TRUE(GetWindowLongPtrW(b, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_EQ(GetTopLevelWindows(), (std::vector<HWND>{top, b, owned, a}));
  SetWindowPos(top, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(GetTopLevelWindows(), (std::vector<HWND>{b, top, owned, a}));
  SetWindowPos(b, a, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_FALSE(GetWindowLongPtrW(b, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_EQ(GetTopLevelWindows(), (std::vector<HWND>{top, owned, a, b}));
  // Showing a hidden window without activation still brings it to the front.
  HWND late = Make(Bounds(0, 0, 10, 10), WS_POPUP);
  SetWindowPos(late, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  HWND active = GetActiveWindow();
  ShowWindow(late, SW_SHOWNOACTIVATE);
  EXPECT_EQ(GetTopLevelWindows().front(), late);
  EXPECT_EQ(GetActiveWindow(), active);
  ShowWindow(late, SW_HIDE);
  // Children: front to back.
  HWND c1 = Make(Bounds(0, 0, 5, 5), WS_CHILD | WS_VISIBLE, a);
  HWND c2 = Make(Bounds(0, 0, 5, 5), WS_CHILD | WS_VISIBLE, a);
  EXPECT_EQ(GetChildWindows(a), (std::vector<HWND>{c2, c1}));
  SetWindowPos(c2, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(GetChildWindows(a), (std::vector<HWND>{c1, c2}));
}

TEST_F(WindowTest, PositioningSendsChangesAndMovesChildrenWithParents) {
  HWND a = Make(Bounds(100, 100, 200, 200));
  HWND c = Make(Bounds(10, 20, 30, 40), WS_CHILD | WS_VISIBLE, a);
  On(a, WM_WINDOWPOSCHANGING, [](HWND, UINT, WPARAM, LPARAM l, LRESULT&) {
    auto* wp = reinterpret_cast<WINDOWPOS*>(l);
    wp->cx = std::max(wp->cx, 50);  // a minimum width
    return true;
  });
  Log.clear();
  SetWindowPos(a, 0, 300, 300, 20, 60, SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(Msgs(a, {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}),
            (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}));
  TRect r;
  GetWindowRect(a, &r);
  EXPECT_EQ(r, Bounds(300, 300, 50, 60));
  GetWindowRect(c, &r);
  EXPECT_EQ(r, Bounds(310, 320, 30, 40));
  TPoint p{0, 0};
  ClientToScreen(c, &p);
  EXPECT_EQ(p, (TPoint{310, 320}));
  // Moving only: no WM_SIZE.
  Log.clear();
  SetWindowPos(a, 0, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(Msgs(a, {WM_MOVE, WM_SIZE}), (std::vector<UINT>{WM_MOVE}));
  // Re-parenting keeps the screen position.
  HWND b = Make(Bounds(500, 500, 100, 100));
  SetParent(c, b);
  GetWindowRect(c, &r);
  EXPECT_EQ(r, Bounds(10, 20, 30, 40));
  EXPECT_EQ(GetParent(c), b);
}

// SW_RESTORE brings a minimized window back to the state it had and makes a
// maximized one normal; SW_SHOWNORMAL always makes it normal.
TEST_F(WindowTest, RestoreReturnsToTheStateBeforeMinimizing) {
  struct {
    std::vector<int> Commands;
    bool Zoomed, Iconic;
  } cases[] = {
      {{SW_SHOWMAXIMIZED}, true, false},
      {{SW_SHOWMAXIMIZED, SW_MINIMIZE}, false, true},
      {{SW_SHOWMAXIMIZED, SW_MINIMIZE, SW_RESTORE}, true, false},
      {{SW_SHOWMAXIMIZED, SW_MINIMIZE, SW_RESTORE, SW_RESTORE}, false, false},
      {{SW_SHOWMAXIMIZED, SW_MINIMIZE, SW_SHOWNORMAL}, false, false},
      {{SW_SHOWMAXIMIZED, SW_SHOWNOACTIVATE}, true, false},
      {{SW_MINIMIZE, SW_RESTORE}, false, false},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    HWND h = Make({10, 10, 400, 300});
    for (int command : c.Commands) ShowWindow(h, command);
    EXPECT_EQ(IsZoomed(h), c.Zoomed) << "case " << i;
    EXPECT_EQ(IsIconic(h), c.Iconic) << "case " << i;
    DestroyWindow(h);
  }
  // The system commands go the same way.
  HWND h = Make({10, 10, 400, 300});
  SendMessageW(h, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  SendMessageW(h, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  SendMessageW(h, WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_TRUE(IsZoomed(h));
}

// Minimized, a window takes the windows it owns out of sight with it and
// brings them back when restored; one hidden meanwhile stays hidden.
TEST_F(WindowTest, MinimizingTakesTheOwnedWindowsAlong) {
  HWND main = Make({10, 10, 400, 300});
  HWND floating = Make({50, 50, 200, 100}, WS_POPUP | WS_VISIBLE, main);
  HWND glow = Make({40, 40, 220, 10}, WS_POPUP | WS_VISIBLE, floating, WS_EX_NOACTIVATE);
  HWND dialog = Make({60, 60, 200, 100}, WS_POPUP | WS_VISIBLE, main);
  ShowWindow(main, SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(main));
  for (HWND h : {main, floating, glow, dialog}) EXPECT_FALSE(IsWindowVisible(h)) << h;
  ShowWindow(dialog, SW_HIDE);
  ShowWindow(main, SW_RESTORE);
  EXPECT_FALSE(IsIconic(main));
  for (HWND h : {main, floating, glow}) EXPECT_TRUE(IsWindowVisible(h)) << h;
  EXPECT_FALSE(IsWindowVisible(dialog));
  // Owned windows come back in front of their owner.
  std::vector<HWND> z = GetTopLevelWindows();
  auto at = [&](HWND h) { return std::find(z.begin(), z.end(), h) - z.begin(); };
  EXPECT_LT(at(floating), at(main));
  EXPECT_LT(at(glow), at(floating));
  // The system commands do the same.
  SendMessageW(main, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_FALSE(IsWindowVisible(floating));
  SendMessageW(main, WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_TRUE(IsWindowVisible(floating));
}

TEST_F(WindowTest, NonClientFrameFromCalcSize) {
  int border = 5;
  HWND a = Make(Bounds(100, 100, 60, 40), WS_POPUP);
  On(a, WM_NCCALCSIZE, [&](HWND, UINT, WPARAM, LPARAM l, LRESULT&) {
    TRect& r = reinterpret_cast<NCCALCSIZE_PARAMS*>(l)->rgrc[0];
    r = {r.Left + border, r.Top + border, r.Right - border, r.Bottom - border};
    return true;
  });
  SetWindowPos(a, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  TRect cr;
  GetClientRect(a, &cr);
  EXPECT_EQ(cr, (TRect{0, 0, 50, 30}));
  TPoint p{0, 0};
  ClientToScreen(a, &p);
  EXPECT_EQ(p, (TPoint{105, 105}));
  Log.clear();
  ShowWindow(a, SW_SHOW);
  ProcessMessages();
  EXPECT_EQ(Msgs(a, {WM_NCPAINT, WM_PAINT}), (std::vector<UINT>{WM_NCPAINT, WM_PAINT}));
  EXPECT_EQ(SendMessageW(a, WM_NCHITTEST, 0, PointToLParam({102, 120})), HTBORDER);
  EXPECT_EQ(SendMessageW(a, WM_NCHITTEST, 0, PointToLParam({110, 120})), HTCLIENT);
  // The frame repaints on request; a frame change recalculates the client area.
  Log.clear();
  RedrawWindow(a, nullptr, 0, RDW_FRAME | RDW_UPDATENOW);
  EXPECT_EQ(Msgs(a, {WM_NCPAINT, WM_PAINT}), (std::vector<UINT>{WM_NCPAINT}));
  border = 0;
  SetWindowPos(a, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  GetClientRect(a, &cr);
  EXPECT_EQ(cr, (TRect{0, 0, 60, 40}));
}

// A window resized within its surface keeps the bitmap, its row stride and
// what was drawn, also where the window shrank and grew back. Outgrowing
// it makes a bitmap half as large again on the side that grew (the other
// keeps its size), the window's pixels carried over, the rest zero.
TEST_F(WindowTest, ASurfaceIsKeptWhileTheWindowFitsAndGrowsByHalfAgain) {
  HWND a = Make(Bounds(0, 0, 200, 100));
  auto surface = [&] {
    HDC dc = GetDC(a);
    HBITMAP b = HBITMAP(GetCurrentObject(dc, OBJ_BITMAP));
    ReleaseDC(a, dc);
    return b;
  };
  auto size = [](HBITMAP b) {
    BITMAP bm;
    GetObject(b, sizeof bm, &bm);
    return std::make_pair(bm.bmWidthBytes, bm.bmHeight);
  };
  HDC dc = GetDC(a);
  HBRUSH red = CreateSolidBrush(0x0000FF);
  FillRect(dc, {150, 50, 160, 60}, red);
  DeleteObject(red);
  ReleaseDC(a, dc);
  const HBITMAP first = surface();
  EXPECT_EQ(size(first), std::make_pair(LONG(800), LONG(100)));
  for (TSize s : {TSize{120, 60}, TSize{200, 100}, TSize{190, 100}}) {
    ASSERT_TRUE(SetWindowPos(a, 0, 0, 0, s.cx, s.cy, SWP_NOMOVE | SWP_NOZORDER));
    EXPECT_EQ(surface(), first) << s.cx << "x" << s.cy;
  }
  ASSERT_TRUE(SetWindowPos(a, 0, 0, 0, 200, 100, SWP_NOMOVE | SWP_NOZORDER));
  ProcessMessages();
  D().ComposeAll();
  EXPECT_EQ(D().PixelAt(155, 55) & 0xFFFFFF, 0xFF0000u);  // kept through the shrink
  ASSERT_TRUE(SetWindowPos(a, 0, 0, 0, 260, 100, SWP_NOMOVE | SWP_NOZORDER));
  const HBITMAP grown = surface();
  EXPECT_NE(grown, first);
  EXPECT_EQ(size(grown), std::make_pair(LONG(300 * 4), LONG(100)));
  ProcessMessages();
  D().ComposeAll();
  EXPECT_EQ(D().PixelAt(155, 55) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(D().PixelAt(250, 55) & 0xFFFFFF, 0u);
}

TEST_F(WindowTest, SizesBeyondWhatASurfaceCanHoldAreRefused) {
  EXPECT_EQ(Make(Bounds(0, 0, 30000, 30000)), 0u);
  EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_TRUE(GetTopLevelWindows().empty());
  HWND a = Make(Bounds(0, 0, 100, 100));
  EXPECT_FALSE(SetWindowPos(a, 0, 0, 0, 30000, 30000, SWP_NOZORDER));
  EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
  // Still whole: it paints and composes within the surface it has.
  HDC dc = GetDC(a);
  ASSERT_NE(dc, 0u);
  HBRUSH b = CreateSolidBrush(0x0000FF);
  FillRect(dc, {0, 0, 30000, 30000}, b);
  DeleteObject(b);
  ReleaseDC(a, dc);
  D().ComposeAll();
  EXPECT_EQ(D().PixelAt(50, 50) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(D().PixelAt(500, 500) & 0xFFFFFF, 0x3A6EA5u);
  EXPECT_TRUE(SetWindowPos(a, 0, 0, 0, 200, 200, SWP_NOZORDER));
}

TEST_F(WindowTest, FocusActivationAndHook) {
  HWND a = Make(Bounds(0, 0, 100, 100));
  HWND c = Make(Bounds(0, 0, 50, 50), WS_CHILD | WS_VISIBLE, a);
  HWND b = Make(Bounds(200, 0, 100, 100));
  std::vector<std::pair<HWND, UINT>> hooked;
  HHOOK hook = SetWindowsHookExW(
      WH_CALLWNDPROCRET,
      [&](int code, WPARAM w, LPARAM l) -> LRESULT {
        auto* cw = reinterpret_cast<CWPRETSTRUCT*>(l);
        if (code == HC_ACTION && (cw->message == WM_ACTIVATE || cw->message == WM_USER)) {
          hooked.push_back({cw->hwnd, cw->message});
          if (cw->message == WM_USER) {
            EXPECT_EQ(cw->lResult, 42);
          }
        }
        return CallNextHookEx(0, code, w, l);
      },
      nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, 0u);
  // A second hook runs first and passes the call on.
  int second = 0;
  HHOOK hook2 = SetWindowsHookExW(
      WH_CALLWNDPROCRET,
      [&](int code, WPARAM w, LPARAM l) -> LRESULT {
        ++second;
        return CallNextHookEx(0, code, w, l);
      },
      nullptr, 0);
  ASSERT_NE(hook2, 0u);
  ASSERT_EQ(GetActiveWindow(), b);
  Log.clear();
  SetFocus(c);  // activates the child's window first
  EXPECT_EQ(GetActiveWindow(), a);
  EXPECT_EQ(GetFocus(), c);
  EXPECT_EQ(Msgs(a, {WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS}),
            (std::vector<UINT>{WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS}));
  EXPECT_EQ(Msgs(c, {WM_SETFOCUS}).size(), 1u);
  EXPECT_EQ(hooked, (std::vector<std::pair<HWND, UINT>>{{b, WM_ACTIVATE}, {a, WM_ACTIVATE}}));
  On(a, WM_USER, [](HWND, UINT, WPARAM, LPARAM, LRESULT& r) {
    r = 42;
    return true;
  });
  SendMessageW(a, WM_USER, 0, 0);
  EXPECT_EQ(hooked.back(), (std::pair<HWND, UINT>{a, WM_USER}));
  EXPECT_GT(second, 0);
  EXPECT_TRUE(UnhookWindowsHookEx(hook2));
  EXPECT_TRUE(UnhookWindowsHookEx(hook));
  EXPECT_FALSE(UnhookWindowsHookEx(hook));
  // Keys go to the focus window with the shift state readable.
  Log.clear();
  D().KeyDown(VK_SHIFT);
  D().KeyDown('A');
  EXPECT_TRUE(GetKeyState(VK_SHIFT) & 0x8000);
  D().Text(u"A");
  D().KeyUp('A');
  D().KeyUp(VK_SHIFT);
  EXPECT_FALSE(GetKeyState(VK_SHIFT) & 0x8000);
  EXPECT_EQ(Msgs(c, {WM_KEYDOWN, WM_CHAR, WM_KEYUP}),
            (std::vector<UINT>{WM_KEYDOWN, WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_KEYUP}));
  // Hiding the active window hands activation on and takes the focus away.
  ShowWindow(a, SW_HIDE);
  EXPECT_EQ(GetFocus(), 0u);
  EXPECT_NE(GetActiveWindow(), a);
}

TEST_F(WindowTest, MouseLeaveTrackingAndCursor) {
  HWND a = Make(Bounds(0, 0, 100, 100));
  On(a, WM_SETCURSOR, [](HWND, UINT, WPARAM, LPARAM l, LRESULT& r) {
    SetCursor(LOWORD(l) == HTCLIENT ? IDC_SIZEWE : IDC_ARROW);
    r = 1;
    return true;
  });
  D().MouseMove(50, 50);
  EXPECT_EQ(D().CurrentCursor(), IDC_SIZEWE);
  TRACKMOUSEEVENT t;
  t.dwFlags = TME_LEAVE;
  t.hwndTrack = a;
  ASSERT_TRUE(TrackMouseEvent(&t));
  Log.clear();
  D().MouseMove(60, 60);
  EXPECT_TRUE(Msgs(a, {WM_MOUSELEAVE}).empty());
  D().MouseMove(500, 500);
  EXPECT_EQ(Msgs(a, {WM_MOUSELEAVE}).size(), 1u);
  EXPECT_EQ(D().CurrentCursor(), IDC_ARROW);
  D().MouseMove(50, 50);
  D().MouseMove(600, 600);
  EXPECT_EQ(Msgs(a, {WM_MOUSELEAVE}).size(), 1u);  // reported once per tracking
}

TEST_F(WindowTest, SystemMoveAndSizeFromNonClientPresses) {
  HWND a = Make(Bounds(100, 100, 200, 100));
  On(a, WM_NCHITTEST, [](HWND, UINT, WPARAM, LPARAM l, LRESULT& r) {
    TPoint p = PointFromLParam(l);
    r = p.Y < 120 ? HTCAPTION : p.X >= 290 ? HTRIGHT : HTCLIENT;
    return true;
  });
  On(a, WM_GETMINMAXINFO, [](HWND, UINT, WPARAM, LPARAM l, LRESULT&) {
    reinterpret_cast<MINMAXINFO*>(l)->ptMinTrackSize = {150, 50};
    return true;
  });
  D().MouseMove(150, 110);
  D().MouseDown(TMouseButton::mbLeft);
  D().MouseMove(180, 150);
  D().MouseUp(TMouseButton::mbLeft);
  TRect r;
  GetWindowRect(a, &r);
  EXPECT_EQ(r, Bounds(130, 140, 200, 100));
  EXPECT_EQ(GetCapture(), 0u);
  D().MouseMove(325, 200);
  D().MouseDown(TMouseButton::mbLeft);
  D().MouseMove(200, 200);  // narrower than the minimum: stops at 150
  D().MouseUp(TMouseButton::mbLeft);
  GetWindowRect(a, &r);
  EXPECT_EQ(r, Bounds(130, 140, 150, 100));
  EXPECT_EQ(Msgs(a, {WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE}).size(), 4u);
}

TEST_F(WindowTest, MonitorsAndMetrics) {
  D().Reset({{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}}, {{1920, 0, 3200, 1024}, {1920, 0, 3200, 1024}}});
  EXPECT_EQ(D().Bounds(), (TRect{0, 0, 3200, 1080}));
  EXPECT_EQ(MonitorFromRect({1800, 10, 2100, 100}, MONITOR_DEFAULTTONEAREST), 2u);  // larger share
  EXPECT_EQ(MonitorFromRect({1800, 10, 1900, 100}, MONITOR_DEFAULTTONEAREST), 1u);
  EXPECT_EQ(MonitorFromRect({2000, 1100, 2010, 1110}, MONITOR_DEFAULTTONULL), 0u);
  EXPECT_EQ(MonitorFromRect({2000, 1100, 2010, 1110}, MONITOR_DEFAULTTONEAREST), 2u);
  EXPECT_EQ(MonitorFromRect({-500, 500, -400, 600}, MONITOR_DEFAULTTONEAREST), 1u);
  MONITORINFO mi;
  ASSERT_TRUE(GetMonitorInfoW(1, &mi));
  EXPECT_EQ(mi.rcWork, (TRect{0, 0, 1920, 1040}));
  EXPECT_EQ(mi.dwFlags, MONITORINFOF_PRIMARY);
  EXPECT_FALSE(GetMonitorInfoW(3, &mi));
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
  EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
  EXPECT_EQ(GetSystemMetrics(SM_CXDRAG), 4);
  // A desktop too large for its image is refused and the monitors stay.
  EXPECT_THROW(D().SetMonitors({{{0, 0, 30000, 30000}, {0, 0, 30000, 30000}}}), EOutOfResources);
  EXPECT_EQ(D().Bounds(), (TRect{0, 0, 3200, 1080}));
  EXPECT_EQ(D().Width(), 3200);
}

// --- Painting and composition --------------------------------------------------------------

class PaintTest : public WindowTest {
 protected:
  // A window painted in one colour (0x00BBGGRR) by its WM_PAINT.
  HWND Solid(const TRect& r, COLORREF color, DWORD style = WS_POPUP | WS_VISIBLE, HWND parent = 0, DWORD ex = 0) {
    HWND h = Make(r, style, parent, ex);
    On(h, WM_PAINT, [this, color](HWND w, UINT, WPARAM, LPARAM, LRESULT&) {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(w, &ps);
      Painted.push_back({w, ps.rcPaint});
      HBRUSH b = CreateSolidBrush(color);
      TRect cr;
      GetClientRect(w, &cr);
      FillRect(dc, cr, b);
      DeleteObject(b);
      EndPaint(w, &ps);
      return true;
    });
    InvalidateRect(h, nullptr, true);
    return h;
  }
  // A layered window shown with its own premultiplied pixels (row by row) at
  // a constant alpha.
  HWND Graded(const TRect& r, const std::vector<uint32_t>& pixels, BYTE alpha) {
    HWND h = Make(r, WS_POPUP, 0, WS_EX_LAYERED);
    BITMAPINFO bi;
    bi.bmiHeader.biWidth = r.Width();
    bi.bmiHeader.biHeight = -r.Height();
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(0, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    std::copy(pixels.begin(), pixels.end(), static_cast<uint32_t*>(bits));
    HDC mem = CreateCompatibleDC(0);
    SelectObject(mem, bmp);
    ShowWindow(h, SW_SHOWNOACTIVATE);
    TPoint src{0, 0};
    BLENDFUNCTION bf{AC_SRC_OVER, 0, alpha, AC_SRC_ALPHA};
    EXPECT_TRUE(UpdateLayeredWindow(h, 0, nullptr, nullptr, mem, &src, 0, &bf, ULW_ALPHA));
    DeleteDC(mem);
    DeleteObject(bmp);
    return h;
  }
  // Desktop pixel as 0xRRGGBB (COLORREF is 0xBBGGRR).
  uint32_t Px(Integer x, Integer y) {
    D().Compose();
    return D().PixelAt(x, y) & 0xFFFFFF;
  }
  std::vector<std::pair<HWND, TRect>> Painted;
};

TEST_F(PaintTest, OverlappingWindowsChildrenAndRegionsCompose) {
  D().SetBackground(0x000000);
  HWND a = Solid(Bounds(0, 0, 200, 200), 0x0000FF);                              // red
  Solid(Bounds(100, 100, 200, 200), 0x00FF00);                                   // green, above
  HWND kid = Solid(Bounds(10, 10, 20, 20), 0xFF0000, WS_CHILD | WS_VISIBLE, a);  // blue child
  ProcessMessages();
  EXPECT_EQ(Px(50, 50), 0xFF0000u);
  EXPECT_EQ(Px(150, 150), 0x00FF00u);
  EXPECT_EQ(Px(15, 15), 0x0000FFu);
  EXPECT_EQ(Px(250, 50), 0x000000u);
  // The parent repaints without covering its child (siblings and children are clipped
  // only with WS_CLIPCHILDREN; here the child repaints after the parent).
  InvalidateRect(a, nullptr, true);
  ProcessMessages();
  EXPECT_EQ(Px(15, 15), 0x0000FFu);
  // Update regions: two invalidations paint once with their union.
  Painted.clear();
  TRect r1{0, 0, 5, 5}, r2{15, 12, 30, 30};
  InvalidateRect(kid, &r1, false);
  InvalidateRect(kid, &r2, false);
  ProcessMessages();
  ASSERT_EQ(Painted.size(), 1u);
  EXPECT_EQ(Painted[0].second, (TRect{0, 0, 20, 20}));  // clipped to the child's client area
  // A region cuts the window in composition as well.
  HRGN rgn = CreateRectRgn(0, 0, 50, 50);
  SetWindowRgn(a, rgn, true);
  ProcessMessages();
  EXPECT_EQ(Px(40, 40), 0xFF0000u);
  EXPECT_EQ(Px(60, 60), 0x000000u);
}

TEST_F(PaintTest, LayeredWindowsBlend) {
  D().SetBackground(0x000000);
  Solid(Bounds(0, 0, 300, 300), 0xFFFFFF);
  ProcessMessages();
  // Per-pixel alpha: a premultiplied 50% red square.
  HWND lay = Make(Bounds(0, 0, 10, 10), WS_POPUP, 0, WS_EX_LAYERED | WS_EX_TOPMOST);
  BITMAPINFO bi;
  bi.bmiHeader.biWidth = 20;
  bi.bmiHeader.biHeight = -20;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(0, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  auto* px = static_cast<uint32_t*>(bits);
  for (int i = 0; i < 400; ++i) px[i] = 0x80800000u;  // alpha 128, red 128 premultiplied
  px[0] = 0;                                          // one fully transparent pixel
  HDC mem = CreateCompatibleDC(0);
  SelectObject(mem, bmp);
  ShowWindow(lay, SW_SHOWNOACTIVATE);
  TPoint dst{50, 50}, src{0, 0};
  TSize size{20, 20};
  BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  ASSERT_TRUE(UpdateLayeredWindow(lay, 0, &dst, &size, mem, &src, 0, &bf, ULW_ALPHA));
  TRect r;
  GetWindowRect(lay, &r);
  EXPECT_EQ(r, Bounds(50, 50, 20, 20));
  // 128 + 255 * 127 / 255 over white: red full, green and blue 127.
  EXPECT_EQ(Px(55, 55), 0xFF7F7Fu);
  EXPECT_EQ(Px(50, 50), 0xFFFFFFu);
  EXPECT_EQ(WindowFromPoint({50, 50}), GetTopLevelWindows().back());  // transparent pixel lets the click through
  bf.SourceConstantAlpha = 0;
  UpdateLayeredWindow(lay, 0, nullptr, nullptr, mem, &src, 0, &bf, ULW_ALPHA);
  EXPECT_EQ(Px(55, 55), 0xFFFFFFu);
  DeleteDC(mem);
  DeleteObject(bmp);

  // Colour key and constant alpha on a window that paints itself.
  HWND keyed = Solid(Bounds(100, 100, 40, 40), 0xFF00FF, WS_POPUP | WS_VISIBLE, 0, WS_EX_LAYERED);
  On(keyed, WM_PAINT, [](HWND w, UINT, WPARAM, LPARAM, LRESULT&) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    HBRUSH k = CreateSolidBrush(0xFF00FF), body = CreateSolidBrush(0x000000);
    FillRect(dc, {0, 0, 40, 40}, k);
    FillRect(dc, {0, 0, 20, 40}, body);
    DeleteObject(k);
    DeleteObject(body);
    EndPaint(w, &ps);
    return true;
  });
  ASSERT_TRUE(SetLayeredWindowAttributes(keyed, 0xFF00FF, 80, LWA_COLORKEY | LWA_ALPHA));
  ProcessMessages();
  EXPECT_EQ(Px(130, 110), 0xFFFFFFu);  // key colour: the window beneath shows
  // black at alpha 80 over white: 255 * 175 / 255
  EXPECT_EQ(Px(110, 110), 0xAFAFAFu);
}

TEST_F(PaintTest, DamageIsComposedInProportion) {
  D().ComposeAll();
  HWND a = Solid(Bounds(0, 0, 400, 400), 0x123456);
  ProcessMessages();
  D().Compose();
  EXPECT_TRUE(D().Compose().empty());
  TRect small{10, 10, 60, 60};
  InvalidateRect(a, &small, false);
  ProcessMessages();
  auto done = D().Compose();
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0], small);
  // Moving a window damages where it was and where it is.
  SetWindowPos(a, 0, 500, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  done = D().Compose();
  EXPECT_EQ(done.size(), 2u);
  EXPECT_EQ(Px(10, 10), 0x3A6EA5u);  // the desktop's own colour where it was
}

TEST_F(PaintTest, PaintingIsClippedToTheVisiblePartOfAWindow) {
  HWND a = Solid(Bounds(0, 0, 100, 100), 0x00FF00, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN);
  HWND kid = Solid(Bounds(10, 10, 30, 30), 0x0000FF, WS_CHILD | WS_VISIBLE, a);
  Solid(Bounds(20, 0, 30, 30), 0xFF0000, WS_CHILD | WS_VISIBLE, a);  // a sibling above the first child
  ProcessMessages();
  // Drawing everywhere through the first child's DC touches only its own
  // uncovered pixels; the parent's DC leaves both children alone.
  HDC dc = GetDC(kid);
  HBRUSH white = CreateSolidBrush(0xFFFFFF);
  FillRect(dc, {-50, -50, 200, 200}, white);
  ReleaseDC(kid, dc);
  dc = GetDC(a);
  HBRUSH black = CreateSolidBrush(0x000000);
  FillRect(dc, {0, 0, 100, 100}, black);
  ReleaseDC(a, dc);
  DeleteObject(white);
  DeleteObject(black);
  HBITMAP img = D().CopyWindowImage(a);
  ASSERT_NE(img, 0u);
  BITMAP bm;
  ASSERT_GT(GetObject(img, sizeof(bm), &bm), 0);
  ASSERT_EQ(bm.bmWidth, 100);
  auto at = [&](int x, int y) { return static_cast<uint32_t*>(bm.bmBits)[y * 100 + x] & 0xFFFFFF; };
  EXPECT_EQ(at(12, 12), 0xFFFFFFu);  // the child's own pixel
  EXPECT_EQ(at(25, 25), 0x0000FFu);  // the covering sibling stays red
  EXPECT_EQ(at(5, 5), 0x000000u);    // the parent's own area
  EXPECT_EQ(at(60, 60), 0x000000u);
  DeleteObject(img);
  // The desktop shows the same after composition.
  EXPECT_EQ(Px(12, 12), 0xFFFFFFu);
  EXPECT_EQ(Px(25, 25), 0x0000FFu);
  // GetDC of a hidden window paints nothing.
  ShowWindow(kid, SW_HIDE);
  TRect upd;
  EXPECT_TRUE(GetUpdateRect(a, &upd, false));  // hiding exposed the parent
  ProcessMessages();
  EXPECT_EQ(Px(12, 12), 0x00FF00u);
  EXPECT_FALSE(GetUpdateRect(a, &upd, false));
}

// A window's DC clips to what its parents leave it, which is kept between
// paints: every change of the tree that moves that boundary must show in the
// next DC. Top-level `a` (0, 0, 100 x 100) holds `mid` at (10, 10), 80 x 80,
// which holds `kid` at (0, 0), 40 x 40, and above it `sib` at (20, 20), 40 x 40.
// Each case fills white through a DC of the window named (so the clip is
// kept), makes its change and fills again; the probe turns white or not.
struct TClipScene {
  HWND A, Mid, Kid, Sib;
};
struct TClipCase {
  const char* Name;
  std::function<void(const TClipScene&)> Change;
  bool ThroughMid;  // else through kid's DC
  TPoint Probe;     // a's client coordinates
  bool White;       // after the change
};
void PrintTo(const TClipCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

class DCClip : public PaintTest, public ::testing::WithParamInterface<TClipCase> {};

TEST_P(DCClip, FollowsTheChangeOfTheTree) {
  const TClipCase& c = GetParam();
  TClipScene s;
  s.A = Solid(Bounds(0, 0, 100, 100), 0x808080, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN);
  s.Mid = Solid(Bounds(10, 10, 80, 80), 0x00FF00, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, s.A);
  s.Kid = Solid(Bounds(0, 0, 40, 40), 0xFF0000, WS_CHILD | WS_VISIBLE, s.Mid);
  s.Sib = Solid(Bounds(20, 20, 40, 40), 0x0000FF, WS_CHILD | WS_VISIBLE, s.Mid);
  ProcessMessages();
  // Every window painted afresh, then white through the DC, read from a's surface.
  auto fillWhite = [&] {
    for (HWND h : {s.A, s.Mid, s.Kid, s.Sib}) InvalidateRect(h, nullptr, true);
    ProcessMessages();
    HWND target = c.ThroughMid ? s.Mid : s.Kid;
    HDC dc = GetDC(target);
    HBRUSH white = CreateSolidBrush(0xFFFFFF);
    FillRect(dc, {-100, -100, 200, 200}, white);
    DeleteObject(white);
    ReleaseDC(target, dc);
    HBITMAP img = D().CopyWindowImage(s.A);
    BITMAP bm;
    if (GetObject(img, sizeof(bm), &bm) <= 0) return false;
    const uint32_t px = static_cast<uint32_t*>(bm.bmBits)[c.Probe.Y * bm.bmWidth + c.Probe.X] & 0xFFFFFF;
    DeleteObject(img);
    return px == 0xFFFFFFu;
  };
  EXPECT_NE(fillWhite(), c.White) << "before the change";
  c.Change(s);
  EXPECT_EQ(fillWhite(), c.White) << "after the change";
}

INSTANTIATE_TEST_SUITE_P(
    Changes, DCClip,
    ::testing::Values(
        TClipCase{"SiblingMovesOff",
                  [](const TClipScene& s) { SetWindowPos(s.Sib, 0, 60, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER); },
                  false,
                  {35, 35},
                  true},
        TClipCase{"SiblingMovesOver",
                  [](const TClipScene& s) { SetWindowPos(s.Sib, 0, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER); },
                  false,
                  {15, 15},
                  false},
        TClipCase{"SiblingHidden", [](const TClipScene& s) { ShowWindow(s.Sib, SW_HIDE); }, false, {35, 35}, true},
        TClipCase{"KidRaised",
                  [](const TClipScene& s) { SetWindowPos(s.Kid, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); },
                  false,
                  {35, 35},
                  true},
        TClipCase{"SiblingShaped",
                  [](const TClipScene& s) { SetWindowRgn(s.Sib, CreateRectRgn(0, 0, 5, 5), true); },
                  false,
                  {37, 37},
                  true},
        TClipCase{"SiblingDestroyed", [](const TClipScene& s) { DestroyWindow(s.Sib); }, false, {35, 35}, true},
        TClipCase{"SiblingMadeTopLevel", [](const TClipScene& s) { SetParent(s.Sib, 0); }, false, {35, 35}, true},
        TClipCase{"ParentMoves",
                  [](const TClipScene& s) { SetWindowPos(s.Mid, 0, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER); },
                  false,
                  {5, 5},
                  true},
        TClipCase{"ParentShaped",
                  [](const TClipScene& s) { SetWindowRgn(s.Mid, CreateRectRgn(0, 0, 10, 10), true); },
                  false,
                  {25, 25},
                  false},
        TClipCase{"ParentShrinks",
                  [](const TClipScene& s) { SetWindowPos(s.Mid, 0, 0, 0, 20, 20, SWP_NOMOVE | SWP_NOZORDER); },
                  false,
                  {45, 15},
                  false},
        TClipCase{"ParentStopsClippingChildren",
                  [](const TClipScene& s) {
                    SetWindowLongPtrW(s.Mid, GWL_STYLE, GetWindowLongPtrW(s.Mid, GWL_STYLE) & ~WS_CLIPCHILDREN);
                  },
                  true,
                  {15, 15},
                  true}),
    [](const auto& AInfo) { return std::string(AInfo.param.Name); });

// A canvas may hold a DC taken earlier (say to measure text while the window
// was hidden) and let it go while the window paints through another one:
// each DC keeps its own clipping, whatever order they are released in.
TEST_F(PaintTest, DCsOfOneWindowAreReleasedInAnyOrder) {
  HWND a = Solid(Bounds(0, 0, 100, 100), 0x00FF00, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN);
  HWND kid = Solid(Bounds(10, 10, 30, 30), 0x0000FF, WS_CHILD, a);
  ProcessMessages();
  HDC early = GetDC(kid);  // hidden: clipped to nothing
  ShowWindow(kid, SW_SHOW);
  HDC now = GetDC(kid);
  EXPECT_NE(early, now);
  EXPECT_EQ(ReleaseDC(kid, early), 1);
  HBRUSH white = CreateSolidBrush(0xFFFFFF);
  FillRect(now, {0, 0, 30, 30}, white);
  DeleteObject(white);
  EXPECT_EQ(ReleaseDC(kid, now), 1);
  EXPECT_EQ(ReleaseDC(kid, now), 0);  // once only
  D().Compose();
  EXPECT_EQ(Px(15, 15), 0xFFFFFFu);
  EXPECT_EQ(Px(5, 5), 0x00FF00u);
}

TEST_F(WindowTest, WheelGoesToTheFocusAndUpToItsParents) {
  HWND a = Make(Bounds(0, 0, 100, 100));
  HWND c = Make(Bounds(0, 0, 50, 50), WS_CHILD | WS_VISIBLE, a);
  SetFocus(c);
  Log.clear();
  D().MouseMove(30, 40);
  D().Wheel(-WHEEL_DELTA);
  auto wheel = Msgs(a, {WM_MOUSEWHEEL});
  ASSERT_EQ(wheel.size(), 1u);  // the child's default handling passes it up
  auto it =
      std::find_if(Log.begin(), Log.end(), [&](const Logged& l) { return l.Window == c && l.Msg == WM_MOUSEWHEEL; });
  ASSERT_NE(it, Log.end());
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(it->WParam), -WHEEL_DELTA);
  EXPECT_EQ(PointFromLParam(it->LParam), (TPoint{30, 40}));
  // WM_CLOSE's default destroys the window.
  SendMessageW(a, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(a) || IsWindow(c));
  // Handles stay stale across a reset of the desktop.
  D().Reset();
  HWND fresh = CreateWindowExW(0, u"Test", u"", WS_POPUP, 0, 0, 1, 1, 0);
  EXPECT_EQ(fresh, 0u);  // classes go with the reset
  EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
  WNDCLASSW wc;
  wc.lpszClassName = u"Again";
  RegisterClassW(wc);
  fresh = CreateWindowExW(0, u"Again", u"", WS_POPUP, 0, 0, 1, 1, 0);
  EXPECT_NE(fresh, a);
  EXPECT_NE(fresh, c);
}

// --- What presenters are told and shown ------------------------------------------------------

TEST_F(WindowTest, ObserverHearsOfEveryTopLevelChange) {
  std::vector<std::pair<HWND, TWindowChange>> heard;
  D().SetWindowObserver([&](HWND h, TWindowChange c) { heard.emplace_back(h, c); });
  using C = TWindowChange;
  HWND a = Make(Bounds(10, 10, 100, 80), WS_POPUP);
  HWND b = Make(Bounds(50, 50, 100, 80), WS_POPUP | WS_VISIBLE);
  Make(Bounds(5, 5, 10, 10), WS_CHILD | WS_VISIBLE, b);  // children are not the presenter's business
  AllocateHWnd(nullptr);                                 // nor windows without a screen area
  EXPECT_EQ(heard,
            (std::vector<std::pair<HWND, C>>{{a, C::Created}, {b, C::Created}, {b, C::Restacked}, {b, C::Shown}}));
  struct Step {
    const char* What;
    std::function<void()> Do;
    std::vector<C> Expected;
  };
  const std::vector<Step> steps = {
      {"show", [&] { ShowWindow(a, SW_SHOWNOACTIVATE); }, {C::Restacked, C::Shown}},
      {"move", [&] { SetWindowPos(a, 0, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER); }, {C::Moved}},
      {"size", [&] { SetWindowPos(a, 0, 0, 0, 90, 70, SWP_NOMOVE | SWP_NOZORDER); }, {C::Resized}},
      {"restack",
       [&] { SetWindowPos(a, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE); },
       {C::Restacked}},
      {"topmost", [&] { SetWindowLongPtrW(a, GWL_EXSTYLE, WS_EX_TOPMOST); }, {C::Restacked}},
      {"region", [&] { SetWindowRgn(a, CreateRectRgn(0, 0, 10, 10), true); }, {C::Shape}},
      {"hide", [&] { ShowWindow(a, SW_HIDE); }, {C::Hidden}},
      {"destroy", [&] { DestroyWindow(a); }, {C::Destroyed}},
  };
  for (const Step& s : steps) {
    heard.clear();
    s.Do();
    std::vector<C> got;
    for (auto& [h, c] : heard)
      if (h == a) got.push_back(c);
    EXPECT_EQ(got, s.Expected) << s.What;
  }
  // The observer outlives a reset: the windows going are heard of.
  heard.clear();
  D().Reset();
  EXPECT_EQ(heard.back(), (std::pair<HWND, C>{b, C::Destroyed}));
  D().SetWindowObserver(nullptr);
}

TEST_F(WindowTest, MonitorChangesAndCloseCommandsReachTheWindows) {
  HWND a = Make(Bounds(10, 10, 100, 80));
  Log.clear();
  D().SetMonitors({{{0, 0, 1280, 720}, {0, 0, 1280, 690}}});
  auto got = Msgs(a, {WM_DISPLAYCHANGE});
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(Log.back().LParam, MAKELPARAM(1280, 720));
  // The close command of the window manager's close button closes the window.
  Log.clear();
  SendMessageW(a, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(Msgs(a, {WM_CLOSE}).size(), 1u);
  EXPECT_FALSE(IsWindow(a));
}

TEST_F(PaintTest, CoverageIsWhatTheCompositorShows) {
  HWND opaque = Solid(Bounds(0, 0, 40, 30), 0x0000FF);
  HWND hidden = Solid(Bounds(0, 0, 40, 30), 0x0000FF, WS_POPUP);
  HWND empty = Make(Bounds(0, 0, 40, 30), WS_POPUP | WS_VISIBLE, 0, WS_EX_LAYERED);  // given nothing yet
  HWND regioned = Solid(Bounds(0, 0, 40, 30), 0x0000FF);
  SetWindowRgn(regioned, CreateRectRgn(10, 5, 20, 15), true);
  HWND keyed = Solid(Bounds(0, 0, 40, 30), 0xFF00FF, WS_POPUP | WS_VISIBLE, 0, WS_EX_LAYERED);
  SetLayeredWindowAttributes(keyed, 0xFF00FF, 100, LWA_COLORKEY | LWA_ALPHA);
  HWND faded = Solid(Bounds(0, 0, 40, 30), 0x00FF00, WS_POPUP | WS_VISIBLE, 0, WS_EX_LAYERED);
  SetLayeredWindowAttributes(faded, 0, 255, LWA_ALPHA);
  ProcessMessages();
  std::vector<uint8_t> alpha;
  EXPECT_EQ(D().WindowCoverage(opaque, &alpha), TWindowCover::Opaque);
  EXPECT_EQ(D().WindowCoverage(hidden), TWindowCover::None);
  EXPECT_EQ(D().WindowCoverage(empty), TWindowCover::None);
  EXPECT_EQ(D().WindowCoverage(faded), TWindowCover::Opaque);  // full constant alpha, no key
  EXPECT_EQ(D().WindowCoverage(0), TWindowCover::None);
  ASSERT_EQ(D().WindowCoverage(regioned, &alpha), TWindowCover::Shaped);
  ASSERT_EQ(alpha.size(), 40u * 30u);
  EXPECT_EQ(alpha[10 * 40 + 15], 255);
  EXPECT_EQ(alpha[2 * 40 + 15], 0);
  EXPECT_EQ(alpha[10 * 40 + 25], 0);
  // The key colour is left out; the rest shows at the constant alpha.
  ASSERT_EQ(D().WindowCoverage(keyed, &alpha), TWindowCover::Shaped);
  EXPECT_EQ(alpha[0], 0);
  ASSERT_TRUE(SetLayeredWindowAttributes(keyed, 0x00FF00, 100, LWA_COLORKEY | LWA_ALPHA));
  D().WindowCoverage(keyed, &alpha);
  EXPECT_EQ(alpha[0], 100);

  // Per-pixel alpha times the constant alpha.
  HWND lay = Graded(Bounds(0, 0, 2, 1), {0, 0xFF000000u}, 128);
  ASSERT_EQ(D().WindowCoverage(lay, &alpha), TWindowCover::Shaped);
  EXPECT_EQ(alpha, (std::vector<uint8_t>{0, 128}));
}

// A screen's compositing manager lays a window's own pixels over whatever is
// beneath: over the desktop's background they must give what our compositor
// gives, for every way a window shows. (Rounding may part by one where a
// constant alpha is blended in one step here and in two there.)
TEST_F(PaintTest, OwnPixelsOverWhatIsBeneathAreWhatTheCompositorShows) {
  const uint32_t background = 0x406080;
  D().SetBackground(background);
  HWND keyed = Solid(Bounds(0, 0, 40, 30), 0xFF00FF, WS_POPUP | WS_VISIBLE, 0, WS_EX_LAYERED);
  SetLayeredWindowAttributes(keyed, 0xFF00FF, 100, LWA_COLORKEY | LWA_ALPHA);
  HWND faded = Solid(Bounds(50, 0, 40, 30), 0x2080F0, WS_POPUP | WS_VISIBLE, 0, WS_EX_LAYERED);
  SetLayeredWindowAttributes(faded, 0, 100, LWA_ALPHA);
  HWND regioned = Solid(Bounds(100, 0, 40, 30), 0x0000FF);
  SetWindowRgn(regioned, CreateRectRgn(10, 5, 20, 15), true);
  // Graded per-pixel alpha, premultiplied, shown at a constant alpha.
  HWND graded = Graded(Bounds(150, 0, 4, 1), {0, 0x40102030u, 0x80406080u, 0xFFFF8000u}, 200);
  ProcessMessages();
  D().ComposeAll();

  for (HWND h : {keyed, faded, regioned, graded}) {
    std::vector<uint32_t> own;
    std::vector<uint8_t> alpha;
    TRect r;
    GetWindowRect(h, &r);
    ASSERT_EQ(D().WindowPixels(h, own), r);
    D().WindowCoverage(h, &alpha);
    for (Integer y = 0; y < r.Height(); ++y)
      for (Integer x = 0; x < r.Width(); ++x) {
        uint32_t p = own[size_t(y * r.Width() + x)];
        EXPECT_EQ(p >> 24, alpha[size_t(y * r.Width() + x)]) << x << "," << y;
        uint32_t want = background | 0xFF000000u, got = D().PixelAt(r.Left + x, r.Top + y);
        pixels::BlendOver(&want, &p, 1);
        for (int sh = 0; sh < 32; sh += 8)
          ASSERT_LE(std::abs(int((want >> sh) & 0xFF) - int((got >> sh) & 0xFF)), 1)
              << std::hex << want << " " << got << " at " << std::dec << x << "," << y << " of window " << h;
      }
  }
  // A part of the screen gives that part of the window.
  std::vector<uint32_t> own, part;
  D().WindowPixels(graded, own);
  const TRect area = Bounds(151, -5, 2, 10);
  ASSERT_EQ(D().WindowPixels(graded, part, &area), Bounds(151, 0, 2, 1));
  EXPECT_EQ(part, std::vector<uint32_t>(own.begin() + 1, own.begin() + 3));
  EXPECT_TRUE(D().WindowPixels(0, own).IsEmpty());
}

}  // namespace
}  // namespace kestrane
