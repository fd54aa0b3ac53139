// The sdl presenter's windows mode under a private X server: every visible
// top-level window of the desktop is a real window of its own, and input
// injected into the X server (XTest) reaches the desktop.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/Presenter.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Screen.h"
#include "platform/win/Desktop.h"
#include "platform/win/Windows.h"
#include "tests/platform/display/DesktopOnScreen.h"
#include "tests/platform/display/XScreen.h"

namespace kestrane {
namespace {

// A control in one colour that counts the clicks it gets.
class TClickBox : public TCustomControl {
  KESTRANE_CLASS(TClickBox, TCustomControl)

 public:
  explicit TClickBox(TComponent* AOwner) : TCustomControl(AOwner) { SetColor(clRed); }
  int Downs = 0;
  int Ups = 0;
  std::u16string Typed;

  void WndProc(TMessage& Message) override {
    if (Message.Msg == WM_LBUTTONDOWN) ++Downs;
    if (Message.Msg == WM_LBUTTONUP) ++Ups;
    if (Message.Msg == WM_CHAR) Typed += char16_t(Message.WParam);
    TCustomControl::WndProc(Message);
  }
};

// A premultiplied orange whose alpha ramps from 0 (left column) to 200.
HWND MakeGlass(const TRect& ARect) {
  WNDCLASSW wc;
  wc.lpszClassName = u"Glass";
  RegisterClassW(wc);
  HWND glass =
      CreateWindowExW(WS_EX_LAYERED | WS_EX_TOPMOST | WS_EX_NOACTIVATE, u"Glass", u"Glass", WS_POPUP, 0, 0, 1, 1, 0);
  const int w = ARect.Width(), h = ARect.Height();
  BITMAPINFO bi;
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(0, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  auto* px = static_cast<uint32_t*>(bits);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t a = uint32_t(x * 255 / (w - 1));
      px[y * w + x] = (a << 24) | (a << 16) | ((140 * a / 255) << 8);
    }
  HDC mem = CreateCompatibleDC(0);
  SelectObject(mem, bmp);
  TPoint dst{ARect.Left, ARect.Top}, src{0, 0};
  TSize size{w, h};
  BLENDFUNCTION bf{AC_SRC_OVER, 0, 200, AC_SRC_ALPHA};
  ShowWindow(glass, SW_SHOWNOACTIVATE);
  UpdateLayeredWindow(glass, 0, &dst, &size, mem, &src, 0, &bf, ULW_ALPHA);
  DeleteDC(mem);
  DeleteObject(bmp);
  return glass;
}

class WindowsModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!FServer.Start()) GTEST_SKIP() << "Xvfb could not be started";
    setenv("DISPLAY", FServer.Display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    unsetenv("KESTRANE_PRESENTER");
    TDesktop::Instance().Reset();
    Application()->Initialize();
    FInput = std::make_unique<XInput>(FServer.Display());
    ASSERT_TRUE(FInput->Ok()) << "no XTest on the X server";
    // The default mode of programs.
    Presenter = CreatePresenter("sdl", "Kestrane windows");
    ASSERT_STREQ(Presenter->Name(), "sdl-windows");
    TDesktop::Instance().SetVirtualClock(false);

    // Two forms, the second with a control, and a translucent layered window
    // over both and over the gap between them.
    Second = NewForm(u"Second", {520, 120, 920, 420});
    Box = new TClickBox(Second);
    Box->SetBounds(20, 20, 120, 60);
    Box->SetParent(Second);
    First = NewForm(u"First", {60, 60, 480, 360});
    Second->Show();
    First->Show();
    Glass = MakeGlass({380, 250, 640, 370});
  }

  void TearDown() override {
    CloseMenus();
    for (Integer i = Screen()->FormCount() - 1; i >= 0; --i) delete Screen()->Forms(i);
    Presenter.reset();
    TDesktop::Instance().Reset();
    Application()->Initialize();
  }

  TForm* NewForm(const UnicodeString& ACaption, const TRect& ABounds) {
    auto* f = new TForm(nullptr);
    f->SetCaption(ACaption);
    f->SetBoundsRect(ABounds);
    return f;
  }

  // Runs the program's loop until `ADone` holds (false after 15 s).
  bool Until(const std::function<bool()>& ADone) { return testkit::PumpUntil(*Presenter, ADone); }

  static std::vector<HWND> Shown() { return testkit::ShownWindows(); }

  std::vector<XWindowInfo> Mapped() const { return MappedWindows(FServer.Display()); }

  // The real window at the desktop window's place (0: none).
  unsigned long RealOf(HWND AWindow) const {
    TRect r;
    GetWindowRect(AWindow, &r);
    for (const XWindowInfo& w : Mapped())
      if (w.X == r.Left && w.Y == r.Top && w.Width == r.Width() && w.Height == r.Height()) return w.Id;
    return 0;
  }

  // The real window of the form with that title (empty: none).
  XClientInfo RealClient(const std::string& ATitle) const {
    for (const XClientInfo& c : ClientWindows(FServer.Display(), getpid()))
      if (c.Title == ATitle) return c;
    return XClientInfo{};
  }

  // Hidden until its real window is withdrawn, then shown: a manager started
  // since takes it as a new window.
  void ShowAnew(TForm* AForm) {
    const std::string title = StringToUtf8(AForm->Caption());
    AForm->Hide();
    ASSERT_TRUE(Until([&] { return !RealClient(title).Viewable; }));
    AForm->Show();
  }

  // One real window per shown desktop window, at its place, in its stacking order.
  bool Mirrored() const {
    std::vector<HWND> shown = Shown();
    std::vector<XWindowInfo> mapped = Mapped();
    if (mapped.size() != shown.size()) return false;
    for (size_t i = 0; i < shown.size(); ++i) {
      TRect r;
      GetWindowRect(shown[i], &r);
      const XWindowInfo& x = mapped[mapped.size() - 1 - i];  // X lists bottom to top
      if (x.X != r.Left || x.Y != r.Top || x.Width != r.Width() || x.Height != r.Height()) return false;
    }
    return true;
  }

  // The two lists side by side, for failure messages.
  std::string Describe() const {
    std::string out = "desktop (front first):";
    for (HWND h : Shown()) {
      TRect r;
      GetWindowRect(h, &r);
      out += " " + std::to_string(r.Left) + "," + std::to_string(r.Top) + " " + std::to_string(r.Width()) + "x" +
             std::to_string(r.Height());
    }
    out += "; X (bottom first):";
    for (const XWindowInfo& x : Mapped())
      out += " " + x.Title + "@" + std::to_string(x.X) + "," + std::to_string(x.Y) + " " + std::to_string(x.Width) +
             "x" + std::to_string(x.Height);
    return out;
  }

  size_t ScreenDifferences() const { return testkit::ScreenDifferences(FServer.Display()); }

  void Click(TPoint APoint) {
    FInput->MoveTo(APoint.X, APoint.Y);
    FInput->Button(1, true);
    FInput->Button(1, false);
  }

  XServer FServer;
  std::unique_ptr<XInput> FInput;
  std::unique_ptr<TPresenter> Presenter;
  TForm* First = nullptr;
  TForm* Second = nullptr;
  TClickBox* Box = nullptr;
  HWND Glass = 0;
};

TEST_F(WindowsModeTest, EveryShownWindowIsARealWindowShowingTheDesktopsPixels) {
  // The desktop took the X screen's geometry.
  EXPECT_EQ(TDesktop::Instance().Bounds(), (TRect{0, 0, 1024, 768}));
  ASSERT_EQ(Shown(), (std::vector<HWND>{Glass, First->Handle(), Second->Handle()}));
  ASSERT_TRUE(Until([&] { return Mirrored() && ScreenDifferences() == 0; }))
      << "differences: " << ScreenDifferences() << ", " << Describe();
  std::vector<XWindowInfo> mapped = Mapped();
  EXPECT_EQ(mapped[0].Title, "Second");
  EXPECT_EQ(mapped[1].Title, "First");
  EXPECT_EQ(mapped[2].Title, "Glass");
  // The layered window's fully transparent column is cut out of its shape;
  // its translucent pixels show the forms beneath, composed.
  unsigned long glass = RealOf(Glass);
  ASSERT_NE(glass, 0u);
  EXPECT_FALSE(ShapeContains(FServer.Display(), glass, 1, 10));  // alpha 1 * 255 / 259: none
  EXPECT_TRUE(ShapeContains(FServer.Display(), glass, 2, 10));
  EXPECT_TRUE(ShapeContains(FServer.Display(), glass, 259, 119));
  // The first form was shown last: it is active and has the input focus.
  EXPECT_EQ(GetActiveWindow(), First->Handle());
  EXPECT_EQ(FInput->Focus(), RealOf(First->Handle()));

  // Moved, hidden, shown and destroyed with the desktop's windows.
  First->SetBounds(100, 80, 300, 200);
  ASSERT_TRUE(Until([&] { return Mirrored() && ScreenDifferences() == 0; }))
      << "differences: " << ScreenDifferences() << ", " << Describe();
  // The second form hidden, the layered window is over nothing of ours
  // where it is most opaque.
  Second->Hide();
  ASSERT_TRUE(Until([&] { return Mapped().size() == 2 && Mirrored() && ScreenDifferences() == 0; }))
      << "differences: " << ScreenDifferences() << ", " << Describe();
  Second->Show();
  ASSERT_TRUE(Until([&] { return Mapped().size() == 3 && Mirrored() && ScreenDifferences() == 0; }));
  EXPECT_EQ(Mapped()[1].Title, "Second");  // shown last, in front of the first form
  DestroyWindow(Glass);
  ASSERT_TRUE(Until([&] { return Mapped().size() == 2 && Mirrored() && ScreenDifferences() == 0; }));
}

TEST_F(WindowsModeTest, AClickActivatesTheSecondFormAndReachesItsControl) {
  ASSERT_TRUE(Until([&] { return Mirrored(); }));
  Click(Box->ClientToScreen({50, 20}));
  ASSERT_TRUE(Until([&] { return Box->Ups == 1; }));
  EXPECT_EQ(Box->Downs, 1);
  EXPECT_EQ(GetActiveWindow(), Second->Handle());
  // The real windows follow: the second form's in front of the first's, with the focus.
  ASSERT_TRUE(Until([&] { return Mirrored() && FInput->Focus() == RealOf(Second->Handle()); }));
  std::vector<XWindowInfo> mapped = Mapped();
  EXPECT_EQ(mapped[1].Title, "Second");
  EXPECT_EQ(mapped[0].Title, "First");
  EXPECT_EQ(ScreenDifferences(), 0u);
  // Keys typed now go to the focused control of the second form.
  Box->SetFocus();
  FInput->Type("k");
  FInput->Type("m");
  ASSERT_TRUE(Until([&] { return Box->Typed.size() == 2; }));
  EXPECT_EQ(Box->Typed, u"km");
}

TEST_F(WindowsModeTest, DraggingTheCaptionMovesTheRealWindow) {
  ASSERT_TRUE(Until([&] { return Mirrored(); }));
  TPoint grip = {First->Left() + 150, First->Top() + 12};
  FInput->MoveTo(grip.X, grip.Y);
  FInput->Button(1, true);
  for (int i = 1; i <= 10; ++i) {
    FInput->MoveTo(grip.X + 8 * i, grip.Y + 5 * i);
    ASSERT_TRUE(Until([&] { return First->Left() == 60 + 8 * i; }))
        << "step " << i << " at " << First->Left() << " " << Describe();
  }
  FInput->Button(1, false);
  ASSERT_TRUE(Until([&] { return Mirrored() && GetCapture() == 0; }));
  EXPECT_EQ(First->BoundsRect(), (TRect{140, 110, 560, 410}));
  EXPECT_NE(RealOf(First->Handle()), 0u);
  EXPECT_EQ(ScreenDifferences(), 0u);

  // Sized by its bottom-right corner, the real window follows.
  TPoint corner = {First->Left() + First->Width() - 2, First->Top() + First->Height() - 2};
  FInput->MoveTo(corner.X, corner.Y);
  FInput->Button(1, true);
  FInput->MoveTo(corner.X + 40, corner.Y + 30);
  ASSERT_TRUE(Until([&] { return First->Width() == 460; })) << First->Width() << " " << Describe();
  FInput->Button(1, false);
  ASSERT_TRUE(Until([&] { return Mirrored() && GetCapture() == 0 && ScreenDifferences() == 0; })) << Describe();
  EXPECT_EQ(First->BoundsRect(), (TRect{140, 110, 600, 440}));
}

TEST_F(WindowsModeTest, APopupMenuIsARealWindowAndAClickOutsideClosesIt) {
  auto* menu = new TPopupMenu(First);
  for (const char16_t* caption : {u"&Open", u"&Save", u"&Close"}) {
    auto* item = new TMenuItem(First);
    item->SetCaption(caption);
    menu->Items()->Add(item);
  }
  ASSERT_TRUE(Until([&] { return Mirrored(); }));
  menu->Popup(200, 150);
  ASSERT_NE(ActiveMenu(), nullptr);
  ASSERT_TRUE(Until([&] { return Mapped().size() == 4 && Mirrored() && ScreenDifferences() == 0; }));
  // A window the window manager leaves alone, in front of everything.
  EXPECT_TRUE(Mapped().back().OverrideRedirect);
  EXPECT_EQ(Mapped().back().X, 200);
  EXPECT_EQ(Mapped().back().Y, 150);
  // A click on the second form, outside the menu, closes it.
  Click({Second->Left() + 300, Second->Top() + 200});
  ASSERT_TRUE(Until([&] { return ActiveMenu() == nullptr && Mapped().size() == 3 && Mirrored(); }));
}

// Input that comes while the program waits for it sends no message to the
// program's windows: a message on its way to a window the program is about
// to destroy (a menu closed at once) would reach the server after it, a
// BadWindow error.
TEST_F(WindowsModeTest, InputWhileWaitingSendsNothingToTheWindows) {
  ASSERT_TRUE(Until([&] { return Mirrored(); }));
  XRequests sent;
  ASSERT_TRUE(sent.Start(FServer.Display())) << "the X server does not record";
  for (int i = 0; i < 5; ++i) {
    const TPoint p{Second->Left() + 200 + 10 * i, Second->Top() + 200};
    FInput->MoveToLater(p.X, p.Y, 20);
    ASSERT_TRUE(Until([&] {
      TPoint c;
      GetCursorPos(&c);
      return c == p;
    }));
  }
  EXPECT_EQ(sent.SentToWindows(), std::vector<unsigned long>{});
}

TEST_F(WindowsModeTest, TheWindowManagersCloseRequestClosesTheForm) {
  bool closed = false;
  Second->SetOnClose([&](TObject*, TCloseAction&) { closed = true; });
  ASSERT_TRUE(Until([&] { return Mirrored(); }));
  unsigned long real = RealOf(Second->Handle());
  ASSERT_NE(real, 0u);
  FInput->RequestClose(real);
  ASSERT_TRUE(Until([&] { return closed && Mapped().size() == 2 && Mirrored(); }));
  EXPECT_FALSE(Second->Visible());
}

TEST_F(WindowsModeTest, FocusLeavingTheProgramDeactivatesIt) {
  ASSERT_TRUE(Until([&] { return Mirrored() && FInput->Focus() == RealOf(First->Handle()); }));
  // Another program takes the focus (here: nobody has it).
  FInput->FocusNone();
  ASSERT_TRUE(Until([&] { return GetActiveWindow() == 0; }));
  // A click brings the program back.
  Click({First->Left() + 200, First->Top() + 150});
  ASSERT_TRUE(
      Until([&] { return GetActiveWindow() == First->Handle() && FInput->Focus() == RealOf(First->Handle()); }));
}

// What the program asks of a window manager follows the conventions, under
// a manager that frames the forms and under one that maps them as they are
// (as managers do with undecorated windows): activation as an application,
// with the time of the user's action behind it; restacking only of managed
// windows against managed windows; never a managed window configured
// against a sibling (a manager takes the sibling for a window it stacks,
// and may not stack that one at all).
TEST_F(WindowsModeTest, RequestsToTheManagerFollowTheConventions) {
  ASSERT_TRUE(Until([&] { return Mirrored(); }));
  for (bool frames : {true, false}) {
    SCOPED_TRACE(frames ? "a manager that frames" : "a manager without frames");
    XRequests requests;
    ASSERT_TRUE(requests.Start(FServer.Display())) << "the X server does not record";
    XFramingManager manager;
    ASSERT_TRUE(manager.Start(FServer.Display(), {.Frames = frames}));
    auto clients = [&] { return ClientWindows(FServer.Display(), getpid()); };
    auto managed = [&](unsigned long AWindow) {
      for (const XClientInfo& c : clients())
        if (c.Id == AWindow) return c.Managed && !c.OverrideRedirect;
      return false;
    };
    // Shown anew, the forms are the manager's; the user clicks one, then the other.
    First->Hide();
    Second->Hide();
    ASSERT_TRUE(Until([&] { return Shown().size() == 1 && Mapped().size() == 1; }));
    Second->Show();
    First->Show();
    ASSERT_TRUE(Until([&] {
      int forms = 0;
      for (const XClientInfo& c : clients()) forms += c.Viewable && c.Managed;
      return forms == 2;
    }));
    // The frames come at the root's corner: placed apart.
    if (frames)
      for (const XClientInfo& c : clients())
        if (c.Title == "First" || c.Title == "Second") manager.Place(c.Id, c.Title == "First" ? 60 : 520, 120);
    ASSERT_TRUE(Until([&] { return First->Left() == 60 && Second->Left() == 520; }));
    for (TForm* f : {Second, First}) {
      Click({f->Left() + 200, f->Top() + 250});
      ASSERT_TRUE(Until([&] { return GetActiveWindow() == f->Handle(); }));
    }
    // The program activates a form itself (as after a click on a menu item).
    SetActiveWindow(Second->Handle());
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    Until([&] { return std::chrono::steady_clock::now() >= end; });
    const std::vector<XClientInfo> ours = clients();
    ASSERT_FALSE(ours.empty());
    const unsigned long program = requests.ClientOf(ours.front().Id);
    int restacks = 0;
    for (const XRecordedRequest& r : requests.Recorded()) {
      if (r.Client != program) continue;
      if (r.Sent && r.Message == "_NET_ACTIVE_WINDOW") {
        EXPECT_EQ(r.Data[0], 1) << "activation not as an application";
        EXPECT_NE(r.Data[1], 0) << "activation without a time";
        EXPECT_TRUE(managed(r.Window));
      } else if (r.Sent && r.Message == "_NET_RESTACK_WINDOW") {
        ++restacks;
        EXPECT_EQ(r.Data[0], 1) << "restacking not as an application";
        EXPECT_TRUE(managed(r.Window) && managed(static_cast<unsigned long>(r.Data[1])))
            << "restacking against a window the manager does not stack";
      } else if (r.Sibling) {
        EXPECT_FALSE(managed(r.Window)) << "a managed window configured against a sibling";
      }
    }
    EXPECT_GT(restacks, 0);
  }
}

// Some compositors show override-redirect windows in the order they were
// last mapped, whatever their X stacking: such windows are mapped in their
// stacking order, whether one is shown beneath another or brought in front.
TEST_F(WindowsModeTest, OverrideRedirectWindowsAreMappedInTheirStackingOrder) {
  ASSERT_TRUE(Until([&] { return Mirrored(); }));
  XRequests requests;
  ASSERT_TRUE(requests.Start(FServer.Display())) << "the X server does not record";
  // Which of `AWindows` (bottom to top) were last mapped in that order.
  auto mappedInOrder = [&](const std::vector<HWND>& AWindows) {
    std::vector<unsigned long> want, last;
    for (HWND h : AWindows) want.push_back(RealOf(h));
    for (const XRecordedRequest& r : requests.Recorded())
      if (r.Mapped && std::find(want.begin(), want.end(), r.Window) != want.end()) {
        std::erase(last, r.Window);
        last.push_back(r.Window);
      }
    return last == want;
  };
  HWND under = MakeGlass({300, 200, 560, 320});
  SetWindowPos(under, Glass, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_TRUE(Until([&] { return Mirrored() && mappedInOrder({under, Glass}); })) << Describe();
  SetWindowPos(under, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_TRUE(Until([&] { return Mirrored() && mappedInOrder({Glass, under}); })) << Describe();
}

// A manager that frames a form at the root's corner, then places the frame,
// then keeps the form where it is and as large as it is against the
// program's move and resize: the desktop
// follows it each time, whether the manager tells the client as the
// conventions demand or says nothing (as Weston's), and the form takes
// input all over.
TEST_F(WindowsModeTest, TheDesktopFollowsWhereAFramingManagerKeepsAForm) {
  ASSERT_TRUE(Until([&] { return Mirrored(); }));
  for (bool tells : {true, false}) {
    SCOPED_TRACE(tells ? "the manager tells" : "the manager says nothing");
    XFramingManager manager;
    ASSERT_TRUE(manager.Start(FServer.Display(), {.Tells = tells, .Sizes = false}));
    auto real = [&] { return RealClient("Second"); };
    ASSERT_NO_FATAL_FAILURE(ShowAnew(Second));
    const TPoint corner{XFramingManager::kBorder, XFramingManager::kBorder};
    TPoint want = corner;
    auto there = [&] {
      const XClientInfo c = real();
      return c.Viewable && manager.FrameOf(c.Id) && c.X == want.X && c.Y == want.Y && Second->Left() == want.X &&
             Second->Top() == want.Y;
    };
    auto where = [&] {
      return "form at " + std::to_string(Second->Left()) + "," + std::to_string(Second->Top()) + ", real at " +
             std::to_string(real().X) + "," + std::to_string(real().Y);
    };
    ASSERT_TRUE(Until(there)) << "framed at the corner: " << where();
    want = {300, 250};
    manager.Place(real().Id, want.X, want.Y);
    ASSERT_TRUE(Until(there)) << "placed: " << where();
    Second->SetBounds(120, 90, Second->Width(), Second->Height());
    ASSERT_TRUE(Until(there)) << "moved by the program: " << where();
    EXPECT_EQ(Second->Width(), 400);
    // Made smaller by the program, it keeps its size too (the manager keeps
    // sizes); a click on the form beyond the size asked reaches the control
    // there.
    Second->SetBounds(want.X, want.Y, 200, 150);
    ASSERT_TRUE(Until([&] { return there() && Second->Width() == 400 && Second->Height() == 300; })) << where();
    Box->SetBounds(Second->ClientWidth() - 110, Second->ClientHeight() - 50, 100, 40);
    const int downs = Box->Downs;
    Click(Box->ClientToScreen({50, 20}));
    EXPECT_TRUE(Until([&] { return Box->Downs == downs + 1; })) << "the click did not reach the control";
  }
}

// A manager that keeps a frame's rectangle as its title bar comes and goes
// moves the form inside down and shrinks it, then back: the form asks for
// its own place whatever frame it gets, and keeps it.
TEST_F(WindowsModeTest, AFormKeepsItsPlaceWhenItsFrameChanges) {
  ASSERT_TRUE(Until([&] { return Mirrored(); }));
  XFramingManager manager;
  ASSERT_TRUE(manager.Start(FServer.Display(), {.Moves = true}));
  auto real = [&] { return RealClient("Second"); };
  ASSERT_NO_FATAL_FAILURE(ShowAnew(Second));
  ASSERT_TRUE(Until([&] { return real().Viewable && manager.FrameOf(real().Id); }));
  manager.Place(real().Id, 300, 250);
  ASSERT_TRUE(Until([&] { return Second->Left() == 300 && Second->Top() == 250; }));
  const TRect was = Second->BoundsRect();
  for (int title : {24, 0}) {
    manager.SetTitleBar(real().Id, title);
    EXPECT_TRUE(Until([&] {
      const XClientInfo c = real();
      return Second->BoundsRect() == was && c.X == was.Left && c.Y == was.Top && c.Height == was.Height();
    })) << "title bar "
        << title << ": form at " << ::testing::PrintToString(Second->BoundsRect()) << ", real at " << real().X << ","
        << real().Y << " " << real().Width << "x" << real().Height;
  }
}

}  // namespace
}  // namespace kestrane
