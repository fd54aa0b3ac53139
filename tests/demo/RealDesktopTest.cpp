// The demo's main window in the default windows mode on real desktops: X
// servers under openbox, openbox with xcompmgr, IceWM, mutter, no manager,
// and one that comes late and is replaced, and Wayland compositors running
// it through XWayland (Weston, mutter, sway); what each offers the program
// is one table (TRun, at the end).
// Gestures are made with XTest input, as a user's mouse makes them (a few
// with pointer warps, as keyboard-mouse tools make them), and after
// each step the X window tree and the screen are checked against the
// desktop: one real window per shown window, of the right kind, at its
// place, in its stacking order, showing its pixels, with an alpha channel
// exactly where a compositing manager blends it. No X error may be
// printed. Screenshots of the guides mid-drag and of a floating form with
// its glows are kept in the build folder.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "appservices/QZTApplication.h"
#include "demo/MainForm.h"
#include "docking/QZTDckAutoHide.h"
#include "docking/QZTDckDrag.h"
#include "docking/QZTDckFloat.h"
#include "docking/QZTDckGlow.h"
#include "docking/QZTDckGuides.h"
#include "platform/display/Presenter.h"
#include "platform/gfx/Codecs.h"
#include "platform/gfx/Pixels.h"
#include "platform/rtl/ProcessState.h"
#include "platform/rtl/SafeWrite.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/DragDock.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Screen.h"
#include "tests/platform/display/DesktopOnScreen.h"
#include "tests/platform/display/XScreen.h"

namespace kestrane {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A desktop the demo runs on, and what it offers the program: which steps
// the suite takes there.
struct TRun {
  const char* Name = "";
  // The X server: Xvfb, or a Wayland compositor running X programs through
  // XWayland and managing their windows itself.
  XServer::TDesktopKind Server = XServer::Xvfb;
  // The window manager started on Xvfb (none: no manager).
  std::optional<XWindowManager::TKind> Manager = std::nullopt;
  bool Compositor = false;  // xcompmgr runs too
  // The program starts without a manager; one comes, another takes over from
  // it, and it goes away while the main form is minimized.
  bool LateManager = false;

  // What the desktop does with the program's windows.
  bool Composites = false;       // a compositing manager blends them
  bool Minimizes = true;         // it iconifies a form on request, and has a task bar to bring it back
  bool MaximizesForms = true;    // it maximizes the main form on request, and ends that on request
  bool MaximizesDialogs = true;  // it maximizes a floating form (a dialog) on a pager's request
  bool Moves = true;             // it moves and places forms where the program asks
  bool RootPicture = true;       // XGetImage of the root shows the screen
  bool Shadows = false;          // it draws shadows around windows, over ours beneath
  bool Warps = true;             // the server survives a client's pointer warp
  bool Workspaces = true;        // it has workspaces
  bool Decorates = true;         // it frames a form on request (_MOTIF_WM_HINTS) and says how (_NET_FRAME_EXTENTS)
  bool KeepsStates = true;       // it keeps the states a form asks for (off the task bar and pager)
  // How long a form brought back from the task bar is left before it is
  // minimized again (ms). mutter 43 on X loses a window minimized again
  // within about 250 ms of coming back: it stays mapped and in its normal
  // state, but is no longer drawn and clicks on it no longer reach it. A
  // plain Xlib window, iconified and activated twice in a row, is lost the
  // same way, in every try with 0.2 s or less between the two cycles and in
  // none with 0.3 s or more.
  int RestoredPause = 0;
};

TPoint Mid(const TRect& R) { return {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}; }

TRect ScreenRect(TControl* C, const TRect& R) {
  const TPoint tl = C->ClientToScreen({R.Left, R.Top});
  return Bounds(tl.X, tl.Y, R.Width(), R.Height());
}

class RealDesktopTest : public ::testing::TestWithParam<TRun> {
 protected:
  void SetUp() override {
    Folder = fs::temp_directory_path() / ("kestrane-real-" + std::to_string(getpid()) + "-" + GetParam().Name);
    fs::remove_all(Folder);
    fs::create_directories(Folder);
    const TRun& run = GetParam();
    ASSERT_TRUE(FServer.StartDesktop(run.Server, (Folder / "server").string(), 1600, 1000))
        << "the desktop did not start";
    Home = fs::current_path();
    fs::current_path(Folder);
    Managed = run.Server != XServer::Xvfb || run.Manager;
    Composited = run.Composites;
    if (run.Manager) {
      ASSERT_TRUE(FManager.Start(FServer.Display(), Folder.string(), *run.Manager)) << "the manager did not start";
    }
    if (run.Compositor) {
      ASSERT_TRUE(FCompositor.Start(FServer.Display())) << "xcompmgr did not start";
    }
    // What the program prints on its standard error is read at the end.
    std::fflush(stderr);
    FSavedErr = dup(2);
    FILE* err = std::fopen((Folder / "stderr.txt").c_str(), "w");
    dup2(fileno(err), 2);
    std::fclose(err);
    setenv("DISPLAY", FServer.Display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    unsetenv("KESTRANE_PRESENTER");
    FInput = std::make_unique<XInput>(FServer.Display());
    ASSERT_TRUE(FInput->Ok());
    ResetProcessState();
    QZTApplication();
    TDesktop::Instance().Reset();
    Presenter = CreatePresenter("sdl", "Kestrane");
    TDesktop::Instance().SetVirtualClock(false);
    StartDemo();
  }

  void TearDown() override {
    if (Form) {
      Form->Free();
      Form = nullptr;
    }
    CloseMenus();
    Presenter.reset();
    TDesktop::Instance().Reset();
    Application()->Initialize();
    ResetProcessState();
    if (FSavedErr >= 0) {
      std::fflush(stderr);
      dup2(FSavedErr, 2);
      close(FSavedErr);
      std::ifstream in(Folder / "stderr.txt");
      std::stringstream text;
      text << in.rdbuf();
      std::fputs(text.str().c_str(), stderr);
      EXPECT_EQ(text.str().find("X error"), std::string::npos) << text.str();
      EXPECT_EQ(text.str().find("X Error"), std::string::npos) << text.str();
    }
    // Nor may a manager complain of the program.
    for (const std::string& log : {FServer.Log(), FManager.Log(), FSecondManager.Log()})
      for (const char* complaint : {"Buggy client", "assertion", "legacy application", "fullscreen request"})
        EXPECT_EQ(log.find(complaint), std::string::npos) << "the manager says: " << log;
    if (!Home.empty()) fs::current_path(Home);
    fs::remove_all(Folder);
    std::printf("[%s] %d steps checked\n", GetParam().Name, Steps);
  }

  void StartDemo() {
    Application()->Initialize();
    Application()->SetMainFormOnTaskbar(true);
    Application()->SetTitle(u"Kestrane");
    Application()->CreateForm(Form);
    Form->Show();
    // On the screen where it was shown, once the manager placed it; where
    // the manager places forms itself (Weston frames one at the root's
    // corner first and places the frame later; a tiling manager puts it
    // where it likes), once the form has stayed where the manager keeps it.
    const TRect shown = Form->BoundsRect();
    TRect last;
    auto since = Clock::now();
    ASSERT_TRUE(Until([&] {
      if (!RealOf(Clients(), Form->Handle())) return false;
      if (GetParam().Moves) return Form->BoundsRect() == shown;
      if (Form->BoundsRect() != last) {
        last = Form->BoundsRect();
        since = Clock::now();
      }
      return Clock::now() - since >= std::chrono::milliseconds(1000);
    })) << "the main window is not where it was shown";
  }

  // Runs the program's loop until `ADone` holds (false after ASeconds).
  bool Until(const std::function<bool()>& ADone, int ASeconds = 15) {
    return testkit::PumpUntil(*Presenter, ADone, std::chrono::seconds(ASeconds));
  }
  void Settle(int AMs) {
    auto end = Clock::now() + std::chrono::milliseconds(AMs);
    Until([&] { return Clock::now() >= end; });
  }

  // --- What the X server shows

  std::vector<XClientInfo> Clients() const { return ClientWindows(FServer.Display(), getpid()); }
  // Whether the real window shows on the screen: viewable, and not out of
  // sight by the manager's word (a compositing manager keeps a minimized
  // window, or one of another workspace, mapped and hides it; a manager
  // that went may have left its word behind).
  bool OnScreen(const XClientInfo& C) const {
    return C.Viewable &&
           !(Managed && (C.Iconic || std::find(C.States.begin(), C.States.end(), "HIDDEN") != C.States.end()));
  }
  // The viewable real window at the desktop window's place (null: none).
  const XClientInfo* RealOf(const std::vector<XClientInfo>& AClients, HWND AWindow) const {
    TRect r;
    GetWindowRect(AWindow, &r);
    for (const XClientInfo& c : AClients)
      if (OnScreen(c) && c.X == r.Left && c.Y == r.Top && c.Width == r.Width() && c.Height == r.Height()) return &c;
    return nullptr;
  }

  // Whether the real override-redirect window of `AWindow` shows where the
  // main form's real window puts the point `AOfForm` of the form (a desktop
  // point), as the X server alone sees it: a menu right under its bar item,
  // a guide over the zone under the pointer. Empty when so.
  std::string ShownByMainWindow(HWND AWindow, TPoint AOfForm) const {
    std::vector<XClientInfo> clients = Clients();
    auto main = std::find_if(clients.begin(), clients.end(), [this](const XClientInfo& c) {
      return OnScreen(c) && !c.OverrideRedirect && c.Type == "NORMAL";
    });
    if (main == clients.end()) return "no main window";
    const TPoint at{main->X + AOfForm.X - Form->Left(), main->Y + AOfForm.Y - Form->Top()};
    TRect r;
    GetWindowRect(AWindow, &r);
    std::string text = "not at " + std::to_string(at.X) + "," + std::to_string(at.Y) + "; real:";
    for (const XClientInfo& c : clients) {
      if (OnScreen(c) && c.OverrideRedirect && c.X == at.X && c.Y == at.Y && c.Width == r.Width() &&
          c.Height == r.Height())
        return "";
      if (OnScreen(c)) text += " " + c.Type + "@" + std::to_string(c.X) + "," + std::to_string(c.Y);
    }
    return text;
  }

  // Every shown desktop window has one real window of its kind at its place,
  // stacked as on the desktop; nothing else of ours is on the screen.
  std::string Disagreement() const {
    std::vector<XClientInfo> clients = Clients();
    std::vector<HWND> shown = testkit::ShownWindows();
    size_t viewable = 0;
    for (const XClientInfo& c : clients) viewable += OnScreen(c);
    if (viewable != shown.size()) {
      std::string text = std::to_string(viewable) + " real windows for " + std::to_string(shown.size()) + " shown:";
      for (const XClientInfo& c : clients)
        if (OnScreen(c)) text += " " + c.Type + " '" + c.Title + "'";
      return text;
    }
    int above = 1 << 30;
    for (HWND h : shown) {
      const XClientInfo* c = RealOf(clients, h);
      // A manager that never moves a managed window at a program's request
      // keeps a floating form moved by a gesture where it is, and the desktop
      // follows the manager.
      if (!c && !GetParam().Moves && GetCapture() && GetWindowOwner(h) &&
          !(GetWindowLongPtrW(h, GWL_EXSTYLE) & WS_EX_NOACTIVATE))
        continue;
      if (!c) {
        TRect r;
        GetWindowRect(h, &r);
        std::string text = "no real window at the place of " + StringToUtf8(GetClassNameW(h)) + " " +
                           std::to_string(r.Left) + "," + std::to_string(r.Top) + " " + std::to_string(r.Width()) +
                           "x" + std::to_string(r.Height()) + "; real:";
        for (const XClientInfo& x : clients)
          text += " " + x.Type + (x.Viewable ? "" : "(unmapped)") + "@" + std::to_string(x.X) + "," +
                  std::to_string(x.Y) + " " + std::to_string(x.Width) + "x" + std::to_string(x.Height);
        return text;
      }
      const bool transient = (GetWindowLongPtrW(h, GWL_EXSTYLE) & WS_EX_NOACTIVATE) != 0;
      if (c->OverrideRedirect != transient) return "wrong kind: " + StringToUtf8(GetClassNameW(h));
      if (Managed && !transient && !c->Managed) return "not managed: " + StringToUtf8(GetClassNameW(h));
      const bool layered = (GetWindowLongPtrW(h, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
      if ((c->Depth == 32) != (Composited && layered))
        return "wrong visual (depth " + std::to_string(c->Depth) + "): " + StringToUtf8(GetClassNameW(h));
      if (HWND owner = GetWindowOwner(h); owner && !transient) {
        const XClientInfo* o = RealOf(clients, owner);
        if (o && c->TransientFor != o->Id) return "not transient for its owner: " + StringToUtf8(GetClassNameW(h));
      }
      if (c->Stack > above) {
        std::string text = "stacked out of order: " + StringToUtf8(GetClassNameW(h)) + "; desktop front first:";
        for (HWND s : shown)
          if (const XClientInfo* x = RealOf(clients, s)) text += " " + x->Type + "#" + std::to_string(x->Stack);
        return text;
      }
      above = c->Stack;
    }
    return "";
  }

  // One step: the tree and the pixels agree with the desktop.
  void Check(const std::string& AStep) {
    std::string why;
    size_t differ = 0;
    bool ok = Until([&] {
      why = Disagreement();
      // Where the root holds no picture of the screen, or the manager adds
      // shadows, the tree is checked alone.
      differ = why.empty() && GetParam().RootPicture && !GetParam().Shadows
                   ? testkit::ScreenDifferences(FServer.Display(), Composited)
                   : 0;
      return why.empty() && differ == 0;
    });
    ASSERT_TRUE(ok) << AStep << ": " << why << (differ ? " " + std::to_string(differ) + " pixels differ" : "");
    ++Steps;
  }

  void KeepScreenshot(const std::string& AName) {
    int w = 0, h = 0;
    std::vector<uint32_t> px = FServer.Screen(w, h);
    if (px.empty()) return;
    BITMAPINFO info{};
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP b = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    auto* out = static_cast<uint32_t*>(bits);
    for (size_t i = 0; i < px.size(); ++i) out[i] = px[i] | 0xFF000000u;
    fs::create_directories(KESTRANE_ARTIFACTS);
    std::string path = std::string(KESTRANE_ARTIFACTS) + "/" + GetParam().Name + "-" + AName + ".png";
    WriteFileSafely(Utf8ToString(path), WritePng(b));
    DeleteObject(b);
  }

  // Where nothing of ours is beneath, each translucent pixel of the layered
  // window shows on the real screen blended over the screen's own background
  // by the compositing manager: not cut off, no dark fringe.
  void CheckBlendedOverScreen(HWND AWindow, const std::string& AStep) {
    int w = 0, h = 0;
    std::vector<uint32_t> shot = GrabScreen(FServer.Display(), w, h);
    ASSERT_FALSE(shot.empty());
    std::vector<TRect> ours;
    for (HWND s : testkit::ShownWindows())
      if (TRect o; s != AWindow && GetWindowRect(s, &o)) ours.push_back(o);
    auto oursAt = [&](TPoint P) {
      return std::any_of(ours.begin(), ours.end(), [&](const TRect& o) { return o.Contains(P); });
    };
    ASSERT_FALSE(oursAt({w - 1, h - 1}));
    const uint32_t background = shot.back() | 0xFF000000u;  // the bottom right corner
    std::vector<uint32_t> own;
    ASSERT_FALSE(TDesktop::Instance().WindowPixels(AWindow, own).IsEmpty());
    TRect r;
    GetWindowRect(AWindow, &r);
    int translucent = 0, wrong = 0;
    std::string first;
    for (Integer y = 0; y < r.Height(); ++y)
      for (Integer x = 0; x < r.Width(); ++x) {
        const TPoint p{r.Left + x, r.Top + y};
        uint32_t px = own[size_t(y * r.Width() + x)], want = background;
        if (px >> 24 == 0 || px >> 24 == 255 || p.X >= w || p.Y >= h || oursAt(p)) continue;
        ++translucent;
        pixels::BlendOver(&want, &px, 1);
        const uint32_t got = shot[size_t(p.Y * w + p.X)];
        bool near = true;
        for (int sh = 0; sh < 24; sh += 8)
          near = near && std::abs(int((want >> sh) & 0xFF) - int((got >> sh) & 0xFF)) <= 1;
        if (!near && !wrong++) {
          char text[96];
          std::snprintf(text, sizeof text, "at %d,%d: %06x, not %06x over %06x", p.X, p.Y, got, px,
                        background & 0xFFFFFF);
          first = text;
        }
      }
    EXPECT_GT(translucent, 0) << AStep << ": no translucent pixel over the screen";
    EXPECT_EQ(wrong, 0) << AStep << ": " << first;
  }

  // --- Input, through XTest

  void MoveTo(TPoint P) {
    if (Warp)
      FInput->WarpTo(P.X, P.Y);
    else
      FInput->MoveTo(P.X, P.Y);
    Until([&] {
      TPoint c;
      GetCursorPos(&c);
      return c == P;
    });
  }
  // Moves there in steps, as a hand does.
  void Glide(TPoint AFrom, TPoint ATo, int ASteps = 8) {
    for (int i = 1; i <= ASteps; ++i)
      MoveTo({AFrom.X + (ATo.X - AFrom.X) * i / ASteps, AFrom.Y + (ATo.Y - AFrom.Y) * i / ASteps});
  }
  void Press() {
    FInput->Button(1, true);
    Settle(30);
  }
  void Release() {
    FInput->Button(1, false);
    Settle(30);
  }
  void Click(TPoint P) {
    MoveTo(P);
    Press();
    Release();
  }

  // --- The demo

  static TQZTDragObject* Drag() { return dynamic_cast<TQZTDragObject*>(CurrentDragObject()); }
  TPoint HeaderPoint(TQZTDockPanel* P) {
    return P->ClientToScreen({P->HeaderArea().Left + 30, Mid(P->HeaderArea()).Y});
  }
  TPoint ContentPoint(TQZTDockPanel* P) { return Mid(ScreenRect(P, P->ClientRect())); }

  TQZTFloatingForm* FloatingForm() {
    for (Integer i = 0; i < Screen()->FormCount(); ++i)
      if (auto* f = dynamic_cast<TQZTFloatingForm*>(Screen()->Forms(i)); f && f->Visible()) return f;
    return nullptr;
  }

  // Picks an item of a menu of the bar: opens it with a click on its caption,
  // then clicks the item. With `AHover` the pointer first goes over a
  // neighbouring bar item and back, and the open menu follows it.
  void PickMenuItem(TMenuItem* AMenu, TMenuItem* AItem, const std::string& AStep, bool AHover = false) {
    TMenuBar* bar = Form->MenuBar();
    std::vector<TMenuItem*> items = bar->BarItems();
    Integer at = Integer(std::find(items.begin(), items.end(), AMenu) - items.begin());
    ASSERT_LT(size_t(at), items.size());
    ASSERT_GT(items.size(), 1u);
    const Integer neighbour = at > 0 ? at - 1 : at + 1;
    const TPoint caption = Mid(ScreenRect(bar, bar->ItemRect(at)));
    Click(caption);
    if (!Until([&] { return ActiveMenu() && !MenuItemScreenRect(AItem).IsEmpty(); })) KeepScreenshot("no-menu");
    ASSERT_TRUE(ActiveMenu() && !MenuItemScreenRect(AItem).IsEmpty())
        << AStep << ": no menu; active " << (GetActiveWindow() == Form->Handle()) << " at " << caption.X << ","
        << caption.Y << " form " << Form->Left() << "," << Form->Top() << " " << Form->Width() << "x" << Form->Height();
    if (AHover) {
      MoveTo(Mid(ScreenRect(bar, bar->ItemRect(neighbour))));
      ASSERT_TRUE(Until([&] { return bar->OpenIndex() == neighbour; })) << AStep << ": the menu does not follow";
      MoveTo(caption);
      ASSERT_TRUE(Until([&] { return bar->OpenIndex() == at && !MenuItemScreenRect(AItem).IsEmpty(); })) << AStep;
    }
    Check(AStep + " open");
    const TRect item = ScreenRect(bar, bar->ItemRect(at));
    std::vector<HWND> shown = testkit::ShownWindows();
    auto menu = std::find_if(shown.begin(), shown.end(), IsMenuWindow);
    ASSERT_NE(menu, shown.end()) << AStep;
    EXPECT_EQ(ShownByMainWindow(*menu, {item.Left, item.Bottom}), "")
        << AStep << ": the menu is not under its bar item";
    Click(Mid(MenuItemScreenRect(AItem)));
    ASSERT_TRUE(Until([&] { return !ActiveMenu(); })) << AStep;
  }

  // Drags a panel by its header onto an area of a guide over the zone of
  // `AOver`, checks the guides and the preview mid-drag and that the panel
  // lands where the preview showed.
  void DragOntoGuide(TQZTDockPanel* APanel, TQZTDockPanel* AOver, TQZTHotSpotKind AKind, TQZTActiveArea AArea,
                     const std::string& AStep, bool AShot = false) {
    const TPoint from = HeaderPoint(APanel);
    MoveTo(from);
    Press();
    const TPoint over = ContentPoint(AOver);
    Glide(from, over);
    THotSpot* guide = Form->Site->HotSpot(AKind);
    ASSERT_TRUE(Until([&] { return Drag() && guide && guide->State().Alpha == 255; }))
        << AStep << ": no guide; dragging " << (Drag() != nullptr) << ", pressed on "
        << (GetCapture() ? StringToUtf8(GetClassNameW(GetCapture())) : std::string("nothing")) << " at " << from.X
        << "," << from.Y;
    const TRect g = guide->State().Bounds;
    const TRect a = guide->Layout()[AArea];
    const TPoint target{g.Left + (a.Left + a.Right) / 2, g.Top + (a.Top + a.Bottom) / 2};
    Glide(over, target, 4);
    // A guide still sliding in shows no area yet: the pointer rests there,
    // nudged now and then as a hand does.
    TDockingRect* preview = nullptr;
    auto accepted = [&] {
      preview = Drag() ? Drag()->DockingRect() : nullptr;
      return preview && preview->State().Accepted && preview->State().Alpha > 0;
    };
    for (int i = 0; i < 20 && !accepted(); ++i) {
      MoveTo({target.X + i % 2, target.Y});
      Until(accepted, 1);
    }
    if (!accepted()) KeepScreenshot("no-preview");
    ASSERT_TRUE(accepted()) << AStep << ": no preview at " << target.X << "," << target.Y << " guide " << g.Left << ","
                            << g.Top << " alpha " << guide->State().Alpha << " drag " << (Drag() != nullptr)
                            << " capture " << (GetCapture() != 0) << " active "
                            << (GetActiveWindow() == Form->Handle());
    Settle(300);  // the preview grows into place
    const TRect shown = preview->State().Bounds;
    Check(AStep + " mid-drag");
    EXPECT_EQ(ShownByMainWindow(guide->Handle(), {g.Left, g.Top}), "") << AStep << ": the guide is not over its zone";
    if (AShot) KeepScreenshot("guides-mid-drag");
    Release();
    ASSERT_TRUE(Until([&] { return !Drag() && !APanel->Floating() && APanel->Showing(); })) << AStep;
    const TRect landed = ScreenRect(APanel, APanel->ClientRect());
    const TRect both = Intersect(landed, shown);
    EXPECT_TRUE(shown.Contains(Mid(landed))) << AStep;
    EXPECT_GT(both.Width() * both.Height() * 10, landed.Width() * landed.Height() * 6) << AStep;
    Check(AStep + " dropped");
  }

  // Drags a floating panel over `AGroup`, where the site's bottom guide
  // lies over the centre cross, to a point where both guides have an area
  // and show pixels of their own: the guide the screen shows there is the
  // one the drop takes (some compositors stack our windows by a rule of
  // their own). Where the screen cannot be seen, the drop is checked alone.
  void DropWhereGuidesOverlap(TQZTDockPanel* APanel, const TRect& AGroup, const std::string& AStep) {
    ASSERT_NO_FATAL_FAILURE(ActivateByCaption(APanel));
    const TPoint from = HeaderPoint(APanel);
    MoveTo(from);
    Press();
    const TPoint over = Mid(AGroup);
    Glide(from, over);
    THotSpot* cross = Form->Site->HotSpot(hsCenter);
    THotSpot* edge = Form->Site->HotSpot(hsBottom);
    auto settled = [](THotSpot* AGuide) {
      TRect r;
      return AGuide && AGuide->State().Alpha == 255 && GetWindowRect(AGuide->Handle(), &r) &&
             r == AGuide->State().Bounds;
    };
    ASSERT_TRUE(Until([&] {
      return Drag() && settled(cross) && settled(edge) && AGroup.Contains(Mid(cross->State().Bounds));
    })) << AStep
        << ": no guides over the group";
    // Opaque where both have an area, and of different colours there.
    auto& d = TDesktop::Instance();
    std::vector<uint32_t> crossPixels, edgePixels;
    const TRect cr = d.WindowPixels(cross->Handle(), crossPixels), er = d.WindowPixels(edge->Handle(), edgePixels);
    auto pixel = [](const std::vector<uint32_t>& APixels, const TRect& AIn, TPoint P) {
      return APixels[size_t(P.Y - AIn.Top) * size_t(AIn.Width()) + size_t(P.X - AIn.Left)];
    };
    const TRect both = Intersect(cr, er);
    std::vector<TPoint> candidates;
    for (Integer y = both.Top; y < both.Bottom; ++y)
      for (Integer x = both.Left; x < both.Right; ++x) {
        const TPoint p{x, y};
        const uint32_t c = pixel(crossPixels, cr, p), e = pixel(edgePixels, er, p);
        TQZTDockZone* zone = nullptr;
        Integer align = 0;
        if (c >> 24 == 0xFF && e >> 24 == 0xFF && (c & 0xFFFFFF) != (e & 0xFFFFFF) &&
            cross->GetHotSpotInfo(p, zone, align) && edge->GetHotSpotInfo(p, zone, align))
          candidates.push_back(p);
      }
    ASSERT_FALSE(candidates.empty()) << AStep << ": the guides do not overlap; cross " << ::testing::PrintToString(cr)
                                     << ", edge " << ::testing::PrintToString(er);
    const TPoint target = candidates[candidates.size() / 2];
    Glide(over, target, 4);
    // The pointer rests there, nudged now and then as a hand does, until the
    // guides stopped sliding and the drag shows where the drop goes.
    TDockingRect* preview = nullptr;
    auto ready = [&] {
      preview = Drag() ? Drag()->DockingRect() : nullptr;
      return settled(cross) && settled(edge) && preview && preview->State().Accepted && preview->State().Alpha > 0;
    };
    for (int i = 0; i < 20 && !ready(); ++i) {
      MoveTo({target.X + 1, target.Y});
      MoveTo(target);
      Until(ready, 1);
    }
    ASSERT_TRUE(ready()) << AStep << ": no preview";
    Settle(300);  // the preview grows into place
    // The guide whose own pixel there the screen shows (a guide lights the
    // area under the pointer: its pixels are read afresh), looked at until
    // it is the one the drop takes: a compositor shows a change a moment
    // later.
    THotSpot* taken = nullptr;
    THotSpot* seen = nullptr;
    bool seeable = true;
    auto look = [&] {
      taken = Form->Site->FindHotSpotAt(target);
      int w = 0, h = 0;
      const std::vector<uint32_t> screen = FServer.Screen(w, h);
      if (screen.empty() || target.X >= w || target.Y >= h) {
        seeable = false;
        return true;
      }
      const uint32_t shown = screen[size_t(target.Y) * size_t(w) + size_t(target.X)];
      int matches = 0;
      for (THotSpot* g : {cross, edge}) {
        std::vector<uint32_t> own;
        const TRect r = d.WindowPixels(g->Handle(), own);
        if (!r.Contains(target)) continue;
        const uint32_t p = pixel(own, r, target);
        if (p >> 24 == 0xFF && (p & 0xFFFFFF) == shown) {
          seen = g;
          ++matches;
        }
      }
      if (matches != 1) seen = nullptr;
      return seen && seen == taken;
    };
    if (!Until(look, 3) && seeable) {
      KeepScreenshot("guides-overlap");
      ASSERT_NE(seen, nullptr) << AStep << ": neither guide shows at " << ::testing::PrintToString(target)
                               << ", something is over them";
      EXPECT_EQ(seen, taken) << AStep << ": the drop takes the " << (taken == edge ? "site's" : "cross's")
                             << " guide, the screen shows the other";
    }
    const TRect shown = preview->State().Bounds;
    Release();
    ASSERT_TRUE(Until([&] { return !Drag() && !APanel->Floating() && APanel->Showing(); })) << AStep;
    const TRect landed = ScreenRect(APanel, APanel->ClientRect());
    EXPECT_TRUE(shown.Contains(Mid(landed))) << AStep;
    Check(AStep + " dropped");
  }

  void ClickCaptionButton(LRESULT AButton) {
    Settle(GetDoubleClickTime() + 100);  // not a double click with the click before
    const TRect w = Form->BoundsRect(), b = Form->CaptionButtonRect(AButton);
    Click({w.Left + Mid(b).X, w.Top + Mid(b).Y});
  }

  // What the manager was told of our managed windows, where it is wrong: the
  // owned forms stay off the task bar and the pager, and none demands
  // attention (they are shown by the program, not asking for the user).
  std::string StateFaults() const {
    std::string out;
    for (const XClientInfo& c : Clients()) {
      if (!OnScreen(c) || c.OverrideRedirect) continue;
      auto has = [&](const char* AState) {
        return std::find(c.States.begin(), c.States.end(), AState) != c.States.end();
      };
      if (has("DEMANDS_ATTENTION")) out += c.Title + " demands attention; ";
      if (c.TransientFor && !(has("SKIP_TASKBAR") && has("SKIP_PAGER"))) out += c.Title + " is on the task bar; ";
    }
    return out;
  }

  // What comes back after a restart: each panel's visibility, whether it
  // floats, and its place on the screen.
  std::string LayoutText() {
    std::string out;
    for (TQZTDockPanel* p : {Form->pnlOutput, Form->pnlSiteStructure, Form->pnlCallStack, Form->pnlWatches}) {
      TRect r = ScreenRect(p, p->ClientRect());
      // A manager that places forms itself places them where it likes: a
      // floating one is not told, a docked one within the main form.
      const bool placed = p->Showing() && !(p->Floating() && !GetParam().Moves);
      if (!GetParam().Moves) OffsetRect(&r, -Form->Left(), -Form->Top());
      out += StringToUtf8(p->Name()) + (p->Showing() ? " shown" : " hidden") + (p->Floating() ? " floating" : "") +
             (placed ? " " + std::to_string(r.Left) + "," + std::to_string(r.Top) + " " + std::to_string(r.Width()) +
                           "x" + std::to_string(r.Height())
                     : "") +
             "\n";
    }
    return out;
  }

  unsigned long RealId(HWND AWindow) const {
    const std::vector<XClientInfo> clients = Clients();
    const XClientInfo* c = RealOf(clients, AWindow);
    return c ? c->Id : 0;
  }
  static bool GlowsShown(TQZTFloatingForm* AForm) {
    for (TAlign side : {alLeft, alTop, alRight, alBottom})
      if (!IsWindowVisible(AForm->Glow(side)->Handle())) return false;
    return true;
  }

  // Moves the floating form of `APanel` by its caption (a single panel's
  // header is its form's caption; the form rides along with the panel's
  // dock drag, dropped on no guide) and waits until it is there.
  void MoveByCaption(TQZTDockPanel* APanel, TPoint ABy) {
    // An inactive form is clicked first, as a user does where the manager
    // takes the first click for its focus.
    ASSERT_NO_FATAL_FAILURE(ActivateByCaption(APanel));
    const TRect before = FloatingForm()->BoundsRect();
    // A manager that moves nothing keeps it where it is: the form goes back there.
    const TRect after =
        !GetParam().Moves ? before : Bounds(before.Left + ABy.X, before.Top + ABy.Y, before.Width(), before.Height());
    const TPoint cap = HeaderPoint(APanel);
    MoveTo(cap);
    Press();
    Glide(cap, {cap.X + ABy.X, cap.Y + ABy.Y});
    Release();
    ASSERT_TRUE(Until([&] { return APanel->Floating() && FloatingForm() && FloatingForm()->BoundsRect() == after; }))
        << (FloatingForm() ? FloatingForm()->Left() : -1) << "," << (FloatingForm() ? FloatingForm()->Top() : -1)
        << " from " << before.Left << "," << before.Top;
  }

  // Whether the manager says the real window is maximized, both ways.
  bool ManagerSaysMaximized(unsigned long AId) const {
    for (const XClientInfo& c : Clients())
      if (c.Id == AId) return c.Maximized;
    return false;
  }

  // Which of our windows the manager made full screen.
  std::string FullScreen() const {
    std::string out;
    for (const XClientInfo& c : Clients())
      if (std::find(c.States.begin(), c.States.end(), "FULLSCREEN") != c.States.end())
        out += c.Title + " is full screen; ";
    return out;
  }

  // The main form maximized and restored by its own button: the manager is
  // asked, the form follows what it does, never full screen, and its normal
  // bounds come back.
  void OwnMaximizeAndRestore() {
    const TWindowState was = Form->WindowState();
    const TRect normal = Form->BoundsRect();
    // What the form shows is what the manager says.
    auto agrees = [&] {
      const unsigned long main = RealId(Form->Handle());
      return main && (!Managed || ManagerSaysMaximized(main) == (Form->WindowState() == wsMaximized));
    };
    for (const char* step : {"maximized by its button", "restored by its button"}) {
      const TWindowState before = Form->WindowState();
      ClickCaptionButton(HTMAXBUTTON);
      ASSERT_TRUE(Until([&] { return Form->WindowState() != before; })) << step << ": nothing changed";
      ASSERT_TRUE(Until(agrees)) << step << ": not as the manager says";
      ASSERT_NO_FATAL_FAILURE(Check(step));
      EXPECT_EQ(FullScreen(), "") << step;
    }
    EXPECT_EQ(Form->WindowState(), was);
    EXPECT_EQ(Form->BoundsRect(), normal) << "the normal bounds are not back";
  }

  // The main form minimized by its own button: out of sight with all it
  // owns, on the task bar.
  void Minimize(const std::string& AStep) {
    ClickCaptionButton(HTMINBUTTON);
    ASSERT_TRUE(Until([&] { return IsIconic(Form->Handle()); })) << AStep;
    ASSERT_NO_FATAL_FAILURE(Check(AStep));
    for (const XClientInfo& c : Clients())
      if (OnScreen(c)) ADD_FAILURE() << AStep << ", still on screen: " << c.Title;
  }

  // Minimized, then brought back from the task bar as it was: with its
  // floating form and glows, which stay off the task bar and the pager,
  // nothing demanding attention.
  void MinimizedAndBack(const std::string& AStep) {
    ASSERT_NO_FATAL_FAILURE(Minimize(AStep));
    unsigned long main = 0;
    for (const XClientInfo& c : Clients())
      if (c.Iconic && c.Type == "NORMAL") main = c.Id;
    ASSERT_NE(main, 0u) << AStep << ": the main window is not on the task bar";
    TQZTFloatingForm* f = FloatingForm();
    FInput->RequestActivate(main);
    ASSERT_TRUE(Until([&] { return !IsIconic(Form->Handle()) && (!f || IsWindowVisible(f->Handle())); })) << AStep;
    ASSERT_NO_FATAL_FAILURE(Check(AStep + ", restored"));
    for (TAlign side : {alLeft, alTop, alRight, alBottom}) {
      EXPECT_TRUE(!f || IsWindowVisible(f->Glow(side)->Handle())) << AStep << ", restored: no glow";
    }
    EXPECT_TRUE(Until([&] { return StateFaults().empty(); })) << AStep << ", restored: " << StateFaults();
  }

  // Clicks the floating form of `APanel` by its caption until it is active
  // (a press on an inactive form's caption only activates it), then lets
  // the double-click time pass.
  void ActivateByCaption(TQZTDockPanel* APanel) {
    TQZTFloatingForm* f = FloatingForm();
    ASSERT_NE(f, nullptr);
    if (GetActiveWindow() == f->Handle()) return;
    Click(HeaderPoint(APanel));
    ASSERT_TRUE(Until([&] { return GetActiveWindow() == f->Handle(); })) << "the floating form is not activated";
    Settle(GetDoubleClickTime() + 100);  // not a double click
  }

  // A frame the manager adds; maximize and restore by a pager; a workspace
  // switch and back; a maximized main window minimized and restored from the
  // task bar: each reaches the forms as on their own desktop, and the screen
  // agrees.
  void ManagersRequests(TQZTFloatingForm* f, TQZTDockPanel* APanel) {
    const unsigned long floating = RealId(f->Handle());
    ASSERT_NE(floating, 0u);
    auto frameTop = [&] {
      for (const XClientInfo& c : Clients())
        if (c.Id == floating) return c.FrameTop;
      return -1;
    };
    // Framed (decorations turned on), the form stays where it is, and moved
    // by its caption lands where it is to, frame or not. (Its frame covers
    // the main window: only the windows' places are checked.)
    if (GetParam().Decorates) {
      const TRect unframed = f->BoundsRect();
      FInput->SetDecorated(floating, true);
      ASSERT_TRUE(Until([&] { return frameTop() > 0; })) << "no frame";
      std::string why;
      ASSERT_TRUE(Until([&] { return (why = Disagreement()).empty() && f->BoundsRect() == unframed; }))
          << "framed: " << why << " at " << ::testing::PrintToString(f->BoundsRect()) << " from "
          << ::testing::PrintToString(unframed);
      for (int i = 0; i < 2; ++i) {
        ASSERT_NO_FATAL_FAILURE(MoveByCaption(APanel, {30, 20}));
        EXPECT_TRUE(Until([&] { return (why = Disagreement()).empty(); })) << "framed, moved: " << why;
      }
      ASSERT_NO_FATAL_FAILURE(MoveByCaption(APanel, {-60, -40}));
      FInput->SetDecorated(floating, false);
      ASSERT_TRUE(Until([&] { return frameTop() == 0; })) << "the frame stays";
      EXPECT_TRUE(Until([&] { return f->BoundsRect() == unframed; }))
          << "unframed at " << ::testing::PrintToString(f->BoundsRect());
      ASSERT_NO_FATAL_FAILURE(Check("frame gone"));
    }

    const TRect normal = f->BoundsRect();
    FInput->RequestMaximized(floating, true);
    if (GetParam().MaximizesDialogs) {
      ASSERT_TRUE(Until([&] { return f->WindowState() == wsMaximized; })) << "maximized by a pager";
      EXPECT_FALSE(GlowsShown(f));
      ASSERT_NO_FATAL_FAILURE(Check("maximized by a pager"));
      FInput->RequestMaximized(floating, false);
    } else {
      Settle(300);  // the form follows what the manager does: nothing
    }
    ASSERT_TRUE(Until([&] { return f->WindowState() == wsNormal && f->BoundsRect() == normal; }))
        << "restored by a pager";
    EXPECT_TRUE(Until([&] { return GlowsShown(f); })) << "no glows after the pager's restore";
    ASSERT_NO_FATAL_FAILURE(Check("restored by a pager"));
    // Another workspace: nothing of ours shows there, nothing is minimized;
    // back, everything is as it was.
    if (!GetParam().Workspaces) return;
    const std::string layout = LayoutText();
    FInput->SwitchWorkspace(1);
    ASSERT_TRUE(Until([&] {
      for (const XClientInfo& c : Clients())
        if (OnScreen(c)) return false;
      return true;
    })) << "still on the other workspace";
    Settle(300);
    EXPECT_FALSE(IsIconic(Form->Handle()));
    EXPECT_EQ(Form->WindowState(), wsNormal);
    EXPECT_TRUE(IsWindowVisible(f->Handle()));
    EXPECT_TRUE(GlowsShown(f));
    FInput->SwitchWorkspace(0);
    ASSERT_NO_FATAL_FAILURE(Check("back from another workspace"));
    EXPECT_EQ(LayoutText(), layout);
    EXPECT_EQ(f->BoundsRect(), normal);

    // The main window maximized by its own button: the manager is told.
    // Minimized and restored from the task bar, it is maximized again.
    if (!GetParam().Minimizes) return;
    const unsigned long main = RealId(Form->Handle());
    auto managerSaysMaximized = [&] { return ManagerSaysMaximized(main); };
    const TRect mainNormal = Form->BoundsRect();
    ClickCaptionButton(HTMAXBUTTON);
    ASSERT_TRUE(Until([&] { return Form->WindowState() == wsMaximized && managerSaysMaximized(); }))
        << "the manager was not told of the maximize: " << Form->WindowState() << " " << managerSaysMaximized();
    ASSERT_NO_FATAL_FAILURE(Check("main window maximized"));
    ClickCaptionButton(HTMINBUTTON);
    ASSERT_TRUE(Until([&] { return IsIconic(Form->Handle()); }));
    ASSERT_NO_FATAL_FAILURE(Check("maximized main window minimized"));
    FInput->RequestActivate(main);
    ASSERT_TRUE(Until([&] { return !IsIconic(Form->Handle()) && Form->WindowState() == wsMaximized; }))
        << "not maximized again";
    ASSERT_NO_FATAL_FAILURE(Check("restored maximized"));
    Settle(GetParam().RestoredPause);
    // Minimized by the task bar (the manager iconifies it): the form hears it.
    FInput->RequestIconify(main);
    ASSERT_TRUE(Until([&] { return Form->WindowState() == wsMinimized; })) << "not minimized by the task bar";
    ASSERT_NO_FATAL_FAILURE(Check("minimized by the task bar"));
    FInput->RequestActivate(main);
    ASSERT_TRUE(Until([&] { return Form->WindowState() == wsMaximized; }));
    ASSERT_NO_FATAL_FAILURE(Check("restored maximized again"));
    ClickCaptionButton(HTMAXBUTTON);
    ASSERT_TRUE(Until([&] { return Form->WindowState() == wsNormal && !managerSaysMaximized(); }));
    EXPECT_TRUE(Until([&] { return Form->BoundsRect() == mainNormal; })) << "not back at its place";
    ASSERT_NO_FATAL_FAILURE(Check("main window restored"));
  }

  XServer FServer;
  XWindowManager FManager, FSecondManager;
  XCompositor FCompositor;
  bool Composited = false;  // a compositing manager runs
  bool Managed = false;     // a window manager runs
  bool Warp = false;        // the pointer moves by warps, not by a device
  std::unique_ptr<XInput> FInput;
  std::unique_ptr<TPresenter> Presenter;
  TfrmMain* Form = nullptr;
  fs::path Folder, Home;
  int FSavedErr = -1;
  int Steps = 0;
};

TEST_P(RealDesktopTest, EveryGestureInRealWindows) {
  ASSERT_NO_FATAL_FAILURE(Check("start"));
  if (GetParam().LateManager) {
    // A manager comes while the program runs, then another takes over from
    // it: each manages the forms as if it had been there from the start,
    // without a frame of its own, their places followed.
    const unsigned long main = RealId(Form->Handle());
    ASSERT_NE(main, 0u);
    auto framed = [&] {
      for (const XClientInfo& c : Clients())
        if (c.Id == main) return c.Reparented && c.Viewable ? c.FrameTop : -1;
      return -1;
    };
    ASSERT_TRUE(FManager.Start(FServer.Display(), Folder.string()));
    Managed = true;
    ASSERT_TRUE(Until([&] { return framed() >= 0; })) << "not managed";
    Settle(300);
    EXPECT_EQ(framed(), 0) << "the manager framed the main form";
    ASSERT_NO_FATAL_FAILURE(Check("a manager came"));
    // Now minimizing is possible: the task bar brings the form back.
    ASSERT_NO_FATAL_FAILURE(MinimizedAndBack("minimized under the new manager"));
    ASSERT_TRUE(FSecondManager.Start(FServer.Display(), Folder.string(), XWindowManager::Openbox, true));
    ASSERT_TRUE(Until([&] { return framed() >= 0; })) << "not managed by the new manager";
    Settle(300);
    EXPECT_EQ(framed(), 0) << "the new manager framed the main form";
    ASSERT_NO_FATAL_FAILURE(Check("another manager took over"));
    ASSERT_NO_FATAL_FAILURE(MinimizedAndBack("minimized under the manager that took over"));
  }
  ASSERT_TRUE(Form->pnlOutput->Showing() && Form->pnlSiteStructure->Showing());

  // Menus: a document from FILE, a dock style from STYLE.
  const Integer documents = Form->Site->PanelCount();
  ASSERT_NO_FATAL_FAILURE(PickMenuItem(Form->File1, Form->New1, "FILE"));
  ASSERT_TRUE(Until([&] { return Form->Site->PanelCount() == documents + 1; }));
  ASSERT_NO_FATAL_FAILURE(Check("FILE picked"));
  // By pointer warps, as keyboard-mouse tools move it: the open menu follows.
  Warp = GetParam().Warps;
  ASSERT_NO_FATAL_FAILURE(PickMenuItem(Form->Style1, Form->VS20121, "STYLE by warps", true));
  Warp = false;
  ASSERT_NO_FATAL_FAILURE(Check("STYLE picked"));

  // The output panel onto each area of the centre cross over the site
  // structure, then onto the site's left guide.
  TQZTDockPanel* moved = Form->pnlOutput;
  TQZTDockPanel* over = Form->pnlSiteStructure;
  ASSERT_NO_FATAL_FAILURE(DragOntoGuide(moved, over, hsCenter, hsaZoneLeft, "centre left", true));
  ASSERT_NO_FATAL_FAILURE(DragOntoGuide(moved, over, hsCenter, hsaZoneTop, "centre top"));
  ASSERT_NO_FATAL_FAILURE(DragOntoGuide(moved, over, hsCenter, hsaZoneRight, "centre right"));
  ASSERT_NO_FATAL_FAILURE(DragOntoGuide(moved, over, hsCenter, hsaZoneBottom, "centre bottom"));
  Warp = GetParam().Warps;
  ASSERT_NO_FATAL_FAILURE(DragOntoGuide(moved, over, hsCenter, hsaTabs, "centre tabs by warps"));
  Warp = false;
  ASSERT_NO_FATAL_FAILURE(DragOntoGuide(moved, over, hsLeft, hsaSiteLeft, "site left"));

  // A panel dragged out by its header floats in a form of its own, owned
  // by the main form.
  {
    const TPoint from = HeaderPoint(moved);
    MoveTo(from);
    Press();
    const TRect main = Form->BoundsRect();
    const TPoint away{main.Left + 120, main.Top + 120};
    Glide(from, away, 10);
    Release();
    ASSERT_TRUE(Until([&] { return moved->Floating() && FloatingForm(); }));
  }
  TQZTFloatingForm* f = FloatingForm();
  EXPECT_EQ(GetWindowOwner(f->Handle()), Form->Handle());
  ASSERT_NO_FATAL_FAILURE(Check("floated"));

  ASSERT_NO_FATAL_FAILURE(MoveByCaption(moved, {40, 40}));
  f = FloatingForm();
  ASSERT_NO_FATAL_FAILURE(Check("moved by the caption"));

  // Sized by its right glow.
  {
    const TRect before = f->BoundsRect();
    ASSERT_NE(f->Glow(alRight), nullptr);
    const TPoint grip = Mid(f->Glow(alRight)->GlowBounds());
    MoveTo(grip);
    Press();
    Glide(grip, {grip.X + 50, grip.Y});
    Release();
    ASSERT_TRUE(Until([&] { return f->Width() == before.Width() + 50; })) << f->Width();
    ASSERT_NO_FATAL_FAILURE(Check("sized by a glow"));
  }

  // A click in the main window activates it; the floating form stays above.
  const TPoint bar = Mid(ScreenRect(Form->MenuBar(), Form->MenuBar()->ClientRect()));
  Click({bar.X + 300, bar.Y});
  ASSERT_TRUE(Until([&] { return GetActiveWindow() == Form->Handle(); }));
  ASSERT_NO_FATAL_FAILURE(Check("main window clicked"));
  if (Managed) KeepScreenshot("floating-form-with-glows");
  if (GetParam().Compositor) {
    ASSERT_NO_FATAL_FAILURE(CheckBlendedOverScreen(f->Glow(alRight)->Handle(), "glow"));
    // The compositing manager goes and comes back: the layered windows follow.
    FCompositor.Stop();
    Composited = false;
    ASSERT_NO_FATAL_FAILURE(Check("compositor gone"));
    ASSERT_TRUE(FCompositor.Start(FServer.Display()));
    Composited = true;
    ASSERT_NO_FATAL_FAILURE(Check("compositor back"));
    ASSERT_NO_FATAL_FAILURE(CheckBlendedOverScreen(f->Glow(alRight)->Handle(), "glow, compositor back"));
  }

  // Minimized by its own button. Under a window manager the floating form
  // and its glows go along, and the task bar brings them back as they were:
  // off the task bar and the pager, demanding no attention. Where nothing
  // minimizes it (no manager could bring it back, or the manager ignores
  // the request) the form stays as it is and keeps working.
  if (!Managed || !GetParam().Minimizes) {
    const TWindowState state = Form->WindowState();
    ClickCaptionButton(HTMINBUTTON);
    Settle(300);
    EXPECT_FALSE(IsIconic(Form->Handle()));
    EXPECT_EQ(Form->WindowState(), state);
    ASSERT_NO_FATAL_FAILURE(Check("minimize not carried out"));
    const Integer documents = Form->Site->PanelCount();
    ASSERT_NO_FATAL_FAILURE(PickMenuItem(Form->File1, Form->New1, "FILE after the minimize"));
    ASSERT_TRUE(Until([&] { return Form->Site->PanelCount() == documents + 1; }));
  } else {
    ASSERT_NO_FATAL_FAILURE(MinimizedAndBack("minimized"));
    if (GetParam().LateManager) {
      // The manager goes while the form is minimized: nothing else could
      // bring it back, so it comes back whole by itself.
      ASSERT_NO_FATAL_FAILURE(Minimize("minimized again"));
      FSecondManager.Stop();
      Managed = false;
      ASSERT_TRUE(Until([&] { return !IsIconic(Form->Handle()) && IsWindowVisible(f->Handle()); }))
          << "lost with the manager";
      ASSERT_NO_FATAL_FAILURE(Check("the manager gone"));
    }
  }

  // What a task bar or pager asks of the window manager.
  if (Managed) {
    ASSERT_NO_FATAL_FAILURE(ManagersRequests(f, moved));
  }

  // The floating form dragged by its caption back onto a guide: a click
  // activates it first (a press on an inactive form's caption only
  // activates it).
  {
    const TPoint cap = HeaderPoint(moved);
    ASSERT_NO_FATAL_FAILURE(ActivateByCaption(moved));
    MoveTo(cap);
    Press();
    const TPoint target = ContentPoint(over);
    Glide(cap, target, 10);
    THotSpot* cross = Form->Site->HotSpot(hsCenter);
    ASSERT_TRUE(Until([&] { return cross && cross->State().Alpha == 255; })) << "no guide for the floating form";
    const TRect g = cross->State().Bounds;
    const TRect a = cross->Layout()[hsaTabs];
    Glide(target, {g.Left + Mid(a).X, g.Top + Mid(a).Y}, 4);
    Settle(300);
    ASSERT_NO_FATAL_FAILURE(Check("floating form over a guide"));
    Release();
    ASSERT_TRUE(Until([&] { return !moved->Floating() && moved->Showing() && !FloatingForm(); }));
    ASSERT_NO_FATAL_FAILURE(Check("docked back"));
  }

  // Pinned: the panel goes to a strip at the site's side; pointing at its
  // tab slides it out, a click elsewhere slides it back in.
  {
    TQZTDockPanel* pinned = Form->pnlSiteStructure;
    const TRect pin = pinned->ButtonsData().Buttons[size_t(pbPin)];
    ASSERT_FALSE(pin.IsEmpty());
    Click(pinned->ClientToScreen(Mid(pin)));
    ASSERT_TRUE(Until([&] { return !pinned->Showing(); }));
    ASSERT_NO_FATAL_FAILURE(Check("pinned"));
    TAutoHideSide* strip = nullptr;
    TRect tab;
    for (TAlign side : {alLeft, alTop, alRight, alBottom})
      if (TAutoHideSide* s = Form->Site->AutoHideSide(side); s && s->Visible())
        for (const TAutoHideTab& t : s->Tabs())
          if (t.PanelZone == pinned->Zone()) {
            strip = s;
            tab = t.Bounds;
          }
    ASSERT_NE(strip, nullptr);
    const TPoint tabPoint = strip->ClientToScreen(Mid(tab));
    Glide(ContentPoint(moved), tabPoint, 4);
    ASSERT_TRUE(Until([&] { return pinned->Showing(); })) << "did not slide out";
    Settle(400);
    ASSERT_NO_FATAL_FAILURE(Check("slid out"));
    Click(ContentPoint(moved));
    ASSERT_TRUE(Until([&] { return !pinned->Showing(); })) << "did not slide in";
    ASSERT_NO_FATAL_FAILURE(Check("slid in"));
  }

  // Closed by its header's button and shown again from VIEW.
  {
    TQZTDockPanel* closed = Form->pnlOutput;
    const TRect close = closed->ButtonsData().Buttons[size_t(pbClose)];
    Click(closed->ClientToScreen(Mid(close)));
    ASSERT_TRUE(Until([&] { return !closed->Showing(); }));
    ASSERT_NO_FATAL_FAILURE(Check("closed"));
    TMenuItem* item = nullptr;
    for (Integer i = 0; i < Form->View1->Count(); ++i)
      if (reinterpret_cast<TQZTDockPanel*>(Form->View1->Items(i)->Tag()) == closed) item = Form->View1->Items(i);
    ASSERT_NE(item, nullptr);
    ASSERT_NO_FATAL_FAILURE(PickMenuItem(Form->View1, item, "VIEW"));
    ASSERT_TRUE(Until([&] { return closed->Showing(); }));
    ASSERT_NO_FATAL_FAILURE(Check("VIEW picked"));
  }

  // The windows the program keeps out of sight, mapped by a tool: they go
  // out of sight again.
  {
    int mapped = 0;
    for (const XClientInfo& c : Clients())
      if (!c.Viewable && !c.Iconic) {
        FInput->Map(c.Id);
        ++mapped;
      }
    EXPECT_GT(mapped, 0);
    Settle(200);
    ASSERT_NO_FATAL_FAILURE(Check("hidden windows mapped by a tool"));
  }

  // Float one more panel, so that the restart has a floating form to bring
  // back, then quit through FILE and start again: the layout comes back.
  // The form is moved wholly onto the work area first: a manager may move a
  // dialog that maps partly off it when the program starts again.
  {
    TQZTDockPanel* p = Form->pnlOutput;
    const TPoint from = HeaderPoint(p);
    MoveTo(from);
    Press();
    const TRect main = Form->BoundsRect();
    Glide(from, {main.Left + 160, main.Top + 160}, 10);
    Release();
    ASSERT_TRUE(Until([&] { return p->Floating() && FloatingForm(); }));
    ASSERT_NO_FATAL_FAILURE(Check("floated again"));
    const TRect work = Screen()->WorkAreaRect(), placed = FloatingForm()->BoundsRect();
    const int margin = 20;
    const TPoint by{std::max(0, work.Left + margin - placed.Left) + std::min(0, work.Right - margin - placed.Right),
                    std::max(0, work.Top + margin - placed.Top) + std::min(0, work.Bottom - margin - placed.Bottom)};
    if (by.X != 0 || by.Y != 0) {
      ASSERT_NO_FATAL_FAILURE(MoveByCaption(p, by));
    }
  }
  const std::string before = LayoutText();
  // Maximized by a pager before the exit: it comes back maximized, and its
  // Restore button gives it its normal bounds again.
  const TRect normal = Form->BoundsRect();
  const bool maximized = Managed && GetParam().MaximizesForms;
  if (maximized) {
    FInput->RequestMaximized(RealId(Form->Handle()), true);
    ASSERT_TRUE(Until([&] { return Form->WindowState() == wsMaximized; })) << "not maximized by a pager";
    ASSERT_NO_FATAL_FAILURE(Check("main window maximized by a pager"));
  }
  ASSERT_NO_FATAL_FAILURE(PickMenuItem(Form->File1, Form->Exit1, "FILE exit"));
  ASSERT_TRUE(Until([&] { return Application()->Terminated(); }));
  Form->Free();
  Form = nullptr;
  ASSERT_TRUE(Until([&] { return testkit::ShownWindows().empty(); }));
  StartDemo();
  ASSERT_TRUE(Until([&] { return FloatingForm() != nullptr; }));
  if (maximized) {
    ASSERT_TRUE(Until([&] { return Form->WindowState() == wsMaximized; })) << "not maximized after the restart";
    ASSERT_NO_FATAL_FAILURE(Check("started again maximized"));
    ClickCaptionButton(HTMAXBUTTON);
    // (Its place is the manager's where it places forms itself.)
    ASSERT_TRUE(Until([&] {
      const TRect r = Form->BoundsRect();
      return Form->WindowState() == wsNormal &&
             (GetParam().Moves ? r == normal : r.Width() == normal.Width() && r.Height() == normal.Height());
    })) << "not restored to its normal bounds "
        << ::testing::PrintToString(normal) << ": " << ::testing::PrintToString(Form->WindowState()) << " "
        << ::testing::PrintToString(Form->BoundsRect());
    EXPECT_EQ(FullScreen(), "") << "restored after the restart";
  }
  ASSERT_NO_FATAL_FAILURE(Check("started again"));
  EXPECT_EQ(LayoutText(), before);
  if (GetParam().KeepsStates) {
    EXPECT_EQ(StateFaults(), "") << "started again";
  }
  // Maximized and restored by its own button.
  if (GetParam().MaximizesForms) {
    ASSERT_NO_FATAL_FAILURE(OwnMaximizeAndRestore());
  }
  // The floating panel over the bottom group, where the site's bottom guide
  // lies over the centre cross: the drop takes the guide that shows.
  TQZTDockPanel* bottom = Form->pnlCallStack;
  ASSERT_TRUE(bottom->Showing());
  ASSERT_NO_FATAL_FAILURE(
      DropWhereGuidesOverlap(Form->pnlOutput, ScreenRect(bottom, bottom->ClientRect()), "guides overlapping"));
  // Where the manager does not maximize the form on request (it tiles it),
  // whatever it makes of the form's Maximize button, the form stays where
  // the manager keeps it and takes input all over: a panel docks by a drag.
  if (Managed && !GetParam().MaximizesForms) {
    ClickCaptionButton(HTMAXBUTTON);
    Settle(500);
    ASSERT_NO_FATAL_FAILURE(Check("its maximize button pressed"));
    ASSERT_NO_FATAL_FAILURE(
        DragOntoGuide(Form->pnlCallStack, Form->pnlStartPage, hsCenter, hsaZoneTop, "after its maximize button"));
  }
}

void PrintTo(const TRun& ARun, std::ostream* AOut) { *AOut << ARun.Name; }

// What each desktop offers. Weston's X manager moves no managed window at a
// program's request, places floating forms itself, minimizes nothing and has
// no task bar, workspaces or frames on request; its XWayland 22 dies of a
// client's pointer warp. sway (a tiling compositor) does the same, but
// survives warps, and stacks unmanaged windows as they come (the last on
// top). XWayland's root holds no picture (sway's screen is read through its
// own capture tool where a step must see it). mutter draws shadows around
// our windows (over ours beneath), maximizes no dialog, and loses a window
// minimized again just after it came back (RestoredPause).
INSTANTIATE_TEST_SUITE_P(Desktops, RealDesktopTest,
                         ::testing::Values(TRun{.Name = "openbox", .Manager = XWindowManager::Openbox},
                                           TRun{.Name = "compositor",
                                                .Manager = XWindowManager::Openbox,
                                                .Compositor = true,
                                                .Composites = true},
                                           TRun{.Name = "no-manager"},
                                           TRun{.Name = "icewm", .Manager = XWindowManager::IceWM},
                                           TRun{.Name = "late-manager", .LateManager = true},
                                           TRun{.Name = "mutter",
                                                .Manager = XWindowManager::Mutter,
                                                .Composites = true,
                                                .MaximizesDialogs = false,
                                                .Shadows = true,
                                                .RestoredPause = 500},
                                           TRun{.Name = "xwayland",
                                                .Server = XServer::Weston,
                                                .Composites = true,
                                                .Minimizes = false,
                                                .Moves = false,
                                                .RootPicture = false,
                                                .Warps = false,
                                                .Workspaces = false,
                                                .Decorates = false,
                                                .KeepsStates = false},
                                           TRun{.Name = "mutter-wayland",
                                                .Server = XServer::Mutter,
                                                .Composites = true,
                                                .MaximizesDialogs = false,
                                                .RootPicture = false},
                                           TRun{.Name = "sway",
                                                .Server = XServer::Sway,
                                                .Composites = true,
                                                .Minimizes = false,
                                                .MaximizesForms = false,
                                                .Moves = false,
                                                .RootPicture = false,
                                                .Warps = false,
                                                .Workspaces = false,
                                                .Decorates = false,
                                                .KeepsStates = false}),
                         [](const ::testing::TestParamInfo<TRun>& AInfo) {
                           std::string name = AInfo.param.Name;
                           std::erase(name, '-');
                           return name;
                         });

}  // namespace
}  // namespace kestrane
