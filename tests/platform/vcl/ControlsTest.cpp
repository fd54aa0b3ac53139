/*
 * Exercises a windowed control library on a simulated desktop: child alignment, parenting rules,
 * on-demand window handles, message dispatch, mouse and key input, inherited colour and font,
 * painting, show and recreate, coordinate conversion, cursors, context popups, freeing and
 * load-time alignment. Each test starts from a fixture that hosts a 400x300 root TBox in a
 * top-level window at screen (100, 100), so a root client point (x, y) is screen (x + 100, y +
 * 100). Children are built with Add and freed by deleting the root. Desktop input, painting and
 * pixel reads go through the TDesktop singleton.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ProcessState.h"
#include "platform/vcl/Controls.h"
#include "platform/win/Desktop.h"
#include "tests/platform/vcl/HostWindow.h"

namespace kestrane {
namespace {

// Windowed container control; it fills its client area only when PaintColor is set, so by default
// the colour behind it shows through.
class TBox : public TCustomControl {
  KESTRANE_CLASS(TBox, TCustomControl)

 public:
  // Including csAcceptsControls lets the box take child controls, which every container in these
  // tests relies on.
  explicit TBox(TComponent* AOwner) : TCustomControl(AOwner) { FControlStyle.Include(csAcceptsControls); }
  TColor PaintColor = clNone;

 protected:
  void Paint() override {
    if (PaintColor == clNone) return;
    Canvas()->Brush()->SetColor(PaintColor);
    Canvas()->FillRect(ClientRect());
  }
};

// Windowless control that always fills its client rect with PaintColor (blue unless changed); used
// to check input, painting and hit-testing of controls without a window handle.
class TSpot : public TGraphicControl {
  KESTRANE_CLASS(TSpot, TGraphicControl)

 public:
  explicit TSpot(TComponent* AOwner) : TGraphicControl(AOwner) {}
  TColor PaintColor = clBlue;

 protected:
  void Paint() override {
    Canvas()->Brush()->SetColor(PaintColor);
    Canvas()->FillRect(ClientRect());
  }
};

// A root control hosted by a plain top-level window at (100, 100).
class ControlsTest : public ::testing::Test {
 protected:
  // The root gets a window at once because SetParentWindow attaches it to the host, which is why
  // the first handle test finds it allocated.
  void SetUp() override {
    Host = MakeHostWindow();
    Root = new TBox(nullptr);
    Root->SetBounds(0, 0, 400, 300);
    Root->SetParentWindow(Host);
  }

  // Deleting the root frees every control still parented under it (see the freeing test);
  // ResetProcessState then clears shared process state so tests don't affect each other.
  void TearDown() override {
    delete Root;
    ResetProcessState();
  }

  // Creates a control with no owner, so only its parent frees it. Bounds are set before the align
  // so the aligner starts from the requested size (an alTop bar keeps its 30-pixel height), and
  // the parent is set last so the control joins fully configured.
  template <class T>
  T* Add(TWinControl* AParent, TAlign AAlign, TRect ABounds) {
    auto* c = new T(nullptr);
    c->SetBoundsRect(ABounds);
    c->SetAlign(AAlign);
    c->SetParent(AParent);
    return c;
  }

  // Reads the real window rect in screen coordinates and converts its top-left into the parent's
  // client coordinates. For example, a child at (10, 20) of the root has screen left 110, which
  // maps back to 10, so the result compares directly with BoundsRect.
  static TRect WindowBounds(TWinControl* AControl) {
    TRect r;
    GetWindowRect(AControl->WindowHandle(), &r);
    TPoint tl{r.Left, r.Top};
    ScreenToClient(GetParent(AControl->WindowHandle()), &tl);
    return Bounds(tl.X, tl.Y, r.Width(), r.Height());
  }

  HWND Host = 0;
  TBox* Root = nullptr;
};

TEST_F(ControlsTest, AlignsAMixOfChildrenAndFollowsResize) {
  // With alignment disabled, children added below keep their given bounds until EnableAlign runs
  // one pass over all of them.
  Root->DisableAlign();
  // Two top bars: the one placed higher goes first whatever the insertion order.
  auto* top2 = Add<TBox>(Root, alTop, Bounds(0, 50, 10, 20));
  auto* top1 = Add<TSpot>(Root, alTop, Bounds(0, 0, 10, 30));
  auto* bottom = Add<TBox>(Root, alBottom, Bounds(0, 0, 10, 25));
  auto* left = Add<TSpot>(Root, alLeft, Bounds(0, 0, 40, 10));
  auto* right = Add<TBox>(Root, alRight, Bounds(0, 0, 60, 10));
  auto* client = Add<TBox>(Root, alClient, Bounds(0, 0, 1, 1));
  auto* free = Add<TBox>(Root, alNone, Bounds(7, 8, 9, 10));
  // Nothing moved while alignment was off.
  EXPECT_EQ(client->BoundsRect(), Bounds(0, 0, 1, 1));
  Root->EnableAlign();

  // At 400x300: the bars take 30 + 20 from the top and 25 from the bottom, leaving a middle band
  // from y=50 of height 300 - 75 = 225; left takes 40 and right 60, so the client is 40,50 with
  // width 400 - 100 = 300. Only TBox children are checked against windows since TSpot has none.
  auto check = [&](Integer w, Integer h) {
    EXPECT_EQ(top1->BoundsRect(), Bounds(0, 0, w, 30));
    EXPECT_EQ(top2->BoundsRect(), Bounds(0, 30, w, 20));
    EXPECT_EQ(bottom->BoundsRect(), Bounds(0, h - 25, w, 25));
    EXPECT_EQ(left->BoundsRect(), Bounds(0, 50, 40, h - 75));
    EXPECT_EQ(right->BoundsRect(), Bounds(w - 60, 50, 60, h - 75));
    EXPECT_EQ(client->BoundsRect(), Bounds(40, 50, w - 100, h - 75));
    EXPECT_EQ(free->BoundsRect(), Bounds(7, 8, 9, 10));
    // The windows are where the controls say.
    for (TBox* b : {top2, bottom, right, client}) EXPECT_EQ(WindowBounds(b), b->BoundsRect());
  };
  check(400, 300);
  Root->SetBounds(0, 0, 500, 400);
  check(500, 400);

  // Hiding a bar gives its room to the others; too small a parent leaves no negative sizes.
  top2->Hide();
  // At 500x400 with top2 hidden, only top1's 30 pixels remain above, so the client rises to y=30
  // and its height is 400 - 30 - 25 = 345, width 500 - 100 = 400.
  EXPECT_EQ(client->BoundsRect(), Bounds(40, 30, 400, 345));
  // At 50x40 the side bars need 100 pixels of width and the bars 55 of height, both more than the
  // parent has; the client is clamped to 0 rather than going negative.
  Root->SetBounds(0, 0, 50, 40);
  EXPECT_EQ(client->Width(), 0);
  EXPECT_EQ(client->Height(), 0);
}

// Making a control its own parent, the child of its own child, or the root the child of its
// grandchild all throw, and the tree stays as it was.
TEST_F(ControlsTest, ParentCyclesAreRefused) {
  auto* a = Add<TBox>(Root, alNone, Bounds(0, 0, 100, 100));
  auto* b = Add<TBox>(a, alNone, Bounds(0, 0, 50, 50));
  EXPECT_THROW(a->SetParent(a), EInvalidOperation);
  EXPECT_THROW(a->SetParent(b), EInvalidOperation);
  EXPECT_THROW(Root->SetParent(b), EInvalidOperation);
  EXPECT_EQ(a->Parent(), Root);
  EXPECT_EQ(b->Parent(), a);
  EXPECT_TRUE(Root->ContainsControl(b));
  // Moving a subtree elsewhere is fine.
  b->SetParent(Root);
  EXPECT_EQ(a->ControlCount(), 0);
  EXPECT_EQ(Root->ControlCount(), 2);
}

TEST_F(ControlsTest, HandlesAreMadeOnDemandAndFollowShowing) {
  EXPECT_TRUE(Root->HandleAllocated());
  EXPECT_TRUE(Root->Showing());
  // The control is hidden before it gets a parent, so no window is made; its text is held by the
  // control and copied into the window once Show creates one.
  auto* hidden = new TBox(nullptr);
  hidden->SetVisible(false);
  hidden->SetText(u"kept");
  hidden->SetParent(Root);
  EXPECT_FALSE(hidden->HandleAllocated());
  EXPECT_FALSE(hidden->Showing());
  hidden->Show();
  ASSERT_TRUE(hidden->HandleAllocated());
  EXPECT_TRUE(IsWindowVisible(hidden->WindowHandle()));
  EXPECT_EQ(GetWindowTextW(hidden->WindowHandle()), u"kept");
  EXPECT_EQ(FindControl(hidden->WindowHandle()), hidden);

  // A child of a hidden parent is not showing, and shows again with it.
  auto* inner = Add<TBox>(hidden, alClient, {});
  EXPECT_TRUE(inner->Showing());
  hidden->Hide();
  EXPECT_FALSE(inner->Showing());
  // The inner window still exists, but it is not visible because its parent window is hidden.
  EXPECT_FALSE(IsWindowVisible(inner->WindowHandle()));
  hidden->Show();
  EXPECT_TRUE(inner->Showing());

  // Text set on the window reaches the control.
  SetWindowTextW(hidden->WindowHandle(), u"from window");
  EXPECT_EQ(hidden->Text(), u"from window");

  // Re-parenting destroys the window unless it is being kept.
  auto* other = Add<TBox>(Root, alNone, Bounds(0, 0, 50, 50));
  HWND before = hidden->WindowHandle();
  // With csRecreating set, re-parenting keeps the same window and moves it under the new parent's
  // window; once the flag is cleared, the next re-parent destroys the window and makes a new one.
  hidden->SetControlState(hidden->ControlState() + TControlState{csRecreating});
  hidden->SetParent(other);
  hidden->SetControlState(hidden->ControlState() - TControlState{csRecreating});
  EXPECT_EQ(hidden->WindowHandle(), before);
  EXPECT_EQ(GetParent(before), other->WindowHandle());
  hidden->SetParent(Root);
  EXPECT_FALSE(IsWindow(before));
  ASSERT_TRUE(hidden->HandleAllocated());
  // The new window takes the text the control picked up from the old window earlier.
  EXPECT_EQ(GetWindowTextW(hidden->WindowHandle()), u"from window");

  // Without any parent window there is nothing to make a child window in.
  TBox orphan(nullptr);
  orphan.SetName(u"Orphan");
  try {
    orphan.Handle();
    FAIL() << "no exception";
  } catch (const EInvalidOperation& e) {
    EXPECT_EQ(e.Message(), u"Control 'Orphan' has no parent window");
  }
  EXPECT_FALSE(orphan.HandleAllocated());
}

// Messages go WindowProc -> the most derived handler -> inherited handlers -> DefaultHandler.
class TBase : public TWinControl {
  KESTRANE_CLASS(TBase, TWinControl)
  KESTRANE_MESSAGE_MAP()

 public:
  explicit TBase(TComponent* AOwner) : TWinControl(AOwner) {}
  std::vector<std::string> Log;
  void DefaultHandler(TMessage& Message) override {
    Log.push_back("default");
    TWinControl::DefaultHandler(Message);
  }

 protected:
  // Sets Result to 7, which Perform returns, then passes TBase's class to Inherited so the search
  // resumes above TBase; the log shows it then reaches DefaultHandler.
  void WMUser(TMessage& Message) {
    Log.push_back("base");
    Message.Result = 7;
    Inherited(TBase::StaticClass(), Message);
  }
};
// Registers WMUser as TBase's handler for WM_USER.
KESTRANE_MESSAGE_HANDLERS(TBase, MsgHandler(WM_USER, &TBase::WMUser))

class TDerived : public TBase {
  KESTRANE_CLASS(TDerived, TBase)
  KESTRANE_MESSAGE_MAP()

 public:
  explicit TDerived(TComponent* AOwner) : TBase(AOwner) {}

 protected:
  // Passing its own class to Inherited makes dispatch continue in TBase's map, so TBase::WMUser
  // runs next.
  void WMUser(TMessage& Message) {
    Log.push_back("derived");
    Inherited(TDerived::StaticClass(), Message);
  }
  void WMUser2(TMessage& Message) {
    Log.push_back("derived2");
    Inherited(TDerived::StaticClass(), Message);
  }
};
// WM_USER + 1 has a handler only here, so its chain is derived2 and then straight to
// DefaultHandler.
KESTRANE_MESSAGE_HANDLERS(TDerived, MsgHandler(WM_USER, &TDerived::WMUser), MsgHandler(WM_USER + 1, &TDerived::WMUser2))

TEST_F(ControlsTest, MessagesRunThroughWindowProcHandlersAndDefaultHandler) {
  TDerived d(nullptr);
  TWndMethod old = d.WindowProc();
  // The hook keeps the previous WindowProc and calls it, so it logs first and the normal dispatch
  // still follows.
  d.SetWindowProc([&](TMessage& m) {
    d.Log.push_back("hook");
    old(m);
  });
  EXPECT_EQ(d.Perform(WM_USER), 7);
  EXPECT_EQ(d.Log, (std::vector<std::string>{"hook", "derived", "base", "default"}));
  d.Log.clear();
  d.Perform(WM_USER + 1);
  EXPECT_EQ(d.Log, (std::vector<std::string>{"hook", "derived2", "default"}));
  d.Log.clear();
  // No class maps WM_USER + 2, so the message goes from the hook straight to DefaultHandler.
  d.Perform(WM_USER + 2);
  EXPECT_EQ(d.Log, (std::vector<std::string>{"hook", "default"}));
}

TEST_F(ControlsTest, MouseInputMakesClicksOnWindowlessAndWindowedChildren) {
  auto* spot = Add<TSpot>(Root, alNone, Bounds(10, 10, 50, 40));
  auto* box = Add<TBox>(Root, alNone, Bounds(100, 10, 50, 40));
  std::vector<std::string> log;
  auto hook = [&](TControl* c, const std::string& name) {
    c->SetOnMouseDown([&, name](TObject*, TMouseButton b, TShiftState s, Integer x, Integer y) {
      log.push_back(name + " down " + std::to_string(int(b)) + (s.Contains(ssDouble) ? " dbl " : " ") +
                    std::to_string(x) + "," + std::to_string(y));
    });
    c->SetOnMouseUp([&, name](TObject*, TMouseButton, TShiftState, Integer x, Integer y) {
      log.push_back(name + " up " + std::to_string(x) + "," + std::to_string(y));
    });
    c->SetOnClick([&, name](TObject*) { log.push_back(name + " click"); });
    c->SetOnDblClick([&, name](TObject*) { log.push_back(name + " dblclick"); });
  };
  hook(spot, "spot");
  hook(box, "box");
  TDesktop& d = TDesktop::Instance();
  // Screen (115, 120) is root (15, 20); the spot sits at (10, 10), so it sees local (5, 10).
  // Button 0 is the left button.
  d.Click(100 + 15, 100 + 20);
  // The click comes before the release event, as the press-release pair completes.
  EXPECT_EQ(log, (std::vector<std::string>{"spot down 0 5,10", "spot click", "spot up 5,10"}));
  log.clear();
  // A second click at the same spot with no time advanced is a double click: OnDblClick fires
  // first, the press carries ssDouble, and no OnClick follows.
  d.Click(100 + 15, 100 + 20);  // at once again: a double click
  EXPECT_EQ(log, (std::vector<std::string>{"spot dblclick", "spot down 0 dbl 5,10", "spot up 5,10"}));
  log.clear();

  // Pressed inside, released outside: the capture brings the release, no click.
  d.Advance(1000);
  d.MouseMove(100 + 120, 100 + 30);
  d.MouseDown(TMouseButton::mbLeft);
  d.MouseMove(100 + 300, 100 + 200);
  d.MouseUp(TMouseButton::mbLeft);
  // Root (120, 30) is box-local (20, 20); the release at root (300, 200) is outside the box but
  // still reaches it, as box-local (200, 190), and capture ends with it.
  EXPECT_EQ(log, (std::vector<std::string>{"box down 0 20,20", "box up 200,190"}));
  EXPECT_EQ(GetCaptureControl(), nullptr);
  log.clear();
  d.Advance(1000);
  d.MouseMove(100 + 20, 100 + 20);
  d.MouseDown(TMouseButton::mbLeft);
  EXPECT_EQ(GetCaptureControl(), spot);
  d.MouseMove(100 + 5, 100 + 5);
  d.MouseUp(TMouseButton::mbLeft);
  // The windowless spot also takes capture; releasing at root (5, 5), left of and above it, gives
  // negative local coordinates (-5, -5).
  EXPECT_EQ(log, (std::vector<std::string>{"spot down 0 10,10", "spot up -5,-5"}));
  log.clear();

  // A handler's exception goes to the application's handler; input goes on.
  box->SetOnClick([](TObject*) { throw EInvalidOperation(u"boom"); });
  d.Advance(1000);
  d.Click(100 + 120, 100 + 30);
  // The exception thrown in OnClick is kept for the application and taken from here rather than
  // escaping Click.
  std::exception_ptr e = TakeUnhandledApplicationException();
  ASSERT_TRUE(e);
  EXPECT_THROW(std::rethrow_exception(e), EInvalidOperation);
  d.Advance(1000);
  d.Click(100 + 15, 100 + 20);
  // After the release, the second-to-last entry is the spot's click, showing input keeps working
  // after the exception.
  EXPECT_EQ(log.end()[-2], "spot click");
}

TEST_F(ControlsTest, ColourAndFontFollowTheParentUntilSetThemselves) {
  auto* a = Add<TBox>(Root, alNone, Bounds(0, 0, 100, 100));
  auto* b = Add<TSpot>(a, alNone, Bounds(0, 0, 10, 10));
  Root->SetColor(clRed);
  Root->Font()->SetSize(14);
  EXPECT_EQ(a->Color(), clRed);
  EXPECT_EQ(b->Color(), clRed);
  EXPECT_TRUE(b->ParentColor());
  EXPECT_EQ(b->Font()->Size(), 14);
  EXPECT_TRUE(b->ParentFont());

  // Setting a control's own colour or changing its font clears its ParentColor or ParentFont flag,
  // and its children then inherit from it instead of from the root.
  a->SetColor(clLime);
  a->Font()->SetColor(clBlue);
  EXPECT_FALSE(a->ParentColor());
  EXPECT_FALSE(a->ParentFont());
  EXPECT_EQ(b->Color(), clLime);
  EXPECT_EQ(b->Font()->Color(), clBlue);
  Root->SetColor(clYellow);
  EXPECT_EQ(a->Color(), clLime);
  // Turning ParentColor back on takes the root's current colour, and it passes on to b.
  a->SetParentColor(true);
  EXPECT_EQ(a->Color(), clYellow);
  EXPECT_EQ(b->Color(), clYellow);

  // A child joining a parent takes its colour and font.
  auto* c = new TSpot(nullptr);
  c->SetParent(a);
  EXPECT_EQ(c->Color(), clYellow);
  EXPECT_EQ(c->Font()->Color(), clBlue);
}

TEST_F(ControlsTest, PaintsWindowsAndWindowlessChildrenOnTheDesktop) {
  Root->SetColor(clWhite);
  auto* box = Add<TBox>(Root, alNone, Bounds(20, 20, 100, 80));
  box->PaintColor = clRed;
  auto* spot = Add<TSpot>(box, alNone, Bounds(10, 10, 30, 20));
  // Pending paint messages are processed before ComposeAll copies the windows into desktop pixels.
  ProcessMessages();
  TDesktop& d = TDesktop::Instance();
  d.ComposeAll();
  // Box (20, 20) in the root is screen (120, 120); the spot covers box-local 10..39 across, so 15
  // falls inside it and 40 just past its right edge.
  EXPECT_EQ(d.PixelAt(100 + 5, 100 + 5), 0xFFFFFFFFu);              // root background
  EXPECT_EQ(d.PixelAt(100 + 20 + 50, 100 + 20 + 50), 0xFFFF0000u);  // box
  EXPECT_EQ(d.PixelAt(100 + 20 + 15, 100 + 20 + 15), 0xFF0000FFu);  // spot on the box
  EXPECT_EQ(d.PixelAt(100 + 20 + 40, 100 + 20 + 15), 0xFFFF0000u);  // just right of it

  // Moving the windowless child repaints both places.
  spot->SetLeft(50);
  spot->PaintColor = clLime;
  ProcessMessages();
  d.ComposeAll();
  EXPECT_EQ(d.PixelAt(100 + 20 + 15, 100 + 20 + 15), 0xFFFF0000u);
  EXPECT_EQ(d.PixelAt(100 + 20 + 55, 100 + 20 + 15), 0xFF00FF00u);
}

}  // namespace
}  // namespace kestrane

namespace kestrane {
namespace {

// Records every ShowControl request it gets and counts destructions in a static counter shared by
// all instances.
class TShowLog : public TBox {
  KESTRANE_CLASS(TShowLog, TBox)

 public:
  explicit TShowLog(TComponent* AOwner) : TBox(AOwner) {}
  ~TShowLog() override { ++Destroyed; }
  void ShowControl(TControl* AControl) override {
    Shown.push_back(AControl);
    TBox::ShowControl(AControl);
  }
  std::vector<TControl*> Shown;
  static inline int Destroyed = 0;
};

TEST_F(ControlsTest, ShowRevealsTheParentsFirst) {
  auto* outer = Add<TShowLog>(Root, alNone, Bounds(0, 0, 200, 200));
  auto* inner = Add<TShowLog>(outer, alNone, Bounds(0, 0, 100, 100));
  auto* leaf = Add<TSpot>(inner, alNone, Bounds(0, 0, 10, 10));
  leaf->SetVisible(false);
  leaf->Show();
  // Each parent was asked to show exactly its own child, inner for leaf and outer for inner.
  EXPECT_EQ(inner->Shown, std::vector<TControl*>{leaf});
  EXPECT_EQ(outer->Shown, std::vector<TControl*>{inner});
  EXPECT_TRUE(leaf->Showing());
}

TEST_F(ControlsTest, RecreatedWindowsKeepTextAndChildren) {
  auto* a = Add<TBox>(Root, alNone, Bounds(10, 20, 200, 100));
  auto* b = Add<TBox>(a, alClient, {});
  a->SetText(u"caption");
  HWND oldA = a->WindowHandle(), oldB = b->WindowHandle();
  // Recreating a destroys its window and its child's; both are rebuilt with text, bounds and
  // visibility restored, and csRecreating is clear afterwards.
  a->RecreateWnd();
  EXPECT_FALSE(IsWindow(oldA));
  EXPECT_FALSE(IsWindow(oldB));
  ASSERT_TRUE(a->HandleAllocated());
  ASSERT_TRUE(b->HandleAllocated());
  EXPECT_TRUE(IsWindowVisible(b->WindowHandle()));
  EXPECT_EQ(GetWindowTextW(a->WindowHandle()), u"caption");
  EXPECT_EQ(WindowBounds(a), Bounds(10, 20, 200, 100));
  EXPECT_EQ(a->ControlState().Contains(csRecreating), false);
}

TEST_F(ControlsTest, ScreenPointsCursorsAndContextRequests) {
  auto* box = Add<TBox>(Root, alNone, Bounds(100, 50, 200, 150));
  auto* spot = Add<TSpot>(box, alNone, Bounds(10, 20, 30, 40));
  // The box at root (100, 50) is screen (200, 150), so (1, 2) becomes (201, 152); the spot adds
  // its own (10, 20) offset.
  EXPECT_EQ(box->ClientToScreen({1, 2}), (TPoint{100 + 100 + 1, 100 + 50 + 2}));
  EXPECT_EQ(spot->ClientToScreen({1, 2}), (TPoint{100 + 110 + 1, 100 + 70 + 2}));
  EXPECT_EQ(spot->ScreenToClient({211, 172}), (TPoint{1, 2}));

  TDesktop& d = TDesktop::Instance();
  spot->SetCursor(crHandPoint);
  box->SetCursor(crIBeam);
  // Root (115, 75) is box-local (15, 25), inside the spot, so its cursor wins; (250, 75) is in the
  // box only, and (10, 10) is on the root, which has no cursor set.
  d.MouseMove(100 + 115, 100 + 75);
  EXPECT_EQ(d.CurrentCursor(), IDC_HAND);
  d.MouseMove(100 + 250, 100 + 75);
  EXPECT_EQ(d.CurrentCursor(), IDC_IBEAM);
  d.MouseMove(100 + 10, 100 + 10);
  EXPECT_EQ(d.CurrentCursor(), IDC_ARROW);

  // A right click asks the control under it first, then its parents.
  std::vector<std::string> log;
  bool spotTakes = false;
  spot->SetOnContextPopup([&](TObject*, TPoint p, bool& handled) {
    log.push_back("spot " + std::to_string(p.X) + "," + std::to_string(p.Y));
    handled = spotTakes;
  });
  Root->SetOnContextPopup(
      [&](TObject*, TPoint p, bool&) { log.push_back("root " + std::to_string(p.X) + "," + std::to_string(p.Y)); });
  d.Click(100 + 115, 100 + 75, TMouseButton::mbRight);
  // The spot gets its local point (5, 5); since it did not set handled, the root is asked next
  // with its own client point (115, 75).
  EXPECT_EQ(log, (std::vector<std::string>{"spot 5,5", "root 115,75"}));
  log.clear();
  spotTakes = true;
  d.Advance(1000);
  d.Click(100 + 115, 100 + 75, TMouseButton::mbRight);
  EXPECT_EQ(log, (std::vector<std::string>{"spot 5,5"}));
}

TEST_F(ControlsTest, AParentFreesItsChildrenAndAFreedChildLeavesItsParent) {
  TShowLog::Destroyed = 0;
  auto* a = Add<TShowLog>(Root, alLeft, Bounds(0, 0, 50, 10));
  auto* b = Add<TShowLog>(a, alNone, Bounds(0, 0, 10, 10));
  Add<TShowLog>(b, alNone, Bounds(0, 0, 5, 5));
  auto* client = Add<TBox>(Root, alClient, {});
  EXPECT_EQ(client->Left(), 50);
  HWND bw = b->WindowHandle();
  // Freeing a frees b and b's child too, three destructions in all, destroys b's window and
  // removes a from the root, which realigns the client to the left edge.
  a->Free();
  EXPECT_EQ(TShowLog::Destroyed, 3);
  EXPECT_FALSE(IsWindow(bw));
  EXPECT_EQ(Root->ControlCount(), 1);
  // Its room went back to the others.
  EXPECT_EQ(client->Left(), 0);
}

}  // namespace
}  // namespace kestrane

namespace kestrane {
namespace {

// Children go inside a 10-pixel border; alCustom ones to the right edge, stacked.
class TFramed : public TBox {
  KESTRANE_CLASS(TFramed, TBox)

 public:
  explicit TFramed(TComponent* AOwner) : TBox(AOwner) {}
  std::vector<std::string> Keys;

 protected:
  // Shrinks the area children are aligned into by 10 pixels on every side.
  void AdjustClientRect(TRect& ARect) override {
    ARect = {ARect.Left + 10, ARect.Top + 10, ARect.Right - 10, ARect.Bottom - 10};
  }
  // Puts each alCustom child flush with the right edge of the remaining rect and moves the rect's
  // top below it, so later custom children stack downward.
  void CustomAlignPosition(TControl* AControl, Integer& ALeft, Integer& ATop, Integer&, Integer&,
                           TRect& AAlignRect) override {
    ALeft = AAlignRect.Right - AControl->Width();
    ATop = AAlignRect.Top;
    AAlignRect.Top += AControl->Height();
  }
  // For 'X' the key is zeroed and the base is skipped, so OnKeyDown never sees it; other keys go
  // on to the base.
  void KeyDown(WORD& Key, TShiftState Shift) override {
    Keys.push_back("down " + std::to_string(Key) + (Shift.Contains(ssCtrl) ? " ctrl" : ""));
    if (Key == 'X') {
      Key = 0;  // eaten
      return;
    }
    TBox::KeyDown(Key, Shift);
  }
  void KeyPress(WideChar& Key) override {
    Keys.push_back(std::string("char ") + char(Key));
    TBox::KeyPress(Key);
  }
};

TEST_F(ControlsTest, AdjustedClientRectAndCustomAlignment) {
  auto* f = Add<TFramed>(Root, alClient, {});
  auto* top = Add<TSpot>(f, alTop, Bounds(0, 0, 5, 20));
  auto* c1 = Add<TSpot>(f, alCustom, Bounds(0, 0, 30, 15));
  auto* c2 = Add<TSpot>(f, alCustom, Bounds(0, 0, 40, 25));
  auto* client = Add<TSpot>(f, alClient, {});
  // The inner rect is 10,10 to 390,290; after the 20-pixel top bar it starts at 30. c1 (width 30)
  // goes to left 390 - 30 = 360 and pushes the top to 45; c2 (width 40) goes to 350,45. The client
  // still ends at 290.
  EXPECT_EQ(top->BoundsRect(), Bounds(10, 10, 380, 20));
  EXPECT_EQ(client->BoundsRect(), Bounds(10, 30, 380, 260));
  EXPECT_EQ(c1->BoundsRect(), Bounds(360, 30, 30, 15));
  EXPECT_EQ(c2->BoundsRect(), Bounds(350, 45, 40, 25));
}

TEST_F(ControlsTest, KeyEventsCanEatKeys) {
  auto* f = Add<TFramed>(Root, alClient, {});
  f->SetFocus();
  ASSERT_TRUE(f->Focused());
  std::vector<int> passed;
  f->SetOnKeyDown([&](TObject*, WORD& key, TShiftState) { passed.push_back(key); });
  TDesktop& d = TDesktop::Instance();
  d.KeyDown(VK_CONTROL);
  d.KeyDown('X');
  d.KeyUp('X');
  d.KeyUp(VK_CONTROL);
  d.KeyDown(VK_RETURN);
  d.Text(u"a");
  // 17, 88 and 13 are VK_CONTROL, 'X' and VK_RETURN; the X press still shows Ctrl held. Key
  // releases are not logged, and the text "a" arrives through KeyPress.
  EXPECT_EQ(f->Keys, (std::vector<std::string>{"down 17 ctrl", "down 88 ctrl", "down 13", "char a"}));
  // The eaten X never reaches OnKeyDown.
  EXPECT_EQ(passed, (std::vector<int>{VK_CONTROL, VK_RETURN}));
}

TEST_F(ControlsTest, BringToFrontChangesWhichWindowlessChildPaintsOnTop) {
  auto* under = Add<TSpot>(Root, alNone, Bounds(0, 0, 50, 50));
  auto* over = Add<TSpot>(Root, alNone, Bounds(25, 25, 50, 50));
  under->PaintColor = clRed;
  over->PaintColor = clLime;
  TDesktop& d = TDesktop::Instance();
  ProcessMessages();
  d.ComposeAll();
  // The later-added spot paints over the first where they overlap, at root (30, 30).
  EXPECT_EQ(d.PixelAt(100 + 30, 100 + 30), 0xFF00FF00u);
  // BringToFront moves under to the last index, so it now paints last and is found first by
  // ControlAtPos.
  under->BringToFront();
  EXPECT_EQ(Root->Controls(1), under);
  ProcessMessages();
  d.ComposeAll();
  EXPECT_EQ(d.PixelAt(100 + 30, 100 + 30), 0xFFFF0000u);
  // A point outside both answers nobody.
  EXPECT_EQ(Root->ControlAtPos({30, 30}, false), under);
  EXPECT_EQ(Root->ControlAtPos({90, 90}, false), nullptr);
}

// While the root is loading, a new alClient child keeps its own bounds; Loaded runs the deferred
// alignment and fills the root's 400x300.
TEST_F(ControlsTest, AlignmentWaitsUntilLoaded) {
  Root->SetComponentState(Root->ComponentState() + TComponentState{csLoading});
  auto* client = Add<TBox>(Root, alClient, Bounds(1, 2, 3, 4));
  EXPECT_EQ(client->BoundsRect(), Bounds(1, 2, 3, 4));
  Root->Loaded();
  EXPECT_EQ(client->BoundsRect(), Bounds(0, 0, 400, 300));
}

}  // namespace
}  // namespace kestrane
