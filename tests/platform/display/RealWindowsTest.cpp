// The windows mode's rules that need no display: the kind of real window
// each desktop window gets, the stacking plan under a window manager, when
// the real focus may activate a window, and which reported geometry is the
// window manager's.

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "platform/display/RealWindowState.h"
#include "platform/display/RealWindows.h"
#include "platform/win/Desktop.h"
#include "platform/win/Windows.h"

namespace kestrane {
namespace {

using sdl::TRealType;

class RealWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TDesktop::Instance().Reset();
    WNDCLASSW wc;
    wc.lpszClassName = u"Plain";
    RegisterClassW(wc);
  }
  void TearDown() override { TDesktop::Instance().Reset(); }
  static HWND Make(DWORD AExStyle, HWND AOwner = 0) {
    return CreateWindowExW(AExStyle, u"Plain", u"", WS_POPUP, 10, 10, 100, 80, AOwner);
  }
};

TEST_F(RealWindowsTest, EachWindowGetsItsKind) {
  HWND form = Make(0);
  HWND owned = Make(0, form);
  HWND tool = Make(WS_EX_TOOLWINDOW, form);
  HWND menu = Make(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE);
  HWND guide = Make(WS_EX_LAYERED | WS_EX_NOACTIVATE, form);
  // Owned by a window that is never activated: no owner to be transient for.
  HWND underMenu = Make(0, menu);
  struct {
    HWND Window;
    bool Override;
    TRealType Type;
    HWND TransientFor;
    bool SkipTaskbar;
  } cases[] = {
      {form, false, TRealType::Normal, 0, false},    {owned, false, TRealType::Dialog, form, true},
      {tool, false, TRealType::Utility, form, true}, {menu, true, TRealType::PopupMenu, 0, true},
      {guide, true, TRealType::Dnd, 0, true},        {underMenu, false, TRealType::Normal, 0, false},
  };
  for (const auto& c : cases) {
    sdl::TRealKind k = sdl::RealKindOf(c.Window);
    EXPECT_EQ(k.OverrideRedirect, c.Override) << c.Window;
    EXPECT_EQ(k.Type, c.Type) << c.Window;
    EXPECT_EQ(k.TransientFor, c.TransientFor) << c.Window;
    EXPECT_EQ(k.SkipTaskbar, c.SkipTaskbar) << c.Window;
  }
}

// Windows are shown owners first, each chain of owners once, the others in
// their order; owners that are not shown are passed over.
TEST(RealWindowsStacking, OwnersComeFirst) {
  // Window 10 owns nothing; 1 owns 2 and 3; 3 owns 4; 9 is not among them.
  const std::map<HWND, HWND> owners = {{2, 1}, {3, 1}, {4, 3}, {5, 9}};
  auto ownerOf = [&](HWND h) {
    auto it = owners.find(h);
    return it == owners.end() ? HWND(0) : it->second;
  };
  struct {
    std::vector<HWND> Windows, Shown;
  } cases[] = {
      {{}, {}},           {{4, 2, 3, 1, 10}, {1, 3, 4, 2, 10}}, {{1, 2, 3, 4}, {1, 2, 3, 4}}, {{2, 10, 1}, {1, 2, 10}},
      {{4, 3}, {3, 4}},    // their owner not shown: 3 still before 4
      {{5, 10}, {5, 10}},  // an owner not among them
  };
  for (const auto& c : cases) EXPECT_EQ(sdl::OwnersFirst(c.Windows, ownerOf), c.Shown);
}

// Override-redirect windows go just above the frame of the next managed
// window behind them, front first, so the order comes out right; with
// nothing of ours behind they are lowered.
TEST(RealWindowsStacking, OverrideRedirectWindowsGoAboveTheManagedOneBehind) {
  struct {
    std::vector<bool> Override;  // front to back
    std::vector<std::pair<size_t, int>> Steps;
  } cases[] = {
      {{false, false}, {}},
      {{true, false}, {{0, 1}}},
      {{true, true, false, true, false}, {{0, 2}, {1, 2}, {3, 4}}},
      {{false, true}, {{1, -1}}},
      {{true, true}, {{0, -1}, {1, -1}}},
  };
  for (const auto& c : cases) {
    std::vector<std::pair<size_t, int>> got;
    for (const sdl::TStackStep& s : sdl::PlanOverrideStacking(c.Override)) got.emplace_back(s.Window, s.OnTopOf);
    EXPECT_EQ(got, c.Steps);
  }
}

// The real focus activates only shown windows that can be activated, and
// never while the mouse is captured: a window that appears during a drag or
// with a menu (the window manager may focus it) must not end the drag or menu.
TEST_F(RealWindowsTest, TheFocusActivatesOnlyWhatCanBeActivatedAndNeverMidDrag) {
  HWND form = Make(0);
  HWND other = Make(0);
  HWND guide = Make(WS_EX_LAYERED | WS_EX_NOACTIVATE);
  EXPECT_FALSE(sdl::FocusMayActivate(other));  // hidden
  for (HWND h : {form, other, guide}) ShowWindow(h, SW_SHOWNOACTIVATE);
  EXPECT_TRUE(sdl::FocusMayActivate(form));
  EXPECT_FALSE(sdl::FocusMayActivate(guide));
  EnableWindow(other, false);
  EXPECT_FALSE(sdl::FocusMayActivate(other));
  SetCapture(form);
  EXPECT_FALSE(sdl::FocusMayActivate(form));
  ReleaseCapture();
  EXPECT_TRUE(sdl::FocusMayActivate(form));
}

// Over our own windows every partly transparent pixel of a graded window
// stays (composed with them); over the real screen only those at least half
// covered do. A window faint throughout is left as it is.
TEST(RealWindowsShapes, AGradedEdgeOverNothingOfOursIsLeftOut) {
  const TRect window = Bounds(100, 100, 4, 1);
  const std::vector<uint8_t> alpha = {10, 127, 128, 255};
  std::vector<uint8_t> over = alpha, bare = alpha, half = alpha, faint = {90, 20, 90, 40};
  sdl::CutUnbacked(over, window, {Bounds(0, 0, 500, 500)});
  EXPECT_EQ(over, alpha);
  sdl::CutUnbacked(bare, window, {});
  EXPECT_EQ(bare, (std::vector<uint8_t>{0, 0, 128, 255}));
  sdl::CutUnbacked(half, window, {Bounds(101, 100, 1, 1)});  // only the second pixel is backed
  EXPECT_EQ(half, (std::vector<uint8_t>{0, 127, 128, 255}));
  sdl::CutUnbacked(faint, window, {});
  EXPECT_EQ(faint, (std::vector<uint8_t>{90, 20, 90, 40}));
}

// Our own moves come back late, one after another while a window is dragged
// along: those echoes are ours; a place no request of ours named, once our
// requests are no longer on their way, is the window manager's.
TEST(RealWindowsGeometry, EchoesOfOurRequestsAreToldFromTheManagersMoves) {
  sdl::TExpectedGeometry g;
  const TRect a = Bounds(10, 10, 100, 80), b = Bounds(20, 15, 100, 80), c = Bounds(30, 20, 100, 80);
  g.Requested(a, 1000);
  g.Requested(b, 1010);
  g.Requested(c, 1020);
  EXPECT_FALSE(g.IsManagers(a, 1030));  // late echoes, in order
  EXPECT_FALSE(g.IsManagers(b, 1040));
  // Something else while our last request is on its way: not yet believed.
  EXPECT_FALSE(g.IsManagers(Bounds(0, 0, 100, 80), 1050));
  EXPECT_FALSE(g.IsManagers(c, 1060));
  // Quiet since: the manager moved it (a keyboard move, a maximize).
  const TRect managers = Bounds(300, 200, 640, 480);
  EXPECT_TRUE(g.IsManagers(managers, 1060 + sdl::TExpectedGeometry::kFreshMs));
  // With nothing of ours pending, any new place is the manager's at once.
  EXPECT_TRUE(g.IsManagers(Bounds(310, 200, 640, 480), 5000));
  // A stale echo after our later request is still ours.
  g.Requested(a, 6000);
  g.Requested(b, 6010);
  EXPECT_FALSE(g.IsManagers(a, 6000 + 2 * sdl::TExpectedGeometry::kFreshMs));
  EXPECT_FALSE(g.IsManagers(b, 6000 + 2 * sdl::TExpectedGeometry::kFreshMs));
}

// Openbox marks the windows of another workspace iconic in WM_STATE, as it
// does minimized ones; only _NET_WM_STATE_HIDDEN (or WM_STATE on the shown
// workspace, where the manager sets no HIDDEN) is a minimize. mutter, back
// from another workspace, says the current desktop is theirs again before it
// sets their WM_STATE back to normal. Maximized takes both directions.
TEST(RealWindowState, AWorkspaceAwayIsNoMinimize) {
  struct {
    sdl::TManagerProps Props;
    sdl::TManagerState State;
  } cases[] = {
      {{}, {}},
      {{.Hidden = true, .Iconic = true, .Desktop = 0, .CurrentDesktop = 0}, {.Minimized = true}},
      {{.Iconic = true}, {.Minimized = true}},  // a manager without workspaces
      {{.Iconic = true, .Desktop = 0, .CurrentDesktop = 1}, {.Away = true}},
      {{.Iconic = true, .MarksHidden = true, .Desktop = 0, .CurrentDesktop = 0}, {}},  // coming back
      {{.Hidden = true, .Iconic = true, .MarksHidden = true, .Desktop = 0, .CurrentDesktop = 0}, {.Minimized = true}},
      {{.Hidden = true, .Iconic = true, .Desktop = 0, .CurrentDesktop = 1}, {.Minimized = true, .Away = true}},
      {{.Desktop = 0xFFFFFFFF, .CurrentDesktop = 2}, {}},  // on every workspace
      {{.MaximizedVert = true, .Desktop = 1, .CurrentDesktop = 1}, {}},
      {{.MaximizedVert = true, .MaximizedHorz = true}, {.Maximized = true}},
  };
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(sdl::ManagerStateOf(cases[i].Props), cases[i].State) << i;
}

// A change the manager made reaches the form as its system command; our own
// request coming back (the form already there) and a workspace switch ask
// nothing.
TEST(RealWindowState, TheManagersChangesBecomeSystemCommands) {
  const sdl::TManagerState normal{}, minimized{.Minimized = true}, maximized{.Maximized = true},
      minimizedMaximized{.Minimized = true, .Maximized = true}, away{.Away = true};
  struct {
    sdl::TManagerState Was, Now;
    bool Iconic, Zoomed;
    WPARAM Command;
  } cases[] = {
      {normal, minimized, false, false, SC_MINIMIZE},
      {normal, minimized, true, false, 0},  // our own minimize
      {minimized, normal, true, false, SC_RESTORE},
      {minimized, normal, false, false, 0},
      {normal, maximized, false, false, SC_MAXIMIZE},
      {normal, maximized, false, true, 0},  // our own maximize
      {maximized, normal, false, true, SC_RESTORE},
      {maximized, normal, false, false, 0},
      {maximized, minimizedMaximized, false, true, SC_MINIMIZE},
      {minimizedMaximized, maximized, true, false, SC_RESTORE},  // the form brings back its maximize
      {normal, away, false, false, 0},
      {away, normal, false, false, 0},
      {maximized, sdl::TManagerState{.Maximized = true, .Away = true}, false, true, 0},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    EXPECT_EQ(sdl::SystemCommandFor(c.Was, c.Now, c.Iconic, c.Zoomed), c.Command) << i;
  }
}

// Each distinct X error is told once, naming its request and window; the
// same error again is not.
TEST(RealWindowState, EachXErrorIsToldOnce) {
  sdl::TErrorReport report;
  const std::string first = report.Line(12, 3, 0x2a00005, "BadWindow (invalid Window parameter)", "X_ConfigureWindow");
  EXPECT_EQ(first,
            "kestrane: X error BadWindow (invalid Window parameter) in request X_ConfigureWindow on window 0x2a00005 "
            "(reported once; the program goes on)\n");
  EXPECT_EQ(report.Line(12, 3, 0x2a00005, "BadWindow (invalid Window parameter)", "X_ConfigureWindow"), "");
  // Another window, request or error is another error.
  EXPECT_NE(report.Line(12, 3, 0x2a00006, "BadWindow", "X_ConfigureWindow"), "");
  EXPECT_NE(report.Line(18, 3, 0x2a00005, "BadWindow", "X_ChangeProperty"), "");
  EXPECT_NE(report.Line(12, 8, 0x2a00005, "BadMatch", "X_ConfigureWindow"), "");
}

}  // namespace
}  // namespace kestrane
